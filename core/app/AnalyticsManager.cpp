#include "core/app/AnalyticsManager.h"

#include <cstdlib>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "core/app/StatsLibraryApi.h"
#include "core/common/Constants.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/foundation/UsageEvents.h"
#include "core/settings/AtomicFile.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "platform/NetworkStatus.h"
#include "platform/ProgramFolder.h"
#include "platform/RandomSource.h"
#include "platform/Service.h"

namespace {

std::string Narrow(const wxString& text)
{
    return text.utf8_string();
}

// The engines' events, handed to whichever manager Get() returns at the time.
class ManagerUsageEvents final : public UsageEvents {
public:
    void SendEvent(const wxString& action, const wxString& category, int value) override
    {
        AnalyticsManager::Get().SendEvent(action, category, value);
    }
};

}  // namespace

AnalyticsManager::AnalyticsManager(AnalyticsOptions options) : m_Options(std::move(options)) {}

AnalyticsManager::~AnalyticsManager() = default;

template <>
AnalyticsManager& Service<AnalyticsManager>::Default()
{
    static AnalyticsManager* instance = new AnalyticsManager();  // never destroyed: workers may still send
    return *instance;
}

AnalyticsManager& AnalyticsManager::Get()
{
    return Service<AnalyticsManager>::Get();
}

bool AnalyticsManager::Start()
{
    static ManagerUsageEvents engineEvents;
    UsageEvents* none = nullptr;
    Service<UsageEvents>::Slot().compare_exchange_strong(none, &engineEvents);
    std::lock_guard<std::mutex> guard(m_StartLock);
    if (!m_Library) {
        const wxString path = m_Options.libraryPath.empty() ? StatsLibraryPath() : m_Options.libraryPath;
        m_Library = std::make_unique<StatsLibraryApi>(path);
        m_Api = m_Library.get();
    }
    if (m_Started)
        return m_StartResult;
    if (!m_Library->IsLoaded())
        return false;
    m_StartResult = false;
    if (m_Library->IsComplete()) {
        const wxString clientId = m_Options.clientId.empty() ? StatsClientId() : m_Options.clientId;
        m_StartResult = m_Library->m_Start(ProductName, ProgramVersionText, Narrow(clientId).c_str(), "Desktop",
                                           AnalyticsPropertyId, 1);
    }
    m_Started = true;
    return m_StartResult;
}

void AnalyticsManager::Stop()
{
    std::lock_guard<std::mutex> guard(m_StartLock);
    const bool wasStarted = m_Started.exchange(false);
    if (wasStarted && m_Library && m_Library->m_Stop)
        m_Library->m_Stop();
    for (auto* queue : {&m_PendingPageviews, &m_PendingEvents}) {
        std::lock_guard<std::mutex> lock(queue->lock);
        queue->items.clear();
    }
    std::lock_guard<std::mutex> lock(m_PendingScreenviews.lock);
    m_PendingScreenviews.items.clear();
}

bool AnalyticsManager::Enabled() const
{
    return m_Started.load() && ConfigManager::Get().GetBoolSetting(SettingKey::EnableAnalytics, true);
}

template <class Item>
void AnalyticsManager::Queue(Pending<Item>& queue, Item item)
{
    std::lock_guard<std::mutex> lock(queue.lock);
    if (!m_Started.load())
        return;  // Stop ran since the sender looked: it empties the queues after clearing the flag
    queue.items.push_back(std::move(item));
    while (queue.items.size() > m_Options.maxPending)
        queue.items.pop_front();
}

bool AnalyticsManager::SendPageview(const wxString& path, const wxString& title)
{
    if (!Enabled())
        return false;
    if (!NetworkStatus::Get().IsConnected()) {
        Queue(m_PendingPageviews, std::make_pair(path, title));
        return false;
    }
    return DeliverPageview({path, title});
}

