#include "core/common/ScratchFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/PrivateFolder.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr char kTempFolderName[] = "HarbellTemp";
constexpr int kScratchNameLength = 20;
// With 26^20 names a repeat means the random source is broken, not bad luck.
constexpr int kNameAttempts = 16;

thread_local wxString t_ScratchParent;  // set by ScopedScratchParent

std::mutex& ProviderLock()
{
    static std::mutex lock;
    return lock;
}

TempFolderProvider& Provider()
{
    static TempFolderProvider provider;
    return provider;
}

wxString CurrentTempFolderSetting()
{
    TempFolderProvider provider;
    {
        std::lock_guard<std::mutex> guard(ProviderLock());
        provider = Provider();
    }
    return provider ? provider() : wxString();
}

// The scratch folders this process made and has not removed, by device, inode and name
// (an inode number comes back once a folder removed some other way is gone): the
// clean-up leaves them to the tasks that use them.
using FolderKey = std::tuple<dev_t, ino_t, std::string>;
std::mutex& LiveLock()
{
    static std::mutex lock;
    return lock;
}

std::set<FolderKey>& LiveFolders()
{
    static std::set<FolderKey> folders;
    return folders;
}

bool FolderIdentity(const std::string& path, FolderKey& identity)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    identity = {info.st_dev, info.st_ino, fs::path(path).filename().native()};
    return true;
}

bool IsLiveFolder(const FolderKey& identity)
{
    std::lock_guard<std::mutex> guard(LiveLock());
    return LiveFolders().count(identity) != 0;
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsScratchName(const std::string& name)
{
    if (name.size() != kScratchNameLength)
        return false;
    for (char c : name) {
        if (c < 'a' || c > 'z')
            return false;
    }
    return true;
}

// Harbell's temp folder must be a real folder of this user that nobody else can write
// to; in a shared /tmp another user could otherwise plant it as a link or own it.
bool IsOwnTempFolder(const std::string& folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return false;
    return true;
}

// True for <...>/HarbellTemp/<scratch name> and anything below one.
bool IsInsideScratchFolder(const fs::path& path)
{
    bool afterTempFolder = false;
    for (const fs::path& component : path) {
        if (afterTempFolder && IsScratchName(component.native()))
            return true;
        afterTempFolder = component == kTempFolderName;
    }
    return false;
}

}  // namespace

bool PrepareOwnFolder(const wxString& folder)
{
    // The user's level in a shared temp folder must be private before anything is made in
    // it: planted as a link it would lead elsewhere, owned by another user it could be swapped.
    const wxString level = GetUserTempLevel();
    if (!level.empty() && folder.StartsWith(level)) {
        CreatePrivateFolder(level);
        if (!IsOwnTempFolder(WithoutTrailingSlashes(ToFsBytes(level)))) {
            HB_LOG_DEBUG("Temp folder level is not a private folder of this user: " + level);
            return false;
        }
    }
    CreatePrivateFolder(folder);
    if (IsOwnTempFolder(WithoutTrailingSlashes(ToFsBytes(folder))))
        return true;
    HB_LOG_DEBUG("Temp folder is not a private folder of this user: " + folder);
    return false;
}

void SetTempFolderProvider(TempFolderProvider provider)
{
    std::lock_guard<std::mutex> guard(ProviderLock());
    Provider() = std::move(provider);
}

wxString GetHarbellTempFolder(const wxString& tempFolderSetting)
{
    if (tempFolderSetting.empty() || tempFolderSetting[0] != kPathSeparator)
        return GetDefaultTempFolder();
    const wxString folder = WithTrailingSeparator(tempFolderSetting);
    if (GetLastPathComponent(folder) == kTempFolderName)
        return folder;
    return folder + kTempFolderName + kPathSeparator;
}

wxString GetHarbellTempFolder()
{
    return GetHarbellTempFolder(CurrentTempFolderSetting());
}

