// The FTP account dialog on a real display against a pyftpdlib server on 127.0.0.1:
// keystrokes in the port box, the logon-type rule, Test Login and Test Upload through the
// real client, Cancel of a running test, and Save storing the account with its password
// protected.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "core/remote/ServicesManager.h"
#include "core/settings/AccountFiles.h"
#include "core/settings/ConfigManager.h"
#include "interface/accounts/FTPServerInfoDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/FtpTestServers.h"
#include "tests/support/TestPaths.h"

using namespace std::chrono_literals;

namespace {

template <class Control>
Control* Find(wxWindow* dialog, const char* name)
{
    auto* control = dynamic_cast<Control*>(dialog->FindWindow(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

void Click(wxWindow* dialog, const char* name)
{
    wxButton* button = Find<wxButton>(dialog, name);
    const wxSize size = button->GetClientSize();
    gui::ClickAt(button, size.GetWidth() / 2, size.GetHeight() / 2);
}

void TypeInto(wxTextCtrl* box, const char* keys)
{
    box->SetFocus();
    gui::Settle();
    wxUIActionSimulator sim;
    sim.Text(keys);
    gui::Settle();
}

class FtpServerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_Server = FtpTestServer::StartPyftpdlib(m_Root.Path(), error);
        ASSERT_TRUE(m_Server) << error;
        // The test archive the build puts beside the program.
        m_TestFile = fs::path(ProjectBinaryDir()) / "resources" / "FTP Test Upload.zip";
        ASSERT_TRUE(fs::exists(m_TestFile));
        m_TestBytes = ReadFile(m_TestFile);
        fs::create_directories(m_Root / "backups");
    }

    // Fills the boxes as typed text (the port through real keystrokes elsewhere).
    void Fill(wxWindow* dialog, const wxString& password)
    {
        const auto account = FtpTestServer::PyftpdlibAccount();
        Find<wxTextCtrl>(dialog, "host")->SetValue("127.0.0.1");
        Find<wxTextCtrl>(dialog, "port")->SetValue(std::to_string(m_Server->Port()));
        Find<wxTextCtrl>(dialog, "user")->SetValue(wxString::FromUTF8(account.user));
        Find<wxTextCtrl>(dialog, "password")->SetValue(password);
        Find<wxTextCtrl>(dialog, "folder")->SetValue("/backups");
        gui::Settle();
    }

    TempDir m_Root;
    std::unique_ptr<FtpTestServer> m_Server;
    fs::path m_TestFile;
    std::string m_TestBytes;
};

}  // namespace

TEST_F(FtpServerDialogTest, TestsLoginAndUploadThroughTheRealClient)
{
    auto* dialog = new FTPServerInfoDialog(gui::Frame());
    std::vector<FtpAccountTester::Message> shown;
    dialog->SetMessageShower([&](const FtpAccountTester::Message& message) { shown.push_back(message); });
    dialog->SetTestFile(wxString::FromUTF8(m_TestFile.string()));
    dialog->Show();
    gui::PumpUntil([&] { return dialog->IsShownOnScreen(); }, 10s);
    gui::Settle();
    EXPECT_EQ(dialog->GetTitle(), "FTP Server Info");
    EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(Find<wxButton>(dialog, "testLogin")->IsEnabled());
    EXPECT_FALSE(Find<wxButton>(dialog, "testUpload")->IsEnabled());
    EXPECT_FALSE(Find<wxButton>(dialog, "save")->IsEnabled());

    // Letters and blanks are refused at the keystroke, and a port has five digits at most.
    wxTextCtrl* port = Find<wxTextCtrl>(dialog, "port");
    TypeInto(port, "6a0 0-2x13");
    EXPECT_EQ(port->GetValue(), "60021");

    // Anonymous: "anonymous", no password, neither editable; Normal empties both again.
    auto* logonType = Find<wxComboBox>(dialog, "logonType");
    wxTextCtrl* user = Find<wxTextCtrl>(dialog, "user");
    wxTextCtrl* password = Find<wxTextCtrl>(dialog, "password");
    user->SetValue("someone");
    password->SetValue("pw");
    logonType->SetSelection(0);
    wxCommandEvent select(wxEVT_COMBOBOX, logonType->GetId());
    select.SetInt(0);
    logonType->ProcessWindowEvent(select);
    EXPECT_EQ(user->GetValue(), "anonymous");
    EXPECT_TRUE(password->GetValue().empty());
    EXPECT_FALSE(user->IsEnabled());
    EXPECT_FALSE(password->IsEnabled());
    logonType->SetSelection(1);
    select.SetInt(1);
    logonType->ProcessWindowEvent(select);
    EXPECT_TRUE(user->GetValue().empty());
    EXPECT_TRUE(user->IsEnabled());

    struct Case {
        const char* name;
        const char* button;
        wxString password;
        const char* text;
    };
    const auto account = FtpTestServer::PyftpdlibAccount();
    const Case cases[] = {
        {"login", "testLogin", wxString::FromUTF8(account.password), "Login Test Successful!"},
        {"wrong password", "testLogin", "wrong", "Login Test Unsuccessful!"},
        {"upload", "testUpload", wxString::FromUTF8(account.password), "Test Upload Successful!"},
        {"upload, wrong password", "testUpload", "wrong", "Login Unsuccessful!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        Fill(dialog, c.password);
        Click(dialog, c.button);
        ASSERT_TRUE(gui::PumpUntil([&] { return !shown.empty(); }, 30s));
        EXPECT_EQ(shown.front().text, c.text);
        EXPECT_FALSE(dialog->IsTesting());
    }
    EXPECT_TRUE(ReadFile(m_Root / "backups" / "FTP Test Upload.zip") == m_TestBytes);
    dialog->Destroy();
    gui::Settle();
}

TEST_F(FtpServerDialogTest, CancelStopsARunningTestWithABusyCursorAndKeepsTheDialog)
{
    SilentListener silent;  // never greets: the test would wait for the whole time-out
    auto* dialog = new FTPServerInfoDialog(gui::Frame());
    std::vector<FtpAccountTester::Message> shown;
    dialog->SetMessageShower([&](const FtpAccountTester::Message& message) { shown.push_back(message); });
    dialog->Show();
    Fill(dialog, "pw");
    Find<wxTextCtrl>(dialog, "port")->SetValue(std::to_string(silent.Port()));
    gui::Settle();
    Click(dialog, "testLogin");
    EXPECT_TRUE(dialog->IsTesting());
    EXPECT_TRUE(wxIsBusy());
    EXPECT_FALSE(Find<wxButton>(dialog, "save")->IsEnabled());
    Click(dialog, "cancel");
    EXPECT_FALSE(dialog->IsTesting());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(dialog->IsShown());
    silent.Close();
    ServicesManager::Get().GetThreadFactory().WaitForAll();
    gui::Settle();  // the tester's thread has ended: whatever it posted is queued by now
    EXPECT_TRUE(shown.empty());
    dialog->Destroy();
    gui::Settle();
}

TEST_F(FtpServerDialogTest, SaveStoresTheAccountWithItsPasswordProtected)
{
    const auto account = FtpTestServer::PyftpdlibAccount();
    const wxString password = "Fresh-Secret-42";
    bool added = false;
    wxTheApp->CallAfter([&] {
        FTPServerInfoDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<FTPServerInfoDialog*>(window); found && found->IsModal())
                dialog = found;
        ASSERT_NE(dialog, nullptr);
        Fill(dialog, password);
        wxCommandEvent save(wxEVT_BUTTON, Find<wxButton>(dialog, "save")->GetId());
        Find<wxButton>(dialog, "save")->ProcessWindowEvent(save);
    });
    added = AddFtpAccountWithDialog(gui::Frame());
    ASSERT_TRUE(added);
    const std::vector<FTPAccount> accounts = LoadFTPAccounts();
    ASSERT_FALSE(accounts.empty());
    const FTPAccount& saved = accounts.back();
    EXPECT_EQ(saved.RemoteAddress, "127.0.0.1");
    EXPECT_EQ(saved.RemotePort, m_Server->Port());
    EXPECT_EQ(saved.RemoteUser, wxString::FromUTF8(account.user));
    EXPECT_EQ(saved.RemotePass, password);
    EXPECT_EQ(saved.RemoteFolder, "/backups/");
    EXPECT_EQ(saved.LogonType, 1);
    // The password never stands in the account file as typed.
    bool found = false;
    for (const auto& entry : fs::recursive_directory_iterator(gui::GetFixture().Root)) {
        if (entry.path().filename() != "ftp.cfg")
            continue;
        found = true;
        EXPECT_EQ(ReadFile(entry.path()).find("Fresh-Secret-42"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(found);
}
