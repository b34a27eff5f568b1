#include "interface/progress/ProgressDialog.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/foundation/InterfaceManager.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/JobManager.h"
#include "core/restore/RestoreEngine.h"
#include "core/settings/ConfigManager.h"
#include "interface/app/RunningActivity.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/MessageBoxes.h"
#include "interface/common/ReportOpening.h"
#include "interface/progress/ProgressWindowLook.h"
#include "interface/progress/RunWindowPresentation.h"
#include "platform/PowerControl.h"

namespace {

using DialogParts::kTickMilliseconds;
constexpr int kRepaintMilliseconds = 250;  // at most four repaints a second while a run reports

RunWindowKind ToWindowKind(RunKind kind)
{
    return kind == RunKind::Backup ? RunWindowKind::Backup : RunWindowKind::Restore;
}

}  // namespace

ProgressDialog::ProgressDialog(wxWindow* parent, const wxString& caption, const wxString& jobTitle, RunKind kind)
    : ProgressDialogBase(parent), m_JobTitle(jobTitle), m_Kind(kind)
{
    m_LineList->SetRowHeight(30);
    SetTitle(caption);
    m_FlushTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FlushPending(); }, m_FlushTimer.GetId());
    BuildOptionsMenu();
    ResetDisplay();
    ShowRunning();
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { TogglePause(); }, ItemPause);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ChooseAfterCompletion(ItemShutdown, event.IsChecked()); },
         ItemShutdown);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ChooseAfterCompletion(ItemHibernate, event.IsChecked()); },
         ItemHibernate);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ChooseAfterCompletion(ItemSignOut, event.IsChecked()); },
         ItemSignOut);
}

ProgressDialog::~ProgressDialog()
{
    m_FlushTimer.Stop();
    if (m_Feed)
        m_Feed->Detach();
}

std::shared_ptr<Run> ProgressDialog::CurrentRun() const
{
    return m_Run ? m_Run : RunLog::Get().Find(m_Kind, m_JobTitle);
}

// A window reused for the job's next run drops the feed of the last one: what that run
// still reports stays in its own task log.
std::shared_ptr<RunListener> ProgressDialog::Follow(std::shared_ptr<Run> run)
{
    if (m_Feed)
        m_Feed->Detach();
    m_Run = std::move(run);
    m_Feed = std::make_shared<RunWindowFeed>([this](RunWindowFeed::Batch batch) { Apply(std::move(batch)); },
                                             [this] { Schedule(); });
    // The window may come after the run has counted (it opens once the run has started): the
    // bar and its share start from the counts so far, as the next count would show them.
    const RunCounts counts = m_Run->Counts();
    if (counts.Range > 0) {
        m_Gauge->SetRange(counts.Range);
        m_Gauge->SetValue(ShownGaugeValue(counts.Value, counts.Range, m_Finished));
        ShowPercent();
    }
    return m_Feed;
}

// A batch of the feed (at most about twenty a second) goes straight onto the controls.
void ProgressDialog::Apply(RunWindowFeed::Batch batch)
{
    // The newest line shows as the run's current step, and only shown lines become rows.
    std::vector<PendingProgress::Row> rows;
    for (const RunWindowFeed::Line& line : batch.Lines) {
        m_CurrentLine = line.Text;
        if (line.Shown)
            rows.push_back({line.Text, RowIcon::Header});
    }
    AppendRows(rows);
    if (!m_Finished)
        ShowDetail(m_CurrentLine);
    if (batch.Counts) {
        if (batch.Counts->Range > 0)
            m_Gauge->SetRange(batch.Counts->Range);
        m_Gauge->SetValue(ShownGaugeValue(batch.Counts->Value, m_Gauge->GetRange(), m_Finished));
        ShowPercent();
    }
    if (batch.Pulse && !m_Finished) {
        m_Gauge->Pulse();
        m_PercentText->SetLabel(wxString());
    }
    if (batch.ElapsedRestart)
        RestartElapsed();
    if (batch.Withdraw)
        wxDialog::Hide();
    // The outcome shows as the run ends; its log saver's lines follow as rows.
    if (batch.End && !m_Finished)
        MarkFinished(false);
}

