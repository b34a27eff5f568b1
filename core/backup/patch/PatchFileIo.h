#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

// Small POSIX file helpers for the patch code: an owned descriptor and positioned
// reads and writes that loop over short counts and EINTR.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset();
    bool Close();  // false when close() reports a deferred write error

private:
    int m_fd = -1;
};

// Exactly size bytes at offset, or false (error or end of file first).
bool ReadExactly(int fd, void* buffer, std::size_t size, std::uint64_t offset);
bool WriteExactly(int fd, const void* buffer, std::size_t size, std::uint64_t offset);

// Size of a regular file, or -1 (also for anything that is not a regular file).
std::int64_t RegularFileSize(int fd);

// CRC-32 of the file's bytes as eight lower-case hexadecimal digits, read through
// the given buffer; empty when a read fails.
wxString FileCrc32Text(int fd, char* buffer, std::size_t bufferSize);
