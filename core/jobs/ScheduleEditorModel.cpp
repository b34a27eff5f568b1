#include "core/jobs/ScheduleEditorModel.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/intl.h>

#include "core/common/Formatting.h"

namespace {

const char* const kWeekdays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

SchedulePrompt Prompt(std::optional<SchedulePage> page, ScheduleTarget target, const char* title, const char* message)
{
    return {page, target, wxGetTranslation(title), wxGetTranslation(message)};
}

wxString Number(long long value)
{
    return wxString::Format("%lld", value);
}

// The date of `date` at hour:minute:30, local time.
wxDateTime TimeOn(const wxDateTime& date, const TimeText& time)
{
    wxDateTime day = date.IsValid() ? date : wxDateTime::Today();
    day.ResetTime();
    day.SetHour(static_cast<wxDateTime::wxDateTime_t>(ScheduleEditorModel::ReadTimeField(time.Hour, 23)));
    day.SetMinute(static_cast<wxDateTime::wxDateTime_t>(ScheduleEditorModel::ReadTimeField(time.Minute, 59)));
    day.SetSecond(30);
    return day;
}

TimeOfDay IntervalOf(const TimeText& time)
{
    return {ScheduleEditorModel::ReadTimeField(time.Hour, 23), ScheduleEditorModel::ReadTimeField(time.Minute, 59), 30};
}

int Count(const wxString& text)
{
    return static_cast<int>(std::min<uint64_t>(StringToUInt64(text), 999));
}

void StoreRepeatSection(const RepeatSection& section, Schedule& schedule)
{
    schedule.StartDateTime = TimeOn(section.Date, section.Start);
    schedule.IntervalTime = IntervalOf(section.Interval);
    if (section.RunOnce) {
        schedule.OnceFrequency = true;
        schedule.RepeatedFrequency = false;
    }
    if (section.Repeat) {
        schedule.OnceFrequency = false;
        schedule.RepeatedFrequency = true;
    }
}

// The checks of a daily or weekly section; `weeks` picks the weekly texts and targets.
std::optional<SchedulePrompt> CheckRepeatSection(const RepeatSection& section, bool weeks)
{
    if (!section.RunOnce && !section.Repeat)
        return Prompt(std::nullopt, weeks ? ScheduleTarget::WeeklyRunOnce : ScheduleTarget::DailyRunOnce,
                      wxTRANSLATE("No run time set:"),
                      weeks ? wxTRANSLATE("Should the activity run once or repeat?")
                            : wxTRANSLATE("Should the activities run once or repeat?"));
    const ScheduleTarget count = weeks ? ScheduleTarget::WeeklyRepeatWeeks : ScheduleTarget::DailyRepeatDays;
    if (section.Count.empty())
        return Prompt(std::nullopt, count, wxTRANSLATE("No repeat interval set:"),
                      weeks ? wxTRANSLATE("How many weeks pass between activities?")
                            : wxTRANSLATE("How many days pass between activities?"));
    if (StringToUInt64(section.Count) == 0)
        return Prompt(std::nullopt, count, wxTRANSLATE("No valid repeat interval set:"),
                      weeks ? wxTRANSLATE("How many weeks ( > 0 ) pass between activities?")
                            : wxTRANSLATE("How many days ( > 0 ) pass between activities?"));
    // A repeating schedule needs a step: with none it would fire again at once, or never.
    if (section.Repeat && IntervalOf(section.Interval).Hour == 0 && IntervalOf(section.Interval).Minute == 0)
        return Prompt(std::nullopt, weeks ? ScheduleTarget::WeeklyIntervalHour : ScheduleTarget::DailyIntervalHour,
                      wxTRANSLATE("No valid repeat time set:"),
                      wxTRANSLATE("How long ( > 0 minutes ) should pass between repeated activities?"));
    return std::nullopt;
}

// Every comma-separated piece a day of the month, 1 to 31, and at least one.
bool ValidMonthDays(const wxString& text)
{
    if (text.empty())
        return false;
    for (wxString piece : wxSplit(text, ',', '\0')) {
        piece.Trim(true).Trim(false);
        if (piece.empty() || !piece.IsNumber() || piece.length() > 2)
            return false;
        const long day = wxAtol(piece);
        if (day < 1 || day > 31)
            return false;
    }
    return true;
}

}  // namespace

int ScheduleEditorModel::ReadTimeField(const wxString& text, int maximum)
{
    return static_cast<int>(std::min<uint64_t>(StringToUInt64(text), static_cast<uint64_t>(maximum)));
}

