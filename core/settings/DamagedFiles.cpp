#include "core/settings/DamagedFiles.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/common/DebugLog.h"
#include "core/common/Utf8.h"

namespace {

struct Receiver {
    std::mutex lock;
    std::function<void(const DamagedFile&)> receiver;
    std::vector<DamagedFile> waiting;
};

Receiver& TheReceiver()
{
    static Receiver receiver;
    return receiver;
}

void Report(const DamagedFile& file)
{
    Receiver& shared = TheReceiver();
    std::function<void(const DamagedFile&)> receiver;
    {
        std::lock_guard guard(shared.lock);
        if (!shared.receiver) {
            shared.waiting.push_back(file);
            return;
        }
        receiver = shared.receiver;
    }
    receiver(file);
}

}  // namespace

std::optional<wxString> SetDamagedFileAside(const wxString& path, const wxString& reason)
{
    const std::filesystem::path from = ToFsPath(path);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(from, error)))
        return wxString();
    for (int n = 1; n <= 1000; ++n) {
        std::filesystem::path to = from;
        to += ".damaged-" + std::to_string(n);
        if (std::filesystem::exists(std::filesystem::symlink_status(to, error)))
            continue;
        std::filesystem::rename(from, to, error);
        if (error)
            break;
        const DamagedFile file{path, FromFsPath(to), reason};
        HB_LOG_DEBUG(wxString::Format("Damaged file \"%s\" moved to \"%s\": %s", path, file.SetAsideAs, reason));
        Report(file);
        return file.SetAsideAs;
    }
    HB_LOG_DEBUG(wxString::Format("Can't move the damaged file \"%s\" aside: %s", path,
                                  wxString::FromUTF8(error.message())));
    return std::nullopt;
}

void SetDamagedFileReceiver(std::function<void(const DamagedFile&)> receiver)
{
    Receiver& shared = TheReceiver();
    std::vector<DamagedFile> waiting;
    {
        std::lock_guard guard(shared.lock);
        shared.receiver = receiver;
        if (receiver)
            waiting.swap(shared.waiting);
    }
    for (const DamagedFile& file : waiting)
        receiver(file);
}
