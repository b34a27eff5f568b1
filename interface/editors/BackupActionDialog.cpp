#include "interface/editors/BackupActionDialog.h"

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

    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    radios->AddStretchSpacer();
    auto radio = [&](const char* label, const char* name) {
        auto* button = new wxRadioButton(m_pPanel, wxID_ANY, T(label), wxDefaultPosition, wxDefaultSize, 0,
                                         wxDefaultValidator, name);
        SetFontKeepingRoom(button, UiFont(11));
        button->SetValue(true);
        radios->Add(button, 0, wxALL, border);
        return button;
    };
    m_pShutdownRadio = radio("Shutdown", "ShutdownRadio");
    m_pLogoffRadio = radio("Sign out", "LogoffRadio");
    m_pSuspendRadio = radio("Hibernate", "SuspendRadio");
    m_pRushRadio = radio(wxTRANSLATE("Rush Activity"), "RushRadio");
    m_pCommandRadio = radio(wxTRANSLATE("Command"), "CommandRadio");
    radios->AddStretchSpacer();
    column->Add(radios, 0, wxEXPAND, 0);

    add(DialogParts::Bold(m_pPanel, "OR"));
    add(DialogParts::Label(m_pPanel, "Select a job to rush:"));
    m_pJobChoice = new wxChoice(m_pPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxDefaultValidator, "JobChoice");
    m_pJobChoice->SetFont(UiFont(11));
    add(m_pJobChoice, wxALL | wxEXPAND);
    add(DialogParts::Bold(m_pPanel, "OR"));
    add(DialogParts::Label(m_pPanel, "Execute this command:"));
    m_pCommandText = new wxTextCtrl(m_pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_CENTRE,
                                    wxDefaultValidator, "CommandText");
    m_pCommandText->SetFont(UiFont(11));
    add(m_pCommandText, wxALL | wxEXPAND);
    DialogParts::OneHeight({m_pJobChoice, m_pCommandText});

    column->Add(DialogParts::CentredButtons(m_pPanel, m_pSaveButton, "Save", "SaveButton", m_pCancelButton, "Cancel",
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

BackupActionDialog::BackupActionDialog(wxWindow* parent, const wxString& title, Job* job, int kind,
                                       BackupAction action)
    : BackupActionDialogBase(parent, wxID_ANY, T("Backup Action"), wxDefaultPosition, wxSize(-1, 470),
                             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pJob(job),
      m_Action(std::move(action))
{
    AnalyticsManager::Get().SendScreenview("BackupActionDialog\\");
    SetTitle(title);
    ApplySchemeBackground(this);
    ApplySchemeBackground(m_pPanel);
    ApplyAccentBackground(m_pSaveButton);
    ApplyAccentBackground(m_pCancelButton);
    if (kind == 0 || kind == 1) {
        m_pHeading->SetLabel(BackupActionEditor::Heading(kind));
        m_pDescription->SetLabel(BackupActionEditor::Description(kind));
    }
    for (const wxString& choice : BackupActionEditor::RushChoices(JobManager::Get().GetJobTitles(), m_pJob->Title))
        m_pJobChoice->Append(choice);
    LoadAction();
    Refresh(true);
}

void BackupActionDialog::LoadAction()
{
    switch (m_Action.Type) {
    case BackupActionType::RushJob: {
        m_pRushRadio->SetValue(true);
        std::vector<wxString> choices;
        for (const wxString& item : m_pJobChoice->GetStrings())
            choices.push_back(item);
        m_pJobChoice->SetSelection(BackupActionEditor::ChoiceOf(m_Action, choices));
        break;
    }
    case BackupActionType::Logoff: m_pLogoffRadio->SetValue(true); break;
    case BackupActionType::RunCommand:
        m_pCommandRadio->SetValue(true);
        m_pCommandText->ChangeValue(m_Action.CommandText);
        break;
    case BackupActionType::Shutdown: m_pShutdownRadio->SetValue(true); break;
    case BackupActionType::Suspend: m_pSuspendRadio->SetValue(true); break;
    case BackupActionType::None: break;
    }
}

BackupActionType BackupActionDialog::ChosenType() const
{
    if (m_pShutdownRadio->GetValue())
        return BackupActionType::Shutdown;
    if (m_pLogoffRadio->GetValue())
        return BackupActionType::Logoff;
    if (m_pSuspendRadio->GetValue())
        return BackupActionType::Suspend;
    if (m_pRushRadio->GetValue())
        return BackupActionType::RushJob;
    if (m_pCommandRadio->GetValue())
        return BackupActionType::RunCommand;
    return BackupActionType::None;
}

void BackupActionDialog::OnUpdateUI(wxUpdateUIEvent&)
{
    m_pJobChoice->Enable(m_pRushRadio->GetValue());
    m_pCommandText->Enable(m_pCommandRadio->GetValue());
}

void BackupActionDialog::OnOk(wxCommandEvent&)
{
    const auto refusal = BackupActionEditor::Save(m_Action, ChosenType(), m_pJobChoice->GetStringSelection(),
                                                  m_pCommandText->GetValue());
    if (!refusal) {
        EndModal(wxID_OK);
        return;
    }
    wxWindow* target = refusal->Target == BackupActionEditor::Field::JobChoice ? static_cast<wxWindow*>(m_pJobChoice)
                                                                                : m_pCommandText;
    DialogParts::ShowTip(refusal->Title, refusal->Message, target);
}

void BackupActionDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
