#include "interface/progress/ProgressDialogBase.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/image.h>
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
#include "interface/common/ReportOpening.h"
#include "interface/progress/ProgressWindowLook.h"
#include "interface/progress/RunWindowPresentation.h"
#include "platform/PowerControl.h"

namespace {

using DialogParts::kTickMilliseconds;

}  // namespace

ProgressDialogBase::ProgressDialogBase(wxWindow* parent)
{
    InitSettingsDialogBaseBitmaps();
    Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
           "ProgressDialogBase");
    SetIcons(LoadSettingsDialogIcons("ProgressDialogIcon"));
    SetMinClientSize(wxSize(466, 280));

    m_Panel = new wxPanel(this);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    const int border = FromDIP(12);
    const int gap = FromDIP(6);

    auto* headline = new wxBoxSizer(wxHORIZONTAL);
    m_HeadlineIcon = new wxStaticBitmap(m_Panel, wxID_ANY, RunningHeadlineIcon());
    headline->Add(m_HeadlineIcon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_HeadlineText = new wxStaticText(m_Panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                      wxST_ELLIPSIZE_END);
    m_HeadlineText->SetFont(UiFont(13, wxFONTWEIGHT_BOLD));
    headline->Add(m_HeadlineText, 1, wxALIGN_CENTER_VERTICAL);
    // At the heading's end, as the desktop places a window's menu: it pauses the hide
    // countdown and picks what follows it.
    auto* details = new DialogParts::BorderlessButton(m_Panel, wxGetTranslation("Options"));
    // The picture at the label's size, so the two stand level, with a gap before the label.
    const int side = FromDIP(16);
    const wxBitmapBundle picture = wxBitmapBundle::FromBitmap(LoadAppFrameBitmap("DetailsMoreInfo"));
    wxImage gear = picture.GetBitmap(wxSize(side, side)).ConvertToImage();
    if (!gear.HasAlpha())
        gear.InitAlpha();
    gear.Resize(wxSize(side + FromDIP(5), side), wxPoint(0, 0));
    details->SetBitmap(wxBitmap(gear));
    details->SetToolTip(wxGetTranslation("Timer and after-completion options"));
    details->SetInitialSize();
    // The toolkit's size leaves a long label (German) against the button's edge: room for the
    // picture, the label and the padding either side.
    const int labelWidth = details->GetTextExtent(details->GetLabelText()).x;
    details->SetMinSize(wxSize(std::max(details->GetBestSize().x, gear.GetWidth() + labelWidth + FromDIP(24)), -1));
    m_DetailsButton = details;
    headline->Add(m_DetailsButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    panelSizer->Add(headline, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    // Paths are cut in their middle, so the file's name stays readable.
    m_DetailText = new wxStaticText(m_Panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE);
    m_DetailText->SetFont(UiFont(11));
    m_DetailText->SetMinSize(wxSize(FromDIP(300), -1));
    panelSizer->Add(m_DetailText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    auto* gaugeRow = new wxBoxSizer(wxHORIZONTAL);
    m_Gauge = new wxGauge(m_Panel, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_Gauge->SetValue(0);
    m_GaugeRow = gaugeRow;
    gaugeRow->Add(m_Gauge, 1, wxALIGN_CENTER_VERTICAL);
    m_PercentText = new wxStaticText(m_Panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_PercentText->SetFont(UiFont(11));
    m_PercentText->SetMinSize(wxSize(m_PercentText->GetTextExtent("100%").x + gap, -1));
    gaugeRow->Add(m_PercentText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    panelSizer->Add(gaugeRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    m_LineList = new wxDataViewListCtrl(m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxDV_NO_HEADER | wxDV_HORIZ_RULES);
    m_LineList->SetFont(UiFont(11));
    m_LineList->AppendIconTextColumn(wxString(), wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT,
                                     wxDATAVIEW_COL_RESIZABLE);
    m_LineList->SetMinSize(wxSize(-1, FromDIP(150)));
    panelSizer->Add(WholeRows(m_LineList), 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    panelSizer->Add(new wxStaticLine(m_Panel), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_ElapsedLabel = new wxStaticText(m_Panel, wxID_ANY, wxGetTranslation("Elapsed:"));
    m_ElapsedLabel->SetFont(UiFont(11));
    row->Add(m_ElapsedLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_TimeText = new wxStaticText(m_Panel, wxID_ANY, wxString());
    m_TimeText->SetFont(UiFont(11));
    m_TimeText->SetMinSize(wxSize(m_TimeText->GetTextExtent("000:00:00").x, -1));
    row->Add(m_TimeText, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    m_ViewReportButton = new DialogParts::BorderlessButton(m_Panel, wxGetTranslation("View report"));
    row->Add(m_ViewReportButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    m_CancelButton = new DialogParts::BorderlessButton(m_Panel, wxGetTranslation("Cancel"));
    // Enter stops the run, yet stopping it is no action to suggest: the plain face.
    static_cast<DialogParts::BorderlessButton*>(m_CancelButton)->SetQuietDefault();
    row->Add(m_CancelButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    panelSizer->Add(row, 0, wxEXPAND | wxALL, border);

    m_Panel->SetSizer(panelSizer);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_Panel, 1, wxEXPAND);
    SetSizer(sizer);
    Fit();
    wxSize client = GetClientSize();
    client.IncTo(wxSize(466, 280));
    SetClientSize(client);
    CentreOnParent();

    m_ElapsedTimer.SetOwner(this);
    m_HideTimer.SetOwner(this);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { OnUpdateUI(event); }, GetId());
    m_ViewReportButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnViewReport(event); });
    m_CancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCancel(event); });
    m_DetailsButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnDetailsButton(event); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnElapsedTimer(event); }, m_ElapsedTimer.GetId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnTimer(event); }, m_HideTimer.GetId());
    m_ElapsedTimer.Start(kTickMilliseconds);
    m_HideTimer.Start(kTickMilliseconds);
}

ProgressDialogBase::~ProgressDialogBase()
{
    m_ElapsedTimer.Stop();
    m_HideTimer.Stop();
}
