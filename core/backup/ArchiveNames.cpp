#include "core/backup/ArchiveNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <wx/log.h>

#include "core/common/Formatting.h"
#include "core/common/Utf8.h"

namespace {

constexpr char kPartialPrefix[] = ".harbell-partial-";
constexpr int kPartialLetters = 20;
// An hour of seconds for names made from a time; far more than runs that can clash.
constexpr int kPublishAttempts = 3600;

bool Present(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// 0 or an errno value; EEXIST when `to` is taken.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
    // File systems without the flag (some network and FUSE ones): a hard link never
    // replaces either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // Neither is offered: a check right before a plain rename is the best left.
    if (Present(to))
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

wxString PlainArchiveName(const wxString& prefix, const wxString& title, wxDateTime time, int step)
{
    time += wxTimeSpan::Seconds(step);
    return prefix + title + "_" + FormatTimestamp(time) + ".zip";
}

wxString NewPartialArchiveName()
{
    return kPartialPrefix + RandomLetters(kPartialLetters);
}

bool IsPartialArchiveName(const wxString& name)
{
    const wxString prefix(kPartialPrefix);
    if (name.length() != prefix.length() + kPartialLetters || !name.StartsWith(prefix))
        return false;
    for (size_t i = prefix.length(); i < name.length(); ++i) {
        if (name[i] < 'a' || name[i] > 'z')
            return false;
    }
    return true;
}

PublishedArchive PublishArchive(const wxString& partialPath, const wxString& folder,
                                const std::function<wxString(int attempt)>& nameAt)
{
    PublishedArchive result;
    const std::string from = ToFsBytes(partialPath);
    int error = EEXIST;
    for (int attempt = 0; attempt < kPublishAttempts && error == EEXIST; ++attempt) {
        const wxString name = nameAt(attempt);
        const wxString twin = name.EndsWith(".aes") ? name.Left(name.length() - 4) : name + ".aes";
        if (Present(ToFsBytes(folder + twin)))
            continue;
        error = RenameNoReplace(from, ToFsBytes(folder + name));
        if (error == 0) {
            result.ok = true;
            result.path = folder + name;
            SyncFolder(ToFsBytes(folder));
            return result;
        }
    }
    result.reason = wxSysErrorMsgStr(static_cast<unsigned long>(error));
    return result;
}

std::vector<wxString> RemovePartialArchives(const wxString& folder)
{
    std::vector<wxString> removed;
    const std::string base = ToFsBytes(folder);
    DIR* dir = ::opendir(base.c_str());
    if (!dir)
        return removed;
    while (const dirent* entry = ::readdir(dir)) {
        const wxString name = FromFsBytes(entry->d_name);
        if (!IsPartialArchiveName(name))
            continue;
        const std::string path = base + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
            removed.push_back(folder + name);
    }
    ::closedir(dir);
    return removed;
}
