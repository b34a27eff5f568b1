#include "core/backup/patch/PatchFileIo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/common/Crc32.h"

std::int64_t RegularFileSize(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

wxString FileCrc32Text(int fd, char* buffer, std::size_t bufferSize)
{
    Crc32 crc;
    std::uint64_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, bufferSize, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return wxString();
        if (got == 0)
            break;
        crc.Update(buffer, static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
    return wxString(crc.ToHex());
}
