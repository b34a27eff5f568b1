#include "interface/accounts/RemoteAccountDialogs.h"

#include <algorithm>
#include <iterator>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/translation.h>
#include <wx/webview.h>

#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/PlatformHelpers.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/remote/ServicesManager.h"
#include "core/remote/cloud/CloudApps.h"
#include "interface/accounts/FTPServerInfoDialog.h"
#include "interface/app/SignInTrust.h"
#include "interface/art/SchemeColours.h"
#include "interface/common/MessageBoxes.h"

namespace {

void ShowError(const wxString& message, const wxString& extended)
{
    TranslatedMessageDialog dialog(nullptr, message, " ", wxOK | wxICON_ERROR | wxCENTRE);
    dialog.SetExtendedMessage(extended);
    dialog.ShowModal();
}

// Tells the user about a change of the account files that did not happen.
void ReportChange(AccountFileChange change)
{
    if (change == AccountFileChange::NotFound)
        ShowError(wxGetTranslation("The account is no longer stored."),
                  wxGetTranslation("It was changed or removed meanwhile. The list shows the accounts as they are now."));
    else if (change == AccountFileChange::Failed)
        ShowError(wxGetTranslation("Failed to change the account file."),
                  wxGetTranslation("The file could not be read or written. Nothing was changed."));
}

StorageService ServiceOf(CloudProvider provider)
{
    switch (provider) {
    case CloudProvider::Dropbox: return StorageService::Dropbox;
    case CloudProvider::pCloud: return StorageService::PCloud;
    case CloudProvider::GoogleDrive: return StorageService::GoogleDrive;
    case CloudProvider::OneDrive: return StorageService::OneDrive;
    }
    return StorageService::Dropbox;
}

// The services of the Add dialog's choices, in their order; FTP has no app.
constexpr CloudProvider kChoiceProviders[] = {CloudProvider::Dropbox, CloudProvider::pCloud,
                                              CloudProvider::GoogleDrive, CloudProvider::OneDrive};

void AppendRows(wxDataViewListCtrl* list, const std::vector<RemoteAccountRow>& rows)
{
    list->DeleteAllItems();
    for (const RemoteAccountRow& row : rows) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(row.ServiceText));
        values.push_back(wxVariant(row.Account));
        values.push_back(wxVariant(row.User));
        list->AppendItem(values);
    }
}

// Each column at its width (100, 200, 250) or wider, as its title and cells need; the
// list's minimum width then holds them all beside its frame and vertical scroll bar, so
// it never scrolls sideways. Columns never narrow while the window is open.
void FitColumnsToTexts(wxDataViewListCtrl* list)
{
    const int widths[] = {100, 200, 250};
    const int padding = list->FromDIP(24);
    int total = 0;
    for (unsigned column = 0; column < 3; ++column) {
        wxDataViewColumn* shown = list->GetColumn(column);
        int width = std::max({list->FromDIP(widths[column]), shown->GetWidth(),
                              list->GetTextExtent(shown->GetTitle()).x + padding});
        for (unsigned row = 0; row < static_cast<unsigned>(list->GetItemCount()); ++row)
            width = std::max(width, list->GetTextExtent(list->GetTextValue(row, column)).x + padding);
        if (width != shown->GetWidth())
            shown->SetWidth(width);
        total += width;
    }
    const int chrome = std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) + list->FromDIP(8),
                                list->FromDIP(24));
    list->SetMinSize(wxSize(total + chrome, list->FromDIP(150)));
}

// The list's rows, their columns fitted, in a window grown (never shrunk) to their width.
void ShowRows(wxDialog* window, wxDataViewListCtrl* list, const std::vector<RemoteAccountRow>& rows)
{
    AppendRows(list, rows);
    FitColumnsToTexts(list);
    const wxSize needed = window->GetSizer()->CalcMin();
    window->SetMinClientSize(wxSize(needed.x, window->GetMinClientSize().y));
    if (window->GetClientSize().x < needed.x)
        window->SetClientSize(needed.x, window->GetClientSize().y);
}

}  // namespace

ManageCloudStorageAccountsDialog::ManageCloudStorageAccountsDialog(wxWindow* parent)
    : ManageCloudStorageAccountsDialogBase(parent, wxGetTranslation("Manage Remote Storage Accounts"))
{
    ApplySchemeBackground(this);
    ApplySchemeBackground(m_ToolBar);
    ApplyAccentBackground(m_CloseButton);
    Refresh();
    FillAccountList();
}

void ManageCloudStorageAccountsDialog::FillAccountList()
{
    m_Rows = ListRemoteAccounts();
    ShowRows(this, m_AccountList, m_Rows);
}