void ScheduleEditorModel::Prepare(const std::vector<BackupSchedule>& backups, const std::vector<TestSchedule>& tests,
                                  bool editing)
{
    m_BackupSchedules = backups;
    m_TestSchedules = tests;
    m_Editing = editing;
    m_EditedIsTest.reset();
    m_EditedTitle.clear();
}

void ScheduleEditorModel::NewSchedule(const std::vector<BackupSchedule>& backups, const std::vector<TestSchedule>& tests)
{
    Prepare(backups, tests, false);
    m_BackupSchedule = BackupSchedule();
    m_TestSchedule = TestSchedule();
}

void ScheduleEditorModel::PrepareEdit(const std::vector<BackupSchedule>& backups, const std::vector<TestSchedule>& tests)
{
    Prepare(backups, tests, true);
}

ScheduleWhat ScheduleEditorModel::LoadBackupSchedule(const BackupSchedule& schedule)
{
    m_BackupSchedule = schedule;
    m_BackupSchedule.MonthlyRunOnDays = true;
    m_EditedIsTest = false;
    m_EditedTitle = schedule.Title;
    ScheduleWhat what;
    what.BackupType = schedule.ScheduleType;
    what.MirrorOnlyChanges = schedule.MirrorOnlyChanges;
    what.KeepMultipleVersions = schedule.KeepMultipleMirrorBackups;
    return what;
}

ScheduleWhat ScheduleEditorModel::LoadTestSchedule(const TestSchedule& schedule)
{
    m_TestSchedule = schedule;
    m_TestSchedule.MonthlyRunOnDays = true;
    m_EditedIsTest = true;
    m_EditedTitle = schedule.Title;
    ScheduleWhat what;
    what.Test = true;
    what.TestMostRecent = schedule.TestMostRecentOnly;
    what.TestAll = schedule.TestAllAvailable;
    return what;
}

wxString ScheduleEditorModel::WindowTitle(const wxString& title) const
{
    return wxString::Format(wxGetTranslation(m_Editing ? "Editing schedule: \"%s\"" : "New schedule: \"%s\""), title);
}

std::optional<SchedulePrompt> ScheduleEditorModel::CheckBasics(const wxString& title, const wxString& description)
{
    if (title.empty())
        return Prompt(std::nullopt, ScheduleTarget::Title, wxTRANSLATE("Each schedule requires a title:"),
                      wxTRANSLATE("Please provide a unique title for this schedule."));
    if (ContainsInvalidNameChars(title))
        return Prompt(std::nullopt, ScheduleTarget::Title, wxTRANSLATE("We've found invalid characters in your title:"),
                      wxTRANSLATE("Your schedule title can't contain these characters: /:?*\"<>| ."));
    if (description.empty())
        return Prompt(std::nullopt, ScheduleTarget::Description, wxTRANSLATE("Your schedule description is empty"),
                      wxTRANSLATE("Please provide a schedule description."));
    return std::nullopt;
}

std::optional<SchedulePrompt> ScheduleEditorModel::CheckWhat(const ScheduleWhat& what)
{
    if (!what.IsBackupTypeChosen() && !what.Test)
        return Prompt(std::nullopt, ScheduleTarget::Dialog, wxTRANSLATE("You need to select a schedule type:"),
                      wxTRANSLATE("What activity do you want to run?"));
    if (what.Test && !what.TestMostRecent && !what.TestAll)
        return Prompt(std::nullopt, ScheduleTarget::TestMostRecent,
                      wxTRANSLATE("You need to select a test schedule type:"),
                      wxTRANSLATE("Would you like to test all your backups or only the most recent?"));
    if (what.TestMostRecent && what.TestAll)
        return Prompt(std::nullopt, ScheduleTarget::TestMostRecent,
                      wxTRANSLATE("You need to select only one test schedule type:"),
                      wxTRANSLATE("Would you like to test all your backups or only the most recent?"));
    if (what.MirrorOnlyChanges && what.KeepMultipleVersions)
        return Prompt(std::nullopt, ScheduleTarget::Dialog,
                      wxTRANSLATE("You need to select only one mirror backup schedule type:"),
                      wxTRANSLATE("Would you like to mirror only the changes or keep multiple mirror backups."));
    return std::nullopt;
}

