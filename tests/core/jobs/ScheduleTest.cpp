#include <gtest/gtest.h>

#include "core/jobs/Schedule.h"
#include "tests/core/jobs/JobsTestSupport.h"

namespace {

// Every case runs in a zone with daylight saving: in 2024 it starts on 31 March
// (02:00 -> 03:00) and ends on 27 October (03:00 -> 02:00).
class ScheduleTest : public ::testing::Test {
protected:
    ScopedTimeZone m_zone{"Europe/Berlin"};
    FakeClock m_clock{At(2024, 3, 5, 12, 0, 0)};
    ScopedInstance<Clock> m_useClock{m_clock};
};

BackupSchedule OneTime(const wxDateTime& start)
{
    BackupSchedule s;
    s.Enabled = true;
    s.OneTimeBackupOption = true;
    s.StartDateTime = start;
    return s;
}

BackupSchedule DailyOnce(const wxDateTime& start, int everyDays = 1)
{
    BackupSchedule s;
    s.Enabled = true;
    s.DailyBackupOption = true;
    s.OnceFrequency = true;
    s.StartDateTime = start;
    s.DailyRepeatDays = everyDays;
    return s;
}

BackupSchedule DailyRepeated(const wxDateTime& start, TimeOfDay interval)
{
    BackupSchedule s;
    s.Enabled = true;
    s.DailyBackupOption = true;
    s.RepeatedFrequency = true;
    s.StartDateTime = start;
    s.IntervalTime = interval;
    return s;
}

BackupSchedule Weekly(const wxDateTime& start, std::vector<wxString> days, int everyWeeks = 1)
{
    BackupSchedule s;
    s.Enabled = true;
    s.WeeklyBackupOption = true;
    s.OnceFrequency = true;
    s.StartDateTime = start;
    s.JobDays = std::move(days);
    s.WeeklyRepeatWeeks = everyWeeks;
    return s;
}

BackupSchedule WeeklyRepeated(const wxDateTime& start, std::vector<wxString> days, TimeOfDay interval)
{
    BackupSchedule s = Weekly(start, std::move(days));
    s.OnceFrequency = false;
    s.RepeatedFrequency = true;
    s.IntervalTime = interval;
    return s;
}

BackupSchedule MonthlyOnDays(const wxDateTime& start, std::vector<int> months0, std::vector<int> days)
{
    BackupSchedule s;
    s.Enabled = true;
    s.MonthlyBackupOption = true;
    s.OnceFrequency = true;
    s.MonthlyRunOnDays = true;
    s.StartDateTime = start;
    s.MonthlyListOfMonths = std::move(months0);
    s.MonthlyRunDays = std::move(days);
    return s;
}

BackupSchedule MonthlyByRule(const wxDateTime& start, std::vector<int> months0, std::vector<int> rules,
                             std::vector<int> weekdays)
{
    BackupSchedule s;
    s.Enabled = true;
    s.MonthlyBackupOption = true;
    s.OnceFrequency = true;
    s.MonthlyRunOnRule = true;
    s.StartDateTime = start;
    s.MonthlyListOfMonths = std::move(months0);
    s.MonthlyRunRules = std::move(rules);
    s.MonthlyRunRuleDays = std::move(weekdays);
    return s;
}

std::vector<int> AllMonths()
{
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

struct Case {
    const char* name;
    BackupSchedule schedule;
    wxDateTime now;
    wxDateTime expected;  // invalid: no next run
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxDateTime next = NextRun(c.schedule, c.now);
        EXPECT_EQ(Str(next), Str(c.expected));
        if (next.IsValid() && c.expected.IsValid()) {
            EXPECT_EQ(next.GetValue(), c.expected.GetValue());
        }
    }
}

TEST_F(ScheduleTest, NewScheduleHasDefaultsAndNoNextRun)
{
    m_clock.Set(At(2024, 3, 5, 14, 25, 36));
    const BackupSchedule s;
    EXPECT_FALSE(s.Enabled || s.OneTimeBackupOption || s.DailyBackupOption || s.WeeklyBackupOption ||
                 s.MonthlyBackupOption || s.OnceFrequency || s.RepeatedFrequency || s.MonthlyRunOnDays ||
                 s.MonthlyRunOnRule);
    EXPECT_EQ(s.DailyRepeatDays, 1);
    EXPECT_EQ(s.WeeklyRepeatWeeks, 1);
    EXPECT_TRUE(s.JobDays.empty());
    EXPECT_EQ(s.WeekdayNames, (std::vector<wxString>{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                                     "Saturday", "Sunday"}));
    EXPECT_EQ(s.StartDateTime, At(2024, 3, 5, 14, 25, 36));
    EXPECT_EQ(s.IntervalTime, (TimeOfDay{14, 25, 36}));
    EXPECT_EQ(s.ScheduleType, 4);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(s.GetNextRunTime().IsValid());

    const TestSchedule t;
    EXPECT_TRUE(t.TestMostRecentOnly);
    EXPECT_FALSE(t.TestAllAvailable);
}

TEST_F(ScheduleTest, OneTimeAndDaily)
{
    RunCases({
        {"one time in the past keeps its start", OneTime(At(2024, 3, 1, 10)), At(2024, 3, 5, 12), At(2024, 3, 1, 10)},
        {"one time ahead", OneTime(At(2024, 6, 1, 10)), At(2024, 3, 5, 12), At(2024, 6, 1, 10)},
        {"daily every 2 days", DailyOnce(At(2024, 3, 1, 10), 2), At(2024, 3, 4, 10), At(2024, 3, 5, 10)},
        {"daily run equal to now is kept", DailyOnce(At(2024, 3, 1, 10), 2), At(2024, 3, 5, 10), At(2024, 3, 5, 10)},
        {"daily start ahead", DailyOnce(At(2024, 3, 9, 10)), At(2024, 3, 5, 12), At(2024, 3, 9, 10)},
        {"daily across a month end", DailyOnce(At(2024, 1, 30, 6)), At(2024, 2, 1, 7), At(2024, 2, 2, 6)},
        {"daily onto a leap day", DailyOnce(At(2024, 2, 27, 6)), At(2024, 2, 28, 7), At(2024, 2, 29, 6)},
        {"daily every 3 days over a year end", DailyOnce(At(2023, 12, 30, 6), 3), At(2024, 1, 1, 12),
         At(2024, 1, 2, 6)},
        {"daily started years ago", DailyOnce(At(2019, 1, 1, 22, 15)), At(2024, 2, 10, 12), At(2024, 2, 10, 22, 15)},
        // 24 elapsed hours per step: the clock time moves with daylight saving.
        {"daily across the start of summer time", DailyOnce(At(2024, 3, 30, 10)), At(2024, 4, 1, 9),
         At(2024, 4, 1, 11)},
        {"daily across the end of summer time", DailyOnce(At(2024, 10, 26, 10)), At(2024, 10, 28, 8),
         At(2024, 10, 28, 9)},
        {"daily with a step of 0 days never advances", DailyOnce(At(2024, 3, 1, 10), 0), At(2024, 3, 5, 12),
         wxInvalidDateTime},
        {"daily with a step of 0 days and a start ahead", DailyOnce(At(2024, 3, 9, 10), 0), At(2024, 3, 5, 12),
         At(2024, 3, 9, 10)},
        {"daily repeated every 6 h", DailyRepeated(At(2024, 3, 5, 8), {6, 0, 0}), At(2024, 3, 5, 15),
         At(2024, 3, 5, 20)},
        {"daily repeated, run equal to now is passed", DailyRepeated(At(2024, 3, 5, 8), {6, 0, 0}),
         At(2024, 3, 5, 14), At(2024, 3, 5, 20)},
        {"daily repeated, start ahead", DailyRepeated(At(2024, 3, 6, 8), {6, 0, 0}), At(2024, 3, 5, 15),
         At(2024, 3, 6, 8)},
        {"daily repeated hourly over the spring gap", DailyRepeated(At(2024, 3, 31, 0), {1, 0, 0}),
         At(2024, 3, 31, 3, 30), At(2024, 3, 31, 4)},
        {"daily repeated every second since 2019", DailyRepeated(At(2019, 1, 1), {0, 0, 1}), At(2024, 3, 5, 12),
         At(2024, 3, 5, 12, 0, 1)},
        {"daily repeated with a zero interval", DailyRepeated(At(2024, 3, 1), {0, 0, 0}), At(2024, 3, 5, 12),
         wxInvalidDateTime},
        {"invalid start", DailyOnce(wxInvalidDateTime), At(2024, 3, 5, 12), wxInvalidDateTime},
    });
}

TEST_F(ScheduleTest, Weekly)
{
    BackupSchedule twoWeeks = Weekly(At(2024, 1, 1, 9), {"Monday"}, 2);
    BackupSchedule startOnOtherDay = Weekly(At(2024, 3, 8, 10), {"Tuesday"});
    RunCases({
        {"Monday and Thursday, on Wednesday", Weekly(At(2024, 2, 26, 9), {"Monday", "Thursday"}), At(2024, 3, 6, 12),
         At(2024, 3, 7, 9)},
        {"Monday and Thursday, Thursday's run passed", Weekly(At(2024, 2, 26, 9), {"Monday", "Thursday"}),
         At(2024, 3, 7, 9, 30), At(2024, 3, 11, 9)},
        {"Sunday only, on Monday", Weekly(At(2024, 2, 1, 7), {"Sunday"}), At(2024, 3, 4, 8), At(2024, 3, 10, 7)},
        {"every 2 weeks counts from this week", twoWeeks, At(2024, 3, 5, 10), At(2024, 3, 18, 9)},
        {"today a run day and the start ahead on another day", startOnOtherDay, At(2024, 3, 5, 12),
         At(2024, 3, 8, 10)},
        {"names in lower case never match", Weekly(At(2024, 2, 1, 7), {"monday", "Tue"}), At(2024, 3, 4, 8),
         wxInvalidDateTime},
        {"today's run still ahead", Weekly(At(2024, 1, 2, 18), {"Tuesday"}), At(2024, 3, 5, 12), At(2024, 3, 5, 18)},
        // A passed run moves on by 168 elapsed hours.
        {"Monday across the start of summer time", Weekly(At(2024, 1, 1, 9), {"Monday"}), At(2024, 3, 26, 12),
         At(2024, 4, 1, 10)},
        {"over a year end", Weekly(At(2024, 1, 1, 9), {"Wednesday"}), At(2024, 12, 31, 10), At(2025, 1, 1, 9)},
        {"Monday only, every 4 h, at Monday night", WeeklyRepeated(At(2024, 2, 5, 10), {"Monday"}, {4, 0, 0}),
         At(2024, 3, 4, 23), At(2024, 3, 11, 10)},
        {"Monday and Tuesday, every 4 h, into Tuesday", WeeklyRepeated(At(2024, 3, 4, 10), {"Monday", "Tuesday"}, {4, 0, 0}),
         At(2024, 3, 4, 23), At(2024, 3, 5, 2)},
        {"Monday and Tuesday, every 4 h, started weeks ago", WeeklyRepeated(At(2024, 2, 5, 10), {"Monday", "Tuesday"}, {4, 0, 0}),
         At(2024, 3, 5, 12, 30), At(2024, 3, 5, 14)},
        {"Monday and Tuesday, every 5 h, started weeks ago", WeeklyRepeated(At(2024, 2, 5, 10), {"Monday", "Tuesday"}, {5, 0, 0}),
         At(2024, 3, 5, 12, 30), At(2024, 3, 5, 16)},
        {"Monday and Tuesday, every 23:30", WeeklyRepeated(At(2024, 2, 5, 10), {"Monday", "Tuesday"}, {23, 30, 0}),
         At(2024, 3, 5, 12), At(2024, 3, 11, 10)},
        {"every day of the week, every 7 h", WeeklyRepeated(At(2024, 1, 1), {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}, {7, 0, 0}),
         At(2024, 3, 5, 12), At(2024, 3, 5, 18)},
        {"repeated while today is no run day is weekly once", WeeklyRepeated(At(2024, 2, 5, 10), {"Friday"}, {4, 0, 0}),
         At(2024, 3, 5, 12), At(2024, 3, 8, 10)},
        {"repeated, start ahead on a run day", WeeklyRepeated(At(2024, 3, 5, 20), {"Tuesday"}, {4, 0, 0}),
         At(2024, 3, 5, 12), At(2024, 3, 5, 20)},
    });
}

TEST_F(ScheduleTest, MonthlyOnDaysAndByRule)
{
    const BackupSchedule ends = MonthlyOnDays(At(2024, 1, 10, 8), {0, 3, 1}, {31});
    RunCases({
        {"31st of January", ends, At(2024, 1, 20), At(2024, 1, 31, 8)},
        {"31st of February is the 28th, also in a leap year", ends, At(2024, 2, 1), At(2024, 2, 28, 8)},
        {"31st of April is the 30th", ends, At(2024, 3, 1), At(2024, 4, 30, 8)},
        {"after the last listed day of the year, next year's first", ends, At(2024, 5, 1), At(2025, 1, 31, 8)},
        {"a candidate equal to the start is dropped", MonthlyOnDays(At(2024, 3, 15, 8), {2}, {15}), At(2024, 3, 1),
         At(2025, 3, 15, 8)},
        {"keeps running after its first year", MonthlyOnDays(At(2023, 5, 1, 9), AllMonths(), {1}), At(2024, 12, 15),
         At(2025, 1, 1, 9)},
        {"days in list order, earliest wins", MonthlyOnDays(At(2024, 1, 1, 9), AllMonths(), {20, 5}), At(2024, 3, 6),
         At(2024, 3, 20, 9)},
        {"days 0 and 45 make no candidate", MonthlyOnDays(At(2024, 1, 1, 9), AllMonths(), {0, 45}), At(2024, 3, 6),
         wxInvalidDateTime},
        {"months outside 0-11 make no candidate", MonthlyOnDays(At(2024, 1, 1, 9), {12, -1}, {1}), At(2024, 3, 6),
         wxInvalidDateTime},
        {"a start in a later year", MonthlyOnDays(At(2026, 6, 1, 9), AllMonths(), {1}), At(2024, 3, 6),
         At(2026, 7, 1, 9)},
        {"calendar months keep the clock time across summer time", MonthlyOnDays(At(2024, 1, 1, 9), {3}, {1}),
         At(2024, 3, 15), At(2024, 4, 1, 9)},
        {"second Tuesday of March and April", MonthlyByRule(At(2024, 1, 1, 7), {2, 3}, {1}, {2}), At(2024, 3, 13),
         At(2024, 4, 9, 7)},
        {"last Friday of February", MonthlyByRule(At(2024, 1, 1, 7), {1}, {4}, {5}), At(2024, 2, 1),
         At(2024, 2, 23, 7)},
        {"first Monday of every month over a year end", MonthlyByRule(At(2024, 1, 1, 7), AllMonths(), {0}, {1}),
         At(2024, 12, 3), At(2025, 1, 6, 7)},
        {"fourth Sunday and last Sunday", MonthlyByRule(At(2024, 1, 1, 7), {2}, {3, 4}, {0}), At(2024, 3, 25),
         At(2024, 3, 31, 7)},
        {"a rule outside 0-4 makes no candidate", MonthlyByRule(At(2024, 1, 1, 7), {2}, {5}, {0}), At(2024, 3, 1),
         wxInvalidDateTime},
    });

    BackupSchedule repeated = MonthlyOnDays(At(2024, 1, 1, 9), AllMonths(), {1});
    repeated.OnceFrequency = false;
    repeated.RepeatedFrequency = true;
    repeated.MonthlyRunOnDays = false;
    EXPECT_EQ(NextRun(repeated, At(2024, 3, 6)), At(2024, 1, 1, 9)) << "a repeated monthly schedule gives its start";
    repeated.RepeatedFrequency = false;
    EXPECT_FALSE(NextRun(repeated, At(2024, 3, 6)).IsValid());
}

// The literal stepping of the weekly repeated rule, to check the arithmetic one.
wxDateTime ReferenceWeeklyRepeated(const Schedule& s, const wxDateTime& now)
{
    if (!s.IsTodayRunDay(now))
        return s.GetNextWeeklyRunTime(now);
    if (!s.StartDateTime.IsEarlierThan(now))
        return s.StartDateTime;
    wxDateTime t = s.StartDateTime;
    const wxTimeSpan step(s.IntervalTime.Hour, s.IntervalTime.Minute, s.IntervalTime.Second);
    do {
        t += step;
        while (!s.IsRunDay(t)) {
            t += wxDateSpan::Day();
            t.SetHour(s.StartDateTime.GetHour()).SetMinute(s.StartDateTime.GetMinute()).SetSecond(s.StartDateTime.GetSecond());
        }
    } while (!t.IsLaterThan(now));
    return t;
}

TEST_F(ScheduleTest, WeeklyRepeatedMatchesLiteralSteppingAroundSummerTime)
{
    const std::vector<std::vector<wxString>> daySets = {
        {"Monday"}, {"Sunday", "Monday"}, {"Tuesday", "Thursday", "Saturday"}, {"Saturday", "Sunday"},
        {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}};
    const std::vector<TimeOfDay> intervals = {{0, 45, 0}, {4, 0, 0}, {7, 13, 5}, {11, 0, 0}, {23, 0, 0}, {23, 59, 59}};
    int compared = 0;
    for (const auto& days : daySets) {
        for (const TimeOfDay& interval : intervals) {
            for (int startDay : {3, 10, 17}) {
                const BackupSchedule s = WeeklyRepeated(At(2024, 3, startDay, 21, 30), days, interval);
                for (wxDateTime now = At(2024, 3, 24, 1); now.IsEarlierThan(At(2024, 4, 3)); now += wxTimeSpan::Hours(5)) {
                    SCOPED_TRACE(Str(s.StartDateTime) + " now " + Str(now));
                    EXPECT_EQ(Str(NextRun(s, now)), Str(ReferenceWeeklyRepeated(s, now)));
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST_F(ScheduleTest, EqualityComparesTimingAndKindOnly)
{
    const BackupSchedule base = Weekly(At(2024, 3, 4, 9), {"Monday", "Friday"});
    struct EqualCase {
        const char* name;
        std::function<void(BackupSchedule&)> change;
        bool equal;
    };
    const EqualCase cases[] = {
        {"title", [](BackupSchedule& s) { s.Title = "other"; }, true},
        {"description", [](BackupSchedule& s) { s.Description = "other"; }, true},
        {"daily repeat days", [](BackupSchedule& s) { s.DailyRepeatDays = 9; }, true},
        {"weekly repeat weeks", [](BackupSchedule& s) { s.WeeklyRepeatWeeks = 3; }, true},
        {"monthly lists", [](BackupSchedule& s) { s.MonthlyRunDays = {3}; s.MonthlyListOfMonths = {1}; }, true},
        {"schedule type", [](BackupSchedule& s) { s.ScheduleType = 2; }, false},
        {"date of the start", [](BackupSchedule& s) { s.StartDateTime = At(2024, 3, 11, 9); }, false},
        {"interval", [](BackupSchedule& s) { s.IntervalTime.Second = 1; }, false},
        {"days in the other order", [](BackupSchedule& s) { s.JobDays = {"Friday", "Monday"}; }, false},
        {"enabled", [](BackupSchedule& s) { s.Enabled = false; }, false},
        {"mirror option", [](BackupSchedule& s) { s.KeepMultipleMirrorBackups = true; }, false},
    };
    for (const EqualCase& c : cases) {
        SCOPED_TRACE(c.name);
        BackupSchedule other = base;
        c.change(other);
        EXPECT_EQ(base.IsEqual(other), c.equal);
    }

    TestSchedule a;
    TestSchedule b = a;
    b.TestAllAvailable = true;
    EXPECT_FALSE(a.IsEqual(b));
    b = a;
    b.Title = "x";
    EXPECT_TRUE(a.IsEqual(b));
}

TEST_F(ScheduleTest, ListsKeepEachValueOnceAndClearMonthsKeepsDays)
{
    BackupSchedule s = Weekly(At(2024, 3, 4, 9), {"Monday"});
    s.AddMonth(3);
    s.AddMonth(1);
    s.AddMonth(3);
    s.AddMonthlyRunRule(4);
    s.AddMonthlyRunRule(4);
    s.AddMonthlyRunRuleDay(0);
    EXPECT_EQ(s.MonthlyListOfMonths, (std::vector<int>{3, 1}));
    EXPECT_EQ(s.MonthlyRunRules, (std::vector<int>{4}));
    s.ClearMonths();
    EXPECT_TRUE(s.MonthlyListOfMonths.empty());
    EXPECT_EQ(s.JobDays, (std::vector<wxString>{"Monday"}));
}

}  // namespace
