#include "interface/editors/AddJobWizardDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "core/app/AnalyticsManager.h"
#include "core/jobs/JobManager.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/editors/SourcesListControls.h"
#include "platform/Clock.h"

namespace {

constexpr int kAdvancedReturnCode = wxID_DEFAULT;  // 5108

}  // namespace

AddJobWizardDialog::AddJobWizardDialog(wxWindow* parent)
    : AddJobWizardDialogBase(parent, wxID_ANY, DialogParts::T("Add Job Wizard"), wxDefaultPosition,
                             wxDEFAULT_DIALOG_STYLE)
{
    ApplySchemeBackground(this);
    for (wxWizardPageSimple* page : m_Pages)
        ApplySchemeBackground(page);
    for (wxButton* button : m_FootButtons)
        if (button)
            ApplyAccentBackground(button);
    for (wxButton* button : m_AdvancedButtons)
        ApplyAccentBackground(button);
    ApplyAccentBackground(m_BrowseButton);
    ApplySchemeBackground(m_Sources->FileTools());
    ApplySchemeBackground(m_Sources->FolderTools());
    for (wxWindow* window : m_TypeChecks)
        window->SetCursor(wxCursor(wxCURSOR_HAND));
    for (wxWindow* window : m_TypeBitmaps)
        window->SetCursor(wxCursor(wxCURSOR_HAND));
    m_Sources->SetJob(&m_Job);
    m_pBackupFolderPicker->Bind(wxEVT_DIRPICKER_CHANGED, [this](wxFileDirPickerEvent& event) {
        UpdateDestination();
        event.Skip();
    });
    if (wxTextCtrl* text = m_pBackupFolderPicker->GetTextCtrl())
        text->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            UpdateDestination();
            event.Skip();
        });
    UpdateDestination();
    AnalyticsManager::Get().SendScreenview("AddJobWizardDialog\\");
}

wxString AddJobWizardDialog::DestinationText() const
{
    const wxTextCtrl* text = m_pBackupFolderPicker->GetTextCtrl();
    return (text ? text->GetValue() : m_pBackupFolderPicker->GetPath()).Strip(wxString::both);
}

void AddJobWizardDialog::UpdateDestination()
{
    const wxString folder = DestinationText();
    const bool exists = !folder.empty() && wxDirExists(folder);
    DialogParts::AimChooserAtValue(m_pBackupFolderPicker);
    // Under the field, what Finish waits for, or what it will do with a folder still to make.
    const wxString note = folder.empty() ? DialogParts::T("Type or browse to a folder to enable Finish.")
                          : exists       ? wxString()
                                         : DialogParts::T("This folder does not exist yet. It will be made when you "
                                                          "click Finish.");
    if (m_DestinationNote->GetLabel() != note || m_DestinationNote->IsShown() == note.empty()) {
        m_DestinationNote->SetLabel(note);
        m_DestinationNote->Show(!note.empty());
        m_pDestinationsPage->Layout();
    }
}

bool AddJobWizardDialog::NextAllowed() const
{
    return GetCurrentPage() != m_pDestinationsPage || !DestinationText().empty();
}

bool AddJobWizardDialog::MakeDestination()
{
    const wxString folder = DestinationText();
    if (folder.empty() || wxDirExists(folder))
        return true;
    wxLogNull noToolkitMessage;  // the tip says it
    if (wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return true;
    DialogParts::ShowTip(wxEmptyString,
                         wxString::Format(DialogParts::T("The folder \"%s\" could not be made."), folder),
                         m_pBackupFolderPicker);
    return false;
}

void AddJobWizardDialog::AddDefaultSchedule()
{
    AddJobWizardModel::AddDefaultSchedule(m_Job, Clock::Get().Now());
}

WizardEnd AddJobWizardDialog::Run()
{
    RunWizard(m_Pages.front());
    switch (GetReturnCode()) {
    case wxID_OK: return WizardEnd::Finished;
    case kAdvancedReturnCode: return WizardEnd::Advanced;
    default: return WizardEnd::Cancelled;
    }
}

int AddJobWizardDialog::ChosenType() const
{
    for (int type = 0; type < 5; ++type)
        if (m_TypeChecks[type]->GetValue())
            return type;
    return 5;
}

bool AddJobWizardDialog::ValidateBasicsPage()
{
    const auto prompt =
        AddJobWizardModel::CheckBasics(m_pTitleText->GetValue(), ChosenType(), JobManager::Get().GetJobTitles());
    if (!prompt)
        return true;
    wxWindow* target = prompt->Target == EditorTarget::JobType ? static_cast<wxWindow*>(m_TypeChecks[0])
                                                                : m_pTitleText;
    DialogParts::ShowTip(prompt->TipTitle, prompt->Message, target);
    return false;
}

void AddJobWizardDialog::OnPageChanging(wxWizardEvent& event)
{
    wxWizardPage* page = event.GetPage();
    // Every attempt to leave a page is counted, allowed or not.
    if (page == m_pBasicsPage)
        AnalyticsManager::Get().SendEvent("Add Job Wizard - Page 1", "On Basics Page");
    else if (page == m_pSourcesPage)
        AnalyticsManager::Get().SendEvent("Add Job Wizard - Page 2", "On Sources Page");
    else if (page == m_pDestinationsPage)
        AnalyticsManager::Get().SendEvent("Add Job Wizard - Page 3", "On Destinations Page");
    if (page == m_pBasicsPage) {
        if (!ValidateBasicsPage()) {
            event.Veto();
            return;
        }
        AddJobWizardModel::LeaveBasics(m_Job, m_pTitleText->GetValue(), m_pDescriptionText->GetText(), ChosenType());
    } else if (page == m_pSourcesPage && m_Sources->IsEmpty()) {
        DialogParts::ShowTip(wxEmptyString, DialogParts::T("Please add some files to backup."), m_Sources->Files());
        event.Veto();
    } else if (page == m_pDestinationsPage && event.GetDirection() && !MakeDestination()) {
        event.Veto();
    }
}

void AddJobWizardDialog::OnFinished(wxWizardEvent&)
{
    AddJobWizardModel::Finish(m_Job, DestinationText());
}

void AddJobWizardDialog::OnJobTypeCheck(int type)
{
    for (int other = 0; other < 5; ++other)
        if (other != type)
            m_TypeChecks[other]->SetValue(false);
}

void AddJobWizardDialog::OnJobTypeTileClick(int type)
{
    m_TypeChecks[type]->SetValue(!m_TypeChecks[type]->GetValue());
    OnJobTypeCheck(type);
}

void AddJobWizardDialog::OnAdvanced(wxCommandEvent&)
{
    AddJobWizardModel::Advance(m_Job, m_pTitleText->GetValue(), m_pDescriptionText->GetText(), ChosenType(),
                               DestinationText());
    EndModal(kAdvancedReturnCode);
}
