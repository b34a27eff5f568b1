#include "interface/windows/LogListDialogBase.h"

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
#include "interface/common/PathRenderer.h"
#include "interface/common/ReportOpening.h"

LogListDialogBase::LogListDialogBase(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(656, 290),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "LogListDialogBase")
{
    SetIcons(LoadAppIcons());
    SetMinClientSize(wxSize(650, 290));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_TitleLabel = new wxStaticText(this, wxID_ANY, title);
    m_TitleLabel->SetFont(UiFont(12, wxFONTWEIGHT_BOLD));  // the window's heading
    top->Add(m_TitleLabel, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The range shown, labelled so it reads as the list's range and not as a second heading:
    // a frameless read-only field that never takes the focus, in the list's weight, set
    // against the tool that changes it; it starts as wide as the widest range it shows.
    m_RangeLabel = new wxStaticText(this, wxID_ANY, _("Period:"));
    m_RangeLabel->SetFont(UiFont(11));
    top->Add(m_RangeLabel, 0, wxTOP | wxBOTTOM | wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
    m_RangeField = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxTE_READONLY | wxTE_LEFT | wxBORDER_NONE);
    m_RangeField->DisableFocusFromKeyboard();
    m_RangeField->SetFont(UiFont(11));
    const wxString widestRange =
        ShownDateRange(wxDateTime(28, wxDateTime::Dec, 2026), wxDateTime(28, wxDateTime::Dec, 2027));
    m_RangeField->SetMinSize(wxSize(m_RangeField->GetTextExtent(widestRange).x + FromDIP(24), -1));
    top->Add(m_RangeField, 0, wxTOP | wxBOTTOM | wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
    m_ToolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_TEXT | wxAUI_TB_PLAIN_BACKGROUND);
    m_ToolBar->AddTool(kDateRangeTool, _("Select Date Range"), LoadAppFrameBitmap("TodaySchedule"), wxNullBitmap,
                       wxITEM_NORMAL, _("Select Date Range"), wxString(), nullptr);
    m_ToolBar->Realize();
    top->Add(m_ToolBar, 0, wxTOP | wxBOTTOM | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
    sizer->Add(top, 0, wxEXPAND);

    m_List = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES);
    m_List->SetFont(UiFont(11));
    const int flags = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_REORDERABLE;
    // Every cell starts where its header does, as in the main window's lists.
    m_List->AppendTextColumn(_("Began"), wxDATAVIEW_CELL_INERT, 200, wxALIGN_LEFT, flags);
    m_List->AppendTextColumn(_("Operation"), wxDATAVIEW_CELL_INERT, 200, wxALIGN_LEFT, flags);
    m_List->AppendTextColumn(_("Duration"), wxDATAVIEW_CELL_INERT, 150, wxALIGN_LEFT, flags);
    m_List->AppendTextColumn(_("Status"), wxDATAVIEW_CELL_INERT, 200, wxALIGN_LEFT, flags);
    // A cut path keeps its file name, which tells the runs apart.
    m_List->AppendColumn(new wxDataViewColumn(_("Log file"), new PathRenderer, 4, 100, wxALIGN_LEFT, flags),
                         "string");
    m_List->SetRowHeight(50);
    sizer->Add(m_List, 1, wxALL | wxEXPAND, 5);

    auto* foot = new wxBoxSizer(wxHORIZONTAL);
    foot->AddStretchSpacer();
    m_CloseButton = new DialogParts::BorderlessButton(this, _("Close"));
    m_CloseButton->SetDefault();  // the window's only way out
    foot->Add(m_CloseButton, 0, wxALL, 5);
    m_CloseButton->SetDefault();  // the window's one way on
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
