// The job editor's remote accounts: one box per service on the Locations page.
#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "core/remote/RemoteAccounts.h"
#include "interface/accounts/RemoteAccountDialogs.h"
#include "interface/art/ServiceMarks.h"
#include "interface/common/DialogParts.h"
#include "interface/common/MessageBoxes.h"
#include "interface/editors/JobDialog.h"

namespace {

bool AskYesNo(const wxString& message)
{
    TranslatedMessageDialog ask(nullptr, message, wxGetTranslation("Confirm Action:"),
                        wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    return ask.ShowModal() != wxID_NO;
}

}  // namespace

void JobDialog::LoadRemoteAccounts()
{
    const struct {
        StorageService service;
        const char* name;
        wxButton* select;
        wxWindow* remove;
        wxStaticBitmap* status;
        wxStaticText* account;
        wxString accountText;
    } boxes[] = {
        {StorageService::Dropbox, "Dropbox", m_buttonSelectDropboxAccount, m_bmpButtonRemoveDropboxAccount,
         m_staticBitmapDropboxStatus, m_DropboxAccountText, GetJob().Dropbox.Email},
        {StorageService::PCloud, "PCloud", m_buttonSelectPCloudAccount, m_bmpButtonRemovePCloudAccount,
         m_staticBitmapPCloudStatus, m_PCloudAccountText, GetJob().pCloud.Email},
        {StorageService::GoogleDrive, "GoogleDrive", m_buttonSelectGoogleDriveAccount,
         m_bmpButtonRemoveGoogleDriveAccount, m_staticBitmapGoogleDriveStatus, m_GoogleDriveAccountText,
         GetJob().GoogleDrive.Email},
        {StorageService::OneDrive, "OneDrive", m_buttonSelectOneDriveAccount, m_bmpButtonRemoveOneDriveAccount,
         m_staticBitmapOneDriveStatus, m_OneDriveAccountText, GetJob().OneDrive.DisplayName},
        {StorageService::FTP, "Ftp", m_buttonSelectFtpAccount, m_bmpButtonRemoveFtpAccount, m_staticBitmapFtpStatus,
         m_FtpAccountText, GetJob().FTP.RemoteAddress}};
    for (const auto& box : boxes) {
        box.select->SetName(wxString::Format("Select%sAccount", box.name));
        box.remove->SetName(wxString::Format("Remove%sAccount", box.name));
        box.status->SetName(wxString::Format("%sStatus", box.name));
        const bool connected = HasRemoteAccount(GetJob(), box.service);
        const wxString change = wxGetTranslation("Change Account"), select = wxGetTranslation("Select Account");
        // As wide as it is with its wider label, measured by the toolkit itself: the tiles, and
        // the window, keep their width as accounts come and go.
        if (auto* button = dynamic_cast<DialogParts::BorderlessButton*>(box.select)) {
            int least = box.remove->GetBestSize().x;
            for (const wxString& label : {change, select}) {
                button->SetLabel(label);
                least = std::max(least, button->GetBestSize().x);
            }
            button->SetLeastWidth(least);
        }
        box.select->SetLabel(connected ? change : select);
        const wxString accountText = box.accountText.empty() ? wxGetTranslation("Connected") : box.accountText;
        box.account->SetLabel(connected ? accountText : wxGetTranslation("Not connected"));
        box.account->SetToolTip(connected ? accountText : wxString());
        // Only an account can be removed: without one the button is not shown.
        box.remove->Enable(connected);
        box.remove->Show(connected);
        box.status->SetBitmap(AccountStatusMark(connected, box.status->FromDIP(16)));
        box.status->SetToolTip(wxGetTranslation(connected ? "Connected" : "Not Connected"));
        box.select->GetParent()->Layout();
    }
}

void JobDialog::SelectAccount(StorageService service)
{
    if (HasRemoteAccount(GetJob(), service) && !AskYesNo(ReplaceAccountQuestion(GetJob(), service)))
        return;
    SelectCloudStorageAccountsDialog dialog(this, service);
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.ApplyTo(GetJob());
    LoadRemoteAccounts();
}

void JobDialog::RemoveAccount(StorageService service)
{
    if (!HasRemoteAccount(GetJob(), service) || !AskYesNo(RemoveAccountQuestion(service)))
        return;
    ClearRemoteAccount(GetJob(), service);
    LoadRemoteAccounts();
}
