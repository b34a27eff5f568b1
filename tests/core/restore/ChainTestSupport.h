#pragma once

// A sandboxed job that makes real full, differential and incremental backups through
// the backup engine, for the snapshot and backup-test tests.

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupOperation.h"
#include "core/backup/RunLog.h"
#include "core/backup/RunLogWindows.h"
#include "core/backup/TaskReports.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RunWindows.h"
#include "core/foundation/TestProgressWindow.h"
#include "core/foundation/WindowFactory.h"
#include "core/jobs/JobManager.h"
#include "core/restore/SnapshotEngine.h"
#include "core/restore/TestEngine.h"
#include "core/restore/TestRunLog.h"
#include "core/restore/TestRunWindows.h"
#include "core/settings/ConfigManager.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/restore/RecordingTestObserver.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/RecordingReports.h"
#include "tests/support/TestSupport.h"

namespace chain_tests {

inline wxString Wx(const fs::path& path)
{
    return FromFsPath(path);
}

inline wxString WxFolder(const fs::path& path)
{
    return FromFsPath(path) + "/";
}

inline std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// One call of a test window's bar: its range ('r') or its value ('v').
struct BarCall {
    char kind;
    int number;
};

// Test windows that record their titles, for the captions of a series, and their bar.
class TitleRecordingTestWindow final : public SilentTestProgressWindow {
public:
    TitleRecordingTestWindow(std::vector<wxString>& titles, std::vector<BarCall>& bar, std::mutex& lock)
        : m_titles(titles), m_bar(bar), m_lock(lock)
    {
    }
    void SetTitle(const wxString& title) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_titles.push_back(title);
    }
    void SetRange(int range) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bar.push_back({'r', range});
    }
    void SetValue(int value) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bar.push_back({'v', value});
    }

private:
    std::vector<wxString>& m_titles;
    std::vector<BarCall>& m_bar;
    std::mutex& m_lock;
};

class TestWindowFactory final : public WindowFactory {
public:
    RunProgressWindow* CreateBackupDialog(const wxString&, const wxString&) override { return nullptr; }
    RunProgressWindow* CreateRestoreDialog(const wxString&, const wxString&) override { return nullptr; }
    TestProgressWindow* CreateTestDialog(const wxString& title, const wxString&, const wxString&) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_titles.push_back(title);
        m_windows.push_back(std::make_unique<TitleRecordingTestWindow>(m_titles, m_bar, m_lock));
        return m_windows.back().get();
    }
    UploadProgressWindow* CreateUploadDialog(const wxString&) override { return nullptr; }
    void ShowNotificationsDialog() override {}

    std::vector<wxString> Titles() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_titles;
    }
    std::vector<BarCall> Bar() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bar;
    }

private:
    mutable std::mutex m_lock;
    std::vector<wxString> m_titles;
    std::vector<BarCall> m_bar;
    std::vector<std::unique_ptr<TitleRecordingTestWindow>> m_windows;
};

inline wxDateTime LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

// What one backup test reported.
struct TestOutcome {
    OperationStatus status = OperationStatus::Failed;
    BackupTestResult result;  // as the engine gave it to its caller
    std::vector<BackupTestResult> finishes;  // every end the observer heard, in order
    std::vector<TestLine> lines;
    std::vector<std::string> summary;

    bool Has(TestLineKind kind, const std::string& text) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const TestLine& line) { return line.Kind == kind && Utf8(line.Text) == text; });
    }
    bool HasBad(const std::string& text) const { return Has(TestLineKind::Bad, text); }
    bool HasGood(const std::string& text) const { return Has(TestLineKind::Good, text); }
    bool HasHeader(const std::string& text) const { return Has(TestLineKind::Header, text); }
    int Count(TestLineKind kind) const
    {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const TestLine& line) { return line.Kind == kind; }));
    }
    std::string Text() const
    {
        static const char* kinds[] = {"H", "L", "+", "-"};
        std::string text;
        for (const TestLine& line : lines)
            text += std::string(kinds[static_cast<int>(line.Kind)]) + " " + Utf8(line.Text) + "\n";
        for (const std::string& s : summary)
            text += "S " + s + "\n";
        return text;
    }
};

