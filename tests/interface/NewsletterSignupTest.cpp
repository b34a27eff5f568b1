#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "core/common/Constants.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/art/SchemeColours.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/FirstTimeUseDialog.h"
#include "interface/windows/NewsletterSignupDialog.h"
#include "platform/fake/FakeLauncher.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/HttpsTestServer.h"

using namespace std::chrono_literals;

namespace {

using gui::ExpectMessage;

class NewsletterSignupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_server = HttpsTestServer::Start(m_dir / "www", error);
        ASSERT_TRUE(m_server) << error;
        ::setenv("HARBELL_CA_FILE", m_server->CaFile().c_str(), 1);
        ::setenv("HARBELL_NEWSLETTER_ADDRESS", (m_server->Base() + "/subscribe/post?u=1&id=2").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("HARBELL_CA_FILE");
        ::unsetenv("HARBELL_NEWSLETTER_ADDRESS");
    }

    // Opens the window with the ribbon's button, types both fields and presses "Sign up";
    // the texts of the message shown, and how the window ended.
    void SignUp(const wxString& firstName, wxString& message, int& result)
    {
        bool ran = false;
        // Polls for the window on a timer once the click has opened it modally (a posted
        // call could run before the click arrives).
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            auto* dialog = gui::ModalOfKind<NewsletterSignupDialog>();
            if (!dialog || ran)
                return;
            poll.Stop();
            ran = true;
            auto* signUp = gui::FindNamed<wxButton>(dialog, "SignUp");
            auto* name = gui::FindNamed<wxTextCtrl>(dialog, "FirstName");
            auto* email = gui::FindNamed<wxTextCtrl>(dialog, "Email");
            EXPECT_EQ(dialog->GetTitle(), "");
            EXPECT_EQ(dialog->GetParent(), gui::Frame());
            EXPECT_EQ(name->GetHint(), "First name");
            EXPECT_EQ(email->GetHint(), "Your email here");
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            EXPECT_FALSE(signUp->IsEnabled());
            name->SetValue(firstName);
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            EXPECT_FALSE(signUp->IsEnabled()) << "a first name alone";
            email->SetValue(" ");
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            EXPECT_TRUE(signUp->IsEnabled()) << "a blank counts as text";
            email->SetValue("ann@example.test");
            wxTEST_DIALOG(
                {
                    gui::PressNamed(dialog, "SignUp");
                    EXPECT_TRUE(dialog->IsSigningUp());
                    EXPECT_FALSE(dialog->Close()) << "the window waits for the answer";
                    EXPECT_TRUE(gui::PumpUntil([&] { return !dialog->IsSigningUp(); }, 60s));
                },
                ExpectMessage(message));
        });
        poll.Start(100);
        result = -1;
        gui::ClickRibbonButton(gui::Frame()->GetRibbonBar(), 3, ID_RIBBON_NEWSLETTER);
        const bool done = gui::PumpUntil([&] { return ran && !gui::ModalOfKind<NewsletterSignupDialog>(); }, 60s);
        poll.Stop();
        ASSERT_TRUE(done);
    }

    TempDir m_dir;
    std::unique_ptr<HttpsTestServer> m_server;
};

// From the ribbon: the form goes to the configured address percent-encoded, and the
// answer decides the message: a 2xx is a success, an error status a failure.
TEST_F(NewsletterSignupTest, SignsUpFromTheRibbonAndReportsTheAnswer)
{
    wxString message;
    int result = 0;
    SignUp("Ann&FNAME=x", message, result);
    EXPECT_EQ(message, "Newsletter Subscription Successful! | You should receive additional details.");
    EXPECT_EQ(ReadFile(m_dir / "www" / "posted.txt"), "EMAIL=ann%40example.test&FNAME=Ann%26FNAME%3Dx\n");

    WriteFile(m_dir / "www" / "post-status", "503");
    SignUp("Ann", message, result);
    EXPECT_EQ(message, "Newsletter Subscription Failed! | Sorry, we couldn't subscribe you to our newsletter. "
                       "Please try again later.");
}

// "?" opens the privacy policy and leaves the window as it was; the close box sends nothing.
TEST_F(NewsletterSignupTest, PrivacyLinkAndCloseBox)
{
    FakeLauncher launcher;
    ScopedInstance<Launcher> installed(launcher);
    NewsletterSignupDialog dialog(gui::Frame());
    dialog.Show();
    gui::FindNamed<wxTextCtrl>(&dialog, "FirstName")->SetValue("Ann");
    gui::PressNamed(&dialog, "Privacy");
    const std::vector<FakeLauncher::Call> calls = launcher.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, PrivacyPolicyAddress);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(gui::FindNamed<wxTextCtrl>(&dialog, "FirstName")->GetValue(), "Ann");
    dialog.Close();
    // Shows that closing posts nothing: the form would go out from another thread, so a
    // short while is given for it beyond the queued events.
    gui::Settle();
    gui::PumpFor(100ms);
    EXPECT_FALSE(fs::exists(m_dir / "www" / "posted.txt"));
    dialog.Hide();
}

// The first-run dialog's "Sign up" posts the same form and shows the answer; a failure
// leaves both fields as they were.
TEST_F(NewsletterSignupTest, TheFirstRunDialogSignsUpToo)
{
    ConfigManager& config = ConfigManager::Get();
    const long scheme = config.GetLongSetting(SettingKey::ColorScheme, 1);
    const long accent = config.GetLongSetting(SettingKey::ColorSchemeAccent, 4);
    {
        FirstTimeUseDialog dialog(nullptr);
        dialog.Show();
        auto* name = gui::FindNamed<wxTextCtrl>(&dialog, "FirstNameText");
        auto* email = gui::FindNamed<wxTextCtrl>(&dialog, "EmailText");
        name->SetValue("Bo");
        email->SetValue("bo@example.test");
        struct Case { const char* status; const char* message; };
        const Case cases[] = {
            {"200", "Newsletter Subscription Successful! | You should receive additional details."},
            {"503", "Newsletter Subscription Failed! | Sorry, we couldn't subscribe you to our newsletter. Please "
                    "try again later."}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.status);
            WriteFile(m_dir / "www" / "post-status", c.status);
            fs::remove(m_dir / "www" / "posted.txt");
            wxString message;
            wxTEST_DIALOG(
                {
                    gui::PressNamed(&dialog, "SignUpButton");
                    EXPECT_TRUE(dialog.IsSigningUp());
                    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
                    EXPECT_FALSE(gui::FindNamed<wxButton>(&dialog, "SignUpButton")->IsEnabled())
                        << "one request at a time";
                    EXPECT_TRUE(gui::PumpUntil([&] { return !dialog.IsSigningUp(); }, 60s));
                },
                ExpectMessage(message));
            EXPECT_EQ(message, c.message);
            EXPECT_EQ(ReadFile(m_dir / "www" / "posted.txt"), "EMAIL=bo%40example.test&FNAME=Bo\n");
            EXPECT_EQ(name->GetValue(), "Bo");
            EXPECT_EQ(email->GetValue(), "bo@example.test");
            EXPECT_TRUE(dialog.IsShown());
        }
        dialog.Hide();
    }
    config.SetLongSetting(SettingKey::ColorScheme, scheme);
    config.SetLongSetting(SettingKey::ColorSchemeAccent, accent);
    ApplyColorScheme(scheme, accent);
}

}  // namespace
