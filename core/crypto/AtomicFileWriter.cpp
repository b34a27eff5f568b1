#include "core/crypto/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include <wx/log.h>

#include "core/common/Utf8.h"

namespace {

std::atomic<unsigned> g_counter{0};

// How much is written before the disk is handed it, so that Commit's sync waits for the
// last stretch of a large file, not the whole of it.
constexpr std::size_t kWritebackStep = 8u << 20;

// Keeps the temporary name within the usual 255-byte limit of a name.
std::string TempName(const std::string& targetName, unsigned attempt)
{
    std::string base = targetName.substr(0, 200);
    return "." + base + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Open(const wxString& targetPath)
{
    Discard();
    m_targetPath = targetPath;
    const std::filesystem::path target = ToFsPath(targetPath);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (int tries = 0; tries < 100; ++tries) {
        const std::filesystem::path temp = folder / TempName(target.filename().string(), g_counter++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_written = 0;
            m_writebackFrom = 0;
            m_tempPath = FromFsPath(temp);
            return true;
        }
        if (errno != EEXIST) {
            m_errno = errno;
            return false;
        }
    }
    m_errno = EEXIST;
    return false;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size)
{
    if (m_fd < 0)
        return false;
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_errno = errno;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        m_written += static_cast<std::size_t>(n);
    }
    if (m_written >= m_writebackFrom + kWritebackStep) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_writebackFrom), static_cast<off_t>(m_written - m_writebackFrom),
                          SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = m_written;
    }
    return true;
}

void AtomicFileWriter::StartWriteback()
{
    if (m_fd < 0 || m_written <= m_writebackFrom)
        return;
    ::sync_file_range(m_fd, static_cast<off_t>(m_writebackFrom), static_cast<off_t>(m_written - m_writebackFrom),
                      SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = m_written;
}

bool AtomicFileWriter::Commit()
{
    if (m_fd < 0)
        return false;
    if (::fsync(m_fd) != 0 && errno != EINVAL) {
        m_errno = errno;
        Discard();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        m_errno = errno;
        ::unlink(ToFsPath(m_tempPath).c_str());
        m_tempPath.clear();
        return false;
    }
    const std::filesystem::path temp = ToFsPath(m_tempPath);
    const std::filesystem::path target = ToFsPath(m_targetPath);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        m_errno = errno;
        ::unlink(temp.c_str());
        m_tempPath.clear();
        return false;
    }
    m_tempPath.clear();
    // The rename itself must reach the disk before the caller acts on it (for
    // instance by deleting the source).
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFileWriter::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(ToFsPath(m_tempPath).c_str());
        m_tempPath.clear();
    }
}

wxString AtomicFileWriter::LastError() const { return wxSysErrorMsgStr(static_cast<unsigned long>(m_errno)); }