bool AnalyticsManager::SendEvent(const wxString& action, const wxString& category, int value)
{
    if (!Enabled())
        return false;
    if (!NetworkStatus::Get().IsConnected()) {
        Queue(m_PendingEvents, std::make_pair(action, category));  // resent with the value 1
        return false;
    }
    return DeliverEvent({action, category}, value);
}

bool AnalyticsManager::SendScreenview(const wxString& name)
{
    if (!Enabled())
        return false;
    if (!NetworkStatus::Get().IsConnected()) {
        Queue(m_PendingScreenviews, name);
        return false;
    }
    return DeliverScreenview(name);
}

bool AnalyticsManager::DeliverPageview(const std::pair<wxString, wxString>& view)
{
    StatsLibraryApi* api = m_Api.load();
    return api && api->m_SendPageview && api->m_SendPageview(Narrow(view.first).c_str(), Narrow(view.second).c_str());
}

bool AnalyticsManager::DeliverEvent(const std::pair<wxString, wxString>& event, int value)
{
    StatsLibraryApi* api = m_Api.load();
    return api && api->m_SendEvent && api->m_SendEvent(Narrow(event.first).c_str(), Narrow(event.second).c_str(), value);
}

bool AnalyticsManager::DeliverScreenview(const wxString& name)
{
    StatsLibraryApi* api = m_Api.load();
    return api && api->m_SendScreenview && api->m_SendScreenview(Narrow(name).c_str());
}

// The front stays queued while its send fails; the lock is not held during the call.
template <class Item, class Send>
void AnalyticsManager::ResendFront(Pending<Item>& queue, Send send)
{
    Item front;
    {
        std::lock_guard<std::mutex> lock(queue.lock);
        if (queue.items.empty())
            return;
        front = queue.items.front();
    }
    if (!send(front))
        return;
    std::lock_guard<std::mutex> lock(queue.lock);
    if (!queue.items.empty() && queue.items.front() == front)
        queue.items.pop_front();
}

void AnalyticsManager::SendPending()
{
    if (!Enabled() || PendingCount() == 0 || !NetworkStatus::Get().IsConnected())
        return;
    ResendFront(m_PendingPageviews, [&](const auto& view) { return DeliverPageview(view); });
    ResendFront(m_PendingEvents, [&](const auto& event) { return DeliverEvent(event, 1); });
    ResendFront(m_PendingScreenviews, [&](const wxString& name) { return DeliverScreenview(name); });
}

size_t AnalyticsManager::PendingCount() const
{
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(m_PendingPageviews.lock);
        count += m_PendingPageviews.items.size();
    }
    {
        std::lock_guard<std::mutex> lock(m_PendingEvents.lock);
        count += m_PendingEvents.items.size();
    }
    std::lock_guard<std::mutex> lock(m_PendingScreenviews.lock);
    return count + m_PendingScreenviews.items.size();
}

wxString StatsLibraryPath()
{
    if (const char* path = std::getenv("HARBELL_STATS_LIBRARY"); path && *path)
        return wxString::FromUTF8(path);
    return wxString::FromUTF8(GetProgramFolder()) + "libHarbStats.so";
}

wxString StatsClientId()
{
    const wxString path = GetSettingsFolder() + "StatsClientId";
    wxString id;
    if (wxFFile file; wxFileExists(path) && file.Open(path, "rb"))
        file.ReadAll(&id);
    id.Trim().Trim(false);
    if (id.length() == 32 && id.find_first_not_of("0123456789abcdef") == wxString::npos)
        return id;
    static const char kHex[] = "0123456789abcdef";
    id.clear();
    for (unsigned char byte : RandomSource::Get().Bytes(16)) {
        id += kHex[byte >> 4];
        id += kHex[byte & 15];
    }
    wxFileName::Mkdir(GetSettingsFolder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (!WriteFileAtomically(path, id.ToStdString()))
        HB_LOG_DEBUG("The statistics client id could not be kept: " + path);
    return id;
}
