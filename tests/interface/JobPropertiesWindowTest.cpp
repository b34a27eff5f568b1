#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/propgrid/manager.h>
#include <wx/stattext.h>

#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobProperties.h"
#include "interface/editors/JobPropertiesDialog.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

namespace {

// The ribbon's View Properties on the selected job shows its title and the fifteen rows,
// none editable, none marked as changed and none scrolled out of sight; Ok closes it.
TEST(JobPropertiesWindowTest, RibbonCommandShowsTheSelectedJobReadOnly)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const wxString title = wxString::FromUTF8(gui::GetFixture().ManualJob);
    JobListView::Get().RefreshJobList();
    frame->GetJobList()->UnselectAll();
    frame->SelectJobInJobManagerList(title);
    ASSERT_EQ(frame->GetSelectedJob().Title, title);
    const Job job = JobManager::Get().GetJob(title);
    bool ran = false;
    auto pending = std::make_shared<bool>(true);  // a check left queued after this test does nothing
    wxTheApp->CallAfter([&, pending] {
        if (!*pending)
            return;
        JobPropertiesDialog* dialog = gui::ModalOfKind<JobPropertiesDialog>();
        ASSERT_NE(dialog, nullptr);
        ran = true;
        EXPECT_EQ(dialog->GetTitle(), "Job Properties");
        EXPECT_EQ(dialog->GetParent(), frame);
        EXPECT_EQ(gui::FindNamed<wxStaticText>(dialog, "JobTitle")->GetLabel(), title);
        auto* manager = gui::FindNamed<wxPropertyGridManager>(dialog, "Properties");
        wxPGProperty* top = manager->GetProperty("Job Properties");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->GetValueAsString(), "");
        EXPECT_TRUE(top->IsCategory()) << "a heading over both cells, not a row without a value";
        EXPECT_FALSE(top->HasFlag(wxPG_PROP_READONLY));
        const std::vector<JobPropertyRow> expected = JobPropertyRows(job);
        ASSERT_EQ(top->GetChildCount(), expected.size());
        for (unsigned index = 0; index < top->GetChildCount(); ++index) {
            wxPGProperty* child = top->Item(index);
            EXPECT_EQ(child->GetLabel(), expected[index].Label);
            EXPECT_EQ(child->GetValueAsString(), expected[index].Value) << expected[index].Label;
            EXPECT_TRUE(child->HasFlag(wxPG_PROP_READONLY)) << expected[index].Label;
            EXPECT_FALSE(child->HasFlag(wxPG_PROP_MODIFIED)) << expected[index].Label;
        }
        // Every row shows without scrolling: the grid is as tall as its rows.
        gui::Settle();
        wxPropertyGrid* grid = manager->GetGrid();
        EXPECT_LE(grid->GetVirtualSize().y, grid->GetClientSize().y)
            << (top->GetChildCount() + 1) << " rows of " << grid->GetRowHeight();
        EXPECT_LE(manager->GetRect().GetRight(), dialog->GetClientSize().x) << "the grid's right edge shows";
        EXPECT_LE(manager->GetRect().GetBottom(), dialog->GetClientSize().y);
        // No start of an empty row below the last: the grid is no taller than its rows.
        EXPECT_LE(grid->GetClientSize().y, static_cast<int>(top->GetChildCount() + 1) * grid->GetRowHeight());
        // The buttons end where the grid's frame ends, not at the window's edge.
        wxWindow* ok = gui::FindNamed<wxWindow>(dialog, "Ok");
        const int gridRight = manager->GetParent()->GetRect().GetRight();
        EXPECT_NEAR(ok->GetRect().GetRight(), gridRight, 1) << "Ok's right edge against the grid's";
        gui::PressNamed(dialog, "Ok");
    });
    frame->RunCommand(ID_RIBBON_VIEW_PROPERTIES);
    *pending = false;
    EXPECT_TRUE(ran);
    EXPECT_EQ(gui::ModalOfKind<JobPropertiesDialog>(), nullptr);
}

}  // namespace
