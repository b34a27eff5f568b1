#include "interface/editors/BackupActionDialogBase.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "core/app/AnalyticsManager.h"
#include "core/jobs/BackupActionEditor.h"
#include "core/jobs/JobManager.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

using DialogParts::T;

BackupActionDialogBase::BackupActionDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                               const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "BackupActionDialogBase")
{
    InitAppFrameBitmaps();
    SetIcons(LoadSettingsDialogIcons("BackupActionDlgIcon"));
    const int border = FromDIP(5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pPanel = DialogParts::Scrolled(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto add = [&](wxWindow* window, int flags = wxALL) { column->Add(window, 0, flags, border); };

    m_pHeading = DialogParts::Bold(m_pPanel, "Pre backup action");
    m_pHeading->SetName("HeadingText");
    add(m_pHeading);
    m_pDescription = DialogParts::Label(m_pPanel, "A pre backup action is an action performed before a backup runs.");
    m_pDescription->SetName("DescriptionText");
    add(m_pDescription);
    add(new wxStaticLine(m_pPanel), wxALL | wxEXPAND);
    add(DialogParts::Label(m_pPanel, "Select action to perform:"));

    // One choice, in a column of radio buttons: the job to rush and the command each sit
    // right under the choice they belong to, indented, so the radio buttons alone choose.
    auto radio = [&](const char* label, const char* name) {
        auto* button = new wxRadioButton(m_pPanel, wxID_ANY, T(label), wxDefaultPosition, wxDefaultSize, 0,
                                         wxDefaultValidator, name);
        SetFontKeepingRoom(button, UiFont(11));
        button->SetValue(true);
        add(button, wxLEFT | wxRIGHT | wxTOP);
        return button;
    };
    const int indent = FromDIP(28);
    auto detail = [&](const char* prompt, wxStaticText** promptText, wxWindow* field) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        *promptText = DialogParts::Label(m_pPanel, prompt);
        // No border below: the next choice follows at the gap the choices keep between them.
        row->Add(*promptText, 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_VERTICAL, border);
        row->Add(field, 1, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_VERTICAL, border);
        column->Add(row, 0, wxLEFT | wxEXPAND, indent);
    };
    m_pShutdownRadio = radio("Shutdown", "ShutdownRadio");
    m_pLogoffRadio = radio("Sign out", "LogoffRadio");
    m_pSuspendRadio = radio("Hibernate", "SuspendRadio");
    m_pRushRadio = radio(wxTRANSLATE("Rush Activity"), "RushRadio");
    m_pJobChoice = new wxChoice(m_pPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxDefaultValidator, "JobChoice");
    m_pJobChoice->SetFont(UiFont(11));
    detail(wxTRANSLATE("Select a job to rush:"), &m_pRushPrompt, m_pJobChoice);
    m_pCommandRadio = radio(wxTRANSLATE("Command"), "CommandRadio");
    m_pCommandText = new wxTextCtrl(m_pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "CommandText");
    m_pCommandText->SetFont(UiFont(11));
    detail(wxTRANSLATE("Execute this command:"), &m_pCommandPrompt, m_pCommandText);
    // Both fields start at one place.
    const int promptWidth = std::max(m_pRushPrompt->GetTextExtent(m_pRushPrompt->GetLabel()).x,
                                     m_pCommandPrompt->GetTextExtent(m_pCommandPrompt->GetLabel()).x);
    for (wxStaticText* prompt : {m_pRushPrompt, m_pCommandPrompt})
        prompt->SetMinSize(wxSize(promptWidth, -1));
    // The "OR" separators of a form of separate fields say nothing beside radio buttons.
    for (int separator = 0; separator < 2; ++separator)
        DialogParts::Bold(m_pPanel, "OR")->Hide();
    column->AddSpacer(FromDIP(12));  // the buttons set off from the last choice
    DialogParts::OneHeight({m_pJobChoice, m_pCommandText});

    column->Add(DialogParts::EndButtons(m_pPanel, m_pSaveButton, "Save", "SaveButton", m_pCancelButton, "Cancel",
                                            "CancelButton"),
                0, wxEXPAND, 0);
    m_pPanel->SetSizer(DialogParts::WithWindowBorder(m_pPanel, column));
    top->Add(m_pPanel, 1, wxEXPAND, 0);

    SetMinClientSize(FromDIP(wxSize(700, 250)));
    SetSizer(top);
    Fit();
    if (parent)
        CentreOnParent(wxBOTH);
    else
        Centre(wxBOTH);
    RegisterAndRestore(this);
    DialogParts::GrowToContentWhenShown(this, true);

    Bind(wxEVT_UPDATE_UI, &BackupActionDialogBase::OnUpdateUI, this);
    m_pSaveButton->Bind(wxEVT_BUTTON, &BackupActionDialogBase::OnOk, this);
    m_pCancelButton->Bind(wxEVT_BUTTON, &BackupActionDialogBase::OnCancel, this);
}

BackupActionDialogBase::~BackupActionDialogBase()
{
    SaveAndUnregister(this);
    Unbind(wxEVT_UPDATE_UI, &BackupActionDialogBase::OnUpdateUI, this);
    m_pSaveButton->Unbind(wxEVT_BUTTON, &BackupActionDialogBase::OnOk, this);
    m_pCancelButton->Unbind(wxEVT_BUTTON, &BackupActionDialogBase::OnCancel, this);
}
