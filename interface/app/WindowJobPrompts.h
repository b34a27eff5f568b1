#pragma once

#include <memory>

#include "core/jobs/JobPrompts.h"

class ConnectedServiceConnectorDialog;
class JobDialog;
class WindowSignInPage;
class wxWindow;

// The job list's questions as windows, with the program's one job editor: created hidden
// with the main window as parent when the main window assembles itself, reused for every
// new or edited job, destroyed with this object. The editor's child sign-in window, made
// when a sign-in first shows a page, is the cloud sessions' sign-in page while this object
// lives. GUI thread only.
class WindowJobPrompts final : public JobPrompts {
public:
    explicit WindowJobPrompts(wxWindow* mainWindow);
    ~WindowJobPrompts() override;
    WindowJobPrompts(const WindowJobPrompts&) = delete;
    WindowJobPrompts& operator=(const WindowJobPrompts&) = delete;

    JobDialog& GetEditor() { return *m_pEditor; }
    ConnectedServiceConnectorDialog& GetSignInWindow() { return *SignInWindow(true); }
    // The sign-in window; when it was not made yet, made now if `create`, else null.
    ConnectedServiceConnectorDialog* SignInWindow(bool create);

    bool ConfirmInvalidJob(const wxString& title) override;
    bool EditJob(Job& job, EditorStart start) override;
    std::optional<std::vector<size_t>> ChooseJobs(const std::vector<wxString>& titles, BundleMode mode) override;
    bool ConfirmImportedCommands(const std::vector<ImportedCommand>& commands) override;
    std::optional<wxString> AskExportPath() override;
    std::optional<wxString> AskImportPath() override;
    void ShowMessage(MessageKind kind, const wxString& message, const wxString& extended) override;
    void ResetAccountSetupPage(int provider) override;

private:
    wxWindow* m_pMainWindow;
    JobDialog* m_pEditor;
    ConnectedServiceConnectorDialog* m_pSignInWindow = nullptr;
    std::unique_ptr<WindowSignInPage> m_pSignInPage;
};
