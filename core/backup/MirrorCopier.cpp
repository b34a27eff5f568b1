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
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include <wx/intl.h>

#include "core/backup/BackupInfoFile.h"
#include "core/backup/BackupObserver.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/CachedScratchFile.h"
#include "core/common/Crc32.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/HoleWriter.h"
#include "core/common/ParallelFor.h"
#include "core/common/Paths.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipEntryFacts.h"
#include "core/jobs/Job.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 1 << 20;  // one read of source and target per step
constexpr std::size_t kSmall = 64 << 10;  // files below this are read into buffers on the stack

// Read buffers for a file of `size` bytes: one byte more than the file, so that a small
// file is read, and its end seen, in one step; never above kBlock. A small file's are
// on the stack, a larger file's are the thread's own pair, made once (large blocks are
// mapped and unmapped by the allocator each time: a page fault for every page of every
// file). Not zeroed.
class ReadBuffers {
public:
    explicit ReadBuffers(off_t size)
        : m_length(static_cast<std::size_t>(std::min<off_t>(std::max<off_t>(size, 0), kBlock - 1)) + 1)
    {
        if (m_length <= kSmall)
            return;
        thread_local std::unique_ptr<unsigned char[]> kept;
        thread_local bool taken = false;
        if (taken) {  // a second pair on one thread: its own
            m_own = std::make_unique_for_overwrite<unsigned char[]>(2 * m_length);
            m_large = m_own.get();
            return;
        }
        if (!kept)
            kept = std::make_unique_for_overwrite<unsigned char[]>(2 * kBlock);
        m_large = kept.get();
        m_taken = &taken;
        taken = true;
    }
    ~ReadBuffers()
    {
        if (m_taken)
            *m_taken = false;
    }
    ReadBuffers(const ReadBuffers&) = delete;
    ReadBuffers& operator=(const ReadBuffers&) = delete;
    std::size_t Length() const { return m_length; }
    unsigned char* First() { return m_large ? m_large : m_stack[0]; }
    unsigned char* Second() { return m_large ? m_large + m_length : m_stack[1]; }

private:
    std::size_t m_length;
    unsigned char* m_large = nullptr;
    bool* m_taken = nullptr;
    std::unique_ptr<unsigned char[]> m_own;
    unsigned char m_stack[2][kSmall];
};

// One read over EINTR: the count, fewer than asked only at the end of the file or after
// a short read, or -1.
ssize_t ReadOnce(int fd, void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// After a read of `got` bytes into a buffer of `length`, `read` bytes in all: whether the
// end is reached. A short read at the size the file had when opened is its end; a
// short read before it only means reading on.
bool AtEnd(ssize_t got, std::size_t length, uint64_t read, off_t size)
{
    return got == 0 ||
           (static_cast<std::size_t>(got) < length && read >= static_cast<uint64_t>(std::max<off_t>(size, 0)));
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
    outcome.errorNumber = error;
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

// One batch of GiveFoldersTheirFacts, on several threads.
void GiveBatchTheirFacts(int rootFd, const std::vector<MirrorFile>& folders)
{
    ParallelFor(folders.size(), [&](std::size_t i) {
        const std::optional<ZipEntryFacts> facts = ReadEntryFacts(ToFsBytes(folders[i].path));
        if (!facts)
            return;
        const UniqueFd folder = OpenExistingFolder(rootFd, ToFsBytes(folders[i].relative));
        if (!folder.Valid())
            return;  // holds no mirrored file
        // A folder that already has its mode and time is left unwritten.
        struct stat info {};
        const bool known = ::fstat(folder.Get(), &info) == 0;
        const mode_t mode = static_cast<mode_t>(facts->RestoredBits() | S_IRWXU);
        if (facts->mode != 0 && !(known && (info.st_mode & 07777) == (mode & 07777)))
            ::fchmod(folder.Get(), mode);
        if (facts->mtime && !(known && info.st_mtim.tv_sec == static_cast<time_t>(*facts->mtime) &&
                              info.st_mtim.tv_nsec == 0)) {
            const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*facts->mtime), 0}};
            ::futimens(folder.Get(), times);
        }
    });
}

