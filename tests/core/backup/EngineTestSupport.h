#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupPrompts.h"
#include "core/backup/BackupWorkers.h"
#include "core/backup/RunLog.h"
#include "core/backup/RunLogWindows.h"
#include "core/backup/TaskReports.h"
#include "core/common/Utf8.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RunWindows.h"
#include "core/foundation/RunProgressWindow.h"
#include "core/foundation/WindowFactory.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobPrompts.h"
#include "core/settings/ConfigManager.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/RecordingReports.h"
#include "tests/support/TestSupport.h"

// A gate a scripted worker waits at until the test opens it.
class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Every call a backup progress window received, as text, in order.
class RecordingWindow final : public SilentRunProgressWindow {
public:
    void SetTitle(const wxString& title) override { Record("SetTitle " + title); }
    void Reset() override { Record("Reset"); }
    void AddLogLine(const wxString& text, bool asRow) override { Record((asRow ? "Row " : "Line ") + text); }
    void QueueText(const wxString& text) override { Record("Text " + text); }
    void SetRange(int range) override { Record(wxString::Format("Range %d", range)); }
    void SetValue(int value) override { Record(wxString::Format("Value %d", value)); }

    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.clear();
    }

private:
    void Record(const wxString& call)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(call.utf8_string());
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
};

class RecordingWindowFactory final : public WindowFactory {
public:
    RunProgressWindow* CreateBackupDialog(const wxString& caption, const wxString& jobTitle) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_windows.push_back(std::make_unique<RecordingWindow>());
        m_titles.push_back(jobTitle);
        m_captions.push_back(caption.utf8_string());
        return m_windows.back().get();
    }
    RunProgressWindow* CreateRestoreDialog(const wxString&, const wxString&) override { return nullptr; }
    TestProgressWindow* CreateTestDialog(const wxString&, const wxString&, const wxString&) override { return nullptr; }
    UploadProgressWindow* CreateUploadDialog(const wxString&) override { return nullptr; }
    void ShowNotificationsDialog() override {}

    RecordingWindow* WindowOf(const wxString& jobTitle)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (size_t i = 0; i < m_titles.size(); ++i)
            if (m_titles[i] == jobTitle)
                return m_windows[i].get();
        return nullptr;
    }

    // The titles the windows were made with, in order.
    std::vector<std::string> Captions() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_captions;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<RecordingWindow>> m_windows;
    std::vector<wxString> m_titles;
    std::vector<std::string> m_captions;
};

// Worker bodies scripted by the test: each run is recorded, then `body` decides the
// status it finishes with (Successful when no body is set).
class ScriptedWorkers final : public BackupWorkers {
public:
    struct RunRecord {
        ActivityType type;
        Job job;
    };
    using Body = std::function<OperationStatus(BackupEngine&, ActivityType, Job&)>;

    void Run(BackupEngine& engine, ActivityType type, Job job, ::Run&) override
    {
        Body body;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_runs.push_back({type, job});
            body = m_body;
        }
        const OperationStatus status = body ? body(engine, type, job) : OperationStatus::Successful;
        engine.FinishBackup(job, status, m_warnings);
    }
    void SetBody(Body body)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_body = std::move(body);
    }
    void SetWarnings(int warnings) { m_warnings = warnings; }
    std::vector<RunRecord> Runs() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_runs;
    }

private:
    mutable std::mutex m_lock;
    std::vector<RunRecord> m_runs;
    Body m_body;
    int m_warnings = 0;
};

class ScriptedPrompts final : public BackupPrompts {
public:
    std::optional<DestinationChoice> destination;
    bool createJob = false;
    bool selectJob = false;
    std::optional<wxString> chosenJob;
    std::vector<std::string> calls;

