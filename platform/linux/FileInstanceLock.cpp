#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

FileInstanceLock::~FileInstanceLock()
{
    Release();
}

bool FileInstanceLock::TryAcquire(const std::string& path)
{
    if (m_fd >= 0)
        return true;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;  // no lock file possible: run unguarded
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldElsewhere;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void FileInstanceLock::Release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);  // drops the lock; the file stays, so the next holder locks the same inode
    m_fd = -1;
    m_path.clear();
}

template <>
InstanceLock& Service<InstanceLock>::Default()
{
    static FileInstanceLock lock;
    return lock;
}
