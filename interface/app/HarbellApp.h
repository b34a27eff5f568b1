#pragma once

#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/intl.h>

#include "core/app/StartupWindow.h"
#include "interface/app/WindowPrompts.h"
#include "platform/Service.h"

class ClosableGuiDispatcher;
class EventLoopGuiDispatcher;
class GuiDispatcher;
class HarbellFrame;
class HarbellWindowFactory;

// The application object: runs the start-up sequence around the main window (the
// window-free steps are AppStartup's), owns the GUI dispatcher through which worker
// threads reach the windows, and shows the start-up's windows. GUI thread.
class HarbellApp : public wxApp, public StartupWindow {
public:
    HarbellApp();
    ~HarbellApp() override;

    // Prepares the toolkit's environment before the toolkit starts.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

    HarbellFrame* GetMainFrame() const { return m_pMainFrame; }

    // StartupWindow
    void ShowFirstRunDialog() override;
    void ShowLanguageMessage(const wxString& text) override;
    void OfferJobWizard() override;
    void HideMainWindow() override;

private:
    HarbellFrame* m_pMainFrame = nullptr;
    wxLocale m_Locale;
    std::unique_ptr<EventLoopGuiDispatcher> m_pDispatcher;
    std::unique_ptr<ClosableGuiDispatcher> m_pClosableDispatcher;
    std::unique_ptr<ScopedInstance<GuiDispatcher>> m_pDispatcherScope;
    std::unique_ptr<HarbellWindowFactory> m_pWindowFactory;  // the progress windows
    WindowBackupPrompts m_BackupPrompts;
    WindowSnapshotPrompts m_SnapshotPrompts;
    WindowRestorePrompts m_RestorePrompts;
    bool m_CrashReporterInstalled = false;
};