// Runs one backup of the listed job `title` through the engine's entry point, a minute
// after the previous one; the path of the backup it added.
inline wxString RunOneBackup(FakeClock& clock, const wxString& title, ActivityType type)
{
    clock.Advance(wxTimeSpan::Minutes(1));
    RunLog::Get().Clear();
    Job job = JobManager::Get().GetJob(title);
    const BackupMap before = job.Backups;
    BackupEngine& engine = BackupEngine::Get();
    if (type == ActivityType::Full)
        engine.CreateFullBackup(job);
    else if (type == ActivityType::Differential)
        engine.CreateDifferentialBackup(job);
    else
        engine.CreateIncrementalBackup(job);
    engine.GetThreadFactory().WaitForAll();
    BackupOperation::WaitForLogThreads();
    for (const auto& [date, entry] : JobManager::Get().GetJob(title).Backups)
        if (before.count(date) == 0)
            return entry.Path;
    std::string lines;
    for (const wxString& line : RunLog::Get().Copy(RunKind::Backup, title).Lines)
        lines += Utf8(line) + "\n";
    ADD_FAILURE() << "the backup added nothing:\n" << lines;
    return wxString();
}

// A sandboxed data folder, clean engines and settings, the clock at 2026-12-15 19:53:13,
// and a listed job whose sources live below Sources().
// The program's windows for the runs the tests make: a test's window, and a backup's or a
// restore's, as the program's seam opens them.
class ChainRunWindows final : public RunLogWindows {
public:
    void ShowWhenStarted(const std::shared_ptr<Run>& run) override
    {
        if (run && run->Kind() == RunKind::Test)
            TestRunWindows::ShowWhenStarted(run);
        else
            RunLogWindows::ShowWhenStarted(run);
    }
};

class ChainFixture : public ::testing::Test {
protected:
    ChainFixture()
        : m_clock(LocalTime(2026, 12, 15, 19, 53, 13)), m_useClock(m_clock), m_useReports(m_reports)
    {
        ConfigManager::Get().SetSetting(SettingKey::SilentMode, true);
        Logger::Get().ClearNotifications();
    }
    ~ChainFixture() override
    {
        BackupEngine::Get().ResetForTesting();
        TestEngine::Get().ResetForTesting();
        SnapshotEngine::Get().ResetForTesting();
        InterfaceManager::Get().SetWindowFactory(nullptr);
        Logger::Get().ForgetWindows();
        RunWindows::Get().ForgetWindows();
    }

    fs::path Sources() const { return m_home.Home() / "sources"; }
    fs::path Destination() const { return m_home.Home() / "destination"; }
    fs::path BackupFolder() const { return Destination() / "Harbell" / m_title.utf8_string(); }

    // Lists the job "Docs" with the given folder sources (below Sources()).
    void ListJob(const std::vector<std::string>& folders, bool encrypted = false)
    {
        Job job;
        job.Title = m_title;
        job.FileComparisonMode = 0;
        for (const std::string& folder : folders) {
            fs::create_directories(Sources() / folder);
            job.AddSource(SourceKind::Folder, WxFolder(Sources() / folder));
        }
        job.BackupLocation = WxFolder(Destination());
        job.EncryptBackups = encrypted;
        if (encrypted)
            UsePassword("correct horse");
        JobManager::Get().AddToJobsList(job);
    }

    static void UsePassword(const wxString& password)
    {
        ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, password);
    }

    Job TheJob() const { return JobManager::Get().GetJob(m_title); }

    // Runs one backup through the engine's entry point; the path of the backup it added.
    wxString Backup(ActivityType type)
    {
        return RunOneBackup(m_clock, m_title, type);
    }

    // Runs a test of the backup synchronously through the engine.
    TestOutcome Test(const wxString& type, const wxString& path)
    {
        TestRunLog::Get().Clear();
        m_testObserver.Clear();
        TestOutcome outcome;
        const std::optional<BackupTestResult> result = TestEngine::Get().RunTest(type, TheJob(), path);
        EXPECT_TRUE(result.has_value());
        TestEngine::Get().ResetForTesting();
        if (result) {
            outcome.result = *result;
            outcome.status = result->status;
        }
        outcome.finishes = m_testObserver.Finished();
        const TestRunLog::Lists lists = TestRunLog::Get().Copy(m_title);
        outcome.lines.assign(lists.Lines.begin(), lists.Lines.end());
        for (const SummaryLine& line : lists.Summary)
            outcome.summary.push_back(Utf8(line.Text));
        return outcome;
    }

    // The scratch folders in Harbell's temp folder: every task must remove its own.
    static std::set<std::string> ScratchFolders()
    {
        std::set<std::string> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(ToFsPath(GetHarbellTempFolder()), error))
            found.insert(entry.path().filename().string());
        return found;
    }

    SandboxHome m_home;
    FakeClock m_clock;
    ScopedInstance<Clock> m_useClock;
    RecordingReports m_reports;
    ScopedInstance<TaskReports> m_useReports;
    wxString m_title = "Docs";
    ChainRunWindows m_runWindows;
    ScopedInstance<RunWindowSeam> m_useRunWindows{m_runWindows};
    FreshManagers<ConfigManager, JobManager, RunLog, TestRunLog> m_managers;
    RecordingTestObserver m_testObserver;
};

}  // namespace chain_tests
