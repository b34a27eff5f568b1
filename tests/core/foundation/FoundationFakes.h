#pragma once

// Recording fakes of the window seams, and a fixture that installs them with a fake
// clock, a queued GUI dispatcher and a sandboxed, empty settings store.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/debug.h>

#include "core/foundation/InterfaceManager.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RunWindows.h"
#include "core/foundation/MainWindowView.h"
#include "core/foundation/QueuedGuiDispatcher.h"
#include "core/foundation/RunProgressWindow.h"
#include "core/foundation/StatusBarView.h"
#include "core/foundation/TestProgressWindow.h"
#include "core/foundation/TrayIconView.h"
#include "core/foundation/UploadProgressWindow.h"
#include "core/foundation/WindowFactory.h"
#include "core/settings/ConfigManager.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"

namespace fakes {

inline std::string Str(const wxString& text)
{
    return text.utf8_string();
}

// Every call in order, plus the threads the calls came on.
class CallRecorder {
public:
    void Record(std::string call)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(std::move(call));
        m_threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    std::vector<std::thread::id> Threads() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_threads;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.clear();
        m_threads.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::vector<std::thread::id> m_threads;
};

// State every fake progress window keeps, as a dialog would show it.
struct WindowModel {
    std::string title;
    bool shown = false;
    bool defaultStyle = false;
    bool destroyed = false;
    int resets = 0;
    std::vector<std::string> lines;  // "text" or "text [row]"
    std::vector<std::string> queued;
    int range = 0;
    int value = 0;
    bool pulsing = false;
    int presented = 0;  // PresentRun calls
};

template <class Base>
class FakeWindowBase : public Base {
public:
    explicit FakeWindowBase(std::string title) { model.title = std::move(title); }
    void SetTitle(const wxString& title) override
    {
        rec.Record("SetTitle " + Str(title));
        model.title = Str(title);
    }
    void PresentRun(bool visible) override
    {
        rec.Record(visible ? "PresentRun visible" : "PresentRun hidden");
        ++model.presented;
        if (visible)
            model.shown = true;
    }
    void BringForward() override
    {
        rec.Record("BringForward");
        model.shown = true;
    }
    void Withdraw() override
    {
        rec.Record("Withdraw");
        model.shown = false;
    }
    void YieldToNewer() override
    {
        rec.Record("YieldToNewer");
        model.defaultStyle = true;
    }
    void Destroy() override
    {
        rec.Record("Destroy");
        model.destroyed = true;
    }

    CallRecorder rec;
    WindowModel model;
};

class FakeRunWindow final : public FakeWindowBase<RunProgressWindow> {
public:
    using FakeWindowBase::FakeWindowBase;
    std::shared_ptr<RunListener> Follow(std::shared_ptr<Run>) override { return nullptr; }
    void Reset() override
    {
        rec.Record("Reset");
        ++model.resets;
        model.lines.clear();
        model.queued.clear();
    }
    void AddLogLine(const wxString& text, bool asRow) override
    {
        rec.Record("AddLogLine " + Str(text));
        model.lines.push_back(Str(text) + (asRow ? " [row]" : ""));
    }
    void QueueText(const wxString& text) override
    {
        rec.Record("QueueText " + Str(text));
        model.queued.push_back(Str(text));
    }
    void SetRange(int range) override
    {
        rec.Record("SetRange " + std::to_string(range));
        model.range = range;
    }
    void SetValue(int value) override
    {
        rec.Record("SetValue " + std::to_string(value));
        model.value = value;
        model.pulsing = false;
    }
    void Pulse() override
    {
        rec.Record("Pulse");
        model.pulsing = true;
    }
    void RestartElapsed() override { rec.Record("RestartElapsed"); }
    void BeginHideCountdown() override { rec.Record("BeginHideCountdown"); }
};

class FakeTestWindow final : public FakeWindowBase<TestProgressWindow> {
public:
    using FakeWindowBase::FakeWindowBase;
    void SetBackupFile(const wxString& path) override
    {
        rec.Record("SetBackupFile " + Str(path));
        backupFile = Str(path);
    }
    void Reset() override
    {
        rec.Record("Reset");
        ++model.resets;
        model.lines.clear();
    }
    void AddHeaderLine(const wxString& text, bool asRow) override
    {
        rec.Record("AddHeaderLine " + Str(text));
        model.lines.push_back("header " + Str(text));
    }
    void AddResultLine(const wxString& text, bool success) override
    {
        rec.Record("AddResultLine " + Str(text));
        model.lines.push_back((success ? "ok " : "error ") + Str(text));
    }
    void QueueText(const wxString& text) override
    {
        rec.Record("QueueText " + Str(text));
        model.queued.push_back(Str(text));
    }
    void SetRange(int range) override
    {
        rec.Record("SetRange " + std::to_string(range));
        model.range = range;
    }
    void SetValue(int value) override
    {
        rec.Record("SetValue " + std::to_string(value));
        model.value = value;
    }
    bool IsElapsedTimerRunning() const override { return elapsedTimerRunning; }
    void MarkLogSaved() override { rec.Record("MarkLogSaved"); }
    void EnableViewReport() override
    {
        rec.Record("EnableViewReport");
        viewReportEnabled = true;
    }
    void BeginHideCountdown() override { rec.Record("BeginHideCountdown"); }

