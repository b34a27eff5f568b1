#include "interface/progress/TestDialog.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dataview.h>
#include <wx/intl.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "core/common/Formatting.h"
#include "core/restore/TestRunLog.h"
#include "core/settings/ConfigManager.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/PathRenderer.h"
#include "interface/common/ReportOpening.h"
#include "interface/progress/ProgressWindowLook.h"
#include "interface/progress/RunWindowPresentation.h"

namespace {

using DialogParts::kTickMilliseconds;
constexpr int kRepaintMilliseconds = 250;

}  // namespace

wxString TestDialog::ShownBackupPath(const wxString& path, const wxDC& dc, int width)
{
    if (dc.GetTextExtent(path).x <= width)
        return path;
    // The file name whole, and the folder cut in its middle: its start says which drive or
    // data folder, its end which job.
    const size_t slash = path.find_last_of('/');
    if (slash != wxString::npos && slash > 0 && slash + 1 < path.length()) {
        const wxString name = path.Mid(slash);  // with its slash
        const int room = width - dc.GetTextExtent(name).x;
        const wxString folder = path.Left(slash);
        for (size_t kept = folder.length() - 1; kept >= 2 && room > 0; --kept) {
            const size_t head = (kept + 1) / 2;
            const wxString shown = folder.Left(head) + wxString(wxUniChar(0x2026)) + folder.Right(kept - head) + name;
            if (dc.GetTextExtent(shown).x <= width)
                return shown;
        }
    }
    return PathRenderer::ShownText(path, dc, width);
}

TestDialog::TestDialog(wxWindow* parent, const wxString& caption, const wxString& jobTitle,
                       const wxString& backupFile)
    : TestDialogBase(parent), m_JobTitle(jobTitle)
{
    m_FlushTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FlushPending(); }, m_FlushTimer.GetId());
    Reset();
    m_BackupText->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        ShowBackupPath();
    });
    SetBackupPath(backupFile);
    SetTitle(caption);
    MoveToScreenCorner();
}

TestDialog::~TestDialog() { m_FlushTimer.Stop(); }

wxString TestDialog::GetBackupText() const { return m_BackupPath; }
wxString TestDialog::GetShownBackupText() const { return m_BackupText->GetValue(); }

void TestDialog::SetBackupPath(const wxString& path)
{
    m_BackupPath = path;
    m_BackupText->SetToolTip(path);
    // The field asks for the whole path; the window gives it as far as the screen allows.
    const int want = m_BackupText->GetSizeFromTextSize(m_BackupText->GetTextExtent(path).x).x;
    m_BackupText->SetMinSize(wxSize(std::min(want, FromDIP(900)), -1));
    if (IsShown())  // a hidden window's rows cannot be asked for their place: it refits as it shows
        RefitRunWindow(this);
    ShowBackupPath();
}

void TestDialog::ShowBackupPath()
{
    // The field's own frame and padding around its text.
    constexpr int kProbe = 100;
    const int padding = m_BackupText->GetSizeFromTextSize(kProbe).x - kProbe;
    const int room = m_BackupText->GetSize().x - std::max(padding, 0);
    wxClientDC dc(m_BackupText);
    dc.SetFont(m_BackupText->GetFont());
    const wxString shown = room > 0 ? ShownBackupPath(m_BackupPath, dc, room) : m_BackupPath;
    if (shown != m_BackupText->GetValue())
        m_BackupText->ChangeValue(shown);
}
wxString TestDialog::GetElapsedLabel() const { return m_ElapsedLabel->GetLabel(); }
wxString TestDialog::GetHeadline() const { return m_HeadlineText->GetLabelText(); }
wxString TestDialog::GetDetail() const { return m_DetailText->GetLabelText(); }
wxString TestDialog::GetPercent() const { return m_PercentText->GetLabel(); }

void TestDialog::ShowPercent() { m_PercentText->SetLabel(GaugePercent(m_Gauge->GetValue(), m_Gauge->GetRange())); }

void TestDialog::ShowRunning()
{
    m_HeadlineText->SetLabelText(RunningHeadline(RunWindowKind::Test, m_JobTitle));
    m_HeadlineIcon->SetBitmap(RunningHeadlineIcon());
    GetSizer()->Show(m_GaugeRow, true, true);
    ShowAllRows(m_LineList, 0);
    static_cast<DialogParts::BorderlessButton*>(m_CloseButton)->SetQuietDefault();
    m_CurrentLine.clear();
    ShowDetail(wxString());
    m_Gauge->SetRange(100);
    m_Gauge->SetValue(0);
    m_PercentText->SetLabel(wxString());
}

void TestDialog::ShowDetail(const wxString& text)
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

