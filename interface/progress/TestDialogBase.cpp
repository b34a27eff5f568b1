#include "interface/progress/TestDialogBase.h"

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
    m_HeadlineIcon = new wxStaticBitmap(this, wxID_ANY, RunningHeadlineIcon());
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
    m_GaugeRow = gaugeRow;
    gaugeRow->Add(m_Gauge, 1, wxALIGN_CENTER_VERTICAL);
    m_PercentText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_PercentText->SetFont(UiFont(11));
    m_PercentText->SetMinSize(wxSize(m_PercentText->GetTextExtent("100%").x + gap, -1));
    gaugeRow->Add(m_PercentText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    sizer->Add(gaugeRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    // Read-only: without a frame, in the window's colour, so it reads as the text it is.
    m_BackupText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxTE_READONLY | wxBORDER_NONE);
    m_BackupText->SetFont(UiFont(11));
    m_BackupText->SetBackgroundColour(GetBackgroundColour());
    sizer->Add(m_BackupText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    m_LineList = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxDV_NO_HEADER | wxDV_ROW_LINES);
    m_LineList->SetFont(UiFont(11));
    m_LineList->AppendIconTextColumn(wxString(), wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT,
                                     wxDATAVIEW_COL_RESIZABLE);
    // Ten lines before it scrolls while the test runs; all of them once it is over.
    m_LineList->SetMinSize(wxSize(-1, FromDIP(250)));
    sizer->Add(WholeRows(m_LineList), 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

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
    // Enter closes the window; once the test is over Close is drawn as the default too.
    static_cast<DialogParts::BorderlessButton*>(m_CloseButton)->SetQuietDefault();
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