void ProgressDialog::AppendRows(const std::vector<PendingProgress::Row>& rows)
{
    if (rows.empty())
        return;
    m_LineList->Freeze();
    for (const PendingProgress::Row& row : rows) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(wxDataViewIconText(row.Text, ProgressRowIcon(row.Icon))));
        m_LineList->AppendItem(values);
    }
    m_LineList->Thaw();
    // The newest row stays in sight while the run adds rows.
    ShowNewestRow(m_LineList);
}

wxString ProgressDialog::GetElapsedLabel() const { return m_ElapsedLabel->GetLabel(); }
wxString ProgressDialog::GetTimeText() const { return m_TimeText->GetLabel(); }
wxString ProgressDialog::GetHeadline() const { return m_HeadlineText->GetLabelText(); }
wxString ProgressDialog::GetDetail() const { return m_DetailText->GetLabelText(); }
wxString ProgressDialog::GetPercent() const { return m_PercentText->GetLabel(); }

void ProgressDialog::ShowRunning()
{
    m_HeadlineText->SetLabelText(RunningHeadline(ToWindowKind(m_Kind), m_JobTitle));
    m_HeadlineIcon->SetBitmap(RunningHeadlineIcon());
    m_Panel->GetSizer()->Show(m_GaugeRow, true, true);
    ShowAllRows(m_LineList, 0);
    m_CurrentLine.clear();
    ShowDetail(wxString());
    ShowPercent();
}

void ProgressDialog::ShowDetail(const wxString& text)
{
    if (m_DetailText->GetLabelText() == text)
        return;
    const bool lines = text.Contains("\n") || m_DetailText->GetLabelText().Contains("\n");
    m_DetailText->SetLabelText(text);
    m_DetailText->SetToolTip(text);
    if (lines) {
        // The counts stand whole, one a line, as far as the screen allows.
        int widest = 0;
        for (const wxString& line : wxSplit(text, '\n', '\0'))
            widest = std::max(widest, m_DetailText->GetTextExtent(line).x);
        m_DetailText->SetMinSize(wxSize(std::clamp(widest, FromDIP(300), FromDIP(720)), -1));
        m_DetailText->InvalidateBestSize();
        RefitRunWindow(this);
    }
}

void ProgressDialog::ShowPercent() { m_PercentText->SetLabel(GaugePercent(m_Gauge->GetValue(), m_Gauge->GetRange())); }

void ProgressDialog::BuildOptionsMenu()
{
    wxMenuItem* pause = new wxMenuItem(&m_OptionsMenu, ItemPause, wxGetTranslation("Resume timer"));
    pause->SetBitmap(LoadAppFrameBitmap("Running"));
    m_OptionsMenu.Append(pause);
    m_OptionsMenu.AppendSeparator();
    m_OptionsMenu.Append(ItemHeading, wxGetTranslation("After completion:"))->Enable(false);
    m_OptionsMenu.AppendSeparator();
    m_OptionsMenu.AppendCheckItem(ItemShutdown, wxGetTranslation("Shutdown"));
    m_OptionsMenu.AppendCheckItem(ItemHibernate, wxGetTranslation("Hibernate"));
    m_OptionsMenu.AppendCheckItem(ItemSignOut, wxGetTranslation("Sign out"));
}

void ProgressDialog::ResetDisplay()
{
    for (const int item : {ItemShutdown, ItemHibernate, ItemSignOut})
        m_OptionsMenu.Check(item, false);
    m_AfterCompletion = NoAction;
    m_ActionPending = false;
    m_ViewReportButton->Enable(false);
    m_TimeText->SetLabel(ShownDuration(0));
    m_ElapsedTimer.Start(kTickMilliseconds);
    m_ElapsedLabel->SetLabel(wxGetTranslation("Elapsed:"));
    m_Panel->Layout();
    m_HideTimer.Stop();
    ApplyOpacity(255);
}