wxString CreateTempWorkFolder(wxString& holder)
{
    if (!holder.empty())
        RemoveFolderTree(holder);
    const wxString parent = t_ScratchParent.empty() ? GetHarbellTempFolder() : t_ScratchParent;
    const bool usable = PrepareOwnFolder(parent);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        holder = parent + RandomLetters(kScratchNameLength) + kPathSeparator;
        if (!usable)
            return holder;
        const std::string bytes = WithoutTrailingSlashes(ToFsBytes(holder));
        if (::mkdir(bytes.c_str(), 0700) == 0) {
            if (FolderKey identity; FolderIdentity(bytes, identity)) {
                std::lock_guard<std::mutex> guard(LiveLock());
                LiveFolders().insert(identity);
            }
            return holder;
        }
        if (errno != EEXIST) {
            HB_LOG_DEBUG("Cannot create scratch folder " + holder);
            return holder;
        }
    }
    holder.clear();
    throw std::runtime_error("random source keeps repeating scratch folder names");
}

bool RemoveFolderTree(const wxString& folder)
{
    if (folder.empty())
        return false;
    const fs::path path(WithoutTrailingSlashes(ToFsBytes(folder)));
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == ".." || !path.has_parent_path())
        return false;
    std::error_code ec;
    const fs::path parent = fs::canonical(path.parent_path(), ec);
    const fs::path target = parent / name;
    if (ec || !IsInsideScratchFolder(target))
        return false;
    if (!fs::is_directory(fs::symlink_status(target, ec)))
        return false;
    if (FolderKey identity; FolderIdentity(target.native(), identity)) {
        std::lock_guard<std::mutex> guard(LiveLock());
        LiveFolders().erase(identity);
    }
    fs::remove_all(target, ec);
    return !ec;
}

size_t RemoveScratchFolders(const wxString& tempFolderSetting)
{
    const std::string folder = WithoutTrailingSlashes(ToFsBytes(GetHarbellTempFolder(tempFolderSetting)));
    if (!IsOwnTempFolder(folder))
        return 0;
    std::vector<fs::path> scratch;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        FolderKey identity;  // a real folder (not a link) of a scratch name
        if (IsScratchName(it->path().filename().native()) && FolderIdentity(it->path().native(), identity) &&
            !IsLiveFolder(identity))
            scratch.push_back(it->path());
    }
    size_t removed = 0;
    for (const fs::path& path : scratch) {
        std::error_code removeError;
        fs::remove_all(path, removeError);
        if (!removeError)
            ++removed;
    }
    ::rmdir(folder.c_str());
    return removed;
}

wxString ScopedScratchParent::Current()
{
    return t_ScratchParent;
}

ScopedScratchParent::ScopedScratchParent(const wxString& folder) : m_Previous(t_ScratchParent)
{
    t_ScratchParent = folder;
}

ScopedScratchParent::~ScopedScratchParent()
{
    t_ScratchParent = m_Previous;
}

std::vector<wxString> RemoveMarkedScratchFolders(const wxString& markerName, const std::string& markerText)
{
    std::vector<wxString> removed;
    const wxString temp = GetHarbellTempFolder();
    const std::string folder = WithoutTrailingSlashes(ToFsBytes(temp));
    if (!IsOwnTempFolder(folder))
        return removed;
    const std::string marker = ToFsBytes(markerName);
    std::vector<fs::path> marked;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        if (!IsScratchName(it->path().filename().native()) || !fs::is_directory(it->symlink_status(statError)))
            continue;
        const int fd = ::open((it->path() / marker).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::string content(markerText.size() + 1, '\0');
        const ssize_t got = ReadFull(fd, content.data(), content.size());
        ::close(fd);
        if (got == static_cast<ssize_t>(markerText.size()) && content.compare(0, markerText.size(), markerText) == 0)
            marked.push_back(it->path());
    }
    for (const fs::path& path : marked) {
        std::error_code removeError;
        fs::remove_all(path, removeError);
        if (!removeError)
            removed.push_back(temp + FromFsBytes(path.filename().native()));
    }
    return removed;
}
