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

TestDialogBase::TestDialogBase(wxWindow* parent)
{
    InitSettingsDialogBaseBitmaps();
    Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
           "TestDialogBase");
    SetIcons(LoadSettingsDialogIcons("TestDialogIcon"));
    SetMinClientSize(wxSize(466, 280));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int border = FromDIP(12);
    const int gap = FromDIP(6);

    auto* headline = new wxBoxSizer(wxHORIZONTAL);
    m_HeadlineIcon = new wxStaticBitmap(this, wxID_ANY, ProgressRowIcon(RowIcon::Header));
    headline->Add(m_HeadlineIcon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_HeadlineText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                      wxST_ELLIPSIZE_END);
    m_HeadlineText->SetFont(UiFont(13, wxFONTWEIGHT_BOLD));
    headline->Add(m_HeadlineText, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(headline, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    // Paths are cut in their middle, so the file's name stays readable.
    m_DetailText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE);
    m_DetailText->SetFont(UiFont(11));
    m_DetailText->SetMinSize(wxSize(FromDIP(300), -1));
    sizer->Add(m_DetailText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    auto* gaugeRow = new wxBoxSizer(wxHORIZONTAL);
    m_Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    gaugeRow->Add(m_Gauge, 1, wxALIGN_CENTER_VERTICAL);
    m_PercentText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_PercentText->SetFont(UiFont(11));
    m_PercentText->SetMinSize(wxSize(m_PercentText->GetTextExtent("100%").x + gap, -1));
    gaugeRow->Add(m_PercentText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    sizer->Add(gaugeRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    m_BackupText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_BackupText->SetFont(UiFont(11));
    sizer->Add(m_BackupText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    m_LineList = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxDV_NO_HEADER | wxDV_ROW_LINES);
    m_LineList->SetFont(UiFont(11));
    m_LineList->AppendIconTextColumn(wxString(), wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT,
                                     wxDATAVIEW_COL_RESIZABLE);
    m_LineList->SetMinSize(wxSize(-1, FromDIP(120)));
    sizer->Add(m_LineList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_ElapsedLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("Elapsed:"));
    m_ElapsedLabel->SetFont(UiFont(11));
    row->Add(m_ElapsedLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_TimeText = new wxStaticText(this, wxID_ANY, wxString());
    m_TimeText->SetFont(UiFont(11));
    m_TimeText->SetMinSize(wxSize(m_TimeText->GetTextExtent("000:00:00").x, -1));
    row->Add(m_TimeText, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    m_ViewReportButton = new DialogParts::BorderlessButton(this, wxGetTranslation("View report"));
    row->Add(m_ViewReportButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    m_CloseButton = new DialogParts::BorderlessButton(this, wxGetTranslation("Close"));
    row->Add(m_CloseButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    sizer->Add(row, 0, wxEXPAND | wxALL, border);

    SetSizer(sizer);
    Fit();
    wxSize client = GetClientSize();
    client.IncTo(wxSize(466, 280));
    SetClientSize(client);
    CentreOnParent();

    m_ElapsedTimer.SetOwner(this);
    m_HideTimer.SetOwner(this);
    m_ViewReportButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnViewReport(event); });
    m_CloseButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnClose(event); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnElapsedTimer(event); }, m_ElapsedTimer.GetId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnTimer(event); }, m_HideTimer.GetId());
    m_ElapsedTimer.Start(kTickMilliseconds);
    m_HideTimer.Start(kTickMilliseconds);
}

TestDialogBase::~TestDialogBase()
{
    m_ElapsedTimer.Stop();
    m_HideTimer.Stop();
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
    ReserveEndingRoom(this, m_DetailText, WidestEndingCounts(RunWindowKind::Test));
    MoveToScreenCorner();
}

TestDialog::~TestDialog() { m_FlushTimer.Stop(); }

wxString TestDialog::GetBackupText() const { return m_BackupPath; }
wxString TestDialog::GetShownBackupText() const { return m_BackupText->GetValue(); }

void TestDialog::SetBackupPath(const wxString& path)
{
    m_BackupPath = path;
    m_BackupText->SetToolTip(path);
    ShowBackupPath();
}

void TestDialog::ShowBackupPath()
{
    // As the lists show paths: the folder's start, an ellipsis and the whole file name.
    // The field's own frame and padding around its text.
    constexpr int kProbe = 100;
    const int padding = m_BackupText->GetSizeFromTextSize(kProbe).x - kProbe;
    const int room = m_BackupText->GetSize().x - std::max(padding, 0);
    wxClientDC dc(m_BackupText);
    dc.SetFont(m_BackupText->GetFont());
    const wxString shown = room > 0 ? PathRenderer::ShownText(m_BackupPath, dc, room) : m_BackupPath;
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
    m_HeadlineIcon->SetBitmap(ProgressRowIcon(RowIcon::Header));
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
    m_Pending.Clear();
    m_FlushTimer.Stop();
    m_LineList->DeleteAllItems();
    m_ElapsedSeconds = 0;
    m_ElapsedTimer.Start(kTickMilliseconds);
    ApplyOpacity(255);
    ShowRunning();
}

void TestDialog::AddRow(const wxString& text, RowIcon icon)
{
    m_Pending.AddRow(text, icon);
    Schedule();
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
        m_Gauge->SetValue(std::clamp(*batch.Value, 0, m_Gauge->GetRange()));
    if (batch.Range || batch.Value)
        ShowPercent();
    if (batch.Rows.empty())
        return;
    m_LineList->Freeze();
    for (const PendingProgress::Row& row : batch.Rows) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(wxDataViewIconText(row.Text, ProgressRowIcon(row.Icon))));
        m_LineList->AppendItem(values);
    }
    m_LineList->Thaw();
    // The newest row stays in sight while the test adds rows.
    m_LineList->EnsureVisible(m_LineList->RowToItem(m_LineList->GetItemCount() - 1));
}

