#pragma once

#include <functional>
#include <vector>

#include "core/jobs/Job.h"
#include "core/remote/RemoteAccounts.h"
#include "core/remote/cloud/SignInPage.h"
#include "interface/accounts/RemoteAccountDialogsBase.h"

// "Manage Remote Storage Accounts": lists every stored FTP and cloud account, adds one
// through the service choice, deletes the selected one (FTP servers too) and, once the
// user agrees, every cloud account. Each row remembers the stored entry it was read
// from, so Delete removes exactly that one; failures are told, and the row then stays.
// Modal, GUI thread.
class ManageCloudStorageAccountsDialog : public ManageCloudStorageAccountsDialogBase {
public:
    explicit ManageCloudStorageAccountsDialog(wxWindow* parent);

    void FillAccountList();

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnRefresh(wxCommandEvent&) override { FillAccountList(); }
    void OnAddAccount(wxCommandEvent& event) override;
    void OnDeleteAccount(wxCommandEvent& event) override;
    void OnDeleteAllAccounts(wxCommandEvent& event) override;
    void OnCloseButton(wxCommandEvent& event) override;
    void OnRefreshTimer(wxTimerEvent&) override { FillAccountList(); }

private:
    std::vector<RemoteAccountRow> m_Rows;  // one per list row, in row order
};

// "Add Storage Service": a cloud service starts linking a new account through the
// services manager (its sign-in page opens in the sign-in window, and the account is
// stored once the user has agreed); FTP opens the FTP server dialog and stores what it
// returns. Always ends with wxID_OK but for Cancel. Modal, GUI thread.
class SelectServiceLinkDialog : public SelectServiceLinkDialogBase {
public:
    explicit SelectServiceLinkDialog(wxWindow* parent);

protected:
    void OnDropboxClick(wxMouseEvent&) override { Choose(0); }
    void OnPCloudClick(wxMouseEvent&) override { Choose(1); }
    void OnGoogleDriveClick(wxMouseEvent&) override { Choose(2); }
    void OnOneDriveClick(wxMouseEvent&) override { Choose(3); }
    void OnFtpClick(wxMouseEvent&) override { Choose(4); }
    void OnOk(wxCommandEvent& event) override;
    // Changes or removes the app of the chosen cloud service (CloudAppDialog); the dialog stays.
    void OnAppId(wxCommandEvent& event) override;
    void OnAppIdUpdateUI(wxUpdateUIEvent& event) override;
    void OnCancel(wxCommandEvent&) override { EndModal(wxID_CANCEL); }

private:
    void Choose(int service);
    int Chosen() const;  // the index of the checked choice
};

// Asks for the app a user registered with a cloud service (its id, and its secret where
// the service needs one), saying where to register one and which redirect address to give.
// Continue checks and stores them (the secret protected) and ends with wxID_OK; what
// cannot be used or stored is said in the dialog, which stays open. The fields start with
// the app stored for the service; when there is one, Remove forgets it and ends with
// wxID_DELETE. Modal, GUI thread.
class CloudAppDialog : public CloudAppDialogBase {
public:
    CloudAppDialog(wxWindow* parent, CloudProvider provider);

    // Shows why the app is asked for again (the line of what is wrong).
    void ShowProblem(const wxString& problem);

protected:
    void OnContinue(wxCommandEvent& event) override;
    void OnRemove(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent&) override { EndModal(wxID_CANCEL); }

private:
    CloudProvider m_Provider;
};

// True when the service's app is set, or the user has just entered one (CloudAppDialog).
bool EnsureCloudApp(wxWindow* parent, CloudProvider provider);

// The stored accounts of one service to choose from for a job. On Select the stored
// entry the chosen row was read from is copied whole; when it is gone meanwhile the user
// is told and the list is read again. Modal, GUI thread.
class SelectCloudStorageAccountsDialog : public SelectCloudStorageAccountsDialogBase {
public:
    SelectCloudStorageAccountsDialog(wxWindow* parent, StorageService service);

    void FillList();
    // After wxID_OK: sets the job's account of the dialog's service to the chosen one.
    void ApplyTo(Job& job) const;

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnItemActivated(wxDataViewEvent& event) override;
    void OnSelect(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent&) override { EndModal(wxID_CANCEL); }

private:
    StorageService m_Service;
    std::vector<RemoteAccountRow> m_Rows;
    Job m_Chosen;  // its account of m_Service holds the choice
};

class wxWebView;

// The sign-in window: a provider's consent page in the embedded browser. Hidden but while
// a sign-in shows a page; its close box hides it. GUI thread.
class ConnectedServiceConnectorDialog : public ConnectedServiceConnectorDialogBase {
public:
    explicit ConnectedServiceConnectorDialog(wxWindow* parent);

    void ShowPage(CloudProvider provider, const wxString& address);
    void Reset();
    bool Show(bool show = true) override;
    wxWebView* WebView() const { return m_pWebView; }

private:
    wxWebView* m_pWebView = nullptr;
    bool m_TakesInput = false;  // shown over another window's modal loop
};

// The sessions' sign-in page on the window above; hands the work to the GUI thread.
class WindowSignInPage final : public SignInPage {
public:
    // `window(create)`: the sign-in window, made first when `create`; null when there is none.
    using WindowSource = std::function<ConnectedServiceConnectorDialog*(bool create)>;
    explicit WindowSignInPage(WindowSource window) : m_Window(std::move(window)) {}
    void Show(CloudProvider provider, const wxString& address) override;
    // Asks for the app again (CloudAppDialog, saying the service refused it) and, once
    // entered, starts a new link of the service.
    void AppRefused(CloudProvider provider) override;
    // Empties and hides the window (after a link, or when a sign-in failed). Any thread.
    void Reset();

private:
    WindowSource m_Window;  // GUI thread
};

// Shows the account manager modally (the ribbon's command).
void ShowRemoteAccountManager(wxWindow* parent);
