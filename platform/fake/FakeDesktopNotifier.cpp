#include "platform/fake/FakeDesktopNotifier.h"

bool FakeDesktopNotifier::Notify(const std::string& appName, const std::string& summary, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({appName, summary, body});
    return m_shown;
}

void FakeDesktopNotifier::SetShown(bool shown)
{
    std::lock_guard lock(m_mutex);
    m_shown = shown;
}

std::vector<FakeDesktopNotifier::Shown> FakeDesktopNotifier::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}
