#include "interface/editors/PowerActionDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "core/common/DebugLog.h"
#include "core/foundation/Logger.h"
#include "interface/app/PersistentWindows.h"
#include "interface/app/RunningActivity.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "platform/PowerControl.h"

PowerActionDialog::PowerActionDialog(wxWindow* parent, PumpWindow::PowerAction action)
    : PowerActionDialogBase(parent), m_Action(action)
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_CancelButton);
    Refresh();
    m_ActionLabel->SetLabel(PowerActionLabel(action));
    if (action == PumpWindow::PowerAction::LogOff)
        m_ActionIcon->SetBitmap(LoadAppFrameBitmap("RibbonQuitHarbell"));
    // Fitted to the kind's text, then the geometry of the last such window, when kept.
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
    RegisterAndRestore(this);
}

wxString PowerActionDialog::GetActionLabel() const { return m_ActionLabel->GetLabel(); }
wxString PowerActionDialog::GetTimeText() const { return m_TimeText->GetLabel(); }
wxWindow* PowerActionDialog::GetActionIcon() const { return m_ActionIcon; }
wxWindow* PowerActionDialog::GetActionLabelWindow() const { return m_ActionLabel; }

void PowerActionDialog::Tick()
{
    if (!m_Timer.IsRunning())
        return;
    const PowerCountdown::Step step = m_Countdown.Tick();
    m_TimeText->SetLabel(step.Text);
    Layout();
    if (step.Due)
        Perform();
}

// Nothing is cut short: while a run goes on the action waits, each later tick looks again.
void PowerActionDialog::Perform()
{
    if (const auto running = FindRunningActivity()) {
        if (!m_Waiting)
            HB_LOG_DEBUG(wxString::Format("Power action %d waits: a %s runs", static_cast<int>(m_Action),
                                          RunningActivityWord(*running)));
        m_Waiting = true;
        return;
    }
    m_Timer.Stop();
    m_Countdown.Performed();
    PowerControl& power = PowerControl::Get();
    bool accepted = false;
    wxString refused;
    switch (m_Action) {
    case PumpWindow::PowerAction::LogOff:
        accepted = power.LogOff();
        refused = wxGetTranslation("Warning: Logging off was refused.");
        break;
    case PumpWindow::PowerAction::Suspend:
        accepted = power.Suspend();
        refused = wxGetTranslation("Warning: Suspending the computer was refused.");
        break;
    case PumpWindow::PowerAction::Shutdown:
        accepted = power.Shutdown();
        refused = wxGetTranslation("Warning: Shutting down the computer was refused.");
        break;
    }
    if (!accepted)
        Logger::Get().AddNotification(NotificationType::Warning, refused);
    Finish(wxID_OK);
}

void PowerActionDialog::OnCancel(wxCommandEvent&)
{
    m_Timer.Stop();
    Finish(wxID_CANCEL);
}

void PowerActionDialog::Finish(int result)
{
    if (IsModal())
        EndModal(result);
    else
        Hide();
}
