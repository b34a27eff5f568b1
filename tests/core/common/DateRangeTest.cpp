#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/common/DateRange.h"

namespace {

// Sets TZ for the scope, restoring the previous value afterwards.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<std::string> m_old;
};

wxDateTime At(int day, wxDateTime::Month month, int year, int hour = 0, int minute = 0, int second = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), month, year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

std::string Local(const wxDateTime& time)
{
    return time.IsValid() ? time.Format("%Y-%m-%d %H:%M:%S").utf8_string() : "invalid";
}

}  // namespace

TEST(DateRange, PresetsEndTodayAndKeepWholeDaysAcrossClockChanges)
{
    ZoneScope zone("Europe/Berlin");
    using P = DateRange::Preset;
    const struct {
        const char* name;
        P preset;
        wxDateTime now;
        const char* first;
        const char* end;  // first moment after the range
    } kCases[] = {
        {"today, ordinary day", P::Today, At(5, wxDateTime::Mar, 2024, 13, 7), "2024-03-05 00:00:00", "2024-03-06 00:00:00"},
        // 31 March 2024 has 23 hours, 27 October 2024 has 25.
        {"today, spring-forward day", P::Today, At(31, wxDateTime::Mar, 2024, 23, 30), "2024-03-31 00:00:00", "2024-04-01 00:00:00"},
        {"today, fall-back day, early", P::Today, At(27, wxDateTime::Oct, 2024, 0, 30), "2024-10-27 00:00:00", "2024-10-28 00:00:00"},
        {"today, fall-back day, late", P::Today, At(27, wxDateTime::Oct, 2024, 23, 59, 59), "2024-10-27 00:00:00", "2024-10-28 00:00:00"},
        {"7 days over spring-forward", P::Last7Days, At(2, wxDateTime::Apr, 2024, 0, 10), "2024-03-26 00:00:00", "2024-04-03 00:00:00"},
        {"7 days over fall-back", P::Last7Days, At(28, wxDateTime::Oct, 2024, 23, 50), "2024-10-21 00:00:00", "2024-10-29 00:00:00"},
        {"30 days", P::Last30Days, At(15, wxDateTime::Apr, 2024, 8), "2024-03-16 00:00:00", "2024-04-16 00:00:00"},
        {"90 days over fall-back", P::Last90Days, At(1, wxDateTime::Dec, 2024, 12), "2024-09-02 00:00:00", "2024-12-02 00:00:00"},
        {"12 months over a leap day", P::Last12Months, At(1, wxDateTime::Mar, 2024, 9), "2023-03-02 00:00:00", "2024-03-02 00:00:00"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const DateRange range = DateRange::FromPreset(c.preset, c.now);
        EXPECT_EQ(Local(range.GetStart()), c.first);
        EXPECT_EQ(Local(range.GetEnd()), c.end);
        EXPECT_EQ(Local(range.GetLastDay()), Local(StartOfDay(c.now)));
        EXPECT_TRUE(range.Contains(c.now));
        EXPECT_FALSE(range.IsEmpty());
    }
}

TEST(DateRange, HoldsItsLastDayWhollyAndNothingAfter)
{
    ZoneScope zone("Europe/Berlin");
    const struct {
        const char* name;
        wxDateTime first;
        wxDateTime last;
        wxDateTime moment;
        bool held;
    } kCases[] = {
        {"start of first day", At(1, wxDateTime::Mar, 2024, 15), At(3, wxDateTime::Mar, 2024, 9), At(1, wxDateTime::Mar, 2024), true},
        {"just before first day", At(1, wxDateTime::Mar, 2024), At(3, wxDateTime::Mar, 2024), At(29, wxDateTime::Feb, 2024, 23, 59, 59), false},
        {"late on the last day", At(1, wxDateTime::Mar, 2024), At(3, wxDateTime::Mar, 2024), At(3, wxDateTime::Mar, 2024, 23, 59, 59), true},
        {"day after the last", At(1, wxDateTime::Mar, 2024), At(3, wxDateTime::Mar, 2024), At(4, wxDateTime::Mar, 2024), false},
        {"one day, noon", At(8, wxDateTime::Jun, 2024), At(8, wxDateTime::Jun, 2024), At(8, wxDateTime::Jun, 2024, 12), true},
        {"last day has 23 hours", At(31, wxDateTime::Mar, 2024), At(31, wxDateTime::Mar, 2024), At(31, wxDateTime::Mar, 2024, 23, 30), true},
        {"after a 23-hour last day", At(31, wxDateTime::Mar, 2024), At(31, wxDateTime::Mar, 2024), At(1, wxDateTime::Apr, 2024, 0, 30), false},
        {"second 02:30 of a 25-hour day", At(27, wxDateTime::Oct, 2024), At(27, wxDateTime::Oct, 2024),
         wxDateTime(static_cast<time_t>(1729989000)), true},  // 2024-10-27 01:30 UTC = 02:30 CET
        {"last day before first: nothing", At(5, wxDateTime::Mar, 2024), At(4, wxDateTime::Mar, 2024), At(4, wxDateTime::Mar, 2024, 12), false},
        {"invalid moment", At(1, wxDateTime::Mar, 2024), At(3, wxDateTime::Mar, 2024), wxDateTime(), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateRange::Days(c.first, c.last).Contains(c.moment), c.held);
    }
}

TEST(DateRange, AllTimeHoldsEverythingAndDescribesItself)
{
    const DateRange all;
    EXPECT_TRUE(all.IsAllTime());
    EXPECT_FALSE(all.IsEmpty());
    EXPECT_TRUE(all.Contains(At(1, wxDateTime::Jan, 1990)));
    EXPECT_TRUE(all.Contains(wxDateTime()));
    EXPECT_EQ(all.Describe(), "ALL TIME");
    EXPECT_TRUE(DateRange::Days(wxDateTime(), At(1, wxDateTime::Jan, 2024)).IsAllTime());
    EXPECT_TRUE(DateRange::Days(At(1, wxDateTime::Jan, 2024), wxDateTime()).IsAllTime());

    const DateRange days = DateRange::Days(At(5, wxDateTime::Mar, 2024, 17), At(9, wxDateTime::Mar, 2024, 1));
    EXPECT_EQ(days.Describe(), wxString::FromUTF8("05/03/2024 \xE2\x80\x93 09/03/2024"));
    EXPECT_EQ(DateRange::Days(At(5, wxDateTime::Mar, 2024, 17), At(5, wxDateTime::Mar, 2024, 1)).Describe(),
              "05/03/2024");  // one day is one date
    EXPECT_TRUE(days == DateRange::Days(At(5, wxDateTime::Mar, 2024), At(9, wxDateTime::Mar, 2024)));
    EXPECT_FALSE(days == all);
    EXPECT_TRUE(DateRange::Days(At(5, wxDateTime::Mar, 2024), At(4, wxDateTime::Mar, 2024)).IsEmpty());
}

TEST(DateRange, AddDaysCountsCalendarDaysOverClockChanges)
{
    ZoneScope zone("Europe/Berlin");
    EXPECT_EQ(Local(AddDays(At(30, wxDateTime::Mar, 2024, 23), 1)), "2024-03-31 00:00:00");
    EXPECT_EQ(Local(AddDays(At(31, wxDateTime::Mar, 2024, 0), 1)), "2024-04-01 00:00:00");
    EXPECT_EQ(Local(AddDays(At(27, wxDateTime::Oct, 2024, 0), 1)), "2024-10-28 00:00:00");
    EXPECT_EQ(Local(AddDays(At(28, wxDateTime::Oct, 2024, 0), -1)), "2024-10-27 00:00:00");
    EXPECT_EQ(Local(AddDays(At(1, wxDateTime::Mar, 2024, 0), -1)), "2024-02-29 00:00:00");
    EXPECT_FALSE(AddDays(wxDateTime(), 1).IsValid());
}
