#pragma once

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/jobs/EngineServices.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobPrompts.h"
#include "core/jobs/Run.h"
#include "core/jobs/JobTimer.h"
#include "platform/fake/FakeClock.h"

// Local time, month counted from 1.
inline wxDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

inline std::string Str(const wxDateTime& time)
{
    if (!time.IsValid())
        return "invalid";
    return time.Format("%Y-%m-%d %H:%M:%S %Z").utf8_string();
}

// Sets TZ for the scope (tzset), restoring the previous value afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

// Timers that fire only when the test says so. Each records when it was armed
// (on the fake clock) and for how long.
class FakeTimerFactory final : public TimerBackendFactory {
public:
    struct Timer final : TimerBackend {
        Timer(FakeTimerFactory& owner, std::function<void()> onFire) : Owner(owner), OnFire(std::move(onFire)) {}
        ~Timer() override { std::erase(Owner.m_timers, this); }
        void Start(long long milliseconds) override
        {
            Running = true;
            Interval = milliseconds;
            ArmedAt = Owner.m_clock.Now();
            Owner.m_starts.push_back(milliseconds);
        }
        void Stop() override { Running = false; }
        bool IsRunning() const override { return Running; }
        wxDateTime FiresAt() const { return ArmedAt + wxTimeSpan::Milliseconds(Interval); }

        FakeTimerFactory& Owner;
        std::function<void()> OnFire;
        bool Running = false;
        long long Interval = 0;
        wxDateTime ArmedAt;
    };

    explicit FakeTimerFactory(FakeClock& clock) : m_clock(clock) {}
    std::unique_ptr<TimerBackend> Create(std::function<void()> onFire) override
    {
        auto timer = std::make_unique<Timer>(*this, std::move(onFire));
        m_timers.push_back(timer.get());
        return timer;
    }

    // The running timer that fires first, or null.
    Timer* Next() const
    {
        Timer* next = nullptr;
        for (Timer* timer : m_timers)
            if (timer->Running && (!next || timer->FiresAt().IsEarlierThan(next->FiresAt())))
                next = timer;
        return next;
    }
    // Moves the clock to the next firing (not past `until`) and fires it; false when none is due by then.
    bool FireNext(const wxDateTime& until)
    {
        Timer* next = Next();
        if (!next || next->FiresAt().IsLaterThan(until))
            return false;
        m_clock.Set(next->FiresAt());
        next->Running = false;
        next->OnFire();
        return true;
    }
    std::vector<Timer*> Timers() const { return m_timers; }
    const std::vector<long long>& Starts() const { return m_starts; }

private:
    FakeClock& m_clock;
    std::vector<Timer*> m_timers;
    std::vector<long long> m_starts;
};

// Records every engine request, with the fake clock's time.
class RecordingEngine final : public EngineServices {
public:
    struct Call {
        std::string What;
        std::string Title;
        wxDateTime When;
        // The run a backup was handed: "fresh backup run of <title>" for one its maker made
        // for it (neither started nor ended), else what was wrong with it; empty for other calls.
        std::string Run;
        const ::Run* Handed = nullptr;  // that run itself
    };
    explicit RecordingEngine(const Clock& clock) : m_clock(clock) {}

    void CreateFullBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        Record("full", job.Title, run.get());
        FullBackupLocations.push_back(job.BackupLocation.utf8_string());
    }
    void CreateDifferentialBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        Record("differential", job.Title, run.get());
    }
    void CreateIncrementalBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        Record("incremental", job.Title, run.get());
    }
    void CreateMirrorBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        Record("mirror", job.Title, run.get());
    }
    void PerformBackupTest(const Job& job) override { Record("test", job.Title); }
    void UploadBackup(const Job& job, const wxString& file, const wxString& title) override
    {
        Record("upload " + file.utf8_string(), title);
    }
    void LoadBackupsAsync() override { Record("load backups", wxString()); }
    void LoadBackupTestsAsync() override { Record("load tests", wxString()); }
    void DeleteBackupTestRecord(const Job& job, const wxString& backupFile) override
    {
        Record("delete test record " + backupFile.utf8_string(), job.Title);
    }
    bool MoveBackupFolderRecords(const Job& job, const wxString& oldFolder, const wxString& newFolder) override
    {
        Record("move records " + oldFolder.utf8_string() + " " + newFolder.utf8_string(), job.Title);
        return true;
    }

    std::vector<Call> Calls;
    std::vector<std::string> FullBackupLocations;  // the destination of each full backup