bool ScheduleEditorModel::TitleExists(const wxString& title) const
{
    const auto same = [&](const Schedule& schedule, bool isTest) {
        if (m_Editing && m_EditedIsTest == isTest && schedule.Title == m_EditedTitle)
            return false;  // the schedule being edited
        return schedule.Title.length() == title.length() && schedule.Title == title;
    };
    for (const BackupSchedule& schedule : m_BackupSchedules)
        if (same(schedule, false))
            return true;
    for (const TestSchedule& schedule : m_TestSchedules)
        if (same(schedule, true))
            return true;
    return false;
}

std::optional<SchedulePrompt> ScheduleEditorModel::Save(const wxString& title, const wxString& description,
                                                        const ScheduleWhat& what, const ScheduleWhen& when)
{
    if (TitleExists(title))
        return Prompt(SchedulePage::Basics, ScheduleTarget::Title, wxTRANSLATE("Schedule title already exists:"),
                      wxTRANSLATE("This schedule title already exists, please use a different title."));
    if (title.empty())
        return Prompt(SchedulePage::Basics, ScheduleTarget::Title, wxTRANSLATE("Each schedule requires a title:"),
                      wxTRANSLATE("Please provide a unique title for this schedule."));
    if (ContainsInvalidNameChars(title))
        return Prompt(SchedulePage::Basics, ScheduleTarget::Title, wxTRANSLATE("Invalid characters used:"),
                      wxTRANSLATE("Your schedule title can't contain these characters: /:?*\"<>| ."));
    if (what.IsBackupTypeChosen())
        m_BackupSchedule.Title = title;
    if (what.Test)
        m_TestSchedule.Title = title;
    if (description.empty())
        return Prompt(SchedulePage::Basics, ScheduleTarget::Description,
                      wxTRANSLATE("Your schedule description is empty:"),
                      wxTRANSLATE("Please provide a schedule description."));
    if (what.IsBackupTypeChosen())
        m_BackupSchedule.Description = description;
    if (what.Test)
        m_TestSchedule.Description = description;
    if (auto prompt = CheckWhat(what)) {
        prompt->Page = SchedulePage::What;
        return prompt;
    }
    m_BackupSchedule.ScheduleType = what.IsBackupTypeChosen() ? what.BackupType : 4;
    m_BackupSchedule.MirrorOnlyChanges = what.MirrorOnlyChanges;
    m_BackupSchedule.KeepMultipleMirrorBackups = what.KeepMultipleVersions;
    m_TestSchedule.TestMostRecentOnly = what.TestMostRecent;
    m_TestSchedule.TestAllAvailable = what.TestAll;
    if (auto prompt = CheckWhen(when))
        return prompt;
    if (what.IsBackupTypeChosen())
        StoreWhen(when, m_BackupSchedule);
    if (what.Test)
        StoreWhen(when, m_TestSchedule);
    return std::nullopt;
}

std::optional<SchedulePrompt> ScheduleEditorModel::CheckWhen(const ScheduleWhen& when)
{
    switch (when.Kind) {
    case ScheduleKind::None:
        return Prompt(std::nullopt, ScheduleTarget::OneTime, wxTRANSLATE("You need to select when this schedule runs:"),
                      wxTRANSLATE("Select either one time, daily, weekly or monthly."));
    case ScheduleKind::OneTime: return std::nullopt;
    case ScheduleKind::Daily: return CheckRepeatSection(when.Daily, false);
    case ScheduleKind::Weekly:
        if (auto prompt = CheckRepeatSection(when.Weekly, true))
            return prompt;
        if (std::none_of(when.Weekdays.begin(), when.Weekdays.end(), [](bool day) { return day; }))
            return Prompt(std::nullopt, ScheduleTarget::Monday, wxTRANSLATE("No week day(s) selected:"),
                          wxTRANSLATE("On what day(s) would you like this activity to run on?"));
        return std::nullopt;
    case ScheduleKind::Monthly:
        if (std::none_of(when.Months.begin(), when.Months.end(), [](bool month) { return month; }))
            return Prompt(std::nullopt, ScheduleTarget::January, wxTRANSLATE("No month(s) selected:"),
                          wxTRANSLATE("In which month(s) would you like this activity to run?"));
        // A day outside 1-31 (or none) would make a schedule that never runs.
        if (!ValidMonthDays(when.MonthDays))
            return Prompt(std::nullopt, ScheduleTarget::MonthDays, wxTRANSLATE("No valid day(s) of the month set:"),
                          wxTRANSLATE("On which day(s) of the month should this activity run?"));
        return std::nullopt;
    }
    return std::nullopt;
}

