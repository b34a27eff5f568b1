#include "interface/accounts/FTPServerInfoDialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "core/common/Paths.h"
#include "core/settings/AccountFiles.h"
#include "interface/art/SchemeColours.h"
#include "interface/common/MessageBoxes.h"

namespace {

constexpr int kPollMilliseconds = 50;

// Characters the port box refuses at the keystroke; digits pass (a blank ends the list).
const wxString kPortExcludes = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ()~`!@#$%^&*_-=+{}[]|;:,./? ";

}  // namespace

FTPServerInfoDialog::FTPServerInfoDialog(wxWindow* parent)
    : FTPServerInfoDialogBase(parent, _("FTP Server Info")), m_PollTimer(this), m_ShowMessage(ShowMessageBox),
      m_TestFile(FtpAccountTester::DefaultTestFile())
{
    ApplySchemeBackground(this);
    for (wxButton* button : {m_TestLoginButton, m_TestUploadButton, m_SaveButton, m_CancelButton})
        ApplyAccentBackground(button);
    wxTextValidator validator(wxFILTER_EXCLUDE_CHAR_LIST | wxFILTER_EMPTY);
    validator.SetCharExcludes(kPortExcludes);
    m_PortText->SetValidator(validator);
    m_PortText->SetMaxLength(FtpServerForm::kPortMaxLength);
    Bind(wxEVT_TIMER, &FTPServerInfoDialog::OnPoll, this, m_PollTimer.GetId());
    Bind(wxEVT_CLOSE_WINDOW, &FTPServerInfoDialog::OnClose, this);
}

FTPServerInfoDialog::~FTPServerInfoDialog()
{
    if (m_Testing)
        EndTest();
    m_Tester.Cancel();
}

FtpServerForm FTPServerInfoDialog::ReadForm() const
{
    FtpServerForm form;
    form.host = m_HostText->GetValue();
    form.port = m_PortText->GetValue();
    form.logonType = m_LogonTypeCombo->GetSelection() == 0 ? 0 : 1;
    form.user = m_UserText->GetValue();
    form.password = m_PasswordText->GetValue();
    form.folder = m_FolderText->GetValue();
    return form;
}

void FTPServerInfoDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    const FtpServerForm form = ReadForm();
    m_TestLoginButton->Enable(!m_Testing && form.CanTestLogin());
    m_TestUploadButton->Enable(!m_Testing && form.CanTestUpload());
    m_SaveButton->Enable(!m_Testing && form.CanSave());
    event.Skip();
}

void FTPServerInfoDialog::OnLogonTypeChanged(wxCommandEvent&)
{
    FtpServerForm form = ReadForm();
    form.SetLogonType(m_LogonTypeCombo->GetSelection());
    m_UserText->ChangeValue(form.user);
    m_PasswordText->ChangeValue(form.password);
    m_UserText->Enable(form.CredentialsEditable());
    m_PasswordText->Enable(form.CredentialsEditable());
}

void FTPServerInfoDialog::OnTestLogin(wxCommandEvent&)
{
    StartTest(FtpAccountTester::Kind::Login);
}

void FTPServerInfoDialog::OnTestUpload(wxCommandEvent&)
{
    StartTest(FtpAccountTester::Kind::Upload);
}

void FTPServerInfoDialog::StartTest(FtpAccountTester::Kind kind)
{
    if (m_Testing)
        return;
    m_Tester.Start(kind, ReadForm().ToAccount(), m_TestFile);
    m_Testing = true;
    wxBeginBusyCursor();
    m_PollTimer.Start(kPollMilliseconds);
}

void FTPServerInfoDialog::EndTest()
{
    m_PollTimer.Stop();
    m_Testing = false;
    wxEndBusyCursor();
}

void FTPServerInfoDialog::OnPoll(wxTimerEvent&)
{
    const FtpAccountTester::Outcome outcome = m_Tester.Poll();
    if (outcome == FtpAccountTester::Outcome::Running)
        return;
    EndTest();
    if (outcome != FtpAccountTester::Outcome::Cancelled)
        m_ShowMessage(FtpAccountTester::MessageFor(outcome));
}

void FTPServerInfoDialog::OnSave(wxCommandEvent&)
{
    if (m_Testing)
        return;
    m_Account = ReadForm().ToAccount();
    EndModal(wxID_OK);
}

void FTPServerInfoDialog::OnCancel(wxCommandEvent&)
{
    if (m_Testing) {
        m_Tester.Cancel();
        EndTest();
        return;
    }
    EndModal(wxID_CANCEL);
}

void FTPServerInfoDialog::OnClose(wxCloseEvent& event)
{
    if (m_Testing) {
        m_Tester.Cancel();
        EndTest();
    }
    event.Skip();  // the toolkit ends the modal loop with wxID_CANCEL
}

void FTPServerInfoDialog::ShowMessageBox(const FtpAccountTester::Message& message)
{
    TranslatedMessageDialog box(nullptr, message.text, " ",
                        wxOK | wxCENTRE | (message.error ? wxICON_ERROR : wxICON_INFORMATION));
    box.SetExtendedMessage(message.detail);
    box.ShowModal();
}

bool AddFtpAccountWithDialog(wxWindow* parent)
{
    FTPServerInfoDialog dialog(parent);
    if (dialog.ShowModal() == wxID_CANCEL)
        return false;
    if (AddFTPAccount(dialog.GetAccount()))
        return true;
    TranslatedMessageDialog failed(nullptr, wxGetTranslation("Failed to store the FTP server."), " ",
                           wxOK | wxICON_ERROR | wxCENTRE);
    failed.SetExtendedMessage(wxString::Format(
        wxGetTranslation("The FTP account file \"%s\" could not be read or written. Nothing was changed."),
        GetSettingsFolder() + "ftp.cfg"));
    failed.ShowModal();
    return false;
}