private:
    void Record(const std::string& what, const wxString& title) { Calls.push_back({what, title.utf8_string(), m_clock.Now()}); }
    void Record(const std::string& what, const wxString& title, const ::Run* run)
    {
        Record(what, title);
        Calls.back().Handed = run;
        std::string& shown = Calls.back().Run;
        if (!run)
            shown = "no run";
        else if (run->Kind() != RunKind::Backup)
            shown = "a run of another kind";
        else if (!run->Caption().empty() || run->Outcome())
            shown = "a run started or ended already";
        else
            shown = "fresh backup run of " + run->JobTitle().utf8_string();
    }
    const Clock& m_clock;
};

// Records what the job list would show. Any thread, like the real view.
class RecordingListView final : public JobListView {
public:
    void AddJobRow(const Job& job) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Rows.push_back(job.Title.utf8_string());
    }
    void ShowNextActivity(const Job& job, const wxString& activity, const wxString& activityType) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        NextActivities[job.Title.utf8_string()] = {activity.utf8_string(), activityType.utf8_string()};
    }
    void ShowJobStatus(const Job& job, JobStatus status) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Statuses.emplace_back(job.Title.utf8_string(), status);
    }
    void RemoveJobRow(const wxString& title) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Rows.erase(std::remove(Rows.begin(), Rows.end(), title.utf8_string()), Rows.end());
    }
    void UpdateJobListHint() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++Hints;
    }
    void RefreshJobList() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++Refreshes;
    }
    void ShowJobSourceInfo(const wxString& title) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        SourceInfos.push_back(title.utf8_string());
    }

    std::vector<std::string> Rows;
    std::map<std::string, std::pair<std::string, std::string>> NextActivities;  // time, kind
    std::vector<std::pair<std::string, JobStatus>> Statuses;
    std::vector<std::string> SourceInfos;  // titles whose new source figures were shown
    int Hints = 0;
    int Refreshes = 0;

private:
    std::mutex m_lock;
};

// Answers each question as scripted and records what was asked.
class ScriptedPrompts final : public JobPrompts {
public:
    bool ConfirmInvalidJob(const wxString& title) override
    {
        InvalidAsked.push_back(title.utf8_string());
        return RepairInvalid;
    }
    bool EditJob(Job& job, EditorStart start) override
    {
        ++EditorOpened;
        EditorStarts.push_back(start);
        if (!Editor)
            return false;
        return Editor(job);
    }
    std::optional<std::vector<size_t>> ChooseJobs(const std::vector<wxString>& titles, BundleMode mode) override
    {
        OfferedTitles = titles;
        OfferedMode = mode;
        if (!Choose) {
            std::vector<size_t> all(titles.size());
            for (size_t row = 0; row < all.size(); ++row)
                all[row] = row;
            return all;
        }
        return Choose(titles);
    }
    bool ConfirmImportedCommands(const std::vector<ImportedCommand>& commands) override
    {
        CommandsShown = commands;
        return AllowCommands;
    }
    std::optional<wxString> AskExportPath() override { return ExportPath; }
    std::optional<wxString> AskImportPath() override { return ImportPath; }
    void ShowMessage(MessageKind kind, const wxString& message, const wxString& extended) override
    {
        Messages.push_back({kind, message.utf8_string(), extended.utf8_string()});
    }
    void ResetAccountSetupPage(int provider) override { ResetProviders.push_back(provider); }

    struct Message {
        MessageKind Kind;
        std::string Text;
        std::string Extended;
    };

    bool RepairInvalid = false;
    std::function<bool(Job&)> Editor;  // the editor's work on OK; null: the editor is cancelled
    std::function<std::optional<std::vector<size_t>>(const std::vector<wxString>&)> Choose;  // row numbers; null: all
    bool AllowCommands = false;
    std::optional<wxString> ExportPath;
    std::optional<wxString> ImportPath;

    std::vector<std::string> InvalidAsked;
    int EditorOpened = 0;
    std::vector<EditorStart> EditorStarts;
    std::vector<wxString> OfferedTitles;
    std::optional<BundleMode> OfferedMode;
    std::vector<ImportedCommand> CommandsShown;
    std::vector<Message> Messages;
    std::vector<int> ResetProviders;
};

// A valid, timer-driven job with one active daily full-backup schedule at `start`.
inline Job MakeDailyJob(const wxString& title, const wxDateTime& start, int scheduleType = 0)
{
    Job job;
    job.Title = title;
    job.Description = "daily";
    job.JobDataType = 3;
    job.FileComparisonMode = 0;
    BackupSchedule schedule;
    schedule.Title = "Every day";
    schedule.Enabled = true;
    schedule.DailyBackupOption = true;
    schedule.OnceFrequency = true;
    schedule.StartDateTime = start;
    schedule.ScheduleType = scheduleType;
    job.AddBackupSchedule(schedule);
    job.Status = job.GetLoadedStatus();
    return job;
}

// A job that uses every element of the job file (JobFileTest.cpp).
Job RichJob();