void ScheduleEditorModel::StoreWhen(const ScheduleWhen& when, Schedule& schedule)
{
    if (when.Kind == ScheduleKind::None)
        return;
    schedule.Enabled = true;
    schedule.OneTimeBackupOption = when.Kind == ScheduleKind::OneTime;
    schedule.DailyBackupOption = when.Kind == ScheduleKind::Daily;
    schedule.WeeklyBackupOption = when.Kind == ScheduleKind::Weekly;
    schedule.MonthlyBackupOption = when.Kind == ScheduleKind::Monthly;
    switch (when.Kind) {
    case ScheduleKind::None: break;
    case ScheduleKind::OneTime: schedule.StartDateTime = TimeOn(when.OneTimeDate, when.OneTimeStart); break;
    case ScheduleKind::Daily:
        StoreRepeatSection(when.Daily, schedule);
        schedule.DailyRepeatDays = Count(when.Daily.Count);
        break;
    case ScheduleKind::Weekly:
        StoreRepeatSection(when.Weekly, schedule);
        schedule.WeeklyRepeatWeeks = Count(when.Weekly.Count);
        schedule.JobDays.clear();
        for (size_t day = 0; day < 7; ++day) {
            const bool known = std::find(schedule.WeekdayNames.begin(), schedule.WeekdayNames.end(),
                                         kWeekdays[day]) != schedule.WeekdayNames.end();
            if (when.Weekdays[day] && known && schedule.JobDays.size() < 7)
                schedule.JobDays.push_back(kWeekdays[day]);
        }
        break;
    case ScheduleKind::Monthly:
        schedule.StartDateTime = TimeOn(when.MonthlyDate, when.MonthlyStart);
        schedule.OnceFrequency = true;
        schedule.RepeatedFrequency = false;
        schedule.ClearMonths();
        for (int month = 0; month < 12; ++month)
            if (when.Months[static_cast<size_t>(month)])
                schedule.AddMonth(month);
        schedule.MonthlyRunOnDays = true;
        {
            std::vector<int> days;
            for (int32_t day : ParseNumberList(when.MonthDays))
                days.push_back(day);
            schedule.SetMonthlyRunDays(days);
        }
        break;
    }
}

ScheduleWhen ScheduleEditorModel::NewWhen(const wxDateTime& now)
{
    Schedule schedule;
    schedule.StartDateTime = now;
    // A record's interval defaults to the time of day; as a repeat step that reads as
    // an odd span ("23 hr 56 min"), so a new schedule offers one hour.
    schedule.IntervalTime = {1, 0, 0};
    return LoadWhen(schedule);
}

ScheduleWhen ScheduleEditorModel::LoadWhen(const Schedule& schedule)
{
    ScheduleWhen when;
    const wxDateTime start = schedule.StartDateTime;
    TimeText startText{"0", "0"};
    if (start.IsValid()) {
        startText = {Number(start.GetHour()), Number(start.GetMinute())};
    }
    const TimeText interval{Number(schedule.IntervalTime.Hour), Number(schedule.IntervalTime.Minute)};
    when.OneTimeDate = when.MonthlyDate = start;
    when.OneTimeStart = when.MonthlyStart = startText;
    for (RepeatSection* section : {&when.Daily, &when.Weekly}) {
        section->RunOnce = schedule.OnceFrequency;
        section->Repeat = schedule.RepeatedFrequency;
        section->Date = start;
        section->Start = startText;
        section->Interval = interval;
    }
    when.Daily.Count = Number(schedule.DailyRepeatDays);
    when.Weekly.Count = Number(schedule.WeeklyRepeatWeeks);
    for (size_t day = 0; day < 7; ++day)
        when.Weekdays[day] =
            std::find(schedule.JobDays.begin(), schedule.JobDays.end(), kWeekdays[day]) != schedule.JobDays.end();
    for (int month : schedule.MonthlyListOfMonths)
        if (month >= 0 && month < 12)
            when.Months[static_cast<size_t>(month)] = true;
    wxString days;
    for (int day : schedule.MonthlyRunDays)
        days += wxString::Format("%d,", day);
    if (!days.empty())
        days.RemoveLast();
    when.MonthDays = days;
    if (schedule.OneTimeBackupOption)
        when.Kind = ScheduleKind::OneTime;
    if (schedule.DailyBackupOption)
        when.Kind = ScheduleKind::Daily;
    if (schedule.WeeklyBackupOption)
        when.Kind = ScheduleKind::Weekly;
    if (schedule.MonthlyBackupOption)
        when.Kind = ScheduleKind::Monthly;
    return when;
}