void ProgressDialog::Reset()
{
    ResetDisplay();
    m_ElapsedSeconds = 0;
    m_Countdown.Reset();
    m_Finished = false;
    m_CancelButton->SetLabel(wxGetTranslation("Cancel"));
    m_CancelButton->Enable(true);
    // Enter cancels; nothing is suggested while the run goes.
    static_cast<DialogParts::BorderlessButton*>(m_CancelButton)->SetQuietDefault();
    m_Pending.Clear();
    m_FlushTimer.Stop();
    m_Gauge->SetValue(0);
    m_LineList->DeleteAllItems();
    ShowRunning();
}

void ProgressDialog::Schedule()
{
    if (!m_FlushTimer.IsRunning())
        m_FlushTimer.StartOnce(kRepaintMilliseconds);
}

void ProgressDialog::FlushPending()
{
    m_FlushTimer.Stop();
    if (m_Feed)
        m_Feed->Deliver();
    if (!m_Finished)
        ShowDetail(m_CurrentLine);
    if (m_Pending.Empty())
        return;
    const PendingProgress::Batch batch = m_Pending.Take();
    AppendRows(batch.Rows);
    if (batch.Range)
        m_Gauge->SetRange(std::max(1, *batch.Range));
    if (batch.Value)
        m_Gauge->SetValue(ShownGaugeValue(*batch.Value, m_Gauge->GetRange(), m_Finished));
    if (batch.Pulse && !m_Finished)
        m_Gauge->Pulse();
    if (batch.Pulse && !m_Finished)
        m_PercentText->SetLabel(wxString());
    else if (batch.Range || batch.Value)
        ShowPercent();
}

void ProgressDialog::RestartElapsed()
{
    if (m_Finished)
        return;
    m_ElapsedSeconds = 0;
    m_TimeText->SetLabel(ShownDuration(0));
}

void ProgressDialog::ElapsedTick()
{
    m_TimeText->SetLabel(ShownDuration(m_ElapsedSeconds));
    ++m_ElapsedSeconds;
}

void ProgressDialog::HideTick()
{
    if (m_ActionPending) {
        RunAfterCompletionAction();
        return;
    }
    const bool fade = ConfigManager::Get().GetBoolSetting(SettingKey::FadeNotificationsDialog, true);
    const HideCountdown::Step step = m_Countdown.Tick(fade);
    m_TimeText->SetLabel(step.Text);
    ApplyOpacity(step.Opacity);
    if (!step.Hide)
        return;
    wxDialog::Hide();
    m_HideTimer.Stop();
    RunAfterCompletionAction();
}

void ProgressDialog::OnElapsedTimer(wxTimerEvent&) { ElapsedTick(); }
void ProgressDialog::OnTimer(wxTimerEvent&) { HideTick(); }

void ProgressDialog::MarkFinished(bool logSaved)
{
    FlushPending();
    const RunLog::Lists lists = RunLog::ListsOf(*CurrentRun());
    // The report opens once its log saver has written it.
    m_ReportPath = logSaved ? lists.TaskLog : wxString();
    m_Gauge->SetValue(m_Gauge->GetRange());
    ShowPercent();
    // The headline tells the outcome: a full bar would say it again.
    m_Panel->GetSizer()->Show(m_GaugeRow, false, true);
    const RunEnding ending = DescribeRunEnding(ToWindowKind(m_Kind), lists.End, lists.Summary);
    m_HeadlineText->SetLabelText(ending.Headline);
    m_HeadlineIcon->SetBitmap(ProgressRowIcon(EndingIcon(ending.Result)));
    ShowDetail(ending.Counts);
    m_ElapsedTimer.Stop();
    // Nothing is left to cancel: the button closes the window.
    m_CancelButton->SetLabel(wxGetTranslation("Close"));
    m_CancelButton->Enable(true);
    m_ViewReportButton->Enable(!m_ReportPath.empty());
    // Closing is what a finished run asks for: once its log is saved, the default drawn as
    // such; the report is one click away beside it.
    if (logSaved)
        m_CancelButton->SetDefault();
    m_Finished = true;
    m_Panel->Layout();
    ShowNewestRow(m_LineList);
}

