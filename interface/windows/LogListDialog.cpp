#include "interface/windows/LogListDialog.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/translation.h>

#include "core/common/Formatting.h"
#include "core/jobs/Operation.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"
#include "interface/common/ReportOpening.h"

namespace {

constexpr int kLogFileColumn = 4;
const std::vector<CellFit> kLogColumnFits = {CellFit::Whole, CellFit::Whole, CellFit::Whole, CellFit::Whole,
                                          CellFit::CutMiddle};

}  // namespace

LogListDialogBase::LogListDialogBase(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(656, 290),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "LogListDialogBase")
{
    SetIcons(LoadAppIcons());
    SetMinClientSize(wxSize(650, 290));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_TitleLabel = new wxStaticText(this, wxID_ANY, title);
    m_TitleLabel->SetFont(UiFont(12));
    top->Add(m_TitleLabel, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // A frameless read-only field that never takes the focus reads as the range it shows, not as
    // a field to type in.
    m_RangeField = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxTE_READONLY | wxTE_CENTRE | wxBORDER_NONE);
    m_RangeField->DisableFocusFromKeyboard();
    m_RangeField->SetFont(UiFont(12, wxFONTWEIGHT_BOLD));
    m_RangeField->SetMinSize(wxSize(ConvertDialogToPixels(wxSize(200, -1)).GetWidth(), -1));
    top->Add(m_RangeField, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_ToolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_TEXT | wxAUI_TB_PLAIN_BACKGROUND);
    m_ToolBar->AddTool(kDateRangeTool, _("Select Date Range"), LoadAppFrameBitmap("TodaySchedule"), wxNullBitmap,
                       wxITEM_NORMAL, _("Select Date Range"), wxString(), nullptr);
    m_ToolBar->Realize();
    top->Add(m_ToolBar, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sizer->Add(top, 0, wxEXPAND);

    m_List = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES);
    m_List->SetFont(UiFont(11));
    const int flags = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_REORDERABLE;
    m_List->AppendTextColumn(_("Began"), wxDATAVIEW_CELL_INERT, 200, wxALIGN_CENTER, flags);
    m_List->AppendTextColumn(_("Operation"), wxDATAVIEW_CELL_INERT, 200, wxALIGN_CENTER, flags);
    m_List->AppendTextColumn(_("Duration"), wxDATAVIEW_CELL_INERT, 150, wxALIGN_CENTER, flags);
    m_List->AppendTextColumn(_("Status"), wxDATAVIEW_CELL_INERT, 200, wxALIGN_CENTER, flags);
    m_List->AppendTextColumn(_("Log file"), wxDATAVIEW_CELL_INERT, 100, wxALIGN_LEFT, flags);
    m_List->SetRowHeight(50);
    sizer->Add(m_List, 1, wxALL | wxEXPAND, 5);

    auto* foot = new wxBoxSizer(wxHORIZONTAL);
    foot->AddStretchSpacer();
    m_CloseButton = new DialogParts::BorderlessButton(this, _("Close"));
    foot->Add(m_CloseButton, 0, wxALL, 5);
    sizer->Add(foot, 0, wxEXPAND);
    SetSizer(DialogParts::WithWindowBorder(this, sizer));
    SetSize(FromDIP(wxSize(920, 560)));
    Layout();
    CentreOnParent();

    m_ToolBar->Bind(wxEVT_TOOL, &LogListDialogBase::OnDateRange, this, kDateRangeTool);
    m_List->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &LogListDialogBase::OnItemActivated, this);
    m_List->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &LogListDialogBase::OnItemContextMenu, this);
    m_CloseButton->Bind(wxEVT_BUTTON, &LogListDialogBase::OnClose, this);
    RegisterAndRestore(this);
    Layout();
    // What the first four columns show at their widest; the log file's path takes what is left.
    std::vector<ColumnContent> contents(5);
    contents[0].Texts = {FormatDateTime(wxDateTime(28, wxDateTime::Dec, 2026, 22, 58))};
    contents[1].Texts = {Operation::ShownName("Differential Backup Creation"),
                         Operation::ShownName("Incremental Backup Restore")};
    contents[2].Texts = {ShownDuration(23 * 3600 + 59 * 60)};
    contents[3].Texts = {_("Completed Successfully")};
    contents[4].Fit = CellFit::CutMiddle;
    FitListColumns(m_List, {200, 200, 150, 200, 100}, contents);
    FitListToRows(m_List, kLogColumnFits);
}

LogListDialogBase::~LogListDialogBase()
{
    SaveAndUnregister(this);
}

