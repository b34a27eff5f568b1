#pragma once

#include <cstdint>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

// A repeat step or a run time of day: hour 0-23, minute 0-59, second 0-59.
struct TimeOfDay {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    long long TotalSeconds() const { return Hour * 3600LL + Minute * 60LL + Second; }
    bool operator==(const TimeOfDay&) const = default;
};

// When a job runs an activity on its own: one of four modes (one time, daily,
// weekly, monthly), a start and a repeat step. Plain value; copies share nothing.
// Times are local, to the second; an invalid wxDateTime means "no time".
class Schedule {
public:
    Schedule();  // StartDateTime and IntervalTime from Clock::Get() at construction

    bool Enabled = false;
    bool OneTimeBackupOption = false;
    bool DailyBackupOption = false;
    bool WeeklyBackupOption = false;
    bool MonthlyBackupOption = false;
    bool OnceFrequency = false;
    bool RepeatedFrequency = false;
    bool MonthlyRunOnDays = false;
    bool MonthlyRunOnRule = false;
    wxDateTime StartDateTime;
    TimeOfDay IntervalTime;
    std::vector<wxString> JobDays;       // "Monday" ... "Sunday", exact text
    std::vector<wxString> WeekdayNames;  // the seven names, Monday first; never changed
    wxString Title;
    wxString Description;
    int DailyRepeatDays = 1;
    int WeeklyRepeatWeeks = 1;
    std::vector<int> MonthlyRunRules;      // 0 First ... 4 Last
    std::vector<int> MonthlyRunRuleDays;   // 0 Sunday ... 6 Saturday
    std::vector<int> MonthlyListOfMonths;  // 0 January ... 11 December
    std::vector<int> MonthlyRunDays;       // 1 ... 31, in the order given

    // Enabled and one of the four mode options set.
    bool IsActive() const;

    // The next run after (or at) `now` by the schedule's mode; invalid when there is none.
    // Pure: reads nothing but the record and `now`. Enabled is not looked at.
    wxDateTime GetNextRunTime(const wxDateTime& now) const;
    wxDateTime GetNextRunTime() const;  // at Clock::Get().Now()
    wxDateTime GetNextWeeklyRunTime(const wxDateTime& now) const;
    bool IsTodayRunDay(const wxDateTime& now) const;
    bool IsTodayRunDay() const;
    bool IsRunDay(const wxDateTime& time) const;

    void SetTitle(const wxString& title) { Title = title; }
    void SetDescription(const wxString& description) { Description = description; }
    void ClearMonths() { MonthlyListOfMonths.clear(); }
    // Append unless present.
    void AddMonthlyRunRule(int rule);
    void AddMonthlyRunRuleDay(int day);
    void AddMonth(int month);
    void SetMonthlyRunDays(const std::vector<int>& days) { MonthlyRunDays = days; }

protected:
    bool TimingEquals(const Schedule& other) const;  // the items both kinds compare

private:
    wxDateTime NextWeeklyRepeated(const wxDateTime& now) const;
    wxDateTime NextMonthlyOnDays(const wxDateTime& now) const;
    wxDateTime NextMonthlyByRule(const wxDateTime& now) const;
};

// A schedule that starts a backup.
class BackupSchedule : public Schedule {
public:
    int ScheduleType = 4;  // 0 Full, 1 Differential, 2 Incremental, 3 Mirror, 4 none
    bool MirrorOnlyChanges = false;
    bool KeepMultipleMirrorBackups = false;

    bool IsEqual(const BackupSchedule& other) const;
    void Assign(const BackupSchedule& other) { *this = other; }
    void AssignFrom(const BackupSchedule& other) { *this = other; }
};

// A schedule that starts a test of the job's stored backups.
class TestSchedule : public Schedule {
public:
    bool TestMostRecentOnly = true;
    bool TestAllAvailable = false;

    bool IsEqual(const TestSchedule& other) const;
    void Assign(const TestSchedule& other) { *this = other; }
    void AssignFrom(const TestSchedule& other) { *this = other; }
};

// The next run of `schedule` seen at `now`; the invalid time when it has none.
wxDateTime NextRun(const Schedule& schedule, const wxDateTime& now);
