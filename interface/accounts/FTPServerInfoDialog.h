#pragma once

#include <functional>

#include <wx/timer.h>

#include "core/remote/FtpAccountTester.h"
#include "core/remote/FtpServerForm.h"
#include "core/settings/FTPAccount.h"
#include "interface/accounts/FTPServerInfoDialogBase.h"

// Collects one FTP account; Test Login and Test Upload try it on a worker thread (busy
// cursor; Cancel stops waiting for a running test and leaves the dialog open). Save
// hands the account back with wxID_OK; the caller stores it. GUI thread only.
class FTPServerInfoDialog : public FTPServerInfoDialogBase {
public:
    using MessageShower = std::function<void(const FtpAccountTester::Message&)>;

    explicit FTPServerInfoDialog(wxWindow* parent);
    ~FTPServerInfoDialog() override;

    const FTPAccount& GetAccount() const { return m_Account; }
    bool IsTesting() const { return m_Testing; }
    // Where test outcomes go; by default a message box. Tests record them instead.
    void SetMessageShower(MessageShower shower) { m_ShowMessage = std::move(shower); }
    // The file Test Upload sends; by default the program's "resources/FTP Test Upload.zip".
    void SetTestFile(const wxString& path) { m_TestFile = path; }

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnLogonTypeChanged(wxCommandEvent& event) override;
    void OnTestLogin(wxCommandEvent& event) override;
    void OnTestUpload(wxCommandEvent& event) override;
    void OnSave(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;

private:
    FtpServerForm ReadForm() const;
    void StartTest(FtpAccountTester::Kind kind);
    void EndTest();
    void OnPoll(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    static void ShowMessageBox(const FtpAccountTester::Message& message);

    FTPAccount m_Account;
    FtpAccountTester m_Tester;
    wxTimer m_PollTimer;
    bool m_Testing = false;
    MessageShower m_ShowMessage;
    wxString m_TestFile;
};

// The FTP branch of the service-choice dialog's OK: runs the dialog modally and, on
// Save, adds the account to the FTP account list (passwords stored protected); a stored
// server with the same address, port, user and folder is replaced. True when it was
// stored; a failure is told to the user.
bool AddFtpAccountWithDialog(wxWindow* parent);