    std::string backupFile;
    bool elapsedTimerRunning = false;
    bool viewReportEnabled = false;
};

class FakeUploadWindow final : public FakeWindowBase<UploadProgressWindow> {
public:
    using FakeWindowBase::FakeWindowBase;
    void Reset() override
    {
        rec.Record("Reset");
        ++model.resets;
    }
    void SetButtonLabel(const wxString& label) override
    {
        rec.Record("SetButtonLabel " + Str(label));
        buttonLabel = Str(label);
    }
    void SetValue(int value) override
    {
        rec.Record("SetValue " + std::to_string(value));
        model.value = value;
    }
    void SetCompleted(const wxString& statusText, bool success) override
    {
        rec.Record("SetCompleted " + Str(statusText) + (success ? " ok" : " failed"));
    }
    void SetCounts(std::int64_t uploaded, std::int64_t total) override
    {
        rec.Record("SetCounts " + std::to_string(uploaded) + " " + std::to_string(total));
    }
    void SetCancelAction(std::function<void()> action) override { cancel = std::move(action); }
    std::shared_ptr<RunListener> Follow(std::shared_ptr<Run> run) override
    {
        rec.Record("Follow");
        followed = std::move(run);
        return nullptr;
    }
    std::string buttonLabel;
    std::function<void()> cancel;
    std::shared_ptr<Run> followed;
};

// Owns every window it makes; records what it was asked for.
class FakeWindowFactory final : public WindowFactory {
public:
    RunProgressWindow* CreateBackupDialog(const wxString& title, const wxString& jobTitle) override
    {
        rec.Record("CreateBackupDialog " + Str(jobTitle) + " | " + Str(title));
        backups.push_back(std::make_unique<FakeRunWindow>(Str(title)));
        return backups.back().get();
    }
    RunProgressWindow* CreateRestoreDialog(const wxString& title, const wxString& jobTitle) override
    {
        rec.Record("CreateRestoreDialog " + Str(jobTitle) + " | " + Str(title));
        restores.push_back(std::make_unique<FakeRunWindow>(Str(title)));
        return restores.back().get();
    }
    TestProgressWindow* CreateTestDialog(const wxString& title, const wxString& jobTitle,
                                         const wxString& backupFile) override
    {
        rec.Record("CreateTestDialog " + Str(jobTitle) + " | " + Str(title) + " | " + Str(backupFile));
        tests.push_back(std::make_unique<FakeTestWindow>(Str(title)));
        tests.back()->backupFile = Str(backupFile);
        return tests.back().get();
    }
    UploadProgressWindow* CreateUploadDialog(const wxString& title) override
    {
        rec.Record("CreateUploadDialog " + Str(title));
        uploads.push_back(std::make_unique<FakeUploadWindow>(Str(title)));
        return uploads.back().get();
    }
    void ShowNotificationsDialog() override { rec.Record("ShowNotificationsDialog"); }

