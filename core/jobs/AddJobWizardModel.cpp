#include "core/jobs/AddJobWizardModel.h"

#include <wx/intl.h>

#include "core/common/Paths.h"
#include "core/jobs/JobManager.h"

namespace AddJobWizardModel {

BackupSchedule DefaultSchedule(const wxDateTime& today)
{
    BackupSchedule schedule;
    // Written into the job in the interface language; a stored schedule keeps its name.
    schedule.Title = wxGetTranslation("Daily Full Backup");
    schedule.Description = wxGetTranslation("This runs a daily full backup.");
    schedule.Enabled = true;
    schedule.OneTimeBackupOption = false;
    schedule.WeeklyBackupOption = false;
    schedule.MonthlyBackupOption = false;
    schedule.DailyBackupOption = true;
    schedule.OnceFrequency = true;
    schedule.RepeatedFrequency = false;
    schedule.DailyRepeatDays = 1;
    wxDateTime start = today;
    start.SetHour(10).SetMinute(30).SetSecond(30).SetMillisecond(0);
    schedule.StartDateTime = start;
    schedule.IntervalTime = {5, 30, 30};
    schedule.JobDays.clear();
    for (const wxString& day : schedule.WeekdayNames)
        if (schedule.JobDays.size() < 7)
            schedule.JobDays.push_back(day);
    schedule.MonthlyListOfMonths.clear();
    for (int month = 0; month < 12; ++month)
        schedule.AddMonth(month);
    schedule.ScheduleType = 0;
    schedule.MirrorOnlyChanges = false;
    schedule.KeepMultipleMirrorBackups = false;
    return schedule;
}

void AddDefaultSchedule(Job& job, const wxDateTime& today)
{
    const BackupSchedule schedule = DefaultSchedule(today);
    job.RunOnSystemStartup = false;
    job.RunOnPowerResumed = false;
    job.RunOnDeviceConnected = false;
    job.BackupSchedules.push_back(schedule);
    job.ActivateSchedule(schedule.Title);
}

std::optional<EditorPrompt> CheckBasics(const wxString& title, int jobType, const std::vector<wxString>& storedTitles)
{
    JobEditorModel editor;
    editor.Open(Job(), false);
    return editor.CheckBasics(title, jobType, storedTitles);
}

void LeaveBasics(Job& job, const wxString& title, const wxString& description, int jobType)
{
    job.JobDataType = jobType;
    job.Title = title;
    job.Description = description;
    job.FileComparisonMode = 0;
}

void Finish(Job& job, const wxString& folder)
{
    job.BackupLocation = WithTrailingSeparator(folder);
}

void Advance(Job& job, const wxString& title, const wxString& description, int jobType, const wxString& folder)
{
    job.Title = title;
    job.Description = description;
    job.JobDataType = jobType;
    Finish(job, folder);
}

bool ShouldStore(const Job& job, WizardEnd end)
{
    return end == WizardEnd::Finished && !job.BackupSources.empty() && job.IsValid();
}

void TakeJob(const Job& job, WizardEnd end)
{
    if (ShouldStore(job, end)) {
        // The wizard's job starts as "Scheduled"; one built without a schedule is manual.
        Job stored = job;
        stored.Status = stored.GetLoadedStatus();
        JobManager::Get().StoreNewJob(stored);
    }
    else if (end == WizardEnd::Advanced)
        JobManager::Get().CreateJob(job);
}

}  // namespace AddJobWizardModel
