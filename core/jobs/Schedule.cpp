#include "core/jobs/Schedule.h"

#include <algorithm>
#include <optional>

#include "core/jobs/CalendarTime.h"
#include "platform/Clock.h"

namespace {

const wxChar* const kWeekdayNames[7] = {wxT("Monday"), wxT("Tuesday"), wxT("Wednesday"), wxT("Thursday"),
                                        wxT("Friday"), wxT("Saturday"), wxT("Sunday")};

constexpr long long kMsPerHour = 3600LL * 1000;

// Monday-based index (0 Monday ... 6 Sunday) of a weekday name, or -1.
int WeekdayIndex(const wxString& name)
{
    for (int i = 0; i < 7; ++i)
        if (name == kWeekdayNames[i])
            return i;
    return -1;
}

// Candidate years of the monthly forms: the year in which both the start and now
// have passed, and the one after it, so a schedule keeps running year after year.
std::pair<int, int> CandidateYears(const wxDateTime& start, const wxDateTime& now)
{
    const wxDateTime& later = ToMs(start) > ToMs(now) ? start : now;
    const int year = later.GetYear();
    return {year, year + 1};
}

int DaysInMonth(int year, int month0)
{
    return wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month0), year);
}

// Keeps the earliest candidate after both `start` and `now`; of equal ones the first.
void KeepEarliest(std::optional<long long>& best, const wxDateTime& candidate, long long start, long long now)
{
    if (!candidate.IsValid())
        return;
    const long long ms = ToMs(candidate);
    if (ms <= start || ms <= now)
        return;
    if (!best || ms < *best)
        best = ms;
}

}  // namespace

Schedule::Schedule()
{
    wxDateTime now = Clock::Get().Now();
    if (now.IsValid())
        now.SetMillisecond(0);
    StartDateTime = now;
    if (now.IsValid())
        IntervalTime = {now.GetHour(), now.GetMinute(), now.GetSecond()};
    for (const wxChar* name : kWeekdayNames)
        WeekdayNames.emplace_back(name);
}

bool Schedule::IsActive() const
{
    return Enabled && (OneTimeBackupOption || DailyBackupOption || WeeklyBackupOption || MonthlyBackupOption);
}

void Schedule::AddMonthlyRunRule(int rule)
{
    if (std::find(MonthlyRunRules.begin(), MonthlyRunRules.end(), rule) == MonthlyRunRules.end())
        MonthlyRunRules.push_back(rule);
}

void Schedule::AddMonthlyRunRuleDay(int day)
{
    if (std::find(MonthlyRunRuleDays.begin(), MonthlyRunRuleDays.end(), day) == MonthlyRunRuleDays.end())
        MonthlyRunRuleDays.push_back(day);
}

void Schedule::AddMonth(int month)
{
    if (std::find(MonthlyListOfMonths.begin(), MonthlyListOfMonths.end(), month) == MonthlyListOfMonths.end())
        MonthlyListOfMonths.push_back(month);
}

bool Schedule::IsRunDay(const wxDateTime& time) const
{
    if (!time.IsValid())
        return false;
    const int today = MondayIndex(time);
    for (const wxString& day : JobDays)
        if (WeekdayIndex(day) == today)
            return true;
    return false;
}

bool Schedule::IsTodayRunDay(const wxDateTime& now) const
{
    return IsRunDay(now);
}

bool Schedule::IsTodayRunDay() const
{
    return IsTodayRunDay(Clock::Get().Now());
}

wxDateTime Schedule::GetNextWeeklyRunTime(const wxDateTime& now) const
{
    if (!now.IsValid() || !StartDateTime.IsValid())
        return wxInvalidDateTime;
    const CalendarDate today = CalendarDate::Of(now);
    const int todayIndex = MondayIndex(now);
    const long long nowMs = ToMs(now);
    const long long repeatMs = static_cast<long long>(WeeklyRepeatWeeks) * 168 * kMsPerHour;
    std::optional<long long> best;
    for (const wxString& day : JobDays) {
        const int index = WeekdayIndex(day);
        if (index < 0)
            continue;
        long long candidate = ToMs(At(today.AddDays(index - todayIndex), StartDateTime));
        if (candidate < nowMs)
            candidate += repeatMs;
        if (!best || candidate < *best)
            best = candidate;
    }
    return best ? FromMs(*best) : wxInvalidDateTime;
}

