#include "interface/windows/ConnectedStorageDevicesCopyFromDialogBase.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/jobs/JobManager.h"
#include "core/jobs/StorageDeviceRows.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/HarbEmptyWindowInfoText.h"

using DialogParts::T;

ConnectedStorageDevicesCopyFromDialogBase::ConnectedStorageDevicesCopyFromDialogBase(wxWindow* parent,
                                                                                     const wxString& title,
                                                                                     const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               "ConnectedStorageDevicesCopyFromDialogBase")
{
    const int border = FromDIP(5);
    auto* main = new wxBoxSizer(wxVERTICAL);
    m_staticTextJobs = DialogParts::Label(this, "Copy devices from this job:");
    m_staticTextJobs->SetName("staticTextJobs");
    main->Add(m_staticTextJobs, 0, wxALL, border);
    m_dvListCtrlJobs =
        new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_SINGLE | wxDV_ROW_LINES);
    m_dvListCtrlJobs->SetName("dvListCtrlJobs");
    m_dvListCtrlJobs->SetFont(UiFont(11));
    m_dvListCtrlJobs->AppendTextColumn(T("Jobs"), wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT,
                                       wxDATAVIEW_COL_RESIZABLE);
    main->Add(m_dvListCtrlJobs, 1, wxALL | wxEXPAND, border);
    // Cancel, then the command, at the right end as the desktop puts them.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    m_buttonCancel = DialogParts::Button(this, "Cancel");
    m_buttonCancel->SetName("buttonCancel");
    m_buttonCancel->SetId(wxID_CANCEL);
    row->Add(m_buttonCancel, 0, wxALL, border);
    m_buttonCopyDevices = DialogParts::Button(this, "Copy devices");
    m_buttonCopyDevices->SetName("buttonCopyDevices");
    m_buttonCopyDevices->SetDefault();
    row->Add(m_buttonCopyDevices, 0, wxALL, border);
    main->Add(row, 0, wxALL | wxEXPAND, border);
    wxSizer* bordered = DialogParts::WithWindowBorder(this, main);
    SetSizer(bordered);
    SetMinClientSize(wxSize(200, 300));
    SetSize(ConvertDialogToPixels(wxSize(300, 300)));
    bordered->Fit(this);
    // Room for a job title and for the hint of an empty list on three lines at most.
    wxSize client = GetClientSize();
    client.IncTo(FromDIP(wxSize(380, 300)));
    SetClientSize(client);
    if (parent)
        CentreOnParent(wxBOTH);
    else
        Centre(wxBOTH);
    // The heading measured in its shown font may need more room than at construction.
    DialogParts::GrowToContentWhenShown(this);

    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_UPDATE_UI, &ConnectedStorageDevicesCopyFromDialogBase::OnUpdateUI, this);
    m_buttonCopyDevices->Bind(wxEVT_BUTTON, &ConnectedStorageDevicesCopyFromDialogBase::OnCopyDevices, this);
}

ConnectedStorageDevicesCopyFromDialogBase::~ConnectedStorageDevicesCopyFromDialogBase()
{
    Unbind(wxEVT_UPDATE_UI, &ConnectedStorageDevicesCopyFromDialogBase::OnUpdateUI, this);
    m_buttonCopyDevices->Unbind(wxEVT_BUTTON, &ConnectedStorageDevicesCopyFromDialogBase::OnCopyDevices, this);
}
