// The power-action countdown: its model, and the window the pump opens for each queued
// request, reaching a mock logind on a private system bus only after the countdown ran
// out; Cancel stops it. Nothing is ever powered off.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/testing.h>

#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/Logger.h"
#include "core/jobs/BackupRequestQueues.h"
#include "interface/app/RunningActivity.h"
#include "interface/editors/PowerActionDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/progress/ProgressModels.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/MockLogind.h"

using namespace std::chrono_literals;

namespace {

TEST(PowerCountdownTest, CountsSixtySecondsThenStaysDueUntilPerformed)
{
    PowerCountdown countdown;
    std::vector<PowerCountdown::Step> steps;
    for (int tick = 0; tick < 62; ++tick)
        steps.push_back(countdown.Tick());
    EXPECT_EQ(steps[0].Text, "0:59");
    EXPECT_EQ(steps[58].Text, "0:01");
    for (int tick = 0; tick < 59; ++tick)
        EXPECT_FALSE(steps[tick].Due) << tick;
    EXPECT_EQ(steps[59].Text, "0:00");
    EXPECT_TRUE(steps[59].Due);
    EXPECT_TRUE(steps[61].Due) << "held back, it is offered again";
    EXPECT_EQ(steps[61].Text, "0:00");
    countdown.Performed();
    EXPECT_FALSE(countdown.Tick().Due);

    EXPECT_EQ(PowerActionLabel(PumpWindow::PowerAction::LogOff), "Performing: Logoff in:");
    EXPECT_EQ(PowerActionLabel(PumpWindow::PowerAction::Shutdown), "Performing: Shutdown in:");
    EXPECT_EQ(PowerActionLabel(PumpWindow::PowerAction::Suspend), "Performing: Suspend in:");
}

void ClickCancel(PowerActionDialog* dialog)
{
    wxCommandEvent click(wxEVT_BUTTON, dialog->GetCancelButton()->GetId());
    click.SetEventObject(dialog->GetCancelButton());
    dialog->GetCancelButton()->ProcessWindowEvent(click);
}

// What happens in the countdown window the pump opened: `ticks` seconds (ticked here,
// without waiting a minute), then Cancel when asked.
struct CountdownSeen {
    wxString Label;
    std::vector<wxString> Times;
    bool CountingAfter = true;
    bool StayOnTop = false;
    // The action's picture stands left of its label, level with it; Cancel is of a
    // weight to go with the counter: at least half as wide as that row, and as tall as
    // a button the toolkit would draw.
    bool IconBesideLabel = false;
    bool CancelOfWeight = false;
    std::vector<std::string> CallsAtFiftyNine;
};

class RunCountdown : public wxExpectModalBase<PowerActionDialog> {
public:
    RunCountdown(int ticks, bool cancel, CountdownSeen* seen, const MockLogind* logind)
        : m_Ticks(ticks), m_Cancel(cancel), m_Seen(seen), m_Logind(logind)
    {
    }

protected:
    int OnInvoked(PowerActionDialog* dialog) const override
    {
        m_Seen->Label = dialog->GetActionLabel();
        m_Seen->StayOnTop = dialog->HasFlag(wxSTAY_ON_TOP);
        const wxRect icon = dialog->GetActionIcon()->GetRect();
        const wxRect label = dialog->GetActionLabelWindow()->GetRect();
        m_Seen->IconBesideLabel = icon.GetWidth() >= 32 && icon.GetRight() < label.GetLeft() &&
                                  icon.GetTop() < label.GetBottom() && label.GetTop() < icon.GetBottom();
        const wxSize cancel = dialog->GetCancelButton()->GetSize();
        auto* plain = new wxButton(dialog, wxID_ANY, "Cancel");
        m_Seen->CancelOfWeight = 2 * cancel.x >= label.GetRight() - icon.GetLeft() && cancel.y >= plain->GetBestSize().y;
        plain->Destroy();
        m_Seen->Times.push_back(dialog->GetTimeText());
        for (int tick = 1; tick <= m_Ticks; ++tick) {
            if (tick == 60)
                m_Seen->CallsAtFiftyNine = m_Logind->Calls();
            dialog->Tick();
            m_Seen->Times.push_back(dialog->GetTimeText());
        }
        if (m_Cancel) {
            ClickCancel(dialog);
            for (int tick = 0; tick < 70; ++tick)
                dialog->Tick();
        }
        m_Seen->CountingAfter = dialog->IsCounting();
        return wxID_CANCEL;
    }

private:
    int m_Ticks;
    bool m_Cancel;
    CountdownSeen* m_Seen;
    const MockLogind* m_Logind;
};

class ScopedSession {
public:
    ScopedSession() { setenv("XDG_SESSION_ID", "c7", 1); }
    ~ScopedSession() { unsetenv("XDG_SESSION_ID"); }
};

TEST(PowerActionWindowTest, EachQueuedRequestCountsDownThenReachesLogind)
{
    ASSERT_NE(gui::Frame(), nullptr);
    MockLogind logind;
    ASSERT_TRUE(logind.Ready()) << "dbus-daemon and python3-dbusmock are needed (scripts/deps.sh)";
    ScopedSession session;
    // Nothing else runs, so no action is held back.
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    BackupRequestQueues& queues = BackupRequestQueues::Get();
    const struct {
        PowerRequest request;
        const char* label;
        const char* call;
    } cases[] = {
        {PowerRequest::Shutdown, "Performing: Shutdown in:", "PowerOff false"},
        {PowerRequest::Suspend, "Performing: Suspend in:", "Suspend false"},
        {PowerRequest::Logoff, "Performing: Logoff in:", "TerminateSession 'c7'"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CountdownSeen seen;
        queues.Push(c.request);
        // The program's own pump (every 5 s) takes the request and opens the window.
        wxTEST_DIALOG(ASSERT_TRUE(gui::PumpUntil([&] { return !seen.Times.empty(); }, 30s)),
                      RunCountdown(60, false, &seen, &logind));
        EXPECT_EQ(seen.Label, c.label);
        EXPECT_TRUE(seen.StayOnTop);
        EXPECT_TRUE(seen.IconBesideLabel);
        EXPECT_TRUE(seen.CancelOfWeight);
        ASSERT_EQ(seen.Times.size(), 61u);
        EXPECT_EQ(seen.Times[0], "1:00");
        EXPECT_EQ(seen.Times[1], "0:59");
        EXPECT_EQ(seen.Times[60], "0:00");
        EXPECT_EQ(seen.CallsAtFiftyNine, expected) << "nothing before the countdown ran out";
        expected.push_back(c.call);
        EXPECT_EQ(logind.Calls(), expected);
        EXPECT_FALSE(seen.CountingAfter);
    }
}

TEST(PowerActionWindowTest, CancelPerformsNothingAndTheNextRequestGetsItsOwnCountdown)
{
    ASSERT_NE(gui::Frame(), nullptr);
    MockLogind logind;
    ASSERT_TRUE(logind.Ready());
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    BackupRequestQueues& queues = BackupRequestQueues::Get();
    queues.Push(PowerRequest::Shutdown);
    queues.Push(PowerRequest::Shutdown);
    CountdownSeen first;
    wxTEST_DIALOG(ASSERT_TRUE(gui::PumpUntil([&] { return !first.Times.empty(); }, 30s)),
                  RunCountdown(30, true, &first, &logind));
    EXPECT_FALSE(first.CountingAfter);
    EXPECT_EQ(first.Times.back(), "0:30");
    EXPECT_TRUE(logind.Calls().empty());

    // The second request, on a later tick, counts from 60 again; held back while a
    // background activity runs, it is performed once that ended.
    BackgroundOperation::Get().Add("Power test activity");
    CountdownSeen second;
    struct Held : RunCountdown {
        using RunCountdown::RunCountdown;
        int OnInvoked(PowerActionDialog* dialog) const override
        {
            RunCountdown::OnInvoked(dialog);
            for (int tick = 0; tick < 5; ++tick)
                dialog->Tick();
            heldCalls = logind->Calls();
            BackgroundOperation::Get().Remove("Power test activity");
            dialog->Tick();
            return wxID_CANCEL;
        }
        const MockLogind* logind = nullptr;
        mutable std::vector<std::string> heldCalls;
    };
    Held held(60, false, &second, &logind);
    held.logind = &logind;
    wxTEST_DIALOG(ASSERT_TRUE(gui::PumpUntil([&] { return !second.Times.empty(); }, 30s)), held);
    EXPECT_EQ(second.Times[1], "0:59");
    EXPECT_EQ(second.Times.back(), "0:00");
    EXPECT_TRUE(second.CountingAfter) << "still counting while the activity ran";
    EXPECT_TRUE(held.heldCalls.empty());
    EXPECT_EQ(logind.Calls(), std::vector<std::string>{"PowerOff false"});
}

}  // namespace
