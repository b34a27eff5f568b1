#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "core/common/Constants.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "platform/ProgramFolder.h"
#include "platform/fake/FakeLauncher.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace std::chrono_literals;

namespace {

constexpr int kHelpRibbonPage = 3;

// Answers every message box with OK and keeps its text; any other window is a failure.
class HelpMessageCatcher : public wxModalDialogHook {
public:
    HelpMessageCatcher() { Register(); }
    ~HelpMessageCatcher() override { Unregister(); }
    std::vector<wxString> Messages;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* message = dynamic_cast<wxMessageDialog*>(dialog)) {
            Messages.push_back(message->GetMessage());
            return wxID_OK;
        }
        ADD_FAILURE() << "a window opened: " << dialog->GetTitle();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void PressF1OnJobList()
{
    HarbellFrame* frame = gui::Frame();
    frame->Raise();
    frame->GetJobList()->SetFocus();
    gui::Settle();
    wxUIActionSimulator keys;
    keys.Char(WXK_F1);
}

std::function<void()> ClickHelpButton(int id)
{
    return [id] { gui::ClickRibbonButton(gui::Frame()->GetRibbonBar(), kHelpRibbonPage, id); };
}

std::string GuideUrl()
{
    return "file://" + GetProgramFolder() + "guide/index.html";
}

std::string ReadGuideText(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The build puts the guide beside the program and beside this test program, with the
// sections the Help buttons lead to.
TEST(HelpPagesTest, TheGuideShipsBesideTheProgram)
{
    for (const fs::path& folder : {fs::path(ProjectBinaryDir()), fs::path(GetProgramFolder())}) {
        SCOPED_TRACE(folder.string());
        const fs::path guide = folder / "guide" / "index.html";
        ASSERT_TRUE(fs::is_regular_file(guide));
        EXPECT_TRUE(fs::is_regular_file(folder / "guide" / "guide.css"));
        const std::string text = ReadGuideText(guide);
        for (const char* section : {"id=\"jobs\"", "id=\"restore\"", "id=\"encryption\"", "id=\"help\"", "id=\"faq\""})
            EXPECT_NE(text.find(section), std::string::npos) << section;
    }
}

// F1 and each Help ribbon button open one page through the launcher: the guide beside the
// program, at the section the button names, or the support and feedback pages this copy
// is configured with. An address that is not a web page is not handed to the desktop.
TEST(HelpPagesTest, F1AndTheHelpButtonsOpenTheGuideOrTheConfiguredPages)
{
    ASSERT_EQ(std::getenv("HARBELL_SUPPORT_ADDRESS"), nullptr);
    ASSERT_EQ(std::getenv("HARBELL_FEEDBACK_ADDRESS"), nullptr);
    const std::string support = SiteAddressIsSet ? std::string(SupportPageAddress) : GuideUrl() + "#help";
    const std::string feedback = SiteAddressIsSet ? std::string(FeedbackPageAddress) : GuideUrl() + "#help";
    struct Case {
        const char* name;
        std::function<void()> press;
        const char* variable;  // set to `value` for this case
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {"F1", PressF1OnJobList, nullptr, "", GuideUrl()},
        {"Help", ClickHelpButton(ID_RIBBON_HELP), nullptr, "", GuideUrl()},
        {"Frequently Asked Questions", ClickHelpButton(ID_RIBBON_FAQ), nullptr, "", GuideUrl() + "#faq"},
        {"Online Support, none set", ClickHelpButton(ID_RIBBON_USER_SUPPORT), nullptr, "", support},
        {"Submit Feedback, none set", ClickHelpButton(ID_RIBBON_SUBMIT_FEEDBACK), nullptr, "", feedback},
        {"Online Support, set", ClickHelpButton(ID_RIBBON_USER_SUPPORT), "HARBELL_SUPPORT_ADDRESS",
         "https://support.harbell.example/ask?from=app", "https://support.harbell.example/ask?from=app"},
        {"Submit Feedback, set", ClickHelpButton(ID_RIBBON_SUBMIT_FEEDBACK), "HARBELL_FEEDBACK_ADDRESS",
         "http://feedback.harbell.example/", "http://feedback.harbell.example/"},
        {"Online Support, a program", ClickHelpButton(ID_RIBBON_USER_SUPPORT), "HARBELL_SUPPORT_ADDRESS", "/bin/sh", support},
        {"Submit Feedback, a file URL", ClickHelpButton(ID_RIBBON_SUBMIT_FEEDBACK), "HARBELL_FEEDBACK_ADDRESS",
         "file:///etc/passwd", feedback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLauncher launcher;
        ScopedInstance<Launcher> installed(launcher);
        std::optional<ScopedEnvironment> environment;
        if (c.variable)
            environment.emplace(c.variable, c.value);
        HelpMessageCatcher messages;
        c.press();
        ASSERT_TRUE(gui::PumpUntil([&] { return !launcher.Calls().empty(); }, 10s));
        gui::Settle();
        const std::vector<FakeLauncher::Call> calls = launcher.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, FakeLauncher::Kind::Open);
        EXPECT_EQ(calls[0].target, c.expected);
        EXPECT_TRUE(messages.Messages.empty());
    }
}

// A guide missing from the program folder, or a page the desktop cannot open, is said in a
// message naming it instead of passing in silence.
TEST(HelpPagesTest, AMissingGuideOrAFailedOpenIsSaid)
{
    {
        TempDir empty;
        ScopedEnvironment program("HARBELL_PROGRAM_DIR", empty.Path().string() + "/");
        FakeLauncher launcher;
        ScopedInstance<Launcher> installed(launcher);
        HelpMessageCatcher messages;
        ClickHelpButton(ID_RIBBON_FAQ)();
        ASSERT_TRUE(gui::PumpUntil([&] { return !messages.Messages.empty(); }, 10s));
        EXPECT_TRUE(launcher.Calls().empty());
        ASSERT_EQ(messages.Messages.size(), 1u);
        EXPECT_NE(messages.Messages[0].find("user guide is missing"), wxString::npos) << messages.Messages[0];
        EXPECT_NE(messages.Messages[0].find(wxString::FromUTF8(empty.Path().string())), wxString::npos);
    }
    {
        FakeLauncher launcher;
        launcher.SetResult(false);
        ScopedInstance<Launcher> installed(launcher);
        HelpMessageCatcher messages;
        ClickHelpButton(ID_RIBBON_HELP)();
        ASSERT_TRUE(gui::PumpUntil([&] { return !messages.Messages.empty(); }, 10s));
        ASSERT_EQ(launcher.Calls().size(), 1u);
        ASSERT_EQ(messages.Messages.size(), 1u);
        EXPECT_NE(messages.Messages[0].find("could not open " + GuideUrl()), wxString::npos) << messages.Messages[0];
    }
}
