#include "interface/editors/ManageSourcesDialog.h"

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
#include "interface/common/DialogParts.h"
#include "interface/editors/SourcesListControls.h"

ManageSourcesDialog::ManageSourcesDialog(wxWindow* parent, Job* job)
    : ManageSourcesDialogBase(parent, wxID_ANY, DialogParts::T("Add Files/Folders"), wxDefaultPosition,
                              wxSize(300, -1), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pJob(job)
{
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_pPanel),
                             static_cast<wxWindow*>(m_pSources->FileTools()),
                             static_cast<wxWindow*>(m_pSources->FolderTools())})
        ApplySchemeBackground(window);
    ApplyAccentBackground(m_pSaveButton);
    ApplyAccentBackground(m_pCloseButton);
    m_pHeading->SetLabel(m_pJob->Title.empty()
                             ? DialogParts::T("What this job backs up")
                             : wxString::Format(DialogParts::T("What \"%s\" backs up"), m_pJob->Title));
    Layout();
    Refresh(true);
    m_pSources->SetJob(m_pJob);
}

void ManageSourcesDialog::OnOk(wxCommandEvent&)
{
    if (!m_pJob->BackupSources.empty()) {
        EndModal(wxID_OK);
        return;
    }
    DialogParts::ShowTip(wxEmptyString, DialogParts::T("Each job requires at least one file/folder."),
                         m_pSources->FileTools());
}

void ManageSourcesDialog::OnClose(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
