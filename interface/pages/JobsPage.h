#pragma once

#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"
#include "core/jobs/JobCommands.h"

class HarbellFrame;
class wxDataViewListCtrl;
class wxMenu;
class wxStaticText;

// The Jobs page of the main window: the job categories on the left, the jobs of the
// selected category on the right with the summary line under them and the hint over an
// empty list, the list's context menus, and the commands that act on the selected jobs.
// The frame hands JobListView's calls over to the GUI thread and then to this page.
// GUI thread only; owned by the frame, whose controls it fills.
class JobsPage {
public:
    explicit JobsPage(HarbellFrame& frame);
    JobsPage(const JobsPage&) = delete;
    JobsPage& operator=(const JobsPage&) = delete;

    // The five categories, the first selected (no selection event).
    void FillCategoryPane();
    // Refills the list with the jobs of a category.
    void ListJobs(JobCategory category);
    void AddRow(const Job& job);
    void SetCellText(const wxString& text, const wxString& jobTitle, int column);
    void RemoveRow(const wxString& title);
    // The timers restarted, every job's information loaded again and the category listed anew.
    void Reload();
    // The selected job's summary, or the number of jobs listed.
    void UpdateSummary();
    // New source figures of the job: the summary follows when the job is selected.
    void ShowJobSourceInfo(const wxString& title);
    void UpdateHint();

    // The row when exactly one is selected (-1 otherwise), a copy of its job (a default job
    // when none), copies of every selected job in row order.
    int GetSelectedRow() const;
    Job GetSelectedJob() const;
    std::vector<Job> GetSelectedJobs() const;
    JobCategory GetSelectedCategory() const;
    // Shows the page with the job's row selected, or the first row when it is not listed.
    void SelectJob(const wxString& title);
    // Makes the job's row the only selected one, in sight; none when it is not listed.
    void SelectOnly(const wxString& title);

    // The list's context menu of that kind (null for None); the caller owns it.
    wxMenu* CreateMenu(JobMenuKind kind);

    // Control events (the frame forwards them).
    void OnCategorySelected();
    void OnContextMenu();
    void OnItemActivated(int column);

    // Runs a command on the selected jobs; false when `command` is not one of this page's.
    bool RunCommand(JobCommand command);
    // Shows the page and a tip over the list asking for a job to be selected.
    void PromptNoSelection(const wxString& message);

private:
    // Widens the category pane to `widest`, its widest name with its picture, where narrower.
    void KeepCategoriesWhole(int widest);
    Job SelectedValidJobOrPrompt(const char* message);
    void Edit(bool onActivitiesPage);
    void Rename();
    void EditDescription();
    void Delete();
    void DeleteSelected();
    void DeleteAll();
    void OpenDestination();
    void OpenSource();
    void Rush();
    void RushSelected();
    void CreateBackups();
    void Schedule();
    void MakeSelectedManual();
    static void ShowMessage(const wxString& message, const wxString& extended, long style);
    // The summary line under the list, narrowed to the pane's width; kept whole for re-fitting.
    void ShowSummary(const wxString& text);

    HarbellFrame& m_Frame;
    wxDataViewListCtrl* const m_CategoryPane;
    wxDataViewListCtrl* const m_List;
    wxStaticText* const m_SummaryText;
    wxString m_Summary;
};
