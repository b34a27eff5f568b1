#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace {
class FixedClock final : public Clock {
public:
    explicit FixedClock(wxDateTime t) : m_t(t) {}
    wxDateTime Now() const override { return m_t; }
    wxDateTime m_t;
};
}  // namespace

TEST(ServiceTest, ScopedInstancesNestAndRestore)
{
    Clock& real = Clock::Get();
    FixedClock a(wxDateTime(1, wxDateTime::Jan, 2020, 10, 0, 0));
    FixedClock b(wxDateTime(2, wxDateTime::Feb, 2021, 11, 0, 0));
    {
        ScopedInstance<Clock> useA(a);
        EXPECT_EQ(&Clock::Get(), &a);
        {
            ScopedInstance<Clock> useB(b);
            EXPECT_EQ(&Clock::Get(), &b);
        }
        EXPECT_EQ(&Clock::Get(), &a);
    }
    EXPECT_EQ(&Clock::Get(), &real);
}
