#include <gtest/gtest.h>

#include <regex>

#include <wx/app.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include "interface/app/TaskBarIcon.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/AboutDialog.h"
#include "platform/fake/FakeLauncher.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

struct AboutContent {
    wxString Title;
    wxString Version;
    wxString BuiltOn;
    std::vector<wxString> Pages;
    wxWindow* Parent = nullptr;
};

AboutContent Read(AboutDialog* dialog)
{
    AboutContent content;
    content.Title = dialog->GetTitle();
    content.Version = gui::FindNamed<wxStaticText>(dialog, "Version")->GetLabel();
    content.BuiltOn = gui::FindNamed<wxStaticText>(dialog, "BuiltOn")->GetLabel();
    auto* book = gui::FindNamed<wxNotebook>(dialog, "MainNotebook");
    for (size_t page = 0; page < book->GetPageCount(); ++page)
        content.Pages.push_back(book->GetPageText(page));
    content.Parent = dialog->GetParent();
    return content;
}

// Opened from the ribbon command and from the tray menu: the same content each time,
// this program's version and build time; OK closes it.
TEST(AboutDialogTest, RibbonAndTrayOpenTheSameBoxAndOkClosesIt)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    std::vector<AboutContent> seen;
    auto readAndClose = [&] {
        AboutDialog* dialog = gui::ModalOfKind<AboutDialog>();
        ASSERT_NE(dialog, nullptr);
        seen.push_back(Read(dialog));
        gui::PressNamed(dialog, "OK");
    };
    wxTheApp->CallAfter(readAndClose);
    frame->RunCommand(ID_RIBBON_ABOUT);
    ASSERT_NE(frame->GetTaskBarIcon(), nullptr);
    wxTheApp->CallAfter(readAndClose);
    wxCommandEvent about(wxEVT_MENU, TaskBarIcon::ID_ABOUT);
    frame->GetTaskBarIcon()->ProcessEvent(about);

    ASSERT_EQ(seen.size(), 2u);
    for (const AboutContent& content : seen) {
        EXPECT_EQ(content.Title, "About Harbell");
        EXPECT_EQ(content.Version, "3.4.2 Rev: 41730 ");
        EXPECT_TRUE(std::regex_match(content.BuiltOn.ToStdString(),
                                     std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4} - [0-9]{2}:[0-9]{2} (AM|PM)")))  // as every date-time shown
            << content.BuiltOn;
        EXPECT_EQ(content.Pages, (std::vector<wxString>{"About", "Credits"}));
        EXPECT_EQ(content.Parent, frame);
    }
    EXPECT_EQ(seen[0].BuiltOn, seen[1].BuiltOn);
}

// The Credits list scrolls in a small window while "Suggest Translation" stays in view;
// the button hands the translation page to the desktop's browser.
TEST(AboutDialogTest, CreditsScrollAndSuggestTranslationOpensThePage)
{
    FakeLauncher launcher;
    ScopedInstance<Launcher> installed(launcher);
    AboutDialog dialog(gui::Frame());
    dialog.Show();
    auto* book = gui::FindNamed<wxNotebook>(&dialog, "MainNotebook");
    book->SetSelection(1);
    gui::Settle();
    {
        // In the window's own size every translator shows without scrolling.
        auto* credits = gui::FindNamed<wxScrolledWindow>(&dialog, "CreditsList");
        EXPECT_LE(credits->GetVirtualSize().y, credits->GetClientSize().y) << "the list needs no scrolling: " << credits->GetVirtualSize().y << " in " << credits->GetClientSize().y;
    }
    dialog.SetMinSize(wxDefaultSize);
    dialog.SetSize(dialog.FromDIP(wxSize(360, 220)));
    gui::Settle();
    auto* credits = gui::FindNamed<wxScrolledWindow>(&dialog, "CreditsList");
    EXPECT_GT(credits->GetVirtualSize().y, credits->GetClientSize().y) << "the list is taller than its view";
    wxWindow* button = gui::FindNamed<wxWindow>(&dialog, "SuggestTranslation");
    const wxRect page = book->GetCurrentPage()->GetScreenRect();
    EXPECT_TRUE(page.Contains(button->GetScreenRect())) << "the button stays visible under the list";

    gui::PressNamed(&dialog, "SuggestTranslation");
    const std::vector<FakeLauncher::Call> calls = launcher.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, FakeLauncher::Kind::Open);
    EXPECT_EQ(calls[0].target, AboutDialog::kTranslationPage);
    dialog.Hide();
}

}  // namespace

// The facts stand in evenly spaced rows, the links' rows no taller than the texts': the
// centres of the four values lie one step apart.
TEST(AboutDialogTest, FactsStandInEvenlySpacedRows)
{
    auto* dialog = new AboutDialog(gui::Frame());
    dialog->Show();
    gui::Settle();
    std::vector<int> centres;
    for (const char* name : {"Version", "BuiltOn", "Website", "Support"}) {
        wxWindow* value = wxWindow::FindWindowByName(name, dialog);
        ASSERT_NE(value, nullptr) << name;
        const wxRect rect = value->GetScreenRect();
        centres.push_back(rect.y + rect.height / 2);
    }
    const int step = centres[1] - centres[0];
    EXPECT_GT(step, 0);
    for (size_t row = 2; row < centres.size(); ++row)
        EXPECT_NEAR(centres[row] - centres[row - 1], step, 1) << row;
    dialog->Destroy();
    gui::Settle();
}
