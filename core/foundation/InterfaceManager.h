#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>


class wxAppConsole;
class MainWindowView;
class ProgressWindow;
class RunProgressWindow;
class StatusBarView;
class TestProgressWindow;
class TrayIconView;
class UploadProgressWindow;
class WindowFactory;
struct SchemeColour;
struct ScreenRect;

// The registry through which core reaches the user interface without window headers:
// the application, the main window, the tray icon, the status bar, the window factory,
// the backup and restore windows still opened by title (destroyed with the registry),
// and the queues that worker threads fill and the main-thread pump drains. A window that
// follows a run is opened by the code that made the run and shows the run's end itself.
//
// Threads: registration happens on the GUI thread at start-up. The queues may be
// filled from any thread; each has a lock of its own, held only to add or take an
// element. Window services hand their window calls to the GUI thread (GuiDispatcher)
// and do nothing while the window they need is not registered, so headless runs work.
// Accessors assert (debug builds) when their member is not registered and return null.
class InterfaceManager {
public:
    // The program's instance, or the one a test installed with ScopedInstance<InterfaceManager>.
    static InterfaceManager& Get();
    InterfaceManager() = default;  // a fresh instance for a test; the program uses Get()
    ~InterfaceManager();

    // The main window's destructor: destroys the open backup and restore windows and
    // the registry; a later Get() makes a new, empty one. GUI thread.
    static void Destroy();

    // Registration (GUI thread). The Add operations assert that the pointer is set.
    void AddMainApp(wxAppConsole* app);
    void SetMainFrame(MainWindowView* frame);  // the main window's constructor
    void SetTaskbar(TrayIconView* taskbar);    // when the tray icon is created
    void SetStatusbar(StatusBarView* statusbar);
    void SetWindowFactory(WindowFactory* factory);

    // Access; each asserts that its member is registered.
    wxAppConsole* GetMainApp() const;
    MainWindowView* GetMainFrame() const;
    TrayIconView* GetTaskbar() const;
    StatusBarView* GetStatusbar() const;
    // Null when none is registered (headless); no assertion.
    WindowFactory* GetWindowFactory() const { return m_pWindowFactory.load(); }
    MainWindowView* FindMainFrame() const { return m_pFrame.load(); }
    TrayIconView* FindTaskbar() const { return m_pTaskbar.load(); }
    StatusBarView* FindStatusbar() const { return m_pStatusbar.load(); }

    // Window services. Any thread; the window work runs on the GUI thread.
    void SetStatusbarActivityText(const wxString& text);
    void PulseStatusbarGauge();
    void SetStatusbarGauge(int value);
    // The job status text (GetJobStatusText) in the Status column of the job's row.
    void SetJobStatusText(const wxString& jobTitle, int status);
    void RefreshBackupList(const wxString& jobTitle);
    void RefreshTestList(const wxString& jobTitle);
    void ShowBackupManagerForJob(const wxString& jobTitle);

    // GUI thread. New progress windows from the registered factory; null without one.
    UploadProgressWindow* CreateBackupUploadProgressDialog();
    TestProgressWindow* GetNewTestDialog(const wxString& jobTitle, const wxString& title,
                                         const wxString& backupFile);
    // A backup or restore window opened by the job's title, destroyed with the registry.
    void AddOpenBackupDialog(RunProgressWindow* window);
    void AddOpenRestoreDialog(RunProgressWindow* window);

    // The four queues. Producers on any thread.
    void QueueFinishedBackupDialog(RunProgressWindow* window);   // RunWindows::BackupFinished
    void QueueFinishedRestoreDialog(RunProgressWindow* window);  // RunWindows::RestoreFinished
    void QueueFinishedTestDialog(TestProgressWindow* window);    // RunWindows::TestFinished
    void QueueStatusText(const wxString& text);
    // The pump's step (GUI thread, once per tick): takes at most one element of each
    // queue, oldest first, in the order backup, restore, test, status text.
    void ServeQueues();
    // The window leaves the destroy list and every finished-window queue, so no later
    // step acts on a window that is gone. GUI thread (where the queues are served).
    void ForgetWindow(const ProgressWindow* window);

    // The window library's part, defined there (interface/app/InterfaceManagerLook.cpp)
    // beside the windows that use it; core never calls these, so it links without them.
    // Colour tables: scheme index 0 grey, 1 transparent white, other white; accent 0-5,
    // other white.
    static SchemeColour GetSchemeColour(long index);
    static SchemeColour GetAccentColour(long index);
    // The colours of the ColorScheme (read default 1) and ColorSchemeAccent (read default 4) settings.
    static SchemeColour GetCurrentSchemeColour();
    static SchemeColour GetCurrentAccentColour();
    // Placement of progress windows above the taskbar. `taskbar` is the taskbar's
    // rectangle, absent when there is none or it cannot be read (both then give 0).
    static int GetTaskbarOffsetX(int width, int desktopRight, int desktopBottom,
                                 const std::optional<ScreenRect>& taskbar);
    static int GetTaskbarOffsetY(int width, int desktopRight, int desktopBottom,
                                 const std::optional<ScreenRect>& taskbar);

private:
    InterfaceManager(const InterfaceManager&) = delete;
    InterfaceManager& operator=(const InterfaceManager&) = delete;

    static std::atomic<InterfaceManager*> m_pInstance;

    wxAppConsole* m_pMainApp = nullptr;
    std::atomic<MainWindowView*> m_pFrame{nullptr};
    std::atomic<TrayIconView*> m_pTaskbar{nullptr};
    std::atomic<StatusBarView*> m_pStatusbar{nullptr};
    std::atomic<WindowFactory*> m_pWindowFactory{nullptr};

    mutable std::mutex m_OpenDialogsLock;
    std::vector<RunProgressWindow*> m_OpenBackupDialogs;
    std::vector<RunProgressWindow*> m_OpenRestoreDialogs;

    std::mutex m_FinishedBackupDialogsLock;
    std::deque<RunProgressWindow*> m_FinishedBackupDialogs;
    std::mutex m_FinishedRestoreDialogsLock;
    std::deque<RunProgressWindow*> m_FinishedRestoreDialogs;
    std::mutex m_FinishedTestDialogsLock;
    std::deque<TestProgressWindow*> m_FinishedTestDialogs;
    std::mutex m_StatusTextQueueLock;
    std::deque<wxString> m_StatusTextQueue;
};
