#include "interface/editors/ManageSourcesDialogBase.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "core/jobs/Job.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/editors/SourcesListControls.h"

ManageSourcesDialogBase::ManageSourcesDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                 const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "ManageSourcesDialogBase")
{
    InitAppFrameBitmaps();
    SetIcons(LoadSettingsDialogIcons("ManageSourcesDialogIcon"));
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pHeading = new wxStaticText(m_pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "Heading");
    m_pHeading->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
    column->Add(m_pHeading, 0, wxALL, m_pPanel->FromDIP(5));
    m_pSources = std::make_unique<SourcesListControls>(m_pPanel, column, this);
    column->Add(DialogParts::EndButtons(m_pPanel, m_pSaveButton, "Save", "SaveButton", m_pCloseButton, "Close",
                                            "CloseButton"),
                0, wxEXPAND, 0);
    m_pPanel->SetSizer(DialogParts::WithWindowBorder(m_pPanel, column));
    top->Add(m_pPanel, 1, wxEXPAND, 0);
    SetSizer(top);
    SetSize(ConvertDialogToPixels(wxSize(300, -1)).x, -1);
    Fit();
    SetSize(wxSize(std::max(GetSize().x, ConvertDialogToPixels(wxSize(300, -1)).x), GetSize().y));
    if (parent)
        CentreOnParent(wxBOTH);
    else
        Centre(wxBOTH);
    RegisterAndRestore(this);
    DialogParts::GrowToContentWhenShown(this);
    m_pSaveButton->Bind(wxEVT_BUTTON, &ManageSourcesDialogBase::OnOk, this);
    m_pCloseButton->Bind(wxEVT_BUTTON, &ManageSourcesDialogBase::OnClose, this);
}

ManageSourcesDialogBase::~ManageSourcesDialogBase()
{
    SaveAndUnregister(this);
    m_pSaveButton->Unbind(wxEVT_BUTTON, &ManageSourcesDialogBase::OnOk, this);
    m_pCloseButton->Unbind(wxEVT_BUTTON, &ManageSourcesDialogBase::OnClose, this);
}