void ManageCloudStorageAccountsDialog::OnUpdateUI(wxUpdateUIEvent&)
{
    const bool selected = m_AccountList->GetSelectedRow() != wxNOT_FOUND;
    m_ToolBar->EnableTool(ID_DELETE, selected);
    m_ToolBar->EnableTool(ID_DELETE_ALL, selected);
}

void ManageCloudStorageAccountsDialog::OnAddAccount(wxCommandEvent&)
{
    SelectServiceLinkDialog dialog(this);
    dialog.ShowModal();
    FillAccountList();
}

void ManageCloudStorageAccountsDialog::OnDeleteAccount(wxCommandEvent&)
{
    const int row = m_AccountList->GetSelectedRow();
    if (row == wxNOT_FOUND || static_cast<std::size_t>(row) >= m_Rows.size())
        return;
    const AccountFileChange change = DeleteRemoteAccount(m_Rows[static_cast<std::size_t>(row)]);
    ReportChange(change);
    if (change != AccountFileChange::Failed)
        FillAccountList();  // later rows of the service moved up in their file
}

void ManageCloudStorageAccountsDialog::OnDeleteAllAccounts(wxCommandEvent&)
{
    TranslatedMessageDialog ask(nullptr, wxGetTranslation("Delete all cloud storage accounts?"),
                        wxGetTranslation("Confirm Action:"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING | wxCENTRE);
    ask.SetExtendedMessage(wxGetTranslation("Every Dropbox, pCloud, Google Drive and OneDrive account is removed, "
                                            "with the app ids and secrets entered for these services. FTP servers "
                                            "are kept; delete them one by one."));
    if (ask.ShowModal() != wxID_YES)
        return;
    if (!DeleteCloudAccountFiles())
        ReportChange(AccountFileChange::Failed);
    FillAccountList();
}

void ManageCloudStorageAccountsDialog::OnCloseButton(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

SelectServiceLinkDialog::SelectServiceLinkDialog(wxWindow* parent)
    : SelectServiceLinkDialogBase(parent, wxGetTranslation("Add Storage Service"))
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_AddButton);
    ApplyAccentBackground(m_AppIdButton);
    ApplyAccentBackground(m_CancelButton);
    for (int i = 0; i < kServices; ++i) {
        m_Pictures[i]->SetCursor(wxCursor(wxCURSOR_HAND));
        m_Choices[i]->SetCursor(wxCursor(wxCURSOR_HAND));
    }
    Refresh();
}

void SelectServiceLinkDialog::Choose(int service)
{
    m_Choices[service]->SetValue(true);
}

int SelectServiceLinkDialog::Chosen() const
{
    for (int i = 0; i < kServices; ++i)
        if (m_Choices[i]->GetValue())
            return i;
    return 0;
}

void SelectServiceLinkDialog::OnAppIdUpdateUI(wxUpdateUIEvent& event)
{
    event.Enable(Chosen() < static_cast<int>(std::size(kChoiceProviders)));
}

void SelectServiceLinkDialog::OnAppId(wxCommandEvent&)
{
    const int chosen = Chosen();
    if (chosen >= static_cast<int>(std::size(kChoiceProviders)))
        return;
    CloudAppDialog dialog(this, kChoiceProviders[chosen]);
    dialog.ShowModal();
}

void SelectServiceLinkDialog::OnOk(wxCommandEvent&)
{
    const struct {
        StorageService service;
        CloudProvider provider;
        const char* name;
        const char* message;
    } clouds[] = {
        {StorageService::Dropbox, CloudProvider::Dropbox, "Dropbox", wxTRANSLATE("Failed to access the Dropbox website")},
        {StorageService::PCloud, CloudProvider::pCloud, "pCloud", wxTRANSLATE("Failed to access the pCloud website")},
        {StorageService::GoogleDrive, CloudProvider::GoogleDrive, "Google Drive",
         wxTRANSLATE("Failed to access the Google Drive website!")},
        {StorageService::OneDrive, CloudProvider::OneDrive, "OneDrive", wxTRANSLATE("Failed to access the OneDrive website")}};
    for (int i = 0; i < 4; ++i) {
        if (!m_Choices[i]->GetValue())
            continue;
        if (!IsNetworkConnected()) {
            ShowError(wxGetTranslation(clouds[i].message),
                      wxString::Format(wxGetTranslation("Harbell can't access the %s website right now."),
                                       clouds[i].name));
        } else if (!EnsureCloudApp(this, clouds[i].provider)) {
            HB_LOG_DEBUG(wxString::Format("No %s app entered: no link started", clouds[i].name));
        } else {
            Job link;  // every account of it is empty and enabled
            ServicesManager::Get().StartSession(clouds[i].service, link, wxString());
        }
    }
    if (m_Choices[4]->GetValue() && !AddFtpAccountWithDialog(this))
        HB_LOG_DEBUG("No FTP server added");
    EndModal(wxID_OK);
}

