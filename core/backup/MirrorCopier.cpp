#include "core/backup/MirrorCopier.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <wx/intl.h>

#include "core/backup/BackupInfoFile.h"
#include "core/backup/RunLog.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/Crc32.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/ParallelFor.h"
#include "core/common/Paths.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipEntryFacts.h"
#include "core/jobs/Job.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 1 << 20;  // one read of source and target per step

// A read buffer for a file of `size` bytes: one byte more than the file, so that a small
// file is read, and its end seen, in one step; never above kBlock. Not zeroed.
std::unique_ptr<unsigned char[]> ReadBuffer(off_t size, std::size_t& length)
{
    length = static_cast<std::size_t>(std::min<off_t>(std::max<off_t>(size, 0), kBlock - 1)) + 1;
    return std::make_unique_for_overwrite<unsigned char[]>(length);
}

wxString ErrorText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

FileCopyOutcome Failure(FileCopyError side, int error)
{
    FileCopyOutcome outcome;
    outcome.error = side;
    outcome.reason = ErrorText(error);
    return outcome;
}

wxString WithoutSeparator(const wxString& folder)
{
    return folder.EndsWith("/") ? folder.Left(folder.length() - 1) : folder;
}

// Whether anything is at `path`, a link included (never followed).
bool Exists(const wxString& path)
{
    struct stat info {};
    return ::lstat(ToFsBytes(WithoutSeparator(path)).c_str(), &info) == 0;
}