namespace {

// Daily runs a fixed elapsed step apart from the start: the first run at or after now.
wxDateTime NextDailyOnce(long long start, long long now, long long stepMs)
{
    if (start >= now)
        return FromMs(start);
    if (stepMs <= 0)
        return wxInvalidDateTime;  // a step that never advances
    const long long steps = (now - start + stepMs - 1) / stepMs;
    return FromMs(start + steps * stepMs);
}

// Runs an elapsed step apart from the start: the first run strictly after now.
wxDateTime NextRepeated(long long start, long long now, long long stepMs)
{
    if (start > now)
        return FromMs(start);
    if (stepMs <= 0)
        return wxInvalidDateTime;
    const long long steps = (now - start) / stepMs + 1;
    return FromMs(start + steps * stepMs);
}

}  // namespace

wxDateTime Schedule::GetNextRunTime(const wxDateTime& now) const
{
    if (!StartDateTime.IsValid() || !now.IsValid())
        return wxInvalidDateTime;
    const long long start = ToMs(StartDateTime);
    const long long nowMs = ToMs(now);
    const long long intervalMs = IntervalTime.TotalSeconds() * 1000;

    if (OneTimeBackupOption)
        return StartDateTime;
    if (DailyBackupOption && OnceFrequency)
        return NextDailyOnce(start, nowMs, 24 * kMsPerHour * DailyRepeatDays);
    if (DailyBackupOption && RepeatedFrequency)
        return NextRepeated(start, nowMs, intervalMs);
    if (WeeklyBackupOption && OnceFrequency) {
        if (IsTodayRunDay(now) && start > nowMs)
            return StartDateTime;
        return GetNextWeeklyRunTime(now);
    }
    if (WeeklyBackupOption && RepeatedFrequency)
        return NextWeeklyRepeated(now);
    if (MonthlyBackupOption && OnceFrequency && MonthlyRunOnDays)
        return NextMonthlyOnDays(now);
    if (MonthlyBackupOption && MonthlyRunOnRule && !RepeatedFrequency)
        return NextMonthlyByRule(now);
    if (MonthlyBackupOption && RepeatedFrequency)
        return StartDateTime;
    return wxInvalidDateTime;
}

wxDateTime Schedule::GetNextRunTime() const
{
    return GetNextRunTime(Clock::Get().Now());
}

// Weekly repeated: steps of IntervalTime that stay on run days; a step that lands
// on another day restarts at the start's time of day on the next run day. Whole
// stretches of run days are crossed arithmetically, so the cost does not grow
// with the time since the start.
wxDateTime Schedule::NextWeeklyRepeated(const wxDateTime& now) const
{
    if (!IsTodayRunDay(now))
        return GetNextWeeklyRunTime(now);
    const long long start = ToMs(StartDateTime);
    const long long nowMs = ToMs(now);
    if (start >= nowMs)
        return StartDateTime;
    const long long step = IntervalTime.TotalSeconds() * 1000;
    if (step <= 0)
        return wxInvalidDateTime;

    bool runDay[7] = {};
    for (const wxString& day : JobDays) {
        const int index = WeekdayIndex(day);
        if (index >= 0)
            runDay[index] = true;
    }
    if (std::all_of(std::begin(runDay), std::end(runDay), [](bool b) { return b; }))
        return NextRepeated(start, nowMs, step);

    auto isRunDate = [&](const CalendarDate& date) { return runDay[date.MondayIndex()]; };
    // The first run day after `date`, at the start's time of day.
    auto restart = [&](const CalendarDate& date) {
        CalendarDate next = date.AddDays(1);
        while (!isRunDate(next))
            next = next.AddDays(1);
        return ToMs(At(next, StartDateTime));
    };

    // A step of at most 23 hours cannot leap over a whole day, so a sequence that
    // began before the gap of non-run days preceding today's stretch of run days
    // has restarted at that stretch's first day. Start there.
    long long base = start;
    bool baseIsRun = false;
    const CalendarDate today = CalendarDate::Of(now);
    CalendarDate stretchStart = today;
    while (isRunDate(stretchStart.AddDays(-1)))
        stretchStart = stretchStart.AddDays(-1);
    CalendarDate gapStart = stretchStart.AddDays(-1);
    while (!isRunDate(gapStart.AddDays(-1)))
        gapStart = gapStart.AddDays(-1);
    if (step <= 23 * kMsPerHour && start < ToMs(Midnight(gapStart))) {
        base = ToMs(At(stretchStart, StartDateTime));
        baseIsRun = true;
    }

    for (;;) {
        if (baseIsRun && base > nowMs)
            return FromMs(base);
        const CalendarDate day = CalendarDate::Of(FromMs(base));
        // End of the stretch of run days that holds `base` (its own day when that is no run day).
        CalendarDate end = day;
        if (isRunDate(end))
            while (isRunDate(end))
                end = end.AddDays(1);
        const long long stretchEnd = ToMs(Midnight(end));
        const long long toNow = (nowMs - base) / step + 1;
        const long long toEnd = stretchEnd > base ? std::max(1LL, (stretchEnd - base + step - 1) / step) : 1;
        if (toNow < toEnd)
            return FromMs(base + toNow * step);
        const long long landed = base + toEnd * step;
        const CalendarDate landedDay = CalendarDate::Of(FromMs(landed));
        base = isRunDate(landedDay) ? landed : restart(landedDay);
        baseIsRun = true;
    }
}

