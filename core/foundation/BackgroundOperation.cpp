#include "core/foundation/BackgroundOperation.h"

#include <algorithm>

#include <wx/debug.h>

#include "core/foundation/InterfaceManager.h"
#include "platform/Service.h"

template <>
BackgroundOperation& Service<BackgroundOperation>::Default()
{
    static BackgroundOperation* instance = new BackgroundOperation();  // never destroyed
    return *instance;
}

BackgroundOperation& BackgroundOperation::Get()
{
    return Service<BackgroundOperation>::Get();
}

void BackgroundOperation::Add(const wxString& name)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (std::find(m_Activities.begin(), m_Activities.end(), name) == m_Activities.end())
            m_Activities.push_back(name);
    }
    InterfaceManager& ui = InterfaceManager::Get();
    ui.PulseStatusbarGauge();
    ui.SetStatusbarActivityText(name);
}

void BackgroundOperation::Remove(const wxString& name)
{
    wxString shown;
    bool empty = false;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        const auto it = std::find(m_Activities.begin(), m_Activities.end(), name);
        if (it != m_Activities.end())
            m_Activities.erase(it);
        empty = m_Activities.empty();
        if (!empty)
            shown = m_Activities.front();
    }
    InterfaceManager& ui = InterfaceManager::Get();
    if (empty)
        ui.SetStatusbarGauge(0);
    ui.SetStatusbarActivityText(shown);
}

std::size_t BackgroundOperation::GetCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Activities.size();
}

std::vector<wxString> BackgroundOperation::GetActivities() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Activities;
}
