#include "core/foundation/NotificationsExport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/common/Formatting.h"

namespace {

const std::string kRule(69, '-');
const char* const kLineEnd = "\r\n";

wxString SystemReason()
{
    return wxString::FromUTF8(std::strerror(errno));
}

}  // namespace

const char* NotificationExportPrefix(int kind)
{
    switch (kind) {
    case 0:
    case 3:
    case 4:
    case 5: return "";
    case 1: return "Warning: ";
    case 2: return "Error: ";
    case 6: return "Success: ";
    default: return nullptr;
    }
}

std::string FormatNotificationsExport(const std::deque<Notification>& notifications)
{
    std::string text = kRule + kLineEnd;
    for (const Notification& notification : notifications) {
        const char* prefix = NotificationExportPrefix(static_cast<int>(notification.Kind));
        if (!prefix)
            continue;
        text += prefix;
        text += notification.Message.utf8_string();
        text += kLineEnd;
    }
    text += kRule + kLineEnd;
    return text;
}

wxString DefaultNotificationsExportName(const wxDateTime& time)
{
    return "HarbellNotifications-" + FormatTimestamp(time) + ".txt";
}

bool AppendNotificationsExport(const wxString& path, const std::deque<Notification>& notifications,
                               wxString& error)
{
    const std::string text = FormatNotificationsExport(notifications);
    const int fd = ::open(path.utf8_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = SystemReason();
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = SystemReason();
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        error = SystemReason();
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = SystemReason();
        return false;
    }
    return true;
}
