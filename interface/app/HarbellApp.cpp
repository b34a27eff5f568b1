#include "interface/app/HarbellApp.h"

#include <cstdlib>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "core/app/AnalyticsManager.h"
#include "core/app/AppStartup.h"
#include "core/app/ClosableGuiDispatcher.h"
#include "core/app/CommandLine.h"
#include "core/common/DebugLog.h"
#include "core/foundation/InterfaceManager.h"
#include "interface/app/EventLoopGuiDispatcher.h"
#include "interface/app/HarbellWindowFactory.h"
#include "interface/common/MessageBoxes.h"
#include "interface/editors/AddJobWizardDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/FirstTimeUseDialog.h"

HarbellApp::HarbellApp() = default;

HarbellApp::~HarbellApp()
{
    m_pDispatcherScope.reset();
}

bool HarbellApp::Initialize(int& argc, wxChar** argv)
{
    // Scroll bars that stay on screen: the toolkit's overlay bars show only while the
    // pointer moves over them, so a page taller than its window looks cut off. A choice
    // the user made in the environment is kept.
    ::setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    return wxApp::Initialize(argc, argv);
}

bool HarbellApp::OnInit()
{
    // The toolkit's own assertion reports stay off in the program; checks report through
    // the debug log.
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    SetAppName(AppStartup::kAppName);
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    // The window layout is kept in the user's configuration folder, which a fresh home
    // may not have yet.
    wxFileName::Mkdir(wxStandardPaths::Get().GetUserConfigDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);

    std::vector<wxString> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    const CommandLine commandLine = ParseCommandLine(args);

    if (!AppStartup::AcquireSingleInstance(commandLine))
        return false;
    if (!AppStartup::InstallCrashReporter())
        return false;
    m_CrashReporterInstalled = true;

    // From here on no worker thread reaches a window directly: its window calls wait for
    // the event loop, and are dropped once the main window is gone.
    m_pDispatcher = std::make_unique<EventLoopGuiDispatcher>();
    m_pClosableDispatcher = std::make_unique<ClosableGuiDispatcher>(*m_pDispatcher);
    m_pDispatcherScope = std::make_unique<ScopedInstance<GuiDispatcher>>(*m_pClosableDispatcher);

    InterfaceManager::Get().AddMainApp(this);
    TranslateStockButtonsOfModalDialogs();
    const AppStartup::MarkerOutcome marker = AppStartup::RunBeforeMainWindow(*this, m_Locale);

    try {
        m_pMainFrame = new HarbellFrame(nullptr);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("The main window could not be created: %s", error.what()));
        m_pMainFrame = nullptr;
    }
    if (!m_pMainFrame) {
        // Without a main window there is nothing the later steps could show or hide.
        AppStartup::Shutdown();
        return false;
    }
    m_pMainFrame->Show();
    wxInitAllImageHandlers();
    m_pWindowFactory = std::make_unique<HarbellWindowFactory>(m_pMainFrame);
    InterfaceManager::Get().SetWindowFactory(m_pWindowFactory.get());
    BackupPrompts::Install(&m_BackupPrompts);
    SnapshotPrompts::Install(&m_SnapshotPrompts);
    RestorePrompts::Install(&m_RestorePrompts);

    AppStartup::RunAfterMainWindow(commandLine, marker, *this);
    return true;
}

int HarbellApp::OnExit()
{
    // The window layout the persistence manager stored goes to disk now, while messages
    // about it can still be shown; after this no log window may be created: the toolkit's
    // clean-up would otherwise open one once the application object is gone.
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Flush();
    wxLog::DontCreateOnDemand();
    BackupPrompts::Install(nullptr);
    SnapshotPrompts::Install(nullptr);
    RestorePrompts::Install(nullptr);
    if (m_pClosableDispatcher)
        m_pClosableDispatcher->Close();
    if (m_CrashReporterInstalled)
        AppStartup::UninstallCrashReporter();
    return wxApp::OnExit();
}

void HarbellApp::ShowFirstRunDialog()
{
    FirstTimeUseDialog dialog(nullptr);
    dialog.ShowModal();
}

void HarbellApp::ShowLanguageMessage(const wxString& text)
{
    ShowMessageBox(text, "Message", wxOK | wxCENTRE, nullptr);
}

void HarbellApp::OfferJobWizard()
{
    TranslatedMessageDialog offer(nullptr, wxGetTranslation("Need Help?"), wxGetTranslation("Tip: Create Job Wizard"),
                          wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    offer.SetExtendedMessage(wxGetTranslation("Would you like to use the add job wizard to get started?"));
    if (offer.ShowModal() != wxID_YES) {
        AnalyticsManager::Get().SendEvent("First Time Use Wizard: No", "Usage");
        return;
    }
    AnalyticsManager::Get().SendEvent("First Time Use Wizard: Yes", "Usage");
    AddJobWizardDialog wizard(nullptr);
    wizard.AddDefaultSchedule();
    const WizardEnd end = wizard.Run();
    if (end == WizardEnd::Advanced)
        AnalyticsManager::Get().SendEvent("First Time Use Advanced Wizard: Yes", "Usage");
    AddJobWizardModel::TakeJob(wizard.GetJob(), end);
}

void HarbellApp::HideMainWindow()
{
    if (m_pMainFrame)
        m_pMainFrame->HideToTray();
}
