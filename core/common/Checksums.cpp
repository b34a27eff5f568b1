#include "core/common/Checksums.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/common/Crc32.h"
#include "core/common/Sha1.h"
#include "core/common/Utf8.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path)
        // Non-blocking open, so a pipe given by mistake cannot hang the caller.
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
    }
    ~ReadOnlyFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

bool ReadFull(int fd, char* buffer, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

std::optional<wxString> ReadFileChecksum(const wxString& path)
{
    if (path.empty())
        return std::nullopt;
    const ReadOnlyFile file(ToFsBytes(path));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    ::fcntl(file.Get(), F_SETFL, 0);
    ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // One buffer per thread: checksums run over every file of a backup, most of them small.
    thread_local std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    Crc32 crc;
    for (auto remaining = static_cast<uint64_t>(info.st_size); remaining > 0;) {
        const size_t block = static_cast<size_t>(std::min<uint64_t>(remaining, kBlockSize));
        if (!ReadFull(file.Get(), buffer.get(), block))
            return std::nullopt;
        crc.Update(buffer.get(), block);
        remaining -= block;
    }
    return wxString(crc.ToHex());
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
