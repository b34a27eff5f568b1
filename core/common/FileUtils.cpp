#include "core/common/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/common/FileCounter.h"
#include "core/common/FileLister.h"
#include "core/common/Formatting.h"
#include "core/common/HoleWriter.h"
#include "core/common/Paths.h"
#include "core/common/TreeWalk.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlockSize = 1 << 20;
constexpr int kNameAttempts = 16;

std::string WithoutTrailingSlash(const wxString& folder)
{
    std::string path = ToFsBytes(folder);
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

char* BlockBuffer()
{
    thread_local std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    return buffer.get();
}

UniqueFd OpenReadable(const std::string& path, struct stat& info)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return UniqueFd();
    ::fcntl(fd.Get(), F_SETFL, 0);  // back to blocking reads
    return fd;
}

}  // namespace

// Copies all of `in` into `out`, a new empty file: only the data of `in`, each hole of it
// left a hole. The kernel copies (and may share extents) where it can; otherwise 1 MiB
// blocks go through user space, runs of zeros left as holes.
bool CopyFileData(int in, int out)
{
    struct stat info {};
    if (::fstat(in, &info) != 0)
        return false;
    const off_t size = info.st_size;
    off_t at = 0;
    bool kernelCopy = true;
    while (at < size) {
        // The next run of data; a file system that cannot tell has one, the whole file.
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break;  // only a hole is left
        if (data < 0)
            data = at;
        off_t end = ::lseek(in, data, SEEK_HOLE);
        if (end < 0 || end > size)
            end = size;
        at = data;
        while (kernelCopy && at < end) {
            loff_t from = at;
            loff_t to = at;
            const ssize_t copied =
                ::copy_file_range(in, &from, out, &to, static_cast<std::size_t>(std::min<off_t>(end - at, 1 << 30)), 0);
            if (copied > 0) {
                at += copied;
                continue;
            }
            if (copied == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
                return false;
            kernelCopy = false;
        }
        if (at < end) {
            HoleWriter writer(out, static_cast<std::uint64_t>(at));
            int error = 0;
            char* buffer = BlockBuffer();
            while (at < end) {
                const ssize_t got = ::pread(in, buffer, static_cast<size_t>(std::min<off_t>(end - at, kBlockSize)), at);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    return false;
                if (got == 0)
                    break;  // shorter than it was
                if (!writer.Write(buffer, static_cast<size_t>(got), error))
                    return false;
                at += got;
            }
            if (!writer.Finish(error))
                return false;
        }
        at = std::max(at, end);
    }
    return ::ftruncate(out, size) == 0;
}

int CountFilesInFolder(const wxString& folder)
{
    if (folder.empty())
        return 0;
    FileCounter counter;
    counter.CountFolder(FromFsBytes(WithoutTrailingSlash(folder)));
    return static_cast<int>(static_cast<uint32_t>(counter.GetCount()));
}

uint64_t GetFolderSize(const wxString& folder, uint64_t& fileCount)
{
    if (folder.empty())
        return 0;
    uint64_t total = 0;
    MeasureFiles(WithoutTrailingSlash(folder), total, fileCount);
    return total;
}

int64_t GetFileSize(const wxString& path)
{
    if (path.empty())
        return -1;
    struct stat info {};
    const std::string bytes = ToFsBytes(path);
    // Checked before opening: opening a pipe for reading would block.
    if (::stat(bytes.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const UniqueFd fd = OpenReadable(bytes, info);
    return fd.Valid() ? static_cast<int64_t>(info.st_size) : -1;
}

bool CopySingleFile(const wxString& source, const wxString& target)
{
    if (source.empty() || target.empty() || !CreateParentFolder(target))
        return false;
    struct stat info {};
    const std::string sourceBytes = ToFsBytes(source);
    if (::stat(sourceBytes.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    UniqueFd in = OpenReadable(sourceBytes, info);
    if (!in.Valid())
        return false;

    const fs::path targetPath = ToFsPath(target);
    const std::string folder = targetPath.parent_path().native();
    std::string partial;
    UniqueFd out;
    for (int attempt = 0; attempt < kNameAttempts && !out.Valid(); ++attempt) {
        partial = folder + "/.hb-" + ToFsBytes(RandomLetters(12)) + ".part";
        out = UniqueFd(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!out.Valid() && errno != EEXIST)
            return false;
    }
    if (!out.Valid())
        return false;

    const timespec times[2] = {info.st_atim, info.st_mtim};
    bool ok = CopyFileData(in.Get(), out.Get());
    ok = ok && ::fchmod(out.Get(), info.st_mode & 0777) == 0;
    ok = ok && ::futimens(out.Get(), times) == 0;
    ok = out.Close() && ok;
    ok = ok && ::rename(partial.c_str(), targetPath.c_str()) == 0;
    if (!ok)
        ::unlink(partial.c_str());
    return ok;
}

FolderCopyResult CopyFolder(const wxString& source, const wxString& target)
{
    FolderCopyResult result;
    const wxString from = WithTrailingSeparator(source);
    const wxString to = WithTrailingSeparator(target);
    std::error_code ec;
    if (!to.empty())
        fs::create_directories(ToFsPath(to), ec);
    if (from.empty() || !fs::is_directory(ToFsPath(from), ec))
        return result;
    result.sourceFound = true;

    wxArrayString files;
    FileLister(&files, from).Run();
    for (const wxString& file : files) {
        if (!CopySingleFile(file, to + RemovePrefix(from, file)))
            result.failed.Add(file);
    }
    return result;
}

bool FilesAreIdentical(const wxString& first, const wxString& second)
{
    const int64_t size = GetFileSize(first);
    if (size < 0 || size != GetFileSize(second))
        return false;
    if (size == 0)
        return true;
    struct stat info {};
    const UniqueFd a = OpenReadable(ToFsBytes(first), info);
    const UniqueFd b = OpenReadable(ToFsBytes(second), info);
    if (!a.Valid() || !b.Valid())
        return false;
    const size_t block = static_cast<size_t>(std::min<int64_t>(size, kBlockSize));
    std::unique_ptr<char[]> left(new char[block]);
    std::unique_ptr<char[]> right(new char[block]);
    for (int64_t remaining = size; remaining > 0;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(block)));
        if (ReadFull(a.Get(), left.get(), want) != static_cast<ssize_t>(want) ||
            ReadFull(b.Get(), right.get(), want) != static_cast<ssize_t>(want))
            return false;
        if (std::memcmp(left.get(), right.get(), want) != 0)
            return false;
        remaining -= static_cast<int64_t>(want);
    }
    return true;
}

bool CreateParentFolder(const wxString& path)
{
    const wxString folder = GetFolderOfFile(path);
    if (folder.empty())
        return false;
    std::error_code ec;
    const fs::path native = ToFsPath(folder);
    fs::create_directories(native, ec);
    return fs::is_directory(native, ec);
}

wxString CreateRandomEmptyFile(const wxString& folder)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const wxString path = folder + RandomLetters(10);
        UniqueFd fd(::open(ToFsBytes(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Valid())
            return fd.Close() ? path : wxString();
        if (errno != EEXIST)
            return wxString();
    }
    return wxString();
}

bool AppendFileHead(const wxString& target, const wxString& source, int64_t count)
{
    if (count < 0)
        return false;
    struct stat info {};
    UniqueFd in = OpenReadable(ToFsBytes(source), info);
    if (!in.Valid())
        return false;
    UniqueFd out(::open(ToFsBytes(target).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    struct stat before {};
    if (!out.Valid() || ::fstat(out.Get(), &before) != 0)
        return false;
    char* buffer = BlockBuffer();
    bool ok = true;
    for (int64_t remaining = count; ok && remaining > 0;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(remaining, kBlockSize));
        ok = ReadFull(in.Get(), buffer, want) == static_cast<ssize_t>(want) && WriteFull(out.Get(), buffer, want);
        remaining -= static_cast<int64_t>(want);
    }
    if (!ok) {
        (void)!::ftruncate(out.Get(), before.st_size);
        return false;
    }
    return out.Close();
}

bool ReplaceFile(const wxString& target, const wxString& replacement)
{
    if (target.empty() || replacement.empty())
        return false;
    return ::rename(ToFsBytes(replacement).c_str(), ToFsBytes(target).c_str()) == 0;
}

bool ResizeFile(const wxString& path, int64_t size)
{
    const int64_t current = GetFileSize(path);
    if (current < 0 || size < 0)
        return false;
    if (size == current)
        return true;
    UniqueFd fd(::open(ToFsBytes(path).c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid() || ::ftruncate(fd.Get(), static_cast<off_t>(size)) != 0)
        return false;
    return fd.Close();
}
