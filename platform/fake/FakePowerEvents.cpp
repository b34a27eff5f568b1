#include "platform/fake/FakePowerEvents.h"

bool FakePowerEvents::Start(std::function<void()> onResume)
{
    std::lock_guard lock(m_mutex);
    if (!m_available)
        return false;
    m_onResume = std::move(onResume);
    return true;
}

void FakePowerEvents::Stop()
{
    std::lock_guard lock(m_mutex);
    m_onResume = nullptr;
}

void FakePowerEvents::SetAvailable(bool available)
{
    std::lock_guard lock(m_mutex);
    m_available = available;
}

bool FakePowerEvents::IsStarted() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_onResume);
}

void FakePowerEvents::Resume()
{
    std::function<void()> onResume;
    {
        std::lock_guard lock(m_mutex);
        onResume = m_onResume;
    }
    if (onResume)
        onResume();
}