    std::optional<DestinationChoice> SelectBackupDestination(const Job& job) override
    {
        calls.push_back("SelectBackupDestination " + job.Title.utf8_string());
        return destination;
    }
    bool AskCreateJobForFolder(const wxString& folder) override
    {
        calls.push_back("AskCreateJobForFolder " + folder.utf8_string());
        return createJob;
    }
    bool AskSelectJob() override
    {
        calls.push_back("AskSelectJob");
        return selectJob;
    }
    std::optional<wxString> ChooseJob(const std::vector<wxString>& titles) override
    {
        std::string text = "ChooseJob";
        for (const wxString& title : titles)
            text += " " + title.utf8_string();
        calls.push_back(text);
        return chosenJob;
    }
    void RequestAttention() override { calls.push_back("RequestAttention"); }
    void ShowJobBackups(const wxString& jobTitle) override { calls.push_back("ShowJobBackups " + jobTitle.utf8_string()); }
};

// The job editor of a new job: records how it was opened on what, and answers as told.
class RecordingJobEditor final : public HeadlessJobPrompts {
public:
    explicit RecordingJobEditor(std::vector<std::string>& calls) : m_calls(calls) {}
    bool EditJob(Job& job, EditorStart start) override
    {
        std::string text = start == EditorStart::New ? "NewJobEditor" : "JobEditor";
        for (const SourceEntry& source : job.BackupSources)
            text += " " + source.Path.utf8_string() + " " + std::to_string(static_cast<int>(source.Type));
        m_calls.push_back(text + " " + job.Title.utf8_string());
        if (!edit)
            return false;
        edit(job);
        return true;
    }
    std::function<void(Job&)> edit;  // unset: the editor is cancelled

private:
    std::vector<std::string>& m_calls;
};

inline wxDateTime LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

// The UTF-8 of every text of a list (a vector of texts or the run log's lines).
template <class List>
std::vector<std::string> Texts(const List& texts)
{
    std::vector<std::string> out;
    for (const wxString& text : texts)
        out.push_back(text.utf8_string());
    return out;
}

// The UTF-8 of every text of a run's summary.
inline std::vector<std::string> Texts(const std::vector<SummaryLine>& summary)
{
    return Texts(SummaryTexts(summary));
}

// A sandboxed data folder, a clean engine, job list, logger and settings, and the
// clock at 2026-12-15 19:53:13.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : m_clock(LocalTime(2026, 12, 15, 19, 53, 13)), m_useClock(m_clock), m_useReports(m_reports)
    {
        Logger::Get().ClearNotifications();
    }
    ~EngineFixture() override
    {
        BackupEngine::Get().ResetForTesting();
        InterfaceManager::Get().SetWindowFactory(nullptr);
        Logger::Get().ForgetWindows();
        RunWindows::Get().ForgetWindows();
    }

    // A listed job backing up one folder with a file into a destination below the sandbox.
    Job MakeJob(const wxString& title)
    {
        const fs::path source = m_home.Home() / "sources" / title.utf8_string();
        WriteFile(source / "a.txt", "alpha");
        Job job;
        job.Title = title;
        job.FileComparisonMode = 0;
        job.JobDataType = 3;
        job.AddSource(SourceKind::Folder, FromFsPath(source) + "/");
        job.BackupLocation = FromFsPath(m_home.Home() / "destination") + "/";
        return job;
    }
    Job ListJob(const Job& job)
    {
        JobManager::Get().AddToJobsList(job);
        return JobManager::Get().GetJob(job.Title);
    }

    // Waits for every worker and log thread of the engine.
    static void WaitForEngine()
    {
        BackupEngine::Get().GetThreadFactory().WaitForAll();
        BackupOperation::WaitForLogThreads();
    }

    std::vector<Notification> Notifications() const
    {
        const auto history = Logger::Get().GetNotifications();
        return {history.begin(), history.end()};
    }

    SandboxHome m_home;
    FakeClock m_clock;
    ScopedInstance<Clock> m_useClock;
    RecordingReports m_reports;
    ScopedInstance<TaskReports> m_useReports;
    FreshManagers<ConfigManager, JobManager, RunLog> m_managers;
    RunLogWindows m_runWindows;  // the program's windows for the runs the tests make
    ScopedInstance<RunWindowSeam> m_useRunWindows{m_runWindows};
};