void TestDialog::Reset()
{
    m_HideTimer.Stop();
    m_Countdown.Reset();
    m_ResultRows.Reset();
    m_ElapsedLabel->SetLabel(wxGetTranslation("Elapsed:"));
    m_TimeText->SetLabel(ShownDuration(0));
    Layout();
    m_ViewReportButton->Enable(false);
    m_ReportPath.clear();
    m_Pending.Clear();
    m_FlushTimer.Stop();
    m_LineList->DeleteAllItems();
    m_RowMarks.Reset();
    m_RowCount = 0;
    m_RowIcons.clear();
    m_ElapsedSeconds = 0;
    m_ElapsedTimer.Start(kTickMilliseconds);
    ApplyOpacity(255);
    ShowRunning();
}

void TestDialog::AddRow(const wxString& text, std::optional<bool> result)
{
    m_Pending.AddRow(text, m_RowMarks.Added(m_RowCount++, text, result));
    Schedule();
}

RowIcon TestDialog::GetRowIcon(int row) const
{
    return row >= 0 && row < static_cast<int>(m_RowIcons.size()) ? m_RowIcons[static_cast<size_t>(row)]
                                                                   : RowIcon::Header;
}

void TestDialog::Schedule()
{
    if (!m_FlushTimer.IsRunning())
        m_FlushTimer.StartOnce(kRepaintMilliseconds);
}

void TestDialog::FlushPending()
{
    m_FlushTimer.Stop();
    if (m_ElapsedTimer.IsRunning())
        ShowDetail(m_CurrentLine);
    const PendingProgress::Batch batch = m_Pending.Take();
    if (batch.Range)
        m_Gauge->SetRange(std::max(1, *batch.Range));
    if (batch.Value)
        m_Gauge->SetValue(ShownGaugeValue(*batch.Value, m_Gauge->GetRange(), !m_ElapsedTimer.IsRunning()));
    if (batch.Range || batch.Value)
        ShowPercent();
    if (batch.Rows.empty())
        return;
    m_LineList->Freeze();
    for (const PendingProgress::Row& row : batch.Rows) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(wxDataViewIconText(row.Text, ProgressRowIcon(row.Icon))));
        m_LineList->AppendItem(values);
        m_RowIcons.push_back(row.Icon);
    }
    m_LineList->Thaw();
    // The newest row stays in sight while the test adds rows.
    ShowNewestRow(m_LineList);
}

// The test ended: its outcome shows at once, its report once the log saver is done.
void TestDialog::NoteEnded()
{
    if (!m_ElapsedTimer.IsRunning())
        return;
    const TestRunLog::Lists lists = FollowedLists();
    if (lists.End)
        ShowEnd(lists);
}

// The lists of the run this window follows; empty when it follows none, or once the job's
// next test took that run's place.
TestRunLog::Lists TestDialog::FollowedLists() const
{
    const std::shared_ptr<Run> run = m_Run.lock();
    return run ? TestRunLog::Get().Copy(*run) : TestRunLog::Lists{};
}

// The log saver is done: the report opens once the followed run names its task log
// (a test started since has taken its place, and then this window shows that test). A test
// whose end did not show yet shows it now.
void TestDialog::NoteLogSaved()
{
    const TestRunLog::Lists lists = FollowedLists();
    if (lists.TaskLog.empty())
        return;
    if (m_ElapsedTimer.IsRunning())
        ShowEnd(lists);
    m_ReportPath = lists.TaskLog;
}

void TestDialog::ShowEnd(const TestRunLog::Lists& lists)
{
    m_ElapsedSeconds = 0;
    m_ElapsedTimer.Stop();
    FlushPending();  // what waits shows as the end's: the bar full, no file under test
    // The test's outcome and counts lead the window, above the rows.
    const RunEnding ending = DescribeRunEnding(RunWindowKind::Test, lists.End, lists.Summary);
    m_HeadlineText->SetLabelText(ending.Headline);
    m_HeadlineIcon->SetBitmap(ProgressRowIcon(EndingIcon(ending.Result)));
    ShowDetail(ending.Counts);
    m_Gauge->SetValue(m_Gauge->GetRange());
    ShowPercent();
    // The headline tells the outcome: a full bar would say it again.
    GetSizer()->Show(m_GaugeRow, false, true);
    MarkOutcomeRow(EndingIcon(ending.Result));
    RefitRunWindow(this);
    ShowNewestRow(m_LineList);
}

// The line that tells how the test went shows the outcome's mark.
void TestDialog::MarkOutcomeRow(RowIcon icon)
{
    FlushPending();
    const std::optional<int> row = m_RowMarks.OutcomeRow();
    if (!row || *row >= static_cast<int>(m_RowIcons.size()) || icon == RowIcon::Header)
        return;
    wxVariant value;
    m_LineList->GetValue(value, static_cast<unsigned>(*row), 0);
    wxDataViewIconText was;
    was << value;
    const wxDataViewIconText shown(was.GetText(), ProgressRowIcon(icon));
    m_LineList->SetValue(wxVariant(shown), static_cast<unsigned>(*row), 0);
    m_RowIcons[static_cast<size_t>(*row)] = icon;
}

void TestDialog::HideTick()
{
    const bool fade = ConfigManager::Get().GetBoolSetting(SettingKey::FadeNotificationsDialog, true);
    const HideCountdown::Step step = m_Countdown.Tick(fade);
    m_TimeText->SetLabel(step.Text);
    ApplyOpacity(step.Opacity);
    if (!step.Hide)
        return;
    wxDialog::Hide();
    m_HideTimer.Stop();
}

