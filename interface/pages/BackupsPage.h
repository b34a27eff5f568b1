#pragma once

#include <vector>

#include <wx/string.h>

#include "core/app/BackupManager.h"

class HarbellFrame;
class wxCommandEvent;
class wxDataViewEvent;
class wxRibbonButtonBarEvent;
class wxSizeEvent;
class wxUpdateUIEvent;

// The Backups page of the main window: fills the backup list with the pages that
// BackupManager delivers, keeps the pager, the date-range box, the tools and the hint
// over the list, and runs the page's commands (context menus, toolbar, ribbon) on the
// selected rows. The selection is read here, on the GUI thread, and handed to the
// manager as values. GUI thread only; owned by the frame.
class BackupsPage final : public BackupListView {
public:
    explicit BackupsPage(HarbellFrame& frame);
    ~BackupsPage() override;
    BackupsPage(const BackupsPage&) = delete;
    BackupsPage& operator=(const BackupsPage&) = delete;

    void ShowBackupPage(const BackupListPage& page) override;

    // The page shown afresh: nothing selected, an empty list.
    void Reset();
    // The left pane's selection changed: the selected job's first page, or nothing.
    void OnJobSelected();
    // A refill asked for by others: only when that job is the selected one.
    void RefreshJob(const wxString& jobTitle);
    // Another page opens this one on a job: its first page at once.
    void ShowJobNow(const Job& job);

    wxString GetSelectedJobTitle() const;
    wxString GetSelectedBackupPath() const;  // empty unless one row is selected
    // The rows of the selection, in list order.
    std::vector<BackupRow> GetSelectedRows() const;
    void RunCommand(int id);

private:
    void Connect(bool bind);  // binds the page's handlers, or unbinds them
    Job SelectedJob() const;
    std::vector<int> SelectedListRows() const;  // selected rows that hold a delivered backup
    bool SingleSelection(BackupRow& row, Job& job) const;
    void Prompt(bool onJobPane, const wxString& message);
    void EditNotes();
    void Upload(StorageService service);
    void UploadToAll();
    void Restore();
    void Test();
    void TestSelected();
    void Locate();
    void Refresh();
    void Delete(const std::vector<BackupRow>& rows, const wxString& question);
    void DeleteSelected();
    void DeleteAll();
    void ChooseDateRange();
    void ViewJobIn(int id);
    void UpdateTools();
    void UpdateSummary();
    // The row under the list shows only while it holds a pager or a summary: an empty one
    // would stand as a bare strip under the list.
    void ShowFooter();
    void UpdateHint();
    void UpdateJobPaneHint();

    void OnMenu(wxCommandEvent& event);
    void OnRibbon(wxRibbonButtonBarEvent& event);
    void OnListContextMenu(wxDataViewEvent& event);
    void OnJobPaneContextMenu(wxDataViewEvent& event);
    void OnSelectionChanged(wxDataViewEvent& event);
    void OnListSize(wxSizeEvent& event);
    void OnListUpdateUI(wxUpdateUIEvent& event);
    void OnItemActivated(wxDataViewEvent& event);
    void OnJobPaneUpdateUI(wxUpdateUIEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);

    HarbellFrame& m_Frame;
};
