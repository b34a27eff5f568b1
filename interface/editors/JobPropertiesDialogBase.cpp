#include "interface/editors/JobPropertiesDialogBase.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "core/jobs/Job.h"
#include "core/jobs/JobProperties.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

JobPropertiesDialogBase::JobPropertiesDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                 const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "JobPropertiesDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("BackupNotesDlgIcon"));
    const int border = FromDIP(5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->AddStretchSpacer();
    m_bitmapJobType = new wxStaticBitmap(this, wxID_ANY, LoadAppFrameBitmap("HomeIcon"), wxDefaultPosition,
                                         wxDefaultSize, 0, "JobType");
    header->Add(m_bitmapJobType, 0, wxALL, border);
    header->AddStretchSpacer();
    box->Add(header, 0, wxEXPAND | wxALL, border);
    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->AddStretchSpacer();
    m_labelJobTitle = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                       wxALIGN_CENTRE_HORIZONTAL, "JobTitle");
    m_labelJobTitle->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
    titleRow->Add(m_labelJobTitle, 1, wxEXPAND | wxALL, border);
    titleRow->AddStretchSpacer();
    box->Add(titleRow, 0, wxEXPAND | wxALL, border);
    // The grid draws no outer line of its own: a frame of the lists' shadow colour closes it
    // on every side, as the other windows' lists are closed.
    auto* frame = new wxPanel(this);
    frame->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    m_propertyGrid = new wxPropertyGridManager(frame, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(420, 400)),
                                               wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_HIDE_MARGIN |
                                                   wxPG_LIMITED_EDITING,
                                               "Properties");
    auto* framed = new wxBoxSizer(wxVERTICAL);
    framed->Add(m_propertyGrid, 1, wxEXPAND | wxALL, 1);
    frame->SetSizer(framed);
    // The grid is exactly as tall as its rows: a taller one shows the start of an empty row.
    box->Add(frame, 0, wxEXPAND | wxALL, border);
    top->Add(box, 1, wxEXPAND | wxALL, border);

    // At the row's end, Cancel before the affirmative button, as the desktop orders them.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_buttonCancel = DialogParts::Button(this, "Cancel");
    m_buttonCancel->SetName("Cancel");
    buttons->Add(m_buttonCancel, 0, wxALL, border);
    m_buttonOk = DialogParts::Button(this, "Ok");
    m_buttonOk->SetName("Ok");
    m_buttonOk->SetDefault();
    buttons->Add(m_buttonOk, 0, wxALL, border);
    // The buttons' outer edge lines up with the grid's.
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);

    wxPropertyGrid* grid = m_propertyGrid->GetGrid();
    grid->SetFont(UiFont(11));
    m_propertyGrid->AddPage();
    // The top row heads the table: a caption over both cells, with no value cell left empty.
    m_propJob = m_propertyGrid->Append(new wxPropertyCategory(wxGetTranslation("Job Properties"), "Job Properties"));
    for (const JobPropertyRow& row : JobPropertyRows(Job()))
        m_Rows.push_back(
            m_propertyGrid->AppendIn(m_propJob, new wxStringProperty(wxGetTranslation(row.Label), row.Label)));

    // The grid's splitter stays centred: the grid is twice as wide as its longest label needs.
    int widest = 0;
    for (wxPGProperty* row : m_Rows)
        widest = std::max(widest, grid->GetTextExtent(row->GetLabel()).x);
    // As tall as every row, the caption row included: no scroll bar, no empty row below.
    const int rows = static_cast<int>(m_Rows.size()) + 1;
    const int height = rows * grid->GetRowHeight();
    m_propertyGrid->SetMinSize(wxSize(2 * (widest + FromDIP(40)), height));
    m_propertyGrid->SetMaxSize(wxSize(-1, height));

    SetSizer(top);
    Fit();
    DialogParts::GrowToContentWhenShown(this);  // the grid's texts in their final font
    Centre(wxBOTH);
    RegisterAndRestore(this);

    m_buttonOk->Bind(wxEVT_BUTTON, &JobPropertiesDialogBase::OnOk, this);
    m_buttonCancel->Bind(wxEVT_BUTTON, &JobPropertiesDialogBase::OnCancel, this);
}

JobPropertiesDialogBase::~JobPropertiesDialogBase()
{
    SaveAndUnregister(this);  // while the dialog is whole
    m_buttonOk->Unbind(wxEVT_BUTTON, &JobPropertiesDialogBase::OnOk, this);
    m_buttonCancel->Unbind(wxEVT_BUTTON, &JobPropertiesDialogBase::OnCancel, this);
}
