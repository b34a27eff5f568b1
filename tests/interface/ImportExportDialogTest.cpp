#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/stattext.h>

#include "core/jobs/JobPrompts.h"
#include "interface/windows/ImportExportDialog.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

namespace {

struct Choice {
    std::vector<wxString> Titles;
    BundleMode Mode;
    std::vector<int> Untick;            // rows cleared before the action button
    const char* Press;                  // "Action", "Cancel" or nullptr for the close box
    std::optional<std::vector<size_t>> Expected;  // ticked row numbers
    const char* Title;
    const char* Action;
    const char* Header;
};

// The program's bundle chooser: the mode's texts, every row ticked at first, the ticked
// row numbers top down (a title listed twice is two rows), nothing after Cancel or the
// close box.
TEST(ImportExportDialogTest, ChoosesTheTickedRowsInEitherMode)
{
    const Choice cases[] = {
        {{"Photos", "Music", "Photos", "Letters"}, BundleMode::Import, {0, 3}, "Action",
         std::vector<size_t>{1, 2}, "Job Import", "Import", "Select which jobs to import:"},
        {{"Photos", "Photos"}, BundleMode::Export, {0}, "Action", std::vector<size_t>{1},
         "Job Export", "Export", "Select which jobs to export:"},
        {{"Photos", "Music"}, BundleMode::Export, {}, "Cancel", std::nullopt, "Job Export", "Export",
         "Select which jobs to export:"},
        {{"Photos"}, BundleMode::Import, {}, nullptr, std::nullopt, "Job Import", "Import",
         "Select which jobs to import:"},
    };
    JobPrompts& prompts = JobPrompts::Get();  // the program's own
    for (const Choice& c : cases) {
        SCOPED_TRACE(c.Title + std::string(" ") + (c.Press ? c.Press : "close box"));
        bool ran = false;
        wxTheApp->CallAfter([&] {
            ImportExportDialog* dialog = gui::ModalOfKind<ImportExportDialog>();
            ASSERT_NE(dialog, nullptr);
            ran = true;
            EXPECT_EQ(dialog->GetTitle(), c.Title);
            EXPECT_EQ(gui::FindNamed<wxButton>(dialog, "Action")->GetLabel(), c.Action);
            EXPECT_EQ(gui::FindNamed<wxStaticText>(dialog, "Header")->GetLabel(), c.Header);
            auto* list = gui::FindNamed<wxDataViewListCtrl>(dialog, "Jobs");
            ASSERT_EQ(list->GetItemCount(), static_cast<int>(c.Titles.size()));
            for (int row = 0; row < list->GetItemCount(); ++row) {
                EXPECT_TRUE(list->GetToggleValue(row, 0));
                EXPECT_EQ(list->GetTextValue(row, 1), c.Titles[row]);
            }
            for (int row : c.Untick)
                list->SetToggleValue(false, row, 0);
            if (c.Press)
                gui::PressNamed(dialog, c.Press);
            else
                dialog->Close();
        });
        const auto chosen = prompts.ChooseJobs(c.Titles, c.Mode);
        EXPECT_TRUE(ran);
        EXPECT_EQ(chosen, c.Expected);
    }
}

// The action button is enabled only while a row is ticked; an empty list leaves only Cancel.
TEST(ImportExportDialogTest, ActionNeedsATickedRow)
{
    for (const std::vector<wxString>& titles : {std::vector<wxString>{"Photos", "Music"}, std::vector<wxString>{}}) {
        ImportExportDialog dialog(titles, true);
        dialog.Show();
        auto* list = gui::FindNamed<wxDataViewListCtrl>(&dialog, "Jobs");
        auto* action = gui::FindNamed<wxButton>(&dialog, "Action");
        auto settle = [&] { dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE); };
        settle();
        EXPECT_EQ(action->IsEnabled(), !titles.empty());
        for (int row = 0; row < list->GetItemCount(); ++row)
            list->SetToggleValue(false, row, 0);
        settle();
        EXPECT_FALSE(action->IsEnabled());
        if (!titles.empty()) {
            list->SetToggleValue(true, 1, 0);
            settle();
            EXPECT_TRUE(action->IsEnabled());
        }
        dialog.Hide();
        EXPECT_EQ(dialog.Titles(), titles) << "the caller's list until the action button";
    }
}

}  // namespace
