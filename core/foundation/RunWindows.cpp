#include "core/foundation/RunWindows.h"

#include <vector>

#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/RunProgressWindow.h"
#include "core/foundation/TestProgressWindow.h"
#include "core/foundation/WindowFactory.h"
#include "core/foundation/WindowMaps.h"
#include "core/settings/ConfigManager.h"
#include "platform/Service.h"

namespace {

bool IsSilent()
{
    return ConfigManager::Get().GetBoolSetting(SettingKey::SilentMode, false);
}

}  // namespace

template <>
RunWindows& Service<RunWindows>::Default()
{
    // Never destroyed: runs may still open windows while the program exits.
    static RunWindows* instance = new RunWindows();
    return *instance;
}

RunWindows& RunWindows::Get()
{
    return Service<RunWindows>::Get();
}

RunProgressWindow* RunWindows::OpenRunDialog(std::map<wxString, RunProgressWindow*>& map, bool backup,
                                             const wxString& jobTitle, const wxString& title)
{
    RunProgressWindow* window = LockedFind(m_Lock, map, jobTitle);
    const bool silent = IsSilent();
    if (!window) {
        WindowFactory* factory = InterfaceManager::Get().GetWindowFactory();
        if (!factory)
            return nullptr;
        window = backup ? factory->CreateBackupDialog(title, jobTitle) : factory->CreateRestoreDialog(title, jobTitle);
        if (!window)
            return nullptr;
        if (backup)
            InterfaceManager::Get().AddOpenBackupDialog(window);
        else
            InterfaceManager::Get().AddOpenRestoreDialog(window);
        std::vector<RunProgressWindow*> older;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (backup)
                for (const auto& entry : map)
                    older.push_back(entry.second);
            map[jobTitle] = window;
        }
        for (RunProgressWindow* other : older)
            other->YieldToNewer();
    } else {
        window->SetTitle(title);
        window->Reset();
    }
    window->PresentRun(!silent);
    return window;
}

RunProgressWindow* RunWindows::OpenBackupDialog(const wxString& jobTitle, const wxString& title, TitleNow titleNow)
{
    return OnGuiThread([this, jobTitle, title, titleNow = std::move(titleNow)] {
        RunProgressWindow* window = OpenRunDialog(m_BackupDialogs, true, jobTitle, title);
        if (window) {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_BackupTitles[window] = titleNow;
        }
        return window;
    });
}

RunProgressWindow* RunWindows::OpenRestoreDialog(const wxString& jobTitle, const wxString& title)
{
    return OnGuiThread([this, jobTitle, title] { return OpenRunDialog(m_RestoreDialogs, false, jobTitle, title); });
}

TestProgressWindow* RunWindows::OpenBackupTestDialog(const wxString& jobTitle, const wxString& title,
                                                     const wxString& backupFile)
{
    return OnGuiThread([this, jobTitle, title, backupFile]() -> TestProgressWindow* {
        TestProgressWindow* window = LockedFind(m_Lock, m_TestDialogs, jobTitle);
        const bool silent = IsSilent();
        if (!window) {
            window = InterfaceManager::Get().GetNewTestDialog(jobTitle, title, backupFile);
            if (!window)
                return nullptr;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                m_TestDialogs[jobTitle] = window;
            }
            window->PresentRun(!silent);
            return window;
        }
        window->SetBackupFile(backupFile);
        window->Reset();
        window->SetTitle(title);
        window->PresentRun(!silent);
        window->Reset();
        return window;
    });
}

void RunWindows::BackupFinished(RunProgressWindow* window)
{
    InterfaceManager::Get().QueueFinishedBackupDialog(window);
}

void RunWindows::RestoreFinished(RunProgressWindow* window)
{
    InterfaceManager::Get().QueueFinishedRestoreDialog(window);
}

void RunWindows::TestFinished(TestProgressWindow* window)
{
    InterfaceManager::Get().QueueFinishedTestDialog(window);
}

void RunWindows::PulseStatusBar()
{
    InterfaceManager::Get().PulseStatusbarGauge();
}

void RunWindows::StopStatusBar()
{
    InterfaceManager::Get().SetStatusbarGauge(0);
}

void RunWindows::ShowNewBackup(const wxString& jobTitle)
{
    InterfaceManager::Get().RefreshBackupList(jobTitle);
}

void RunWindows::ShowNewTest(const wxString& jobTitle)
{
    InterfaceManager::Get().RefreshTestList(jobTitle);
}

void RunWindows::ShowBackupDialog(const wxString& jobTitle)
{
    // The lookup runs on the GUI thread, so a window opened by work posted before is found.
    GuiDispatcher::Get().Run([this, jobTitle] {
        RunProgressWindow* window = LockedFind(m_Lock, m_BackupDialogs, jobTitle);
        if (!window) {
            std::map<RunProgressWindow*, TitleNow> titles;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                titles = m_BackupTitles;
            }
            // Asked outside the lock: the title is read under the job titles' own lock.
            for (const auto& [candidate, titleNow] : titles)
                if (titleNow && titleNow() == jobTitle) {
                    window = candidate;
                    break;
                }
        }
        if (window)
            window->BringForward();
    });
}

void RunWindows::ForgetWindows()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_BackupDialogs.clear();
    m_BackupTitles.clear();
    m_RestoreDialogs.clear();
    m_TestDialogs.clear();
}
