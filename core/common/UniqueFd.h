#pragma once

#include <sys/types.h>

#include <cstddef>

// An owned POSIX file descriptor, closed when it goes out of scope.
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
    void Reset(int fd = -1);  // closes the held descriptor, then holds `fd`
    bool Close();             // false when close() reports a deferred write error

private:
    int m_fd = -1;
};

// Reads until `size` bytes or the end of the file, over short reads and EINTR: the
// count read, or -1 on a read error.
ssize_t ReadFull(int fd, void* buffer, std::size_t size);

// Writes all `size` bytes over short writes and EINTR. False on a write error, with
// errno telling why.
bool WriteFull(int fd, const void* buffer, std::size_t size);