// Called by the pump once the run's task log is written. A window that the job's next
// run has already reset shows that run and keeps running.
void ProgressDialog::BeginHideCountdown()
{
    if (CurrentRun()->TaskLogPath().empty())
        return;
    MarkFinished(true);
    m_ElapsedLabel->SetLabel(wxGetTranslation("Hiding in:"));
    m_TimeText->SetLabel(m_Countdown.Remaining());  // not the run's time under the new label
    // The run's rows are all in: the window grows to show them without scrolling.
    ShowAllRows(m_LineList, kMostShownRows);
    RefitRunWindow(this);
    ShowNewestRow(m_LineList);
    m_HideTimer.Start(kTickMilliseconds);
}

// Pausing and resuming act on a finished run's countdown only: a countdown started
// while the run goes on would hide the window and run a power action mid-run.
void ProgressDialog::TogglePause()
{
    if (!m_Finished)
        return;
    if (m_HideTimer.IsRunning())
        m_HideTimer.Stop();
    else
        m_HideTimer.Start(kTickMilliseconds);
}

void ProgressDialog::ChooseAfterCompletion(MenuItem item, bool checked)
{
    for (const int other : {ItemShutdown, ItemHibernate, ItemSignOut})
        m_OptionsMenu.Check(other, checked && other == item);
    m_AfterCompletion = checked ? static_cast<int>(item) - ItemShutdown : NoAction;
}

// The chosen action waits while any backup, restore, test, snapshot or background work
// runs (checked each second), so a power action never cuts a run short.
void ProgressDialog::RunAfterCompletionAction()
{
    const int action = m_AfterCompletion;
    if (action == NoAction) {
        m_ActionPending = false;
        return;
    }
    if (const auto running = FindRunningActivity()) {
        if (!m_ActionPending)
            HB_LOG_DEBUG(wxString::Format("After-completion action of %s waits: a %s runs", m_JobTitle,
                                          RunningActivityWord(*running)));
        m_ActionPending = true;
        m_HideTimer.Start(kTickMilliseconds);
        return;
    }
    m_ActionPending = false;
    m_HideTimer.Stop();
    m_AfterCompletion = NoAction;
    switch (action) {
    case Shutdown:
        // The pump shows the power-action countdown, which can still be cancelled.
        BackupRequestQueues::Get().Push(PowerRequest::Shutdown);
        break;
    case Hibernate:
        if (!PowerControl::Get().Hibernate())
            HB_LOG_DEBUG("Hibernation was refused");
        break;
    case SignOut:
        if (!PowerControl::Get().LogOff())
            HB_LOG_DEBUG("Sign-out was refused");
        break;
    default:
        break;
    }
}

void ProgressDialog::CancelRun(bool confirmed)
{
    // A run that ended while its question was open has nothing left to cancel.
    if (!confirmed || m_Finished)
        return;
    // The lines recorded so far stay in the task log; the cancel is added to them.
    const std::shared_ptr<Run> run = CurrentRun();
    RunLog::Get().AddLine(*run, wxGetTranslation("Canceling."), true);
    FlushPending();
    m_Gauge->SetValue(m_Gauge->GetRange());
    m_CancelButton->SetLabel(wxGetTranslation("Canceling."));
    m_CancelButton->Enable(false);
    run->Cancel();
}

