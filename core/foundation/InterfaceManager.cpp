#include "core/foundation/InterfaceManager.h"

#include <wx/debug.h>
#include <wx/intl.h>

#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/ListHints.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RunWindows.h"
#include "core/foundation/MainWindowView.h"
#include "core/foundation/RunProgressWindow.h"
#include "core/foundation/StatusBarView.h"
#include "core/foundation/TestProgressWindow.h"
#include "core/foundation/UploadProgressWindow.h"
#include "core/foundation/WindowFactory.h"
#include "platform/Service.h"

std::atomic<InterfaceManager*> InterfaceManager::m_pInstance{nullptr};

namespace {

std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

template <class T>
T* Checked(T* member, const char* operation, const char* name)
{
    wxASSERT_MSG(member != nullptr, wxString::Format("[%s]: %s is null!", operation, name));
    return member;
}

template <class T>
void Register(T*& member, T* value, const char* operation, const char* argument)
{
    wxASSERT_MSG(value != nullptr, wxString::Format("[%s]: %s is null!", operation, argument));
    member = value;
}

template <class T, class Queue>
bool TakeFront(std::mutex& lock, Queue& queue, T& out)
{
    std::lock_guard<std::mutex> guard(lock);
    if (queue.empty())
        return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

}  // namespace

InterfaceManager& InterfaceManager::Get()
{
    if (InterfaceManager* installed = Service<InterfaceManager>::Slot().load(std::memory_order_acquire))
        return *installed;
    InterfaceManager* instance = m_pInstance.load(std::memory_order_acquire);
    if (!instance) {
        std::lock_guard<std::mutex> guard(InstanceLock());
        instance = m_pInstance.load(std::memory_order_relaxed);
        if (!instance) {
            instance = new InterfaceManager();
            m_pInstance.store(instance, std::memory_order_release);
        }
    }
    wxASSERT_MSG(instance != nullptr, "[InterfaceManager::Get]: m_pInstance is null!");
    return *instance;
}

void InterfaceManager::Destroy()
{
    InterfaceManager* instance = nullptr;
    {
        std::lock_guard<std::mutex> guard(InstanceLock());
        instance = m_pInstance.exchange(nullptr);
    }
    delete instance;  // destroys windows: not under the lock
}

InterfaceManager::~InterfaceManager()
{
    // Upload and test windows die with the main window, their parent.
    std::vector<RunProgressWindow*> windows;
    {
        std::lock_guard<std::mutex> guard(m_OpenDialogsLock);
        windows = m_OpenBackupDialogs;
        windows.insert(windows.end(), m_OpenRestoreDialogs.begin(), m_OpenRestoreDialogs.end());
        m_OpenBackupDialogs.clear();
        m_OpenRestoreDialogs.clear();
    }
    // The window maps would otherwise point at destroyed windows.
    Logger::Get().ForgetWindows();
    RunWindows::Get().ForgetWindows();
    for (RunProgressWindow* window : windows)
        if (window)
            window->Destroy();
}

void InterfaceManager::AddMainApp(wxAppConsole* app)
{
    Register(m_pMainApp, app, "InterfaceManager::AddMainApp", "app");
}

void InterfaceManager::SetMainFrame(MainWindowView* frame) { m_pFrame.store(frame); }
void InterfaceManager::SetTaskbar(TrayIconView* taskbar) { m_pTaskbar.store(taskbar); }
void InterfaceManager::SetStatusbar(StatusBarView* statusbar) { m_pStatusbar.store(statusbar); }
void InterfaceManager::SetWindowFactory(WindowFactory* factory) { m_pWindowFactory.store(factory); }

wxAppConsole* InterfaceManager::GetMainApp() const
{
    return Checked(m_pMainApp, "InterfaceManager::GetMainApp", "m_pMainApp");
}
MainWindowView* InterfaceManager::GetMainFrame() const
{
    return Checked(m_pFrame.load(), "InterfaceManager::GetMainFrame", "m_pFrame");
}
TrayIconView* InterfaceManager::GetTaskbar() const
{
    return Checked(m_pTaskbar.load(), "InterfaceManager::GetTaskbar", "m_pTaskbar");
}
StatusBarView* InterfaceManager::GetStatusbar() const
{
    return Checked(m_pStatusbar.load(), "InterfaceManager::GetStatusbar", "m_pStatusbar");
}
// The window services look the registry up again on the GUI thread, so a window
// registered or removed meanwhile is seen as it is when the work runs.

void InterfaceManager::SetStatusbarActivityText(const wxString& text)
{
    GuiDispatcher::Get().Run([text] {
        if (StatusBarView* bar = InterfaceManager::Get().FindStatusbar())
            bar->SetActivityText(text);
    });
}

void InterfaceManager::PulseStatusbarGauge()
{
    GuiDispatcher::Get().Run([] {
        if (StatusBarView* bar = InterfaceManager::Get().FindStatusbar())
            bar->PulseGauge();
    });
}

void InterfaceManager::SetStatusbarGauge(int value)
{
    GuiDispatcher::Get().Run([value] {
        if (StatusBarView* bar = InterfaceManager::Get().FindStatusbar())
            bar->SetGaugeValue(value);
    });
}

void InterfaceManager::SetJobStatusText(const wxString& jobTitle, int status)
{
    GuiDispatcher::Get().Run([jobTitle, status] {
        if (MainWindowView* frame = InterfaceManager::Get().FindMainFrame())
            frame->ShowJobStatusText(jobTitle, GetJobStatusText(status));
    });
}

void InterfaceManager::RefreshBackupList(const wxString& jobTitle)
{
    GuiDispatcher::Get().Run([jobTitle] {
        if (MainWindowView* frame = InterfaceManager::Get().FindMainFrame())
            frame->StartBackupListRefresh(jobTitle);
    });
}

void InterfaceManager::RefreshTestList(const wxString& jobTitle)
{
    GuiDispatcher::Get().Run([jobTitle] {
        if (MainWindowView* frame = InterfaceManager::Get().FindMainFrame())
            frame->StartTestListRefresh(jobTitle);
    });
}

void InterfaceManager::ShowBackupManagerForJob(const wxString& jobTitle)
{
    GuiDispatcher::Get().Run([jobTitle] {
        if (MainWindowView* frame = InterfaceManager::Get().FindMainFrame()) {
            frame->ShowBackupManagerPage();
            frame->SelectJobInBackupManagerLeftPane(jobTitle);
        }
    });
}

UploadProgressWindow* InterfaceManager::CreateBackupUploadProgressDialog()
{
    WindowFactory* factory = m_pWindowFactory.load();
    if (!factory)
        return nullptr;
    return factory->CreateUploadDialog(wxGetTranslation("Backup Upload - Progress"));
}

TestProgressWindow* InterfaceManager::GetNewTestDialog(const wxString& jobTitle, const wxString& title,
                                                       const wxString& backupFile)
{
    WindowFactory* factory = m_pWindowFactory.load();
    if (!factory)
        return nullptr;
    TestProgressWindow* window = factory->CreateTestDialog(title, jobTitle, backupFile);
    wxASSERT_MSG(window != nullptr, "[InterfaceManager::GetNewTestDialog]: NewBackupTestDlg is null!");
    return window;
}

void InterfaceManager::AddOpenBackupDialog(RunProgressWindow* window)
{
    std::lock_guard<std::mutex> guard(m_OpenDialogsLock);
    m_OpenBackupDialogs.push_back(window);
}

void InterfaceManager::AddOpenRestoreDialog(RunProgressWindow* window)
{
    std::lock_guard<std::mutex> guard(m_OpenDialogsLock);
    m_OpenRestoreDialogs.push_back(window);
}

void InterfaceManager::QueueFinishedBackupDialog(RunProgressWindow* window)
{
    std::lock_guard<std::mutex> guard(m_FinishedBackupDialogsLock);
    m_FinishedBackupDialogs.push_back(window);
}

void InterfaceManager::QueueFinishedRestoreDialog(RunProgressWindow* window)
{
    std::lock_guard<std::mutex> guard(m_FinishedRestoreDialogsLock);
    m_FinishedRestoreDialogs.push_back(window);
}

void InterfaceManager::QueueFinishedTestDialog(TestProgressWindow* window)
{
    std::lock_guard<std::mutex> guard(m_FinishedTestDialogsLock);
    m_FinishedTestDialogs.push_back(window);
}

void InterfaceManager::QueueStatusText(const wxString& text)
{
    std::lock_guard<std::mutex> guard(m_StatusTextQueueLock);
    m_StatusTextQueue.push_back(text);
}

void InterfaceManager::ForgetWindow(const ProgressWindow* window)
{
    if (!window)
        return;
    auto same = [window](const ProgressWindow* listed) { return listed == window; };
    {
        std::lock_guard<std::mutex> guard(m_OpenDialogsLock);
        std::erase_if(m_OpenBackupDialogs, same);
        std::erase_if(m_OpenRestoreDialogs, same);
    }
    {
        std::lock_guard<std::mutex> guard(m_FinishedBackupDialogsLock);
        std::erase_if(m_FinishedBackupDialogs, same);
    }
    {
        std::lock_guard<std::mutex> guard(m_FinishedRestoreDialogsLock);
        std::erase_if(m_FinishedRestoreDialogs, same);
    }
    {
        std::lock_guard<std::mutex> guard(m_FinishedTestDialogsLock);
        std::erase_if(m_FinishedTestDialogs, same);
    }
}

void InterfaceManager::ServeQueues()
{
    RunProgressWindow* run = nullptr;
    if (TakeFront(m_FinishedBackupDialogsLock, m_FinishedBackupDialogs, run) && run)
        run->BeginHideCountdown();
    if (TakeFront(m_FinishedRestoreDialogsLock, m_FinishedRestoreDialogs, run) && run)
        run->BeginHideCountdown();
    TestProgressWindow* test = nullptr;
    if (TakeFront(m_FinishedTestDialogsLock, m_FinishedTestDialogs, test) && test && !test->IsElapsedTimerRunning())
        test->BeginHideCountdown();
    wxString text;
    if (TakeFront(m_StatusTextQueueLock, m_StatusTextQueue, text))
        SetStatusbarActivityText(text);
}
