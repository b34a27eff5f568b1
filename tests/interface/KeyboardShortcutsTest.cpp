#include <gtest/gtest.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "interface/AppFrameBase.h"
#include "interface/HarbellFrame.h"
#include "interface/KeyboardShortcutsDialog.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

// The Keyboard Shortcuts command opens the list of every shortcut of the main window, keys beside what they do;
// Close ends it.
TEST(KeyboardShortcutsTest, ListsEveryShortcutAndCloseEndsIt)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    std::vector<std::pair<wxString, wxString>> rows;
    wxString title;
    // Polls for the window on a timer once the key has opened it modally.
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* dialog = gui::ModalOfKind<KeyboardShortcutsDialog>();
        if (!dialog)
            return;
        poll.Stop();
        title = dialog->GetTitle();
        auto* list = gui::FindNamed<wxListCtrl>(dialog, "Shortcuts");
        for (long row = 0; row < list->GetItemCount(); ++row)
            rows.emplace_back(list->GetItemText(row, 0), list->GetItemText(row, 1));
        gui::PressNamed(dialog, "Close");
    });
    poll.Start(100);
    // The window's command; Ctrl+F8 sends it through the accelerator table, whose rows the
    // list shows (checked below).
    frame->RunCommand(ID_RIBBON_KEYBOARD_SHORTCUTS);
    EXPECT_TRUE(gui::PumpUntil([&] { return !rows.empty(); }, 10s));
    gui::Settle();
    EXPECT_EQ(gui::ModalOfKind<KeyboardShortcutsDialog>(), nullptr);
    EXPECT_EQ(title, "Keyboard Shortcuts");
    ASSERT_EQ(rows.size(), 32u);
    const std::pair<wxString, wxString> expected[] = {
        {"Ctrl+N", "Add a job"},
        {"Ctrl+Shift+B", "Smart backup of the selected job"},
        {"Delete", "Delete the selected job"},
        {"Alt+1", "Backups: edit notes"},
        {"Ctrl+F8", "Keyboard shortcuts"},
        {"Shift+S", "Silent mode on or off"},
        {"F1", "Help"},
    };
    for (const auto& row : expected)
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row.first << " " << row.second;
}