wxDateTime Schedule::NextMonthlyOnDays(const wxDateTime& now) const
{
    const long long start = ToMs(StartDateTime);
    const long long nowMs = ToMs(now);
    const auto [first, second] = CandidateYears(StartDateTime, now);
    std::optional<long long> best;
    for (int year : {first, second}) {
        for (int month : MonthlyListOfMonths) {
            if (month < 0 || month > 11)
                continue;
            for (int day : MonthlyRunDays) {
                if (day < 1 || day > 31)
                    continue;
                // February never yields its 29th, also in a leap year.
                const int last = month == 1 ? 28 : DaysInMonth(year, month);
                const CalendarDate date{year, month, std::min(day, last)};
                KeepEarliest(best, At(date, StartDateTime), start, nowMs);
            }
        }
    }
    return best ? FromMs(*best) : wxInvalidDateTime;
}

// The first to fourth or the last given weekday of each listed month.
wxDateTime Schedule::NextMonthlyByRule(const wxDateTime& now) const
{
    const long long start = ToMs(StartDateTime);
    const long long nowMs = ToMs(now);
    const auto [first, second] = CandidateYears(StartDateTime, now);
    std::optional<long long> best;
    for (int year : {first, second}) {
        for (int month : MonthlyListOfMonths) {
            if (month < 0 || month > 11)
                continue;
            const int days = DaysInMonth(year, month);
            const int firstWeekday = CalendarDate{year, month, 1}.SundayIndex();
            const int lastWeekday = CalendarDate{year, month, days}.SundayIndex();
            for (int rule : MonthlyRunRules) {
                for (int weekday : MonthlyRunRuleDays) {
                    if (rule < 0 || rule > 4 || weekday < 0 || weekday > 6)
                        continue;
                    int day = rule == 4 ? days - (lastWeekday - weekday + 7) % 7
                                        : 1 + (weekday - firstWeekday + 7) % 7 + 7 * rule;
                    if (day > days)
                        continue;
                    KeepEarliest(best, At(CalendarDate{year, month, day}, StartDateTime), start, nowMs);
                }
            }
        }
    }
    return best ? FromMs(*best) : wxInvalidDateTime;
}

bool Schedule::TimingEquals(const Schedule& other) const
{
    auto sameTime = [](const wxDateTime& a, const wxDateTime& b) {
        if (a.IsValid() != b.IsValid())
            return false;
        return !a.IsValid() || a.GetValue() == b.GetValue();
    };
    return Enabled == other.Enabled && OneTimeBackupOption == other.OneTimeBackupOption &&
           DailyBackupOption == other.DailyBackupOption && WeeklyBackupOption == other.WeeklyBackupOption &&
           MonthlyBackupOption == other.MonthlyBackupOption && OnceFrequency == other.OnceFrequency &&
           RepeatedFrequency == other.RepeatedFrequency && sameTime(StartDateTime, other.StartDateTime) &&
           IntervalTime == other.IntervalTime && JobDays == other.JobDays;
}

bool BackupSchedule::IsEqual(const BackupSchedule& other) const
{
    return TimingEquals(other) && ScheduleType == other.ScheduleType &&
           MirrorOnlyChanges == other.MirrorOnlyChanges &&
           KeepMultipleMirrorBackups == other.KeepMultipleMirrorBackups;
}

bool TestSchedule::IsEqual(const TestSchedule& other) const
{
    return TimingEquals(other) && TestAllAvailable == other.TestAllAvailable &&
           TestMostRecentOnly == other.TestMostRecentOnly;
}

wxDateTime NextRun(const Schedule& schedule, const wxDateTime& now)
{
    return schedule.GetNextRunTime(now);
}