CloudAppDialog::CloudAppDialog(wxWindow* parent, CloudProvider provider)
    : CloudAppDialogBase(parent, wxString::Format(wxGetTranslation("%s app"), CloudServiceName(provider)),
                         CloudAppNeedsSecret(provider)),
      m_Provider(provider)
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_ContinueButton);
    ApplyAccentBackground(m_CancelButton);
    const wxString what = CloudAppNeedsSecret(provider)
                              ? wxGetTranslation("%s needs the id and secret of an app registered for Harbell "
                                                 "before an account can be linked.")
                              : wxGetTranslation("%s needs the id of an app registered for Harbell before an "
                                                 "account can be linked.");
    wxString explanation =
        wxString::Format(what, CloudServiceName(provider)) + "\n" + CloudAppRegistrationText(provider);
    if (IsCloudAppFromEnvironment(provider))
        explanation += "\n" + wxGetTranslation("This copy of Harbell is given its app by the environment, which is "
                                               "used instead of the one entered here.");
    m_Explanation->SetLabel(explanation);
    m_Explanation->Wrap(FromDIP(460));
    const CloudApp stored = StoredCloudAppClient(provider);
    if (!stored.ClientId.empty()) {
        m_AppId->ChangeValue(stored.ClientId);
        if (m_AppSecret)
            m_AppSecret->ChangeValue(stored.ClientSecret);
        m_RemoveButton->Show();
        ApplyAccentBackground(m_RemoveButton);
    }
    GetSizer()->SetSizeHints(this);
    CentreOnParent(wxBOTH);
    m_AppId->SetFocus();
}

void CloudAppDialog::OnContinue(wxCommandEvent&)
{
    const wxString id = m_AppId->GetValue();
    const wxString secret = m_AppSecret ? m_AppSecret->GetValue() : wxString();
    wxString problem = CheckCloudApp(m_Provider, id, secret);
    if (problem.empty() && !StoreCloudAppClient(m_Provider, id, secret))
        problem = wxString::Format(wxGetTranslation("The app could not be saved in %s."),
                                   GetSettingsFolder() + "cloudapps.cfg");
    if (!problem.empty()) {
        ShowProblem(problem);
        return;
    }
    EndModal(wxID_OK);
}

void CloudAppDialog::ShowProblem(const wxString& problem)
{
    m_Problem->SetLabel(problem);
    m_Problem->Wrap(FromDIP(460));
    GetSizer()->SetSizeHints(this);
}

void CloudAppDialog::OnRemove(wxCommandEvent&)
{
    if (!RemoveCloudAppClient(m_Provider)) {
        ShowProblem(wxString::Format(wxGetTranslation("The app could not be removed from %s."),
                                     GetSettingsFolder() + "cloudapps.cfg"));
        return;
    }
    EndModal(wxID_DELETE);
}

bool EnsureCloudApp(wxWindow* parent, CloudProvider provider)
{
    if (IsCloudAppSet(provider))
        return true;
    CloudAppDialog dialog(parent, provider);
    return dialog.ShowModal() == wxID_OK;
}

SelectCloudStorageAccountsDialog::SelectCloudStorageAccountsDialog(wxWindow* parent, StorageService service)
    : SelectCloudStorageAccountsDialogBase(parent, wxGetTranslation("Select Remote Storage Accounts:"),
                                           wxSize(600, 340)),
      m_Service(service)
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_SelectButton);
    ApplyAccentBackground(m_CancelButton);
    Refresh();
    FillList();
}

void SelectCloudStorageAccountsDialog::FillList()
{
    m_Rows = ListRemoteAccounts(m_Service);
    ShowRows(this, m_AccountList, m_Rows);
}

void SelectCloudStorageAccountsDialog::ApplyTo(Job& job) const
{
    switch (m_Service) {
    case StorageService::Dropbox: job.Dropbox = m_Chosen.Dropbox; break;
    case StorageService::PCloud: job.SetPCloudAccount(m_Chosen.pCloud); break;
    case StorageService::GoogleDrive: job.SetGoogleDriveAccount(m_Chosen.GoogleDrive); break;
    case StorageService::OneDrive: job.SetOneDriveAccount(m_Chosen.OneDrive); break;
    case StorageService::FTP: job.SetFTPAccount(m_Chosen.FTP); break;
    default: break;
    }
}

void SelectCloudStorageAccountsDialog::OnUpdateUI(wxUpdateUIEvent&)
{
    m_SelectButton->Enable(m_AccountList->GetSelectedRow() != wxNOT_FOUND);
}

void SelectCloudStorageAccountsDialog::OnItemActivated(wxDataViewEvent&)
{
    if (m_AccountList->GetSelectedRow() == wxNOT_FOUND)
        return;
    wxCommandEvent select(wxEVT_BUTTON, m_SelectButton->GetId());
    OnSelect(select);
}