void TestDialog::OnElapsedTimer(wxTimerEvent&)
{
    // Until the test names the entries it tests, the bar shows that it works.
    if (m_PercentText->GetLabel().empty())
        m_Gauge->Pulse();
    m_TimeText->SetLabel(ShownDuration(m_ElapsedSeconds));
    ++m_ElapsedSeconds;
}

void TestDialog::OnTimer(wxTimerEvent&) { HideTick(); }

void TestDialog::OnClose(wxCommandEvent&) { wxDialog::Hide(); }

void TestDialog::OnViewReport(wxCommandEvent&)
{
    OpenReportFile(m_ReportPath);
}

void TestDialog::MoveToScreenCorner()
{
    const ScreenPlacement screen = PrimaryScreenPlacement();
    Move(5, screen.Bottom - GetSize().y - 35);
}

void TestDialog::ApplyOpacity(int opacity)
{
    if (CanSetTransparent())
        SetTransparent(static_cast<wxByte>(opacity));
}

void TestDialog::TestWindow::SetTitle(const wxString& title) { m_Dialog.wxDialog::SetTitle(title); }
void TestDialog::TestWindow::PresentRun(bool visible)
{
    if (visible)
        RefitRunWindow(&m_Dialog);
    PresentRunWindow(m_Dialog, visible, [this] { m_Dialog.MoveToScreenCorner(); }, &m_Dialog,
                     {m_Dialog.m_ViewReportButton, m_Dialog.m_CloseButton});
    m_Dialog.m_BackupText->SetBackgroundColour(m_Dialog.GetBackgroundColour());
}
void TestDialog::TestWindow::BringForward() { BringRunWindowForward(m_Dialog); }
void TestDialog::TestWindow::Withdraw() { m_Dialog.wxDialog::Hide(); }
void TestDialog::TestWindow::YieldToNewer() { m_Dialog.SetWindowStyleFlag(wxDEFAULT_DIALOG_STYLE); }
void TestDialog::TestWindow::Destroy() { m_Dialog.wxDialog::Destroy(); }
void TestDialog::TestWindow::SetBackupFile(const wxString& path) { m_Dialog.SetBackupPath(path); }
void TestDialog::TestWindow::Reset() { m_Dialog.Reset(); }
void TestDialog::TestWindow::AddHeaderLine(const wxString& text, bool asRow)
{
    m_Dialog.m_CurrentLine = text;
    if (asRow)
        m_Dialog.AddRow(text, std::nullopt);
    else
        m_Dialog.Schedule();
}
void TestDialog::TestWindow::SetRange(int range)
{
    m_Dialog.m_Pending.SetRange(range);
    m_Dialog.Schedule();
}
void TestDialog::TestWindow::SetValue(int value)
{
    m_Dialog.m_Pending.SetValue(value);
    m_Dialog.Schedule();
}
void TestDialog::TestWindow::AddResultLine(const wxString& text, bool success)
{
    m_Dialog.m_CurrentLine = text;
    const ResultRows::Decision decision = m_Dialog.m_ResultRows.Add(success);
    if (decision.Marker)
        m_Dialog.AddRow(wxGetTranslation("Testing more files."), std::nullopt);
    else if (decision.AddRow)
        m_Dialog.AddRow(text, success);
}
void TestDialog::TestWindow::QueueText(const wxString&) {}  // a task-log text (TestRunLog keeps it)
bool TestDialog::TestWindow::IsElapsedTimerRunning() const { return m_Dialog.m_ElapsedTimer.IsRunning(); }
void TestDialog::TestWindow::Follow(const std::shared_ptr<Run>& run) { m_Dialog.m_Run = run; }
void TestDialog::TestWindow::MarkEnded() { m_Dialog.NoteEnded(); }
void TestDialog::TestWindow::MarkLogSaved() { m_Dialog.NoteLogSaved(); }
void TestDialog::TestWindow::EnableViewReport()
{
    m_Dialog.FlushPending();
    m_Dialog.m_ViewReportButton->Enable(!m_Dialog.m_ReportPath.empty());
    // The test is over: closing is the default, drawn as such; the report is beside it.
    m_Dialog.m_CloseButton->SetDefault();
}
void TestDialog::TestWindow::BeginHideCountdown()
{
    if (m_Dialog.m_ElapsedTimer.IsRunning())
        return;  // the job's next test runs in the window
    m_Dialog.m_ElapsedLabel->SetLabel(wxGetTranslation("Hiding in:"));
    m_Dialog.m_TimeText->SetLabel(m_Dialog.m_Countdown.Remaining());  // not the test's time under the new label
    // The test's rows are all in: the window grows to show them without scrolling.
    ShowAllRows(m_Dialog.m_LineList, kMostShownRows);
    RefitRunWindow(&m_Dialog);
    m_Dialog.m_HideTimer.Start(kTickMilliseconds);
}