    CallRecorder rec;
    std::vector<std::unique_ptr<FakeRunWindow>> backups;
    std::vector<std::unique_ptr<FakeRunWindow>> restores;
    std::vector<std::unique_ptr<FakeTestWindow>> tests;
    std::vector<std::unique_ptr<FakeUploadWindow>> uploads;
};

class FakeStatusBar final : public StatusBarView {
public:
    void PulseGauge() override
    {
        rec.Record("PulseGauge");
        pulsing = true;
    }
    void SetGaugeValue(int value) override
    {
        rec.Record("SetGaugeValue " + std::to_string(value));
        gauge = value;
        pulsing = false;
    }
    void SetActivityText(const wxString& text) override
    {
        rec.Record("SetActivityText " + Str(text));
        activityText = Str(text);
    }
    CallRecorder rec;
    bool pulsing = false;
    int gauge = 0;
    std::string activityText;
};

class FakeTrayIcon final : public TrayIconView {
public:
    void SetTooltip(const wxString& text) override
    {
        rec.Record("SetTooltip " + Str(text));
        tooltip = Str(text);
    }
    void ShowBalloon(const wxString& title, const wxString& message, NotificationType kind,
                     int timeoutSeconds) override
    {
        rec.Record("ShowBalloon " + Str(title) + " | " + Str(message) + " | " +
                   std::to_string(static_cast<int>(kind)) + " | " + std::to_string(timeoutSeconds));
    }
    CallRecorder rec;
    std::string tooltip;
};

class FakeMainWindow final : public MainWindowView {
public:
    void ShowJobStatusText(const wxString& jobTitle, const wxString& text) override
    {
        rec.Record("ShowJobStatusText " + Str(jobTitle) + " | " + Str(text));
    }
    void StartBackupListRefresh(const wxString& jobTitle) override
    {
        rec.Record("StartBackupListRefresh " + Str(jobTitle));
    }
    void StartTestListRefresh(const wxString& jobTitle) override
    {
        rec.Record("StartTestListRefresh " + Str(jobTitle));
    }
    void ShowBackupManagerPage() override { rec.Record("ShowBackupManagerPage"); }
    void SelectJobInBackupManagerLeftPane(const wxString& jobTitle) override
    {
        rec.Record("SelectJobInBackupManagerLeftPane " + Str(jobTitle));
    }
    CallRecorder rec;
};

// Records the toolkit's assertion reports instead of stopping, for the scope.
class AssertLog {
public:
    AssertLog()
    {
        Current() = this;
        m_previous = wxSetAssertHandler(&AssertLog::Handler);
    }
    ~AssertLog()
    {
        wxSetAssertHandler(m_previous);
        Current() = nullptr;
    }
    std::vector<std::string> Messages() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }

private:
    static AssertLog*& Current()
    {
        static AssertLog* current = nullptr;
        return current;
    }
    static void Handler(const wxString&, int, const wxString&, const wxString&, const wxString& message)
    {
        if (AssertLog* log = Current()) {
            std::lock_guard<std::mutex> guard(log->m_lock);
            log->m_messages.push_back(Str(message));
        }
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_messages;
    wxAssertHandler_t m_previous = nullptr;
};

}  // namespace fakes

// A fresh registry with fake windows, an empty settings store in a sandboxed home,
// a fake clock and a queued GUI dispatcher whose GUI thread is the test's thread.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InterfaceManager::Destroy();
        Logger::Get().ForgetWindows();
        RunWindows::Get().ForgetWindows();
        Logger::Get().ClearNotifications();
        InterfaceManager& ui = InterfaceManager::Get();
        ui.SetWindowFactory(&factory);
        ui.SetStatusbar(&statusBar);
        ui.SetTaskbar(&tray);
        ui.SetMainFrame(&mainWindow);
    }
    void TearDown() override
    {
        gui.RunPending();
        InterfaceManager::Destroy();
        Logger::Get().ClearNotifications();
    }

    SandboxHome home;
    FakeClock clock{wxDateTime(5, wxDateTime::Mar, 2024, 14, 7, 9)};
    ScopedInstance<Clock> useClock{clock};
    QueuedGuiDispatcher gui;
    ScopedInstance<GuiDispatcher> useGui{gui};
    fakes::FakeWindowFactory factory;
    fakes::FakeStatusBar statusBar;
    fakes::FakeTrayIcon tray;
    fakes::FakeMainWindow mainWindow;
    FreshManagers<ConfigManager> managers;
};
