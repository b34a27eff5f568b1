// The list-choice dialog as the class registry knows it, and the status bar's last field
// around the size grip and its activity gauge.

#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/listbox.h>

#include "interface/common/HarbTextEntryDialog.h"
#include "interface/common/SingleChoiceDialog.h"
#include "interface/frame/HarbStatusBar.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

TEST(SingleChoiceDialogTest, MadeByNameAndADoubleClickTakesTheRow)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const wxClassInfo* info = wxClassInfo::FindClass("SingleChoiceDialog");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxDialog)));
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("SingleChoiceDialog"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<SingleChoiceDialog*>(made.get()), nullptr);
    const wxClassInfo* entry = wxClassInfo::FindClass("HarbTextEntryDialog");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->IsDynamic()) << "the text entry cannot be made by name";
    EXPECT_EQ(wxCreateDynamicObject("HarbTextEntryDialog"), nullptr);

    // Both accept paths: the list box's double click (id 3000) and the OK button.
    for (const int source : {3000, int(wxID_OK)}) {
        SCOPED_TRACE(source);
        wxArrayString choices;
        for (const char* choice : {"one", "two", "three"})
            choices.Add(choice);
        SingleChoiceDialog dialog(gui::Frame(), "Select the job:", "Existing Jobs", choices);
        auto* list = dynamic_cast<wxListBox*>(dialog.FindWindow(3000));
        ASSERT_NE(list, nullptr);
        list->SetSelection(1);
        bool ended = false;
        wxTheApp->CallAfter([&] {
            const wxEventType type = source == 3000 ? wxEVT_LISTBOX_DCLICK : wxEVT_BUTTON;
            wxCommandEvent accept(type, source);
            accept.SetEventObject(dialog.FindWindow(source));
            accept.SetInt(1);
            dialog.FindWindow(source)->ProcessWindowEvent(accept);
            ended = !dialog.IsModal();
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_TRUE(ended);
        EXPECT_EQ(dialog.GetStringSelection(), "two");
    }
}

TEST(StatusBarTest, TheLastFieldGivesUpTheSizeGripWhileMaximised)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    HarbStatusBar* bar = frame->GetHarbStatusBar();
    const bool maximized = frame->IsMaximized();
    const int width = bar->GetStatusWidth(3);
    bar->FollowMaximizedState(!maximized);
    EXPECT_EQ(bar->GetStatusWidth(3), width + (maximized ? 16 : -16));
    bar->FollowMaximizedState(!maximized);
    EXPECT_EQ(bar->GetStatusWidth(3), width + (maximized ? 16 : -16)) << "no change, no second adjustment";
    bar->FollowMaximizedState(maximized);
    EXPECT_EQ(bar->GetStatusWidth(3), width);
    wxRect bell;
    ASSERT_TRUE(bar->GetFieldRect(3, bell));
    EXPECT_GT(bell.GetWidth(), 0);
}

// An idle gauge's empty trough would read as a stray line: it shows only while a task runs.
TEST(StatusBarTest, TheGaugeShowsOnlyWhileATaskRuns)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    HarbStatusBar* bar = frame->GetHarbStatusBar();
    wxWindow* gauge = wxWindow::FindWindowByName("gauge", bar);
    ASSERT_NE(gauge, nullptr);
    bar->SetGaugeValue(0);
    EXPECT_FALSE(gauge->IsShown()) << "idle";
    bar->PulseGauge();
    EXPECT_TRUE(gauge->IsShown()) << "pulsing";
    bar->SetGaugeValue(0);
    EXPECT_FALSE(gauge->IsShown()) << "stopped";
    bar->SetGaugeValue(40);
    EXPECT_TRUE(gauge->IsShown()) << "at 40";
    bar->SetGaugeValue(0);
}

// The activity gauge keeps its own thin height, centred in its field rather than drawn along
// the bar's bottom edge; a click anywhere in its field tells what runs.
TEST(StatusBarTest, TheGaugeStandsCentredAndItsWholeFieldAnswersAClick)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    gui::Settle();
    HarbStatusBar* bar = frame->GetHarbStatusBar();
    wxWindow* gauge = wxWindow::FindWindowByName("gauge", bar);
    ASSERT_NE(gauge, nullptr);
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(0, field));
    const wxRect placed = gauge->GetRect();
    EXPECT_LE(placed.GetHeight(), gauge->GetBestSize().y);
    EXPECT_NEAR(placed.GetY() + placed.GetHeight() / 2.0, field.GetY() + field.GetHeight() / 2.0, 1.0);

    const int before = gui::MappedPopupCount();
    const wxPoint aboveTheBar(field.GetX() + field.GetWidth() / 2, field.GetY() + 1);
    ASSERT_FALSE(placed.Contains(aboveTheBar));
    gui::ClickAt(bar, aboveTheBar.x, aboveTheBar.y);
    EXPECT_TRUE(gui::PumpUntil([&] { return gui::MappedPopupCount() > before; }, 5s)) << "no tip";
    gui::ClickAt(frame->GetJobList(), 5, frame->GetJobList()->GetSize().y - 5);
    gui::PumpUntil([&] { return gui::MappedPopupCount() <= before; }, 10s);
}
