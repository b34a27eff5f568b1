#include "interface/windows/NotificationsDialogBase.h"

#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"

#include <algorithm>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/persist/toplevel.h>
#include <wx/sizer.h>
#include <wx/translation.h>

#include "core/app/AnalyticsManager.h"
#include "core/foundation/Logger.h"
#include "core/foundation/NotificationsExport.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/PathFileDialog.h"
#include "platform/Clock.h"

NotificationsDialogBase::NotificationsDialogBase(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Notifications"), wxDefaultPosition, wxSize(863, 369),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "NotificationsDialogBase")
{
    InitAppFrameBitmaps();
    wxIconBundle icons;
    for (const char* name : {"AppIcon16x16", "AppIcon32x32"}) {
        wxIcon icon;
        icon.CopyFromBitmap(LoadAppFrameBitmap(name));
        icons.AddIcon(icon);
    }
    SetIcons(icons);
    SetMinClientSize(wxSize(850, 369));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_List = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxDV_NO_HEADER | wxDV_HORIZ_RULES | wxDV_SINGLE);
    m_List->SetFont(UiFont(11));
    m_List->AppendIconTextColumn(_("Status"), wxDATAVIEW_CELL_INERT, 720, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    m_List->AppendTextColumn(_("Time"), wxDATAVIEW_CELL_INERT, 180, wxALIGN_RIGHT, 0);
    m_List->SetRowHeight(50);
    sizer->Add(m_List, 1, wxALL | wxEXPAND, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_ClearButton = new DialogParts::BorderlessButton(this, _("Clear list"));
    m_ExportButton = new DialogParts::BorderlessButton(this, _("Export"));
    m_CloseButton = new DialogParts::BorderlessButton(this, _("Close"));
    buttons->Add(m_ClearButton, 0, wxALL, 5);
    buttons->Add(m_ExportButton, 0, wxALL, 5);
    buttons->AddStretchSpacer();
    m_CloseButton->SetDefault();
    buttons->Add(m_CloseButton, 0, wxALL, 5);
    m_CloseButton->SetDefault();  // the window's one way on
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(DialogParts::WithWindowBorder(this, sizer));
    Layout();
    SetSize(wxSize(863, 369));
    Centre();

    m_ClearButton->Bind(wxEVT_BUTTON, &NotificationsDialogBase::OnClear, this);
    m_ExportButton->Bind(wxEVT_BUTTON, &NotificationsDialogBase::OnExport, this);
    m_CloseButton->Bind(wxEVT_BUTTON, &NotificationsDialogBase::OnClose, this);
    RegisterAndRestore(this);
    FitListToRows(m_List, {CellFit::CutEnd, CellFit::Whole});
}

NotificationsDialogBase::~NotificationsDialogBase()
{
    SaveAndUnregister(this);  // while the dialog is whole
}
