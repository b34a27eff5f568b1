#include "core/common/Checksums.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/common/Crc32.h"
#include "core/common/Sha1.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;

}  // namespace

std::optional<wxString> ReadFileChecksum(const wxString& path)
{
    if (path.empty())
        return std::nullopt;
    // Non-blocking open, so a pipe given by mistake cannot hang the caller.
    const UniqueFd file(::open(ToFsBytes(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    ::fcntl(file.Get(), F_SETFL, 0);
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

wxString GetFileChecksum(const wxString& path)
{
    return ReadFileChecksum(path).value_or(wxString());
}

wxString Sha1Hex(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    return wxString(Sha1().HashText(bytes));
}
