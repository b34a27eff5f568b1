#pragma once

#include <array>
#include <optional>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/jobs/Schedule.h"

// The schedule editor's pages, in list-book order.
enum class SchedulePage { Basics = 0, What = 1, When = 2 };

// The control a refusal points at (Dialog: the editor as a whole).
enum class ScheduleTarget {
    Dialog, Title, Description, TestMostRecent, OneTime, DailyRunOnce, DailyRepeatDays, DailyIntervalHour,
    WeeklyRunOnce, WeeklyRepeatWeeks, WeeklyIntervalHour, Monday, January, MonthDays
};

// A refusal: the editor shows `Page` (when set) and a tool tip at `Target`.
struct SchedulePrompt {
    std::optional<SchedulePage> Page;
    ScheduleTarget Target = ScheduleTarget::Dialog;
    wxString TipTitle;
    wxString Message;
};

// The What page: the chosen type box and the four option boxes.
struct ScheduleWhat {
    int BackupType = 4;  // checked backup type box: 0 Full, 1 Differential, 2 Incremental, 3 Mirror; 4 none
    bool Test = false;
    bool MirrorOnlyChanges = false;
    bool KeepMultipleVersions = false;
    bool TestMostRecent = false;
    bool TestAll = false;

    bool IsBackupTypeChosen() const { return BackupType >= 0 && BackupType <= 3; }
};

enum class ScheduleKind { None, OneTime, Daily, Weekly, Monthly };

// An hour and a minute field as typed.
struct TimeText {
    wxString Hour;
    wxString Minute;
};

// The daily or the weekly section of the When page.
struct RepeatSection {
    bool RunOnce = false;
    bool Repeat = false;
    wxDateTime Date;
    TimeText Start;
    TimeText Interval;
    wxString Count;  // days (daily) or weeks (weekly) between runs
};

// The When page: the checked kind box and every section's fields.
struct ScheduleWhen {
    ScheduleKind Kind = ScheduleKind::None;
    wxDateTime OneTimeDate;
    TimeText OneTimeStart;
    RepeatSection Daily;
    RepeatSection Weekly;
    std::array<bool, 7> Weekdays{};  // Monday first
    wxDateTime MonthlyDate;
    TimeText MonthlyStart;
    std::array<bool, 12> Months{};  // January first
    wxString MonthDays;  // "1,15,31"
};

// The schedule editor without its window: the working backup and test records, which
// survive from one use to the next, the page checks, the duplicate-title test and the
// transfer of the When page to a record and back.
class ScheduleEditorModel {
public:
    // A new schedule of a job with these schedules: fresh working records, so nothing of an
    // earlier use carries over.
    void NewSchedule(const std::vector<BackupSchedule>& backups, const std::vector<TestSchedule>& tests);
    // An existing schedule of that job; the caller then loads it.
    void PrepareEdit(const std::vector<BackupSchedule>& backups, const std::vector<TestSchedule>& tests);
    // Take a whole schedule into the working record; its What boxes and When page.
    ScheduleWhat LoadBackupSchedule(const BackupSchedule& schedule);
    ScheduleWhat LoadTestSchedule(const TestSchedule& schedule);

    bool IsEditing() const { return m_Editing; }
    wxString WindowTitle(const wxString& title) const;
    const BackupSchedule& GetBackupSchedule() const { return m_BackupSchedule; }
    const TestSchedule& GetTestSchedule() const { return m_TestSchedule; }

    // Next on the Basics and on the What page.
    static std::optional<SchedulePrompt> CheckBasics(const wxString& title, const wxString& description);
    static std::optional<SchedulePrompt> CheckWhat(const ScheduleWhat& what);
    // Another schedule of the job bears the title (the edited one, in its list, does not count).
    bool TitleExists(const wxString& title) const;
    // Save: every check, then the pages into the working record of the chosen kind (a
    // refusal may have written some fields). Nothing when the schedule is complete.
    std::optional<SchedulePrompt> Save(const wxString& title, const wxString& description, const ScheduleWhat& what,
                                       const ScheduleWhen& when);

    // The When page of a record (every section shows its start and interval).
    static ScheduleWhen LoadWhen(const Schedule& schedule);
    // The When page of a new schedule: no kind chosen, every section starting at `now`,
    // repeats every hour, every day or week.
    static ScheduleWhen NewWhen(const wxDateTime& now);
    // The When page's checks, and its fields into a record.
    static std::optional<SchedulePrompt> CheckWhen(const ScheduleWhen& when);
    static void StoreWhen(const ScheduleWhen& when, Schedule& schedule);

    // A typed hour or minute: its number, cut to `maximum`.
    static int ReadTimeField(const wxString& text, int maximum);

private:
    void Prepare(const std::vector<BackupSchedule>& backups, const std::vector<TestSchedule>& tests, bool editing);

    std::vector<BackupSchedule> m_BackupSchedules;
    std::vector<TestSchedule> m_TestSchedules;
    BackupSchedule m_BackupSchedule;
    TestSchedule m_TestSchedule;
    bool m_Editing = false;
    // The edited schedule: its list and its title as loaded.
    std::optional<bool> m_EditedIsTest;
    wxString m_EditedTitle;
};
