#include <wx/dataview.h>

#include "core/common/DebugLog.h"
#include "core/jobs/JobManager.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/pages/TestsPage.h"
#include "interface/windows/ImportBackupsDialog.h"

// The Tests page's events, handed to TestsPage, and the backup import commands.

void HarbellFrame::OnTestsLeftPaneSelectionChanged(wxDataViewEvent& event)
{
    m_TestsPage->OnJobSelectionChanged();
}

void HarbellFrame::OnTestsLeftPaneContextMenu(wxDataViewEvent& event)
{
    m_TestsPage->OnJobContextMenu(wxGetMousePosition());
}

void HarbellFrame::OnTestsLeftPaneUpdateUI(wxUpdateUIEvent& event)
{
    if (m_TestsPage)
        m_TestsPage->UpdateHints();
}

void HarbellFrame::OnTestListUpdateUI(wxUpdateUIEvent& event)
{
    if (m_TestsPage)
        m_TestsPage->UpdateHints();
}

void HarbellFrame::OnTestListSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_TestsPage)
        m_TestsPage->UpdateHints();
}

void HarbellFrame::OnTestsDateRange(wxCommandEvent& event)
{
    m_TestsPage->OnDateRange();
}

void HarbellFrame::OnTestListItemActivated(wxDataViewEvent& event)
{
    m_TestsPage->OpenTestRecord();
}

void HarbellFrame::OnTestListContextMenu(wxDataViewEvent& event)
{
    m_TestsPage->OnTestContextMenu(wxGetMousePosition());
}

void HarbellFrame::OnTestsPrevPage(wxCommandEvent& event)
{
    m_TestsPage->OnPreviousPage();
}

void HarbellFrame::OnTestsNextPage(wxCommandEvent& event)
{
    m_TestsPage->OnNextPage();
}

void HarbellFrame::ImportBackupsForSelectedJob()
{
    if (GetSelectedJobRow() == -1) {
        m_JobsPage->PromptNoSelection(_("Please select the job you'd like to import backups for."));
        return;
    }
    ImportBackupsForJob(this, GetSelectedJob());
}

void HarbellFrame::ImportBackupsForBackupsPaneJob()
{
    const wxString title = SelectedJobTitle(m_BackupsLeftPaneList, 0);
    if (title.empty()) {
        ShowTipOver(m_BackupsLeftPaneList, _("No Selection:"), _("Please select a job to import backups."));
        return;
    }
    ImportBackupsForJob(this, JobManager::Get().GetJob(title));
}
