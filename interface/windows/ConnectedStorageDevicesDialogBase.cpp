#include "interface/windows/ConnectedStorageDevicesDialogBase.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "core/common/Paths.h"
#include "core/jobs/DeviceArrival.h"
#include "core/jobs/JobManager.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"
#include "interface/windows/ConnectedStorageDevicesCopyFromDialog.h"

using DialogParts::T;

ConnectedStorageDevicesDialogBase::ConnectedStorageDevicesDialogBase(wxWindow* parent, const wxString& title,
                                                                     const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               "ConnectedStorageDevicesDialogBase")
{
    const int border = FromDIP(5);
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    m_staticTextConnect = DialogParts::Label(this, "Connect a storage device:");
    m_staticTextConnect->SetName("staticTextConnect");
    left->Add(m_staticTextConnect, 0, wxALL, border);
    m_staticTextHint = DialogParts::Label(this, "If a device doesn't immediately show, disconnect / reconnect it.");
    m_staticTextHint->SetName("staticTextHint");
    left->Add(m_staticTextHint, 0, wxALL, border);
    m_dvListCtrlDevices = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                 wxDV_SINGLE | wxDV_ROW_LINES);
    m_dvListCtrlDevices->SetName("dvListCtrlDevices");
    m_dvListCtrlDevices->SetFont(UiFont(11));
    m_dvListCtrlDevices->AppendToggleColumn(T("Backup to"), wxDATAVIEW_CELL_ACTIVATABLE, wxCOL_WIDTH_DEFAULT,
                                            wxALIGN_CENTER, wxDATAVIEW_COL_RESIZABLE);
    for (const char* header :
         {wxTRANSLATE("Storage device"), wxTRANSLATE("Last used mount point"), wxTRANSLATE("Serial number ( # )")})
        m_dvListCtrlDevices->AppendTextColumn(T(header), wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_DEFAULT, wxALIGN_LEFT,
                                              wxDATAVIEW_COL_RESIZABLE);
    // Wide enough for the headers whole, with their margins and sort arrows, and a serial
    // number of 30 characters, as long as a disk's gets: the columns are fitted to the rows
    // inside that width.
    int columnsWidth = m_dvListCtrlDevices->GetTextExtent(wxString('0', 30)).x + FromDIP(16);
    for (unsigned column = 0; column + 1 < m_dvListCtrlDevices->GetColumnCount(); ++column)
        columnsWidth += m_dvListCtrlDevices->GetTextExtent(m_dvListCtrlDevices->GetColumn(column)->GetTitle()).x +
                        FromDIP(36);
    m_dvListCtrlDevices->SetMinSize(wxSize(columnsWidth + FromDIP(8), -1));
    left->Add(m_dvListCtrlDevices, 1, wxALL | wxEXPAND, border);
    top->Add(left, 1, wxEXPAND, 0);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->AddStretchSpacer(1);
    m_buttonCopyFrom = DialogParts::Button(this, "Copy from");
    // The devices leave the list only: nothing on them is deleted.
    m_buttonDelete = DialogParts::Button(this, "list entry", "Delete");
    m_buttonDeleteAll = DialogParts::Button(this, "list entry", "Delete all");
    wxButton** column[] = {&m_buttonCopyFrom, &m_buttonDelete, &m_buttonDeleteAll};
    const char* names[] = {"buttonCopyFrom", "buttonDelete", "buttonDeleteAll"};
    for (size_t i = 0; i < 3; ++i) {
        (*column[i])->SetName(names[i]);
        buttons->Add(*column[i], 0, wxALL | wxEXPAND, border);
    }
    buttons->AddStretchSpacer(3);
    top->Add(buttons, 0, wxEXPAND, 0);
    main->Add(top, 1, wxEXPAND, 0);
    main->Add(DialogParts::EndButtons(this, m_buttonSave, "Save", "buttonSave", m_buttonCancel, "Cancel",
                                          "buttonCancel"),
              0, wxEXPAND, 0);
    m_buttonSave->SetDefault();
    SetSizer(DialogParts::WithWindowBorder(this, main));
    // Room for eight devices or so: a home has a few, and an emptier list only looks unfilled.
    SetMinClientSize(FromDIP(wxSize(500, 380)));
    SetSize(ConvertDialogToPixels(wxSize(570, 500)));
    GetSizer()->Fit(this);
    if (parent)
        CentreOnParent(wxBOTH);
    else
        Centre(wxBOTH);

    Bind(wxEVT_UPDATE_UI, &ConnectedStorageDevicesDialogBase::OnUpdateUI, this);
    m_dvListCtrlDevices->GetMainWindow()->Bind(wxEVT_LEFT_DOWN, &ConnectedStorageDevicesDialogBase::OnListLeftDown,
                                               this);
    m_buttonCopyFrom->Bind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnCopyFrom, this);
    m_buttonDelete->Bind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnDelete, this);
    m_buttonDeleteAll->Bind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnDeleteAll, this);
    m_buttonSave->Bind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnSave, this);
    m_buttonCancel->Bind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnCancel, this);
}

ConnectedStorageDevicesDialogBase::~ConnectedStorageDevicesDialogBase()
{
    Unbind(wxEVT_UPDATE_UI, &ConnectedStorageDevicesDialogBase::OnUpdateUI, this);
    m_dvListCtrlDevices->GetMainWindow()->Unbind(wxEVT_LEFT_DOWN, &ConnectedStorageDevicesDialogBase::OnListLeftDown,
                                                 this);
    m_buttonCopyFrom->Unbind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnCopyFrom, this);
    m_buttonDelete->Unbind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnDelete, this);
    m_buttonDeleteAll->Unbind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnDeleteAll, this);
    m_buttonSave->Unbind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnSave, this);
    m_buttonCancel->Unbind(wxEVT_BUTTON, &ConnectedStorageDevicesDialogBase::OnCancel, this);
}