// After every write into them, since a write changes a folder's time. Setting a folder's
// mode and time leaves its parent's time as it is, and every mode keeps the owner's
// access, so the folders are handled in any order. False when the list could not be read back.
bool GiveFoldersTheirFacts(int rootFd, const MirrorFiles* list)
{
    if (!list)
        return true;
    std::vector<MirrorFile> folders;
    for (std::size_t begin = 0; begin < list->size(); begin += 4096) {
        if (!list->Read(begin, begin + 4096, folders))
            return false;
        GiveBatchTheirFacts(rootFd, folders);
    }
    return true;
}

// A mirror copy whose path is longer than the system allows a path to be could be
// written through folder descriptors, but could then not be opened by its path.
bool PathTooLong(const wxString& folder, const wxString& relative)
{
    return ToFsBytes(folder).size() + ToFsBytes(relative).size() >= PATH_MAX;
}

// The same with the folder's length in bytes and the relative path in bytes.
bool PathTooLong(std::size_t folderBytes, const std::string& relative)
{
    return folderBytes + relative.size() >= PATH_MAX;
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

// The target text of the link `name` in the folder `folderFd` (AT_FDCWD: a path); `info`
// is its own lstat.
std::optional<std::string> LinkTarget(int folderFd, const char* name, const struct stat& info)
{
    std::string target(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, '\0');
    const ssize_t n = ::readlinkat(folderFd, name, target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size())
        return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    return target;
}

// Opens the source `name` in `folderFd` for reading without following a link. When it is
// a link, `link` gets its target and `info` its lstat, and the descriptor is invalid;
// when it cannot be opened, `error` tells why.
UniqueFd OpenSource(int folderFd, const char* name, struct stat& info, std::optional<std::string>& link, int& error)
{
    UniqueFd in(::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (in.Valid()) {
        if (::fstat(in.Get(), &info) != 0) {
            error = errno;
            return {};
        }
        return in;
    }
    error = errno;
    // A link (O_NOFOLLOW fails on it) is stored as a link; another failure is the file's.
    if (error == ELOOP && ::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
        link = LinkTarget(folderFd, name, info);
        if (!link)
            error = errno != 0 ? errno : EINVAL;
    }
    return {};
}

// A link is mirrored as a link with the same target and time; its checksum is its target's.
FileCopyOutcome CopyLinkAt(const struct stat& info, const std::string& target, int folderFd, const std::string& name)
{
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

// The source `sourceName` in `sourceFolderFd` (AT_FDCWD with a path) copied to `name` in `folderFd`.
FileCopyOutcome CopyIn(int sourceFolderFd, const char* sourceName, int folderFd, const std::string& name)
{
    struct stat info {};
    std::optional<std::string> link;
    int openError = 0;
    UniqueFd in = OpenSource(sourceFolderFd, sourceName, info, link, openError);
    if (link)
        return CopyLinkAt(info, *link, folderFd, name);
    if (!in.Valid())
        return Failure(FileCopyError::Source, openError);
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
    ReadBuffers buffers(info.st_size);
    const std::size_t length = buffers.Length();
    unsigned char* const buffer = buffers.First();
    Crc32 crc;
    uint64_t size = 0;
    HoleWriter writer(out.Get());  // runs of zeros stay holes
    int writeError = 0;
    for (;;) {
        const ssize_t got = ReadOnce(in.Get(), buffer, length);
        if (got < 0)
            return fail(FileCopyError::Source, errno);
        if (got == 0)
            break;
        crc.Update(buffer, static_cast<std::size_t>(got));
        if (!writer.Write(buffer, static_cast<std::size_t>(got), writeError))
            return fail(FileCopyError::Target, writeError);
        size += static_cast<uint64_t>(got);
        if (AtEnd(got, length, size, info.st_size))
            break;
    }
    if (!writer.Finish(writeError))
        return fail(FileCopyError::Target, writeError);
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

// The source `sourceName` in `sourceFolderFd` (AT_FDCWD with a path) compared with `name` in `folderFd`.
FileCopyOutcome CompareIn(int sourceFolderFd, const char* sourceName, int folderFd, const std::string& name,
                          bool& identical)
{
    identical = false;
    struct stat sourceInfo {};
    std::optional<std::string> link;
    int openError = 0;
    UniqueFd in = OpenSource(sourceFolderFd, sourceName, sourceInfo, link, openError);
    if (link) {
        // The same link, with the same time, is left; anything else is replaced.
        struct stat targetInfo {};
        std::string copy(link->size() + 1, '\0');
        if (::fstatat(folderFd, name.c_str(), &targetInfo, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(targetInfo.st_mode) ||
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
    if (!in.Valid())
        return Failure(FileCopyError::Source, openError);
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

    // Both are read in steps of the same length; a step where the two read different
    // counts or bytes differs (a copy is then made, which is never wrong).
    ReadBuffers buffers(sourceInfo.st_size);
    const std::size_t length = buffers.Length();
    Crc32 crc;
    uint64_t size = 0;
    for (;;) {
        const ssize_t got = ReadOnce(in.Get(), buffers.First(), length);
        if (got < 0)
            return Failure(FileCopyError::Source, errno);
        const ssize_t other = ReadOnce(copy.Get(), buffers.Second(), length);
        if (other != got || std::memcmp(buffers.First(), buffers.Second(), static_cast<std::size_t>(got)) != 0)
            return {};
        if (got == 0)
            break;
        crc.Update(buffers.First(), static_cast<std::size_t>(got));
        size += static_cast<uint64_t>(got);
        if (AtEnd(got, length, size, sourceInfo.st_size))
            break;
    }
    identical = true;
    FileCopyOutcome outcome;
    outcome.crc = crc.GetValue();
    outcome.size = size;
    return outcome;
}

}  // namespace

FileCopyOutcome CopyFileWithChecksumAt(const wxString& source, int folderFd, const std::string& name)
{
    return CopyIn(AT_FDCWD, ToFsBytes(source).c_str(), folderFd, name);
}

FileCopyOutcome CompareWithChecksumAt(const wxString& source, int folderFd, const std::string& name,
                                      bool& identical)
{
    return CompareIn(AT_FDCWD, ToFsBytes(source).c_str(), folderFd, name, identical);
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
    MirrorBatch(int rootFd, const wxString& finalFolder)
        : m_root(rootFd), m_finalFolder(finalFolder), m_finalFolderBytes(ToFsBytes(finalFolder).size())
    {
    }

    // Opens the folders of `files`; the steps hold their descriptors until the next call.
    std::vector<MirrorStep>& Prepare(const std::vector<MirrorFile>& files)
    {
        m_steps.assign(files.size(), MirrorStep{});
        m_open.clear();
        std::string lastParent;
        int lastFolder = -1;
        int lastError = 0;
        bool first = true;
        for (std::size_t i = 0; i < files.size(); ++i) {
            MirrorStep& step = m_steps[i];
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

    // The names of `files` without opening their folders.
    std::vector<MirrorStep>& Name(const std::vector<MirrorFile>& files)
    {
        m_steps.assign(files.size(), MirrorStep{});
        for (std::size_t i = 0; i < files.size(); ++i) {
            MirrorStep& step = m_steps[i];
            std::string relative = ToFsBytes(files[i].relative);
            if (PathTooLong(m_finalFolderBytes, relative))
                step.error = ENAMETOOLONG;
            const std::size_t slash = relative.rfind('/');
            if (slash != std::string::npos) {
                step.name = relative.substr(slash + 1);
                relative.resize(slash);
                step.parent = std::move(relative);
            } else {
                step.name = std::move(relative);
            }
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
    std::size_t m_finalFolderBytes;
    std::vector<MirrorStep> m_steps;
    std::vector<UniqueFd> m_open;  // folders left by m_path during this batch
    std::vector<std::pair<std::string, UniqueFd>> m_path;  // the folders last opened, root first
};

}  // namespace

// What the early comparison found for one file.
struct EarlyResult {
    enum class State : uint8_t { Open, Identical, Copied, SourceFailed, TargetFailed, Later };
    State state = State::Open;  // Open: not compared, left to UpdateInPlace
    int error = 0;              // a failure's errno
    uint32_t crc = 0;           // Identical, Copied: of the source
    uint64_t size = 0;
};

// The early comparison's results in the files' order, kept in an unnamed scratch file (in
// memory when none can be made) as the chunks are done, so that they do not stay on the
// heap one a file. Appended under the comparison's lock; read once it is finished.
class EarlyResults {
public:
    EarlyResults() : m_file(std::make_unique<CachedScratchFile>())
    {
        if (!m_file->Create())
            m_file.reset();
    }
    void Append(const std::vector<EarlyResult>& results)
    {
        const std::size_t bytes = results.size() * sizeof(EarlyResult);
        if (m_file) {
            if (!m_file->Append(results.data(), bytes))
                m_failed = true;
        } else {
            m_memory.insert(m_memory.end(), results.begin(), results.end());
        }
        m_count += results.size();
    }
    // False when a write failed.
    bool Seal() { return !m_failed && (!m_file || m_file->Flush()); }
    std::size_t size() const { return m_count; }
    // Results [begin, end) into `out`; false when they cannot be read.
    bool Read(std::size_t begin, std::size_t end, std::vector<EarlyResult>& out) const
    {
        end = std::min(end, m_count);
        out.assign(end > begin ? end - begin : 0, EarlyResult{});
        if (out.empty())
            return true;
        if (!m_file) {
            std::copy(m_memory.begin() + static_cast<std::ptrdiff_t>(begin),
                      m_memory.begin() + static_cast<std::ptrdiff_t>(end), out.begin());
            return true;
        }
        return m_file->ReadDirect(begin * sizeof(EarlyResult), out.data(), out.size() * sizeof(EarlyResult));
    }

private:
    std::unique_ptr<CachedScratchFile> m_file;
    std::vector<EarlyResult> m_memory;
    std::size_t m_count = 0;
    bool m_failed = false;
};

// Updates files of a mirror folder in place on several threads while the walk lists
// them: each is compared with its copy and, when they differ, copied again (replaced
// in one step, as UpdateInPlace does). A file whose folder is missing in the mirror, or
// has a link on its way, is left to UpdateInPlace, which makes or mends folders in the
// files' order. The files come in chunks, each handled on one thread, which opens the
// source and mirror folders once for the files of one folder that follow each other.
class EarlyComparison {
public:
    // `folderBytes`: the length of the mirror folder's path, ending with '/'.
    EarlyComparison(UniqueFd root, const struct stat& rootInfo, std::size_t folderBytes)
        : m_root(std::move(root)), m_rootInfo(rootInfo), m_folderBytes(folderBytes)
    {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        for (unsigned i = 0; i < threads; ++i) {
            try {
                m_threads.emplace_back([this] { Work(); });
            } catch (...) {
                break;  // fewer threads; what none compares is left open
            }
        }
    }

    ~EarlyComparison() { Stop(); }
    EarlyComparison(const EarlyComparison&) = delete;
    EarlyComparison& operator=(const EarlyComparison&) = delete;

    // On the walk's thread.
    void Add(const MirrorFile& file)
    {
        m_filling.files.push_back(file);
        ++m_count;
        if (m_filling.files.size() == kChunk)
            Publish();
    }

    // Waits for every file given; the results in the files' order, or nothing when the
    // mirror folder at `rootFd` is not the one compared with, the count differs or the
    // results could not be kept.
    std::unique_ptr<EarlyResults> Finish(int rootFd, std::size_t files)
    {
        Publish();
        {
            std::unique_lock lock(m_mutex);
            m_finished = true;
            m_work.notify_all();
            m_done.wait(lock, [this] { return m_threads.empty() || (m_busy == 0 && m_next == m_chunks.size()); });
        }
        Stop();
        for (Chunk& chunk : m_chunks)
            chunk.done = true;  // left open where no thread came
        Drain();
        struct stat info {};
        if (m_count != files || m_results->size() != files || !m_results->Seal() || ::fstat(rootFd, &info) != 0 ||
            info.st_dev != m_rootInfo.st_dev || info.st_ino != m_rootInfo.st_ino)
            return nullptr;
        return std::move(m_results);
    }

private:
    // Small chunks keep the names waiting for the threads to a few hundred a thread; a
    // chunk costs one more opening of its folders.
    static constexpr std::size_t kChunk = 64;
    static constexpr std::size_t kWaitingPerThread = 4;  // chunks
    static constexpr std::size_t kHeldPerThread = 64;    // chunks not yet handed to m_results
    struct Chunk {
        std::vector<MirrorFile> files;  // freed once compared
        std::size_t count = 0;
        std::vector<EarlyResult> results;
        bool done = false;
    };
    // With the lock held (or no thread left): the results of the first chunks that are
    // done go to m_results, in order, and the chunks are dropped.
    void Drain()
    {
        while (!m_chunks.empty() && m_chunks.front().done) {
            Chunk& chunk = m_chunks.front();
            chunk.results.resize(chunk.count);  // left open where it failed
            m_results->Append(chunk.results);
            m_chunks.pop_front();  // the other chunks stay in place
            if (m_next > 0)
                --m_next;
        }
    }

    void Publish()
    {
        if (m_filling.files.empty())
            return;
        m_filling.count = m_filling.files.size();
        {
            // The walk waits while the threads are behind, so that the files waiting for them
            // stay a few chunks a thread, however many files the walk lists.
            std::unique_lock lock(m_mutex);
            // Done chunks wait for the first one, whose results go first: they are bounded too.
            m_room.wait(lock, [this] {
                return m_stop || m_threads.empty() ||
                       (m_chunks.size() - m_next < kWaitingPerThread * m_threads.size() &&
                        m_chunks.size() < kHeldPerThread * m_threads.size());
            });
            m_chunks.push_back(std::move(m_filling));
            if (m_threads.empty()) {
                m_chunks.back().done = true;  // nothing compares it: left open
                m_chunks.back().files = {};
                Drain();
            }
        }
        m_work.notify_one();
        m_filling = Chunk{};
        m_filling.files.reserve(kChunk);
    }

    void Stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        m_room.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    void Work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stop || m_next < m_chunks.size() || m_finished; });
            if (m_stop || m_next == m_chunks.size())
                return;
            Chunk& chunk = m_chunks[m_next++];  // a deque: stays in place while others are added
            ++m_busy;
            lock.unlock();
            m_room.notify_one();
            try {
                Compare(chunk);
            } catch (...) {
                chunk.results.clear();  // left open
            }
            std::vector<MirrorFile>().swap(chunk.files);  // `= {}` would keep the capacity
            lock.lock();
            chunk.done = true;
            Drain();
            m_room.notify_all();
            --m_busy;
            if (m_finished && m_busy == 0 && m_next == m_chunks.size())
                m_done.notify_all();
        }
    }

    void Compare(Chunk& chunk)
    {
        chunk.results.assign(chunk.count, EarlyResult{});
        std::string sourceFolder;
        std::string relativeFolder;
        UniqueFd source;
        UniqueFd folder;
        bool folderThere = false;
        bool first = true;
        for (std::size_t i = 0; i < chunk.count; ++i) {
            const std::string path = ToFsBytes(chunk.files[i].path);
            const std::string relative = ToFsBytes(chunk.files[i].relative);
            const std::size_t slash = relative.rfind('/');
            const std::string_view name =
                slash == std::string::npos ? std::string_view(relative) : std::string_view(relative).substr(slash + 1);
            // The source is "<folder>/<name>" below a root; anything else is left open, as is
            // a copy whose path would be too long (UpdateInPlace reports it).
            if (name.empty() || path.size() <= name.size() || !path.ends_with(name) ||
                path[path.size() - name.size() - 1] != '/' || PathTooLong(m_folderBytes, relative))
                continue;
            const std::string_view pathFolder = std::string_view(path).substr(0, path.size() - name.size());
            const std::string_view relFolder =
                slash == std::string::npos ? std::string_view() : std::string_view(relative).substr(0, slash);
            if (first || pathFolder != sourceFolder) {
                sourceFolder = pathFolder;
                source.Reset(::open(sourceFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            }
            if (first || relFolder != relativeFolder) {
                relativeFolder = relFolder;
                folder = relativeFolder.empty() ? UniqueFd() : OpenExistingFolder(m_root.Get(), relativeFolder);
                folderThere = relativeFolder.empty() || folder.Valid();
            }
            first = false;
            EarlyResult& result = chunk.results[i];
            if (!folderThere) {
                result.state = EarlyResult::State::Later;
                continue;
            }
            if (!source.Valid())
                continue;  // left open: tried again by its path
            const std::string fileName(name);
            const auto folderThereFd = [&] { return relativeFolder.empty() ? m_root.Get() : folder.Get(); };
            bool identical = false;
            const FileCopyOutcome outcome =
                CompareIn(source.Get(), fileName.c_str(), folderThereFd(), fileName, identical);
            const FileCopyOutcome written = outcome.Ok() && !identical
                                                ? CopyIn(source.Get(), fileName.c_str(), folderThereFd(), fileName)
                                                : outcome;
            result.error = written.errorNumber;
            result.crc = written.crc;
            result.size = written.size;
            if (written.error == FileCopyError::Source)
                result.state = EarlyResult::State::SourceFailed;
            else if (written.error == FileCopyError::Target)
                result.state = EarlyResult::State::TargetFailed;
            else
                result.state = identical ? EarlyResult::State::Identical : EarlyResult::State::Copied;
        }
    }

    UniqueFd m_root;
    struct stat m_rootInfo;
    std::size_t m_folderBytes;
    Chunk m_filling;  // the walk's thread only
    std::size_t m_count = 0;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::condition_variable m_room;  // a chunk taken by a thread
    std::deque<Chunk> m_chunks;  // not yet drained; m_next counts those taken
    std::unique_ptr<EarlyResults> m_results = std::make_unique<EarlyResults>();
    std::size_t m_next = 0;
    unsigned m_busy = 0;
    bool m_finished = false;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

MirrorCopier::MirrorCopier(const Job& job, Run& run, const wxString& backupFolder, const MirrorOptions& options)
    : m_Job(job), m_Run(run), m_BackupFolder(WithTrailingSeparator(backupFolder)), m_Options(options)
{
}

MirrorCopier::~MirrorCopier() = default;

void MirrorCopier::StartComparing()
{
    if (!m_Options.onlyChanges)
        return;
    const wxString folder = m_BackupFolder + kOnlyChanges;
    UniqueFd root(::open(ToFsBytes(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (root.Valid() && ::fstat(root.Get(), &info) == 0)
        m_Early = std::make_unique<EarlyComparison>(std::move(root), info, ToFsBytes(folder + kPathSeparator).size());
}

void MirrorCopier::CompareEarly(const MirrorFile& file)
{
    if (m_Early)
        m_Early->Add(file);
}

MirrorCopyResult MirrorCopier::CopyMirrorFiles(const MirrorFiles& files, BackupInfoWriter& info,
                                               bool copyInfoFile, const MirrorFiles* folders)
{
    m_Folders = folders;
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
            BackupLine(m_Run, _("Base mirror doesn't exist, creating it."), true);
            if (!FullCopy(folder, files, first, copyInfoFile, result))
                return result;
        } else if (!UpdateInPlace(folder, files, first, copyInfoFile, result)) {
            return result;
        }
        first = nullptr;
        result.folder = folder;
    }
    m_Early.reset();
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

bool MirrorCopier::FullCopy(const wxString& finalFolder, const MirrorFiles& files, BackupInfoWriter* info,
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

    BackupRange(m_Run, static_cast<int>(files.size()));
    int handled = 0;
    std::vector<MirrorFile> listed;
    for (std::size_t begin = 0; begin < files.size(); begin += kMirrorBatch) {
        if (!files.Read(begin, begin + kMirrorBatch, listed))
            return abandon(ErrorText(EIO));
        std::vector<MirrorStep>& steps = batch.Prepare(listed);
        ParallelFor(steps.size(), [&](std::size_t i) {
            if (steps[i].folder >= 0)
                steps[i].outcome = CopyFileWithChecksumAt(listed[i].path, steps[i].folder, steps[i].name);
        });
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const MirrorFile& file = listed[i];
            const MirrorStep& step = steps[i];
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
                BackupLine(m_Run, wxString::Format(_("File mirrored: %s"), file.relative), false);
            }
            BackupProgress(m_Run, ++handled);
        }
    }
    if (info)
        CloseInfo(info, result);
    if (copyInfoFile && result.infoFileSaved) {
        const FileCopyOutcome outcome = CopyFileWithChecksumAt(m_InfoPath, root.Get(), ToFsBytes(kInfoFileName));
        if (!outcome.Ok())
            return abandon(wxString::Format(_("\"%s\" could not be written: %s"), kInfoFileName, outcome.reason));
        ++result.copied;
        BackupLine(m_Run, wxString::Format(_("File mirrored: %s"), kInfoFileName), false);
    }
    if (!GiveFoldersTheirFacts(root.Get(), m_Folders))
        return abandon(ErrorText(EIO));
    wxString error;
    if (!SwapIntoPlace(staging, finalFolder, error))
        return abandon(error);
    return true;
}

bool MirrorCopier::UpdateInPlace(const wxString& folder, const MirrorFiles& files, BackupInfoWriter* info,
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
    // What was compared while the files were listed.
    const std::unique_ptr<EarlyResults> early = m_Early ? m_Early->Finish(root.Get(), files.size()) : nullptr;
    m_Early.reset();

    BackupRange(m_Run, static_cast<int>(files.size()));
    int handled = 0;
    int copied = 0;
    std::vector<std::size_t> work;
    std::vector<MirrorFile> listed;
    std::vector<EarlyResult> found;
    for (std::size_t begin = 0; begin < files.size(); begin += kMirrorBatch) {
        if (!files.Read(begin, begin + kMirrorBatch, listed)) {
            result.complete = false;
            result.error = ErrorText(EIO);
            if (info && info->IsOpen())
                CloseInfo(info, result);
            return false;
        }
        // A result that cannot be read back leaves its file to be compared again.
        if (!early || !early->Read(begin, begin + listed.size(), found))
            found.assign(listed.size(), EarlyResult{});
        std::vector<MirrorStep>& steps = batch.Name(listed);
        const auto update = [&](MirrorStep& step, int folderFd) {
            const wxString& source = listed[static_cast<std::size_t>(&step - steps.data())].path;
            step.outcome = CompareWithChecksumAt(source, folderFd, step.name, step.identical);
            if (step.outcome.Ok() && !step.identical)
                step.outcome = CopyFileWithChecksumAt(source, folderFd, step.name);
        };
        // Steps handled while the files were listed are done; the others are compared and
        // copied on several threads.
        std::atomic<bool> later{false};
        work.clear();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            MirrorStep& step = steps[i];
            const EarlyResult::State state = found[i].state;
            if (step.error != 0) {
                step.outcome = Failure(FileCopyError::Target, step.error);
            } else if (state == EarlyResult::State::Identical) {
                step.identical = true;
                step.outcome.crc = found[i].crc;
                step.outcome.size = found[i].size;
            } else if (state == EarlyResult::State::Copied) {
                step.outcome.crc = found[i].crc;
                step.outcome.size = found[i].size;
            } else if (state == EarlyResult::State::SourceFailed) {
                step.outcome = Failure(FileCopyError::Source, found[i].error);
            } else if (state == EarlyResult::State::TargetFailed) {
                step.outcome = Failure(FileCopyError::Target, found[i].error);
            } else if (state == EarlyResult::State::Later) {
                step.later = true;
                later = true;
            } else {
                work.push_back(i);
            }
        }
        // Each file's folder is opened where it is compared, when it is there with no link
        // on its way; the others are made or mended on this thread afterwards.
        ParallelFor(work.size(), [&](std::size_t k) {
            MirrorStep& step = steps[work[k]];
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
            work.clear();
            for (std::size_t i = 0; i < steps.size(); ++i)
                if (steps[i].later)
                    work.push_back(i);
            ParallelFor(work.size(), [&](std::size_t k) {
                MirrorStep& step = steps[work[k]];
                if (step.folder < 0)
                    step.outcome = Failure(FileCopyError::Target, step.error);
                else
                    update(step, step.folder);
            });
        }
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const MirrorFile& file = listed[i];
            const MirrorStep& step = steps[i];
            if (step.outcome.Ok()) {
                if (!step.identical) {
                    ++copied;
                    BackupLine(m_Run, wxString::Format(_("File mirrored: %s"), file.relative), false);
                }
                if (info) {
                    info->AddFile(file.relative, step.outcome.crc, step.outcome.size);
                    ++result.filesInMirror;
                }
            } else {
                ReportFailure(file.relative, step.outcome.reason, result);
            }
            BackupProgress(m_Run, ++handled);
        }
    }
    if (info)
        CloseInfo(info, result);
    if (copyInfoFile && result.infoFileSaved) {
        const FileCopyOutcome outcome = CopyFileWithChecksumAt(m_InfoPath, root.Get(), ToFsBytes(kInfoFileName));
        if (outcome.Ok()) {
            ++copied;
            BackupLine(m_Run, wxString::Format(_("File mirrored: %s"), kInfoFileName), false);
        } else {
            ReportFailure(kInfoFileName, outcome.reason, result);
        }
    }
    result.copied += copied;
    if (!GiveFoldersTheirFacts(root.Get(), m_Folders)) {
        result.complete = false;
        result.error = ErrorText(EIO);
        return false;
    }
    if (copied == 0)
        BackupLine(m_Run, _("No changes to files to mirror."), true);
    return true;
}

void MirrorCopier::CloseInfo(BackupInfoWriter* info, MirrorCopyResult& result)
{
    if (!info->IsOpen() || !info->Close()) {
        result.infoFileSaved = false;
        BackupLine(m_Run, _("Warning: The backup information file could not be saved."), true);
    }
}

void MirrorCopier::ReportFailure(const wxString& relative, const wxString& reason, MirrorCopyResult& result)
{
    if (std::find(result.failed.begin(), result.failed.end(), relative) == result.failed.end())
        result.failed.push_back(relative);
    BackupLine(m_Run, wxString::Format(_("Warning: File not mirrored: \"%s\". %s"), relative, reason), true);
}
