#include "core/foundation/Logger.h"

#include <utility>
#include <vector>

#include <wx/debug.h>
#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/TrayIconView.h"
#include "core/foundation/UploadProgressWindow.h"
#include "core/foundation/WindowFactory.h"
#include "core/foundation/WindowMaps.h"
#include "core/settings/ConfigManager.h"
#include "platform/Clock.h"
#include "platform/Service.h"

namespace {

constexpr int kBalloonTimeoutSeconds = 2;  // every kind: the history keeps what the balloon showed

bool IsSilent()
{
    return ConfigManager::Get().GetBoolSetting(SettingKey::SilentMode, false);
}

template <class Window>
std::vector<Window*> Values(const std::map<wxString, Window*>& map)
{
    std::vector<Window*> values;
    values.reserve(map.size());
    for (const auto& entry : map)
        values.push_back(entry.second);
    return values;
}

}  // namespace

template <>
Logger& Service<Logger>::Default()
{
    // Never destroyed: worker threads may still report while the program exits.
    static Logger* instance = new Logger();
    return *instance;
}

Logger& Logger::Get()
{
    return Service<Logger>::Get();
}

// The lookup runs with the window work on the GUI thread, so work posted after an
// Open call from the same thread finds the window that call created.
template <class Window>
void Logger::Route(std::map<wxString, Window*> Logger::*map, const wxString& jobTitle,
                   std::function<void(Window&)> action, const wxString& debugLine, const char* where, int line)
{
    // A run without a window logs its lines for debugging only, and most runs keep no such log.
    wxString debug = IsDebugLogOn() ? debugLine : wxString();
    GuiDispatcher::Get().Run([this, map, jobTitle, action = std::move(action), debug = std::move(debug), where, line] {
        if (Window* window = LockedFind(m_Lock, this->*map, jobTitle))
            action(*window);
        else if (!debug.empty())
            LogDebugLine(wxString::Format("%s: %s", jobTitle, debug), where, line);
    });
}

UploadProgressWindow* Logger::OpenCloudUploadDialog(const wxString& jobTitle, const wxString& title)
{
    return OnGuiThread([this, jobTitle, title]() -> UploadProgressWindow* {
        UploadProgressWindow* window = LockedFind(m_Lock, m_UploadDialogs, jobTitle);
        if (!window) {
            // A new window keeps the title the registry gave it.
            window = InterfaceManager::Get().CreateBackupUploadProgressDialog();
            if (!window)
                return nullptr;
            std::vector<UploadProgressWindow*> older;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                older = Values(m_UploadDialogs);
                m_UploadDialogs[jobTitle] = window;
            }
            for (UploadProgressWindow* other : older)
                other->YieldToNewer();
        } else {
            window->SetTitle(title);
            window->Reset();
            window->SetButtonLabel("Cancel");
            window->SetValue(0);
        }
        // The upload shows its progress elsewhere; its window always ends hidden.
        window->PresentRun(false);
        window->Withdraw();
        return window;
    });
}

void Logger::CompleteCloudUpload(const wxString& jobTitle, const wxString& statusText, bool success)
{
    Route<UploadProgressWindow>(&Logger::m_UploadDialogs, jobTitle,
                                [statusText, success](UploadProgressWindow& w) { w.SetCompleted(statusText, success); },
                                "Cloud upload: " + statusText, __func__, __LINE__);
}

void Logger::SetCloudUploadCounts(const wxString& jobTitle, std::int64_t uploaded, std::int64_t total)
{
    Route<UploadProgressWindow>(&Logger::m_UploadDialogs, jobTitle,
                                [uploaded, total](UploadProgressWindow& w) { w.SetCounts(uploaded, total); }, {},
                                __func__, __LINE__);
}

void Logger::LogDebug(const wxString& message, const char* where, int line)
{
    LogDebugLine(message, where, line);
}

void Logger::AddNotification(NotificationType kind, const wxString& message)
{
    if (message.empty())
        return;
    const bool silent = IsSilent();
    if (kind == NotificationType::Warning || kind == NotificationType::Error) {
        GuiDispatcher::Get().Run([message] {
            if (TrayIconView* tray = InterfaceManager::Get().FindTaskbar())
                tray->SetTooltip(message);
        });
    }
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        const wxDateTime now = Clock::Get().Now();
        m_Notifications.push_back({kind, message, FormatTime(now), now});
    }
    if (!silent) {
        GuiDispatcher::Get().Run([message, kind] {
            if (TrayIconView* tray = InterfaceManager::Get().FindTaskbar())
                tray->ShowBalloon("Harbell", message, kind, kBalloonTimeoutSeconds);
        });
    }
}

std::deque<Notification> Logger::GetNotifications() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Notifications;
}

void Logger::ClearNotifications()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Notifications.clear();
}

void Logger::ShowNotifications()
{
    GuiDispatcher::Get().Run([] {
        if (WindowFactory* factory = InterfaceManager::Get().GetWindowFactory())
            factory->ShowNotificationsDialog();
    });
}

void Logger::ForgetWindows()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_UploadDialogs.clear();
}
