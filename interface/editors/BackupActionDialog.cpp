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
    // A field and its prompt grey together while their choice is not taken.
    for (wxWindow* rush : std::initializer_list<wxWindow*>{m_pJobChoice, m_pRushPrompt})
        rush->Enable(m_pRushRadio->GetValue());
    for (wxWindow* command : std::initializer_list<wxWindow*>{m_pCommandText, m_pCommandPrompt})
        command->Enable(m_pCommandRadio->GetValue());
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
