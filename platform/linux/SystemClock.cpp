#include "platform/Clock.h"

wxDateTime SystemClock::Now() const
{
    return wxDateTime::Now();
}

template <>
Clock& Service<Clock>::Default()
{
    static SystemClock clock;
    return clock;
}