// The log saver is done: the test ended once the job's test log names its task log
// (a test started since has emptied it, and then this window shows that test).
void TestDialog::NoteLogSaved()
{
    if (!m_ElapsedTimer.IsRunning())
        return;
    const TestRunLog::Lists lists = TestRunLog::Get().Copy(m_JobTitle);
    if (lists.TaskLog.empty())
        return;
    m_ReportPath = lists.TaskLog;
    m_ElapsedSeconds = 0;
    m_ElapsedTimer.Stop();
    // The test's outcome and counts lead the window, above the rows.
    const RunEnding ending = DescribeRunEnding(RunWindowKind::Test, lists.End, lists.Summary);
    m_HeadlineText->SetLabelText(ending.Headline);
    m_HeadlineIcon->SetBitmap(ProgressRowIcon(EndingIcon(ending.Result)));
    ShowDetail(ending.Counts);
    m_Gauge->SetValue(m_Gauge->GetRange());
    ShowPercent();
    RefitRunWindow(this);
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
    PresentRunWindow(m_Dialog, visible, [this] { m_Dialog.MoveToScreenCorner(); }, &m_Dialog,
                     {m_Dialog.m_ViewReportButton, m_Dialog.m_CloseButton});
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
        m_Dialog.AddRow(text, RowIcon::Header);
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
        m_Dialog.AddRow(wxGetTranslation("Testing more files."), RowIcon::Header);
    else if (decision.AddRow)
        m_Dialog.AddRow(text, success ? RowIcon::Success : RowIcon::Error);
}
void TestDialog::TestWindow::QueueText(const wxString&) {}  // a task-log text (TestRunLog keeps it)
bool TestDialog::TestWindow::IsElapsedTimerRunning() const { return m_Dialog.m_ElapsedTimer.IsRunning(); }
void TestDialog::TestWindow::MarkLogSaved() { m_Dialog.NoteLogSaved(); }
void TestDialog::TestWindow::EnableViewReport()
{
    m_Dialog.FlushPending();
    m_Dialog.m_ViewReportButton->Enable(!m_Dialog.m_ReportPath.empty());
}
void TestDialog::TestWindow::BeginHideCountdown()
{
    if (m_Dialog.m_ElapsedTimer.IsRunning())
        return;  // the job's next test runs in the window
    m_Dialog.m_ElapsedLabel->SetLabel(wxGetTranslation("Hiding in:"));
    m_Dialog.Layout();
    m_Dialog.m_HideTimer.Start(kTickMilliseconds);
}
