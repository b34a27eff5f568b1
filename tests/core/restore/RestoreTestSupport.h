#pragma once

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/BackupOperation.h"
#include "core/backup/RunLog.h"
#include "core/backup/RunLogWindows.h"
#include "core/backup/TaskReports.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/ScriptedRestorePrompts.h"
#include "core/settings/ConfigManager.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/restore/RecordingRestoreObserver.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/RecordingReports.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

// What one finished restore left behind.
struct RestoreOutcome {
    std::optional<RestoreResult> result;    // what the engine reported at the run's end; none: nothing ended
    std::optional<OperationStatus> status;  // the result's status
    std::vector<std::string> shown;     // lines shown in the progress window, in order
    std::vector<std::string> lines;     // every task-log line
    std::vector<std::string> summary;   // the summary texts
    std::vector<std::string> counts;    // those of them that are counts, as the window lists them
    std::vector<OperationStatus> finishes;  // every run's end as the observer saw it, in order
    std::vector<Notification> notifications;

    bool HasShown(const std::string& text) const
    {
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    bool HasSummary(const std::string& text) const
    {
        return std::find(summary.begin(), summary.end(), text) != summary.end();
    }
};

// A sandboxed home with settings pointing into it, a job "My Docs", scripted answers, and
// the folders: Inputs() for sources and archives, Outside() holding Chosen(), the folder
// the user picks. Nothing may appear in Outside() except below Chosen().
class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConfigManager::Get().ResetToDefaults();
        ConfigManager::Get().SetSetting(SettingKey::SilentMode, true);
        Logger::Get().ClearNotifications();
        m_job.Title = "My Docs";
        fs::create_directories(Inputs());
        fs::create_directories(Chosen());
        SetAnswers(FromFsPath(Chosen()), false, false);
    }

    void TearDown() override
    {
        RestoreEngine::Get().ResetForTesting();
        ExpectNoMail(m_reports);
    }

    fs::path Inputs() const { return m_home.Home() / "in"; }
    fs::path Outside() const { return m_home.Home() / "out"; }
    fs::path Chosen() const { return Outside() / "chosen"; }
    fs::path Restored() const { return Chosen() / "My Docs"; }

    void SetAnswers(std::optional<wxString> destination, bool overwrite, bool deletePartial)
    {
        m_prompts.SetScript({std::move(destination), overwrite, deletePartial});
    }

    // An archive of `tree` as the backup writer lays it out.
    fs::path MakeArchive(const TestTree& tree)
    {
        const std::string id = std::to_string(m_count++);
        const fs::path source = Inputs() / ("src" + id);
        WriteTree(source, tree);
        const fs::path archive = Inputs() / ("backup" + id + ".zip");
        RunScript({"tree", source.string(), archive.string()});
        return archive;
    }

    struct SpecLine {
        std::string kind;  // entry, stored, record, info
        std::string name;
        std::string data;
    };
    fs::path MakeSpecArchive(const std::vector<SpecLine>& spec)
    {
        std::string text;
        for (const SpecLine& line : spec) {
            std::string hex;
            for (unsigned char c : line.data) {
                hex += "0123456789abcdef"[c >> 4];
                hex += "0123456789abcdef"[c & 15];
            }
            text += line.kind + "\t" + line.name + "\t" + hex + "\n";
        }
        const std::string id = std::to_string(m_count++);
        const fs::path specFile = Inputs() / ("spec" + id + ".txt");
        WriteFile(specFile, text);
        const fs::path archive = Inputs() / ("crafted" + id + ".zip");
        RunScript({"spec", specFile.string(), archive.string()});
        return archive;
    }

    // Starts a full restore the way the backups pane does and waits for it to end. The
    // run has an engine of its own, so the outcome is this run's alone.
    RestoreOutcome Restore(const fs::path& archive)
    {
        RunLog::Get().Clear();
        Logger::Get().ClearNotifications();
        {
            std::lock_guard<std::mutex> guard(m_shownLock);
            m_shown.clear();
        }
        m_observer.Clear();
        FreshManagers<RestoreEngine> run;
        RestoreEngine::Get().RestoreFullBackup(m_job, FromFsPath(archive));
        RestoreEngine::Get().ResetForTesting();
        return Outcome();
    }

    RestoreOutcome Outcome() const
    {
        RestoreOutcome outcome;
        const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Restore, m_job.Title);
        for (const wxString& line : lists.Lines)
            outcome.lines.push_back(line.utf8_string());
        for (const SummaryLine& line : lists.Summary) {
            outcome.summary.push_back(line.Text.utf8_string());
            if (line.Kind == SummaryKind::Count)
                outcome.counts.push_back(line.Text.utf8_string());
        }
        outcome.result = RestoreEngine::Get().GetLastResult(m_job.Title);
        if (outcome.result)
            outcome.status = outcome.result->status;
        outcome.finishes = m_observer.FinishedStatuses();
        std::lock_guard<std::mutex> guard(m_shownLock);
        outcome.shown = m_shown;
        const auto notifications = Logger::Get().GetNotifications();
        outcome.notifications.assign(notifications.begin(), notifications.end());
        return outcome;
    }

    // Everything below Outside() that is not Chosen() or below it.
    std::vector<std::string> StrayPaths() const
    {
        std::vector<std::string> stray;
        for (const auto& entry : fs::recursive_directory_iterator(Outside())) {
            const fs::path relative = fs::relative(entry.path(), Chosen());
            if (relative.empty() || *relative.begin() == "..")
                if (entry.path() != Chosen())
                    stray.push_back(entry.path().string());
        }
        return stray;
    }

    // Names directly in Chosen(), sorted.
    std::vector<std::string> ChosenNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Chosen()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Scratch folders left in Harbell's temp folder (each run must remove its own).
    std::vector<std::string> ScratchLeftovers() const
    {
        std::vector<std::string> left;
        const fs::path temp = ToFsPath(GetHarbellTempFolder());
        std::error_code ec;
        if (!fs::is_directory(temp, ec))
            return left;
        for (const auto& entry : fs::directory_iterator(temp))
            left.push_back(entry.path().filename().string());
        return left;
    }

    void RunScript(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{Python(), ProjectSourceDir() + "/tests/core/restore/make_backup.py"};
        argv.insert(argv.end(), args.begin(), args.end());
        const ToolResult made = RunTool(argv);
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    SandboxHome m_home;
    FakeClock m_clock{wxDateTime(15, wxDateTime::Dec, 2026, 19, 53, 13)};
    ScopedInstance<Clock> m_useClock{m_clock};
    RecordingReports m_reports;
    ScopedInstance<TaskReports> m_useReports{m_reports};
    ScriptedRestorePrompts m_prompts;
    ScopedInstance<RestorePrompts> m_usePrompts{m_prompts};
    RunLogWindows m_runWindows;  // the program's windows for the runs the tests make
    ScopedInstance<RunWindowSeam> m_useRunWindows{m_runWindows};
    Job m_job;
    int m_count = 0;
    FreshManagers<ConfigManager, JobManager, RunLog, RestoreEngine> m_managers;  // before m_listener, which uses RunLog
    RecordingRestoreObserver m_observer;

    // The shown lines as the window gets them: the engine's and its log saver's.
    mutable std::mutex m_shownLock;
    std::vector<std::string> m_shown;
    struct ListenerScope {
        explicit ListenerScope(RestoreTest& test)
        {
            RunLog::Get().SetListener([&test](RunKind kind, const wxString&, const wxString& text, bool show) {
                if (kind != RunKind::Restore || !show)
                    return;
                std::lock_guard<std::mutex> guard(test.m_shownLock);
                test.m_shown.push_back(text.utf8_string());
            });
        }
        ~ListenerScope() { RunLog::Get().SetListener({}); }
    } m_listener{*this};
};
