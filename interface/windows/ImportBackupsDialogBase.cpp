#include "interface/windows/ImportBackupsDialogBase.h"

#include <filesystem>

#include <wx/filedlg.h>
#include <wx/sizer.h>

#include "core/app/AnalyticsManager.h"
#include "core/backup/BackupImporter.h"
#include "core/common/ChooserDefaults.h"
#include "core/common/DebugLog.h"
#include "core/common/DetachedThread.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/Logger.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"

ImportBackupsDialogBase::ImportBackupsDialogBase(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Import Backups"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "ImportBackupsDialogBase")
{
    SetIcons(LoadAppIcons());

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_HeaderText = new wxStaticText(this, wxID_ANY, _("Importing the following backups:"));
    m_HeaderText->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
    sizer->Add(m_HeaderText, 0, wxALL, 5);
    m_List = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(-1, 250)),
                                    wxDV_ROW_LINES | wxDV_HORIZ_RULES | wxDV_SINGLE);
    m_List->SetFont(UiFont(11));
    m_List->AppendIconTextColumn(_("Backup file"), wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
    m_List->AppendTextColumn(_("Type"), wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    sizer->Add(m_List, 1, wxALL | wxEXPAND, 5);
    m_CurrentFileText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                         wxST_ELLIPSIZE_MIDDLE);
    m_CurrentFileText->SetFont(UiFont(11));
    sizer->Add(m_CurrentFileText, 0, wxALL | wxEXPAND, 5);
    m_FileGauge = new wxGauge(this, wxID_ANY, 100);
    sizer->Add(m_FileGauge, 0, wxALL | wxEXPAND, 5);
    m_OverallText = new wxStaticText(this, wxID_ANY, _("Overall:"));
    m_OverallText->SetFont(UiFont(11));
    sizer->Add(m_OverallText, 0, wxALL, 5);
    auto* overall = new wxBoxSizer(wxHORIZONTAL);
    m_OverallGauge = new wxGauge(this, wxID_ANY, 100);
    overall->Add(m_OverallGauge, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_PercentText = new wxStaticText(this, wxID_ANY, ShownPercent(100));
    m_PercentText->SetFont(UiFont(11));
    overall->Add(m_PercentText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sizer->Add(overall, 0, wxEXPAND);
    auto* foot = new wxBoxSizer(wxHORIZONTAL);
    foot->AddStretchSpacer();
    m_CloseButton = new DialogParts::BorderlessButton(this, _("Close"));
    m_CloseButton->SetDefault();
    foot->Add(m_CloseButton, 0, wxALL, 5);
    sizer->Add(foot, 0, wxEXPAND);
    SetSizer(DialogParts::WithWindowBorder(this, sizer));
    SetMinClientSize(wxSize(600, -1));
    Fit();
    CentreOnParent();

    m_CloseButton->Bind(wxEVT_BUTTON, &ImportBackupsDialogBase::OnClose, this);
    RegisterAndRestore(this);
    FitListToRows(m_List, {CellFit::CutMiddle, CellFit::Whole});
}

ImportBackupsDialogBase::~ImportBackupsDialogBase()
{
    SaveAndUnregister(this);
}
