#include "core/common/Checksums.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "core/common/Crc32.h"
#include "core/common/ParallelFor.h"
#include "core/common/Sha1.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;

}  // namespace

namespace {

std::optional<wxString> LinkChecksum(const std::string& bytes)
{
    struct stat own {};
    if (::lstat(bytes.c_str(), &own) != 0 || !S_ISLNK(own.st_mode))
        return std::nullopt;
    std::string target(static_cast<std::size_t>(std::max<off_t>(own.st_size, 0)) + 1, '\0');
    const ssize_t n = ::readlink(bytes.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size())
        return std::nullopt;
    Crc32 crc;
    crc.Update(target.data(), static_cast<std::size_t>(n));
    return wxString(crc.ToHex());
}

// ReadFileChecksum of a path in file-system bytes. Most restored files are small, so the
// common case costs an open, a stat, one read and a close.
std::optional<wxString> ChecksumOfBytesPath(const std::string& bytes)
{
    // Non-blocking open, so a pipe given by mistake cannot hang the caller; a link is not
    // followed (ELOOP) and is kept as a link: its checksum is that of its target text.
    // Reading leaves the access time alone where the caller owns the file (most often a
    // file just restored), which spares a journalled inode update per file.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
    int kept = O_NOATIME;
    UniqueFd file(::open(bytes.c_str(), kFlags | kept));
    if (!file.Valid() && errno == EPERM) {
        kept = 0;
        file = UniqueFd(::open(bytes.c_str(), kFlags));
    }
    if (!file.Valid())
        return errno == ELOOP ? LinkChecksum(bytes) : std::nullopt;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    ::fcntl(file.Get(), F_SETFL, kept);  // blocking reads from here on
    if (static_cast<uint64_t>(info.st_size) > kBlockSize)
        ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // One buffer per thread: checksums run over every file of a backup, most of them small.
    thread_local std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    Crc32 crc;
    for (auto remaining = static_cast<uint64_t>(info.st_size); remaining > 0;) {
        const size_t block = static_cast<size_t>(std::min<uint64_t>(remaining, kBlockSize));
        if (ReadFull(file.Get(), buffer.get(), block) != static_cast<ssize_t>(block))
            return std::nullopt;
        crc.Update(buffer.get(), block);
        remaining -= block;
    }
    return wxString(crc.ToHex());
}

}  // namespace

std::optional<wxString> ReadFileChecksum(const wxString& path)
{
    if (path.empty())
        return std::nullopt;
    return ChecksumOfBytesPath(ToFsBytes(path));
}

void ForEachFileChecksum(std::size_t count, const std::function<wxString(std::size_t)>& path,
                         const std::function<void(std::size_t, const std::optional<wxString>&)>& done)
{
    constexpr std::size_t kBatch = 2048;
    std::vector<std::string> paths;
    std::vector<std::optional<wxString>> sums;
    for (std::size_t first = 0; first < count; first += kBatch) {
        const std::size_t size = std::min(kBatch, count - first);
        paths.assign(size, std::string());
        for (std::size_t i = 0; i < size; ++i)
            paths[i] = ToFsBytes(path(first + i));
        sums.assign(size, std::nullopt);
        ParallelFor(size, [&](std::size_t i) {
            if (!paths[i].empty())
                sums[i] = ChecksumOfBytesPath(paths[i]);
        });
        for (std::size_t i = 0; i < size; ++i)
            done(first + i, sums[i]);
    }
}

wxString GetFileChecksum(const wxString& path)
{
    return ReadFileChecksum(path).value_or(wxString());
}

wxString Sha1Hex(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    return wxString(Sha1().HashText(bytes));
}