void SelectCloudStorageAccountsDialog::OnSelect(wxCommandEvent&)
{
    const int row = m_AccountList->GetSelectedRow();
    if (row == wxNOT_FOUND || static_cast<std::size_t>(row) >= m_Rows.size())
        return;
    const AccountFileChange change = CopyRemoteAccountInto(m_Rows[static_cast<std::size_t>(row)], m_Chosen);
    if (change != AccountFileChange::Done) {
        ReportChange(change);
        FillList();
        return;
    }
    EndModal(wxID_OK);
}

ConnectedServiceConnectorDialog::ConnectedServiceConnectorDialog(wxWindow* parent)
    : ConnectedServiceConnectorDialogBase(parent, wxEmptyString, wxSize(905, 555))
{
    ApplySchemeBackground(this);
    Refresh();
    m_pWebView = wxWebView::New(this, wxID_ANY, "about:blank", wxDefaultPosition, wxDefaultSize,
                                wxWebViewBackendDefault, 0, "wxWebView");
    if (m_pWebView) {
        m_pWebView->ClearHistory();
        TrustTestAuthorityIn(m_pWebView);
        GetSizer()->Add(m_pWebView, 1, wxEXPAND, 0);
    }
    SetSize(FromDIP(wxSize(907, 555)));
}

void ConnectedServiceConnectorDialog::ShowPage(CloudProvider provider, const wxString& address)
{
    const char* title = provider == CloudProvider::Dropbox       ? wxTRANSLATE("Harbell - Dropbox Account Setup")
                        : provider == CloudProvider::pCloud      ? wxTRANSLATE("Harbell - pCloud Account Setup")
                        : provider == CloudProvider::GoogleDrive ? wxTRANSLATE("Harbell - Google Drive Account Setup")
                                                                 : wxTRANSLATE("Harbell - OneDrive Account Setup");
    SetTitle(wxGetTranslation(title));
    if (m_pWebView) {
        m_pWebView->ClearHistory();
        m_pWebView->LoadURL(address);
    }
    Show();
    CentreOnScreen();
    Raise();
    // Over a modal window (the account manager) the page could not be answered otherwise.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog != this && dialog->IsModal())
            m_TakesInput = true;
    if (m_TakesInput)
        TakeInputWhileShown(this, true);
}

bool ConnectedServiceConnectorDialog::Show(bool show)
{
    if (!show && m_TakesInput) {
        TakeInputWhileShown(this, false);
        m_TakesInput = false;
    }
    return ConnectedServiceConnectorDialogBase::Show(show);
}

void ConnectedServiceConnectorDialog::Reset()
{
    SetTitle(wxEmptyString);
    if (m_pWebView) {
        m_pWebView->ClearHistory();
        m_pWebView->LoadURL("about:blank");
    }
    Hide();
}

void WindowSignInPage::Show(CloudProvider provider, const wxString& address)
{
    HB_LOG_DEBUG("Showing the sign-in page " + address);
    const SignInPage* self = this;
    GuiDispatcher::Get().Run([self, source = m_Window, provider, address] {
        if (&SignInPage::Get() == self)  // the window is still there
            source(true)->ShowPage(provider, address);
    });
}

void WindowSignInPage::AppRefused(CloudProvider provider)
{
    const SignInPage* self = this;
    GuiDispatcher::Get().Run([self, source = m_Window, provider] {
        if (&SignInPage::Get() != self)
            return;
        if (ConnectedServiceConnectorDialog* window = source(false))
            window->Reset();
        CloudAppDialog dialog(wxTheApp->GetTopWindow(), provider);
        const wxString refused = CloudAppNeedsSecret(provider)
                                     ? wxGetTranslation("%s did not accept this app. Check its id and secret, or "
                                                        "register an app as described above.")
                                     : wxGetTranslation("%s did not accept this app. Check its id, or register an "
                                                        "app as described above.");
        dialog.ShowProblem(wxString::Format(refused, CloudServiceName(provider)));
        if (dialog.ShowModal() != wxID_OK)
            return;
        Job link;  // every account of it is empty and enabled
        ServicesManager::Get().StartSession(ServiceOf(provider), link, wxString());
    });
}

void WindowSignInPage::Reset()
{
    const SignInPage* self = this;
    GuiDispatcher::Get().Run([self, source = m_Window] {
        if (&SignInPage::Get() == self)
            if (ConnectedServiceConnectorDialog* window = source(false))
                window->Reset();
    });
}

void ShowRemoteAccountManager(wxWindow* parent)
{
    ManageCloudStorageAccountsDialog dialog(parent);
    dialog.ShowModal();
}