LogListDialog::LogListDialog(wxWindow* parent, const Job& job, RangeChooser chooseRange)
    : LogListDialogBase(parent, wxString::Format(_("History: \"%s\""), job.Title)),
      m_Job(job),
      m_History(job.Title),
      m_ChooseRange(std::move(chooseRange))
{
    ApplySchemeBackground(this);
    ApplySchemeBackground(m_ToolBar);
    ApplyAccentBackground(m_CloseButton);
    m_RangeField->SetBackgroundColour(GetBackgroundColour());
    Refresh();
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this] { WidenForPaths(); });
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenSelectedLog(); }, kOpenCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { DeleteSelectedLog(); }, kDeleteCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { DeleteAllLogs(); }, kDeleteAllCommand);
}

void LogListDialog::FillWithLogs()
{
    m_History.Fill();
    ShowRows();
}

void LogListDialog::ShowRows()
{
    m_List->Freeze();
    m_List->DeleteAllItems();
    for (const LogHistoryRow& row : m_History.Rows()) {
        wxVector<wxVariant> cells;
        cells.push_back(wxVariant(FormatDateTime(row.Began)));
        // The record keeps the words of the language it was written in.
        cells.push_back(wxVariant(Operation::ShownName(row.Entry.Execution)));
        cells.push_back(wxVariant(ShownStoredDuration(row.Entry.Duration)));
        cells.push_back(wxVariant(Operation::ShownCompletionText(row.Entry.Status)));
        cells.push_back(wxVariant(row.Entry.File));
        m_List->AppendItem(cells);
    }
    m_List->Thaw();
    RefitListToRows(m_List, kLogColumnFits);
    WidenForPaths();
}

void LogListDialog::WidenForPaths()
{
    wxDataViewColumn* column = m_List->GetColumn(kLogFileColumn);
    if (!column || !IsShown())
        return;
    int widest = 0;
    for (int row = 0; row < m_List->GetItemCount(); ++row)
        widest = std::max(widest, m_List->GetTextExtent(m_List->GetTextValue(row, kLogFileColumn)).x);
    // Room for the cell's own padding.
    const int missing = widest + FromDIP(16) - column->GetWidth();
    if (missing <= 0)
        return;
    DialogParts::WidenWithinScreen(this, missing);
}

void LogListDialog::ShowDays(const wxDateTime& first, const wxDateTime& last)
{
    m_Range = DateRange::Days(first, last);
    m_History.SetRange(m_Range.GetStart(), m_Range.GetEnd());
    FillWithLogs();
    ShowRangeText();
}

void LogListDialog::ShowRangeText()
{
    m_RangeField->SetValue(m_Range.Describe());
    m_ToolBar->Refresh();
}

void LogListDialog::OnDateRange(wxCommandEvent& event)
{
    // The selector always opens on its first preset.
    wxDateTime first, last;
    if (m_ChooseRange && m_ChooseRange(first, last)) {
        ShowDays(first, last);
        return;
    }
    ShowRangeText();
}

wxString LogListDialog::SelectedLogFile() const
{
    const int row = m_List->GetSelectedRow();
    return row == wxNOT_FOUND ? wxString() : m_List->GetTextValue(row, kLogFileColumn);
}

void LogListDialog::OpenSelectedLog()
{
    OpenReportFile(SelectedLogFile());
}

void LogListDialog::OnItemContextMenu(wxDataViewEvent& event)
{
    if (!event.GetItem().IsOk())
        return;
    wxMenu menu;
    const struct {
        int id;
        const char* text;
        const char* picture;
    } items[] = {{kOpenCommand, wxTRANSLATE("Open"), "Notifications"},
                 {kDeleteCommand, "Delete", "DeleteLog"},
                 {kDeleteAllCommand, "Delete all", "DeleteAllLogs"}};
    for (const auto& item : items) {
        auto* entry = new wxMenuItem(&menu, item.id, wxGetTranslation(item.text));
        entry->SetBitmap(LoadAppFrameBitmap(item.picture));
        menu.Append(entry);
    }
    PopupMenu(&menu);
}

bool LogListDialog::Confirm(const wxString& question) const
{
    wxMessageDialog dialog(nullptr, _("Confirm Action:"), " ", wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    dialog.SetExtendedMessage(question);
    return dialog.ShowModal() != wxID_NO;
}

void LogListDialog::DeleteSelectedLog()
{
    const wxString file = SelectedLogFile();
    if (file.empty() || !Confirm(_("Permanently delete selected log file?")))
        return;
    if (!m_History.DeleteLog(file))
        wxLogSysError(_("can't remove file '%s'"), file);
    ShowRows();
}

void LogListDialog::DeleteAllLogs()
{
    if (!Confirm(_("Permanently delete all log files?")))
        return;
    m_History.DeleteAll();
    m_List->DeleteAllItems();
}
