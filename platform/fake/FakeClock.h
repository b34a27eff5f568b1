#pragma once

#include <mutex>

#include "platform/Clock.h"

// A clock that shows the time a test sets. Any thread.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const wxDateTime& now = wxDateTime(1, wxDateTime::Jan, 2026, 12, 0, 0));
    wxDateTime Now() const override;
    void Set(const wxDateTime& now);
    void Advance(const wxTimeSpan& by);
    int Reads() const;  // Now() calls so far

private:
    mutable std::mutex m_mutex;
    wxDateTime m_now;
    mutable int m_reads = 0;
};
