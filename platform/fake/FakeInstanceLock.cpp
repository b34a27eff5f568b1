#include "platform/fake/FakeInstanceLock.h"

bool FakeInstanceLock::TryAcquire(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_paths.push_back(path);
    if (m_heldElsewhere)
        return false;
    m_held = true;
    return true;
}

void FakeInstanceLock::Release()
{
    std::lock_guard lock(m_mutex);
    m_held = false;
}

void FakeInstanceLock::SetHeldElsewhere(bool held)
{
    std::lock_guard lock(m_mutex);
    m_heldElsewhere = held;
}

bool FakeInstanceLock::IsHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

std::vector<std::string> FakeInstanceLock::Paths() const
{
    std::lock_guard lock(m_mutex);
    return m_paths;
}