bool IsLink(const wxString& path)
{
    struct stat info {};
    return ::lstat(ToFsBytes(WithoutSeparator(path)).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Opens the folder `name` in the open folder `parentFd` without following a link: when
// missing it is created, and a link in its place is removed and replaced by a real
// folder, so that nothing is ever written through a link planted in a mirror.
UniqueFd OpenOwnPart(int parentFd, const std::string& name, int& error)
{
    for (int attempt = 0;; ++attempt) {
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return UniqueFd(fd);
        error = errno;
        if (attempt == 2)
            return {};
        struct stat info {};
        if (error == ENOENT) {
            if (::mkdirat(parentFd, name.c_str(), 0777) != 0 && errno != EEXIST) {
                error = errno;
                return {};
            }
        } else if (::fstatat(parentFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
            if (::unlinkat(parentFd, name.c_str(), 0) != 0) {
                error = errno;
                return {};
            }
        } else {
            return {};
        }
    }
}

// The folder `relative` below `rootFd` as it is, no link followed; invalid when absent.
UniqueFd OpenExistingFolder(int rootFd, const std::string& relative)
{
    if (!relative.empty()) {
        // In one call where the system resolves a whole path without following links.
        open_how how{};
        how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
        if (fd >= 0)
            return UniqueFd(static_cast<int>(fd));
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return {};  // absent, or a link on the way, as one part at a time finds
    }
    UniqueFd current(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    std::size_t start = 0;
    while (current.Valid() && start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (!part.empty())
            current.Reset(::openat(current.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

// After every write into them, since a write changes a folder's time. Setting a folder's
// mode and time leaves its parent's time as it is, and every mode keeps the owner's
// access, so the folders are handled on several threads in any order.
void GiveFoldersTheirFacts(int rootFd, const std::vector<MirrorFile>& folders)
{
    ParallelFor(folders.size(), [&](std::size_t i) {
        const std::optional<ZipEntryFacts> facts = ReadEntryFacts(ToFsBytes(folders[i].path));
        if (!facts)
            return;
        const UniqueFd folder = OpenExistingFolder(rootFd, ToFsBytes(folders[i].relative));
        if (!folder.Valid())
            return;  // holds no mirrored file
        if (facts->mode != 0)
            ::fchmod(folder.Get(), static_cast<mode_t>(facts->RestoredBits() | S_IRWXU));
        if (facts->mtime) {
            const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*facts->mtime), 0}};
            ::futimens(folder.Get(), times);
        }
    });
}

// A mirror copy whose path is longer than the system allows a path to be could be
// written through folder descriptors, but could then not be opened by its path.
bool PathTooLong(const wxString& folder, const wxString& relative)
{
    return ToFsBytes(folder).size() + ToFsBytes(relative).size() >= PATH_MAX;
}

// The folder part and the name of a relative path with '/' between parts.
std::pair<std::string, std::string> SplitRelative(const wxString& relative)
{
    const std::string bytes = ToFsBytes(relative);
    const std::size_t slash = bytes.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), bytes};
    return {bytes.substr(0, slash), bytes.substr(slash + 1)};
}

// Removes `folder` with what it holds; a link in its place is removed itself, never the
// folder it leads to (the final separator is dropped so that the link is not resolved).
void RemoveTree(const wxString& folder)
{
    std::error_code error;
    fs::remove_all(ToFsPath(WithoutSeparator(folder)), error);
    if (error)
        HB_LOG_DEBUG(wxString::Format("Cannot remove %s: %s", folder, wxString::FromUTF8(error.message())));
}

// Puts the finished folder `staging` at `finalFolder`, replacing what is there in one
// step where the file system allows it. The replaced folder is removed afterwards.
bool SwapIntoPlace(const wxString& staging, const wxString& finalFolder, wxString& error)
{
    const std::string from = ToFsBytes(WithoutSeparator(staging));
    const std::string to = ToFsBytes(WithoutSeparator(finalFolder));
    if (!Exists(finalFolder)) {
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
        error = ErrorText(errno);
        return false;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        RemoveTree(staging);  // now holds the previous mirror
        return true;
    }
    // Without an atomic exchange: move the old folder aside, put the new one in, and
    // move the old one back when that fails.
    const std::string aside = to + ".old-" + ToFsBytes(RandomLetters(8));
    if (::rename(to.c_str(), aside.c_str()) != 0) {
        error = ErrorText(errno);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = ErrorText(errno);
        ::rename(aside.c_str(), to.c_str());
        return false;
    }
    RemoveTree(FromFsBytes(aside));
    return true;
}

// A link's target text, when `path` is a link.
std::optional<std::string> SourceLink(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    std::string target(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size())
        return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    return target;
}

// A link is mirrored as a link with the same target and time; its checksum is its target's.
FileCopyOutcome CopyLinkAt(const std::string& source, const std::string& target, int folderFd, const std::string& name)
{
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0)
        return Failure(FileCopyError::Source, errno);
    std::string partial;
    int made = -1;
    for (int attempt = 0; attempt < 8 && made != 0; ++attempt) {
        partial = ".hb-" + ToFsBytes(RandomLetters(12)) + ".part";
        made = ::symlinkat(target.c_str(), folderFd, partial.c_str());
        if (made != 0 && errno != EEXIST)
            return Failure(FileCopyError::Target, errno);
    }
    if (made != 0)
        return Failure(FileCopyError::Target, EEXIST);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(folderFd, partial.c_str(), times, AT_SYMLINK_NOFOLLOW);
    if (::renameat(folderFd, partial.c_str(), folderFd, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folderFd, partial.c_str(), 0);
        return Failure(FileCopyError::Target, error);
    }
    Crc32 crc;
    crc.Update(target.data(), target.size());
    FileCopyOutcome outcome;
    outcome.crc = crc.GetValue();
    outcome.size = target.size();
    return outcome;
}

}  // namespace

FileCopyOutcome CopyFileWithChecksumAt(const wxString& source, int folderFd, const std::string& name)
{
    const std::string sourceBytes = ToFsBytes(source);
    if (const std::optional<std::string> link = SourceLink(sourceBytes))
        return CopyLinkAt(sourceBytes, *link, folderFd, name);
    UniqueFd in(::open(sourceBytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.Valid())
        return Failure(FileCopyError::Source, errno);
    struct stat info {};
    if (::fstat(in.Get(), &info) != 0)
        return Failure(FileCopyError::Source, errno);
    if (!S_ISREG(info.st_mode))
        return Failure(FileCopyError::Source, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    ::posix_fadvise(in.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::string partial;
    UniqueFd out;
    for (int attempt = 0; attempt < 8 && !out.Valid(); ++attempt) {
        partial = ".hb-" + ToFsBytes(RandomLetters(12)) + ".part";
        out.Reset(::openat(folderFd, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.Valid() && errno != EEXIST)
            return Failure(FileCopyError::Target, errno);
    }
    if (!out.Valid())
        return Failure(FileCopyError::Target, EEXIST);

    const auto fail = [&](FileCopyError side, int error) {
        out.Close();
        ::unlinkat(folderFd, partial.c_str(), 0);
        return Failure(side, error);
    };
    std::size_t length = 0;
    const auto buffer = ReadBuffer(info.st_size, length);
    Crc32 crc;
    uint64_t size = 0;
    for (;;) {
        const ssize_t got = ReadFull(in.Get(), buffer.get(), length);
        if (got < 0)
            return fail(FileCopyError::Source, errno);
        if (got == 0)
            break;
        crc.Update(buffer.get(), static_cast<std::size_t>(got));
        if (!WriteFull(out.Get(), buffer.get(), static_cast<std::size_t>(got)))
            return fail(FileCopyError::Target, errno);
        size += static_cast<uint64_t>(got);
        if (static_cast<std::size_t>(got) < length)
            break;
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (::fchmod(out.Get(), info.st_mode & 07777) != 0 || ::futimens(out.Get(), times) != 0)
        return fail(FileCopyError::Target, errno);
    if (!out.Close()) {
        const int error = errno;
        ::unlinkat(folderFd, partial.c_str(), 0);
        return Failure(FileCopyError::Target, error);
    }
    // The rename replaces whatever has the name, a link included, and never follows it.
    if (::renameat(folderFd, partial.c_str(), folderFd, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folderFd, partial.c_str(), 0);
        return Failure(FileCopyError::Target, error);
    }
    FileCopyOutcome outcome;
    outcome.crc = crc.GetValue();
    outcome.size = size;
    return outcome;
}

FileCopyOutcome CompareWithChecksumAt(const wxString& source, int folderFd, const std::string& name,
                                      bool& identical)
{
    identical = false;
    const std::string sourceBytes = ToFsBytes(source);
    if (const std::optional<std::string> link = SourceLink(sourceBytes)) {
        // The same link, with the same time, is left; anything else is replaced.
        struct stat sourceInfo {};
        struct stat targetInfo {};
        std::string copy(link->size() + 1, '\0');
        if (::lstat(sourceBytes.c_str(), &sourceInfo) != 0 ||
            ::fstatat(folderFd, name.c_str(), &targetInfo, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(targetInfo.st_mode) ||
            targetInfo.st_mtim.tv_sec != sourceInfo.st_mtim.tv_sec ||
            ::readlinkat(folderFd, name.c_str(), copy.data(), copy.size()) != static_cast<ssize_t>(link->size()) ||
            copy.compare(0, link->size(), *link) != 0)
            return {};
        identical = true;
        Crc32 crc;
        crc.Update(link->data(), link->size());
        FileCopyOutcome outcome;
        outcome.crc = crc.GetValue();
        outcome.size = link->size();
        return outcome;
    }
    UniqueFd in(::open(sourceBytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.Valid())
        return Failure(FileCopyError::Source, errno);
    struct stat sourceInfo {};
    if (::fstat(in.Get(), &sourceInfo) != 0)
        return Failure(FileCopyError::Source, errno);
    if (!S_ISREG(sourceInfo.st_mode))
        return Failure(FileCopyError::Source, S_ISDIR(sourceInfo.st_mode) ? EISDIR : EINVAL);
    // A link, a pipe or anything else that is not a plain file differs, and is replaced.
    UniqueFd copy(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat targetInfo {};
    // Another mode or time differs too, as the copy keeps both.
    if (!copy.Valid() || ::fstat(copy.Get(), &targetInfo) != 0 || !S_ISREG(targetInfo.st_mode) ||
        targetInfo.st_size != sourceInfo.st_size || (targetInfo.st_mode & 07777) != (sourceInfo.st_mode & 07777) ||
        targetInfo.st_mtim.tv_sec != sourceInfo.st_mtim.tv_sec ||
        targetInfo.st_mtim.tv_nsec != sourceInfo.st_mtim.tv_nsec)
        return {};  // differs, or cannot be read: copy it again

    std::size_t length = 0;
    const auto first = ReadBuffer(sourceInfo.st_size, length);
    const auto second = ReadBuffer(sourceInfo.st_size, length);
    Crc32 crc;
    uint64_t size = 0;
    for (;;) {
        const ssize_t got = ReadFull(in.Get(), first.get(), length);
        if (got < 0)
            return Failure(FileCopyError::Source, errno);
        const ssize_t other = ReadFull(copy.Get(), second.get(), length);
        if (other != got || std::memcmp(first.get(), second.get(), static_cast<std::size_t>(got)) != 0)
            return {};
        if (got == 0)
            break;
        crc.Update(first.get(), static_cast<std::size_t>(got));
        size += static_cast<uint64_t>(got);
    }
    identical = true;
    FileCopyOutcome outcome;
    outcome.crc = crc.GetValue();
    outcome.size = size;
    return outcome;
}

namespace {

// The folder that holds `target`, created when missing, and the target's name.
UniqueFd OpenTargetFolder(const wxString& target, std::string& name, int& error)
{
    const fs::path targetPath = ToFsPath(target);
    name = targetPath.filename().native();
    std::error_code created;
    fs::create_directories(targetPath.parent_path(), created);
    if (created) {
        error = created.value();
        return {};
    }
    const std::string parent = targetPath.parent_path().empty() ? std::string(".") : targetPath.parent_path().native();
    UniqueFd folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid())
        error = errno;
    return folder;
}

}  // namespace

FileCopyOutcome CopyFileWithChecksum(const wxString& source, const wxString& target)
{
    std::string name;
    int error = 0;
    const UniqueFd folder = OpenTargetFolder(target, name, error);
    if (!folder.Valid())
        return Failure(FileCopyError::Target, error);
    return CopyFileWithChecksumAt(source, folder.Get(), name);
}

FileCopyOutcome CompareWithChecksum(const wxString& source, const wxString& target, bool& identical)
{
    identical = false;
    const fs::path targetPath = ToFsPath(target);
    UniqueFd folder(::open(targetPath.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid())
        return CompareWithChecksumAt(source, AT_FDCWD, targetPath.native(), identical);
    return CompareWithChecksumAt(source, folder.Get(), targetPath.filename().native(), identical);
}

namespace {

// Files are handled in batches: the folders of a batch are opened on the calling thread
// (so a link in a folder's place is dealt with once), the files are read, compared and
// written on several threads, and the results are reported in the files' order.
constexpr std::size_t kMirrorBatch = 512;

struct MirrorStep {
    int folder = -1;
    int error = 0;  // why the folder could not be opened
    std::string parent;  // the folder, relative to the mirror's root
    std::string name;
    bool later = false;  // its folder is missing or a link stands on the way: opened one by one
    bool identical = false;
    FileCopyOutcome outcome;
};

class MirrorBatch {
public:
    MirrorBatch(int rootFd, const wxString& finalFolder) : m_root(rootFd), m_finalFolder(finalFolder) {}

    // Opens the folders of files [begin, end); the steps hold their descriptors until the next call.
    std::vector<MirrorStep>& Prepare(const std::vector<MirrorFile>& files, std::size_t begin, std::size_t end)
    {
        m_steps.assign(end - begin, MirrorStep{});
        m_open.clear();
        std::string lastParent;
        int lastFolder = -1;
        int lastError = 0;
        bool first = true;
        for (std::size_t i = begin; i < end; ++i) {
            MirrorStep& step = m_steps[i - begin];
            auto [parent, name] = SplitRelative(files[i].relative);
            step.name = std::move(name);
            if (PathTooLong(m_finalFolder, files[i].relative)) {
                step.error = ENAMETOOLONG;
                continue;
            }
            if (first || parent != lastParent) {
                first = false;
                lastError = 0;
                lastFolder = OpenFromPath(parent, lastError);
                lastParent = std::move(parent);
            }
            step.folder = lastFolder;
            step.error = lastFolder < 0 ? lastError : 0;
        }
        return m_steps;
    }

    // The names of files [begin, end) without opening their folders.
    std::vector<MirrorStep>& Name(const std::vector<MirrorFile>& files, std::size_t begin, std::size_t end)
    {
        m_steps.assign(end - begin, MirrorStep{});
        for (std::size_t i = begin; i < end; ++i) {
            MirrorStep& step = m_steps[i - begin];
            std::tie(step.parent, step.name) = SplitRelative(files[i].relative);
            if (PathTooLong(m_finalFolder, files[i].relative))
                step.error = ENAMETOOLONG;
        }
        return m_steps;
    }

    // Opens the folders of the steps marked later, in their order, as Prepare does.
    void OpenLater()
    {
        m_open.clear();
        for (MirrorStep& step : m_steps) {
            if (!step.later)
                continue;
            step.error = 0;
            step.folder = OpenFromPath(step.parent, step.error);
        }
    }

private:
    // Opens `parent` as OpenOwnPart does part by part, starting from the deepest folder of
    // the one opened before that it lies in (files come in walk order, so one step mostly).
    // The descriptor stays open until the next Prepare; -1 when it cannot be opened.
    int OpenFromPath(const std::string& parent, int& error)
    {
        std::vector<std::string> parts;
        for (std::size_t start = 0; start < parent.size();) {
            std::size_t end = parent.find('/', start);
            if (end == std::string::npos)
                end = parent.size();
            if (end > start)
                parts.push_back(parent.substr(start, end - start));
            start = end + 1;
        }
        std::size_t common = 0;
        while (common < m_path.size() && common < parts.size() && m_path[common].first == parts[common])
            ++common;
        // Steps of this batch may still use the folders left: they close with the batch.
        while (m_path.size() > common) {
            m_open.push_back(std::move(m_path.back().second));
            m_path.pop_back();
        }
        for (std::size_t i = common; i < parts.size(); ++i) {
            UniqueFd next = OpenOwnPart(m_path.empty() ? m_root : m_path.back().second.Get(), parts[i], error);
            if (!next.Valid())
                return -1;
            m_path.emplace_back(parts[i], std::move(next));
        }
        return m_path.empty() ? m_root : m_path.back().second.Get();
    }

    int m_root;
    wxString m_finalFolder;
    std::vector<MirrorStep> m_steps;
    std::vector<UniqueFd> m_open;  // folders left by m_path during this batch
    std::vector<std::pair<std::string, UniqueFd>> m_path;  // the folders last opened, root first
};

}  // namespace

MirrorCopier::MirrorCopier(const Job& job, const wxString& backupFolder, const MirrorOptions& options)
    : m_Job(job), m_BackupFolder(WithTrailingSeparator(backupFolder)), m_Options(options)
{
}

MirrorCopyResult MirrorCopier::CopyMirrorFiles(const std::vector<MirrorFile>& files, BackupInfoWriter& info,
                                               bool copyInfoFile, const std::vector<MirrorFile>& folders)
{
    m_Folders = &folders;
    MirrorCopyResult result;
    m_InfoPath = info.GetPath();
    BackupInfoWriter* first = &info;

    if (m_Options.onlyChanges) {
        const wxString folder = m_BackupFolder + kOnlyChanges + kPathSeparator;
        // A link in the folder's place is no mirror of ours: it is replaced, never followed.
        if (IsLink(folder) && ::unlink(ToFsBytes(WithoutSeparator(folder)).c_str()) != 0) {
            result.complete = false;
            result.error = ErrorText(errno);
            return result;
        }
        if (!Exists(folder)) {
            BackupLine(m_Job, _("Base mirror doesn't exist, creating it."), true);
            if (!FullCopy(folder, files, first, copyInfoFile, result))
                return result;
        } else if (!UpdateInPlace(folder, files, first, copyInfoFile, result)) {
            return result;
        }
        first = nullptr;
        result.folder = folder;
    }
    if (m_Options.keepMultiple || !m_Options.onlyChanges) {
        const wxString folder = m_Options.keepMultiple
                                    ? m_BackupFolder + kTimestampedPrefix + CurrentTimestamp() + kPathSeparator
                                    : m_BackupFolder + kBasicMirror + kPathSeparator;
        if (!FullCopy(folder, files, first, copyInfoFile, result))
            return result;
        result.folder = folder;
    }
    return result;
}

bool MirrorCopier::FullCopy(const wxString& finalFolder, const std::vector<MirrorFile>& files, BackupInfoWriter* info,
                            bool copyInfoFile, MirrorCopyResult& result)
{
    const wxString staging =
        WithoutSeparator(finalFolder) + ".partial-" + RandomLetters(8) + kPathSeparator;
    const auto abandon = [&](const wxString& why) {
        RemoveTree(staging);
        result.complete = false;
        result.error = why;
        if (info && info->IsOpen())
            CloseInfo(info, result);
        return false;
    };
    // Made new, so that nothing already there (a link, say) is written into.
    if (::mkdir(ToFsBytes(WithoutSeparator(staging)).c_str(), 0777) != 0) {
        const int error = errno;
        if (error != EEXIST)
            RemoveTree(staging);
        return abandon(ErrorText(error));
    }
    const UniqueFd root(::open(ToFsBytes(staging).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.Valid())
        return abandon(ErrorText(errno));
    MirrorBatch batch(root.Get(), finalFolder);

    BackupRange(m_Job, static_cast<int>(files.size()));
    int handled = 0;
    for (std::size_t begin = 0; begin < files.size(); begin += kMirrorBatch) {
        const std::size_t end = std::min(files.size(), begin + kMirrorBatch);
        std::vector<MirrorStep>& steps = batch.Prepare(files, begin, end);
        ParallelFor(steps.size(), [&](std::size_t i) {
            if (steps[i].folder >= 0)
                steps[i].outcome = CopyFileWithChecksumAt(files[begin + i].path, steps[i].folder, steps[i].name);
        });
        for (std::size_t i = begin; i < end; ++i) {
            const MirrorFile& file = files[i];
            const MirrorStep& step = steps[i - begin];
            if (step.folder < 0)
                return abandon(
                    wxString::Format(_("\"%s\" could not be written: %s"), file.relative, ErrorText(step.error)));
            const FileCopyOutcome& outcome = step.outcome;
            if (outcome.error == FileCopyError::Target)
                return abandon(wxString::Format(_("\"%s\" could not be written: %s"), file.relative, outcome.reason));
            if (outcome.error == FileCopyError::Source) {
                ReportFailure(file.relative, outcome.reason, result);
            } else {
                ++result.copied;
                if (info) {
                    info->AddFile(file.relative, outcome.crc, outcome.size);
                    ++result.filesInMirror;
                }
                BackupLine(m_Job, wxString::Format(_("File mirrored: %s"), file.relative), false);
            }
            BackupProgress(m_Job, ++handled);
        }
    }
    if (info)
        CloseInfo(info, result);
    if (copyInfoFile && result.infoFileSaved) {
        const FileCopyOutcome outcome = CopyFileWithChecksumAt(m_InfoPath, root.Get(), ToFsBytes(kInfoFileName));
        if (!outcome.Ok())
            return abandon(wxString::Format(_("\"%s\" could not be written: %s"), kInfoFileName, outcome.reason));
        ++result.copied;
        BackupLine(m_Job, wxString::Format(_("File mirrored: %s"), kInfoFileName), false);
    }
    GiveFoldersTheirFacts(root.Get(), *m_Folders);
    wxString error;
    if (!SwapIntoPlace(staging, finalFolder, error))
        return abandon(error);
    return true;
}

bool MirrorCopier::UpdateInPlace(const wxString& folder, const std::vector<MirrorFile>& files, BackupInfoWriter* info,
                                 bool copyInfoFile, MirrorCopyResult& result)
{
    const UniqueFd root(::open(ToFsBytes(WithoutSeparator(folder)).c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.Valid()) {
        result.complete = false;
        result.error = ErrorText(errno);
        if (info && info->IsOpen())
            CloseInfo(info, result);
        return false;
    }
    MirrorBatch batch(root.Get(), folder);

    BackupRange(m_Job, static_cast<int>(files.size()));
    int handled = 0;
    int copied = 0;
    for (std::size_t begin = 0; begin < files.size(); begin += kMirrorBatch) {
        const std::size_t end = std::min(files.size(), begin + kMirrorBatch);
        std::vector<MirrorStep>& steps = batch.Name(files, begin, end);
        const auto update = [&](MirrorStep& step, int folderFd) {
            const wxString& source = files[begin + static_cast<std::size_t>(&step - steps.data())].path;
            step.outcome = CompareWithChecksumAt(source, folderFd, step.name, step.identical);
            if (step.outcome.Ok() && !step.identical)
                step.outcome = CopyFileWithChecksumAt(source, folderFd, step.name);
        };
        // Each file's folder is opened where it is compared, when it is there with no link
        // on its way; the others are made or mended on this thread afterwards.
        std::atomic<bool> later{false};
        ParallelFor(steps.size(), [&](std::size_t i) {
            MirrorStep& step = steps[i];
            if (step.error != 0) {
                step.outcome = Failure(FileCopyError::Target, step.error);
                return;
            }
            const UniqueFd folderFd = step.parent.empty() ? UniqueFd() : OpenExistingFolder(root.Get(), step.parent);
            if (!step.parent.empty() && !folderFd.Valid()) {
                step.later = true;
                later = true;
                return;
            }
            update(step, step.parent.empty() ? root.Get() : folderFd.Get());
        });
        if (later) {
            batch.OpenLater();
            ParallelFor(steps.size(), [&](std::size_t i) {
                MirrorStep& step = steps[i];
                if (!step.later)
                    return;
                if (step.folder < 0)
                    step.outcome = Failure(FileCopyError::Target, step.error);
                else
                    update(step, step.folder);
            });
        }
        for (std::size_t i = begin; i < end; ++i) {
            const MirrorFile& file = files[i];
            const MirrorStep& step = steps[i - begin];
            if (step.outcome.Ok()) {
                if (!step.identical) {
                    ++copied;
                    BackupLine(m_Job, wxString::Format(_("File mirrored: %s"), file.relative), false);
                }
                if (info) {
                    info->AddFile(file.relative, step.outcome.crc, step.outcome.size);
                    ++result.filesInMirror;
                }
            } else {
                ReportFailure(file.relative, step.outcome.reason, result);
            }
            BackupProgress(m_Job, ++handled);
        }
    }
    if (info)
        CloseInfo(info, result);
    if (copyInfoFile && result.infoFileSaved) {
        const FileCopyOutcome outcome = CopyFileWithChecksumAt(m_InfoPath, root.Get(), ToFsBytes(kInfoFileName));
        if (outcome.Ok()) {
            ++copied;
            BackupLine(m_Job, wxString::Format(_("File mirrored: %s"), kInfoFileName), false);
        } else {
            ReportFailure(kInfoFileName, outcome.reason, result);
        }
    }
    GiveFoldersTheirFacts(root.Get(), *m_Folders);
    result.copied += copied;
    if (copied == 0)
        BackupLine(m_Job, _("No changes to files to mirror."), true);
    return true;
}

void MirrorCopier::CloseInfo(BackupInfoWriter* info, MirrorCopyResult& result)
{
    if (!info->IsOpen() || !info->Close()) {
        result.infoFileSaved = false;
        BackupLine(m_Job, _("Warning: The backup information file could not be saved."), true);
    }
}

void MirrorCopier::ReportFailure(const wxString& relative, const wxString& reason, MirrorCopyResult& result)
{
    if (std::find(result.failed.begin(), result.failed.end(), relative) == result.failed.end())
        result.failed.push_back(relative);
    BackupLine(m_Job, wxString::Format(_("Warning: File not mirrored: \"%s\". %s"), relative, reason), true);
}
