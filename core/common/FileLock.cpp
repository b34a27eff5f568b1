#include "core/common/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <wx/log.h>

#include "core/common/Utf8.h"

namespace {

int FlockRetrying(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

wxString SystemText(int error)
{
    return wxSysErrorMsgStr(static_cast<unsigned long>(error));
}

}  // namespace

FileLock::~FileLock()
{
    Unlock();
}

bool FileLock::Lock(const wxString& path, bool exclusive, bool wait)
{
    Unlock();
    m_busy = false;
    m_reason.clear();
    const int fd = ::open(ToFsBytes(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_reason = SystemText(errno);
        return false;
    }
    const int operation = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
    if (FlockRetrying(fd, operation) != 0) {
        const int error = errno;
        ::close(fd);
        m_busy = error == EWOULDBLOCK;
        m_reason = SystemText(error);
        return false;
    }
    m_fd = fd;
    return true;
}

bool FileLock::ChangeToShared()
{
    if (m_fd < 0)
        return false;
    if (FlockRetrying(m_fd, LOCK_SH) == 0)
        return true;
    m_reason = SystemText(errno);
    return false;
}

void FileLock::Unlock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);  // closing the only descriptor of the open file lets go of the lock
    m_fd = -1;
}
