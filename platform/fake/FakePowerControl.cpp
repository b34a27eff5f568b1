#include "platform/fake/FakePowerControl.h"

bool FakePowerControl::Record(Action action)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(action);
    return m_result;
}

bool FakePowerControl::Shutdown()
{
    return Record(Action::Shutdown);
}

bool FakePowerControl::Hibernate()
{
    return Record(Action::Hibernate);
}

bool FakePowerControl::Suspend()
{
    return Record(Action::Suspend);
}

bool FakePowerControl::LogOff()
{
    return Record(Action::LogOff);
}

void FakePowerControl::SetResult(bool result)
{
    std::lock_guard lock(m_mutex);
    m_result = result;
}

std::vector<FakePowerControl::Action> FakePowerControl::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::ostream& operator<<(std::ostream& out, FakePowerControl::Action action)
{
    static const char* const kNames[] = {"Shutdown", "Suspend", "LogOff", "Hibernate"};
    return out << kNames[static_cast<int>(action)];
}
