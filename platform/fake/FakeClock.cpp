#include "platform/fake/FakeClock.h"

FakeClock::FakeClock(const wxDateTime& now) : m_now(now) {}

wxDateTime FakeClock::Now() const
{
    std::lock_guard lock(m_mutex);
    ++m_reads;
    return m_now;
}

void FakeClock::Set(const wxDateTime& now)
{
    std::lock_guard lock(m_mutex);
    m_now = now;
}

void FakeClock::Advance(const wxTimeSpan& by)
{
    std::lock_guard lock(m_mutex);
    m_now += by;
}

int FakeClock::Reads() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}