void ProgressDialog::OnCancel(wxCommandEvent&)
{
    // Once the run is over the button closes the window as its close box does: a
    // countdown already started still runs out and its after-completion action still runs.
    if (m_Finished) {
        wxDialog::Hide();
        return;
    }
    TranslatedMessageDialog question(nullptr, wxGetTranslation("Confirm Action:"), " ",
                             wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    question.SetExtendedMessage(m_Kind == RunKind::Backup ? wxGetTranslation("Cancel backup operation?")
                                                          : wxGetTranslation("Cancel restore operation?"));
    CancelRun(question.ShowModal() == wxID_YES);
}

void ProgressDialog::OnDetailsButton(wxCommandEvent&)
{
    m_OptionsMenu.SetLabel(ItemPause, m_HideTimer.IsRunning() ? wxGetTranslation("Pause timer")
                                                              : wxGetTranslation("Resume timer"));
    m_OptionsMenu.Enable(ItemPause, m_Finished);
    m_Panel->PopupMenu(&m_OptionsMenu, m_DetailsButton->GetPosition());
}

void ProgressDialog::OnViewReport(wxCommandEvent&)
{
    OpenReportFile(m_ReportPath);
}

void ProgressDialog::MoveToScreenCorner()
{
    const wxSize size = GetSize();
    if (m_Kind == RunKind::Backup) {
        Move(BackupWindowCorner(size));
        return;
    }
    const ScreenPlacement screen = PrimaryScreenPlacement();
    Move(screen.Right - 2 * size.x + 5, screen.Bottom - size.y - 35);
}

void ProgressDialog::ApplyOpacity(int opacity)
{
    if (CanSetTransparent())
        SetTransparent(static_cast<wxByte>(opacity));
}

// The logger's calls.
void ProgressDialog::RunWindow::SetTitle(const wxString& title) { m_Dialog.wxDialog::SetTitle(title); }
void ProgressDialog::RunWindow::PresentRun(bool visible)
{
    PresentRunWindow(m_Dialog, visible, [this] { m_Dialog.MoveToScreenCorner(); }, m_Dialog.m_Panel,
                     {m_Dialog.m_ViewReportButton, m_Dialog.m_CancelButton, m_Dialog.m_DetailsButton});
}
void ProgressDialog::RunWindow::BringForward() { BringRunWindowForward(m_Dialog); }
void ProgressDialog::RunWindow::Withdraw() { m_Dialog.wxDialog::Hide(); }
void ProgressDialog::RunWindow::YieldToNewer() { m_Dialog.SetWindowStyleFlag(wxDEFAULT_DIALOG_STYLE); }
void ProgressDialog::RunWindow::Destroy() { m_Dialog.wxDialog::Destroy(); }
void ProgressDialog::RunWindow::Reset() { m_Dialog.Reset(); }
std::shared_ptr<RunListener> ProgressDialog::RunWindow::Follow(std::shared_ptr<Run> run)
{
    return m_Dialog.Follow(std::move(run));
}
void ProgressDialog::RunWindow::AddLogLine(const wxString& text, bool asRow)
{
    // The task log's copy of every line is RunLog's; the newest line shows as the run's
    // current step, and only rows go into the list.
    m_Dialog.m_CurrentLine = text;
    if (asRow)
        m_Dialog.m_Pending.AddRow(text, RowIcon::Header);
    m_Dialog.Schedule();
}
void ProgressDialog::RunWindow::QueueText(const wxString&) {}  // a task-log text (RunLog keeps it)
void ProgressDialog::RunWindow::SetRange(int range)
{
    m_Dialog.m_Pending.SetRange(range);
    m_Dialog.Schedule();
}
void ProgressDialog::RunWindow::SetValue(int value)
{
    m_Dialog.m_Pending.SetValue(value);
    m_Dialog.Schedule();
}
void ProgressDialog::RunWindow::Pulse()
{
    m_Dialog.m_Pending.Pulse();
    m_Dialog.Schedule();
}
void ProgressDialog::RunWindow::RestartElapsed() { m_Dialog.RestartElapsed(); }
void ProgressDialog::RunWindow::BeginHideCountdown() { m_Dialog.BeginHideCountdown(); }
