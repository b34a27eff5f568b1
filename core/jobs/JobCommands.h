#pragma once

#include <vector>

#include <wx/string.h>

#include "core/foundation/ListHints.h"

class Job;

// The window-free half of the Jobs page: which command an id runs and what it needs
// selected, which items each job-list context menu offers, which jobs a category lists
// and what activating a cell does. The main window builds its menus and binds its ids
// from these tables; plain unit tests check them without a display.

// What a command checks itself before it acts.
enum class SelectionRule {
    None,          // nothing, or left to the command
    Row,           // a job list row is selected
    Usable,        // the selected job is usable
    RowAndUsable,  // both; a selected unusable job makes the command do nothing
};

// Every command of the Jobs page and the ribbon, by id. Ribbon buttons, job-list menu
// entries and keyboard shortcuts with the same action share one entry and one handler.
enum class JobCommand {
    AddJob, EditJob, DeleteJob, RenameJob, OpenSource, RushActivity, OpenDestination,
    ViewBackups, ViewTests, ViewReports, ViewHistory, ViewNotifications, ViewProperties,
    FullBackup, MirrorBackup, SmartBackup, RestoreFile, RestoreMostRecent,
    SilentMode, Options, MinimizeToTray, Quit, ImportJobs, ExportJobs,
    ColumnSettings, KeyboardShortcuts, LeftPane, Help, About,
    Schedule, MakeManual, ViewProgress, Duplicate, RefreshJobs, DeleteAllJobs,
    CreateBackups, MakeSelectedManual, RushSelected, DeleteSelected, SelectAll,
};

struct JobCommandInfo {
    int Id;
    JobCommand Command;
    const char* Handler;      // the handler's name (for the log and the tests)
    const char* UsageAction;  // usage event action; null for none
    SelectionRule Rule;
    const char* NoSelection;  // the prompt when the rule fails (untranslated); null for none
};

// The whole table, ribbon ids first, then the job-list menu ids.
const std::vector<JobCommandInfo>& JobCommandTable();
// The entry of an id; null for an id the table does not hold.
const JobCommandInfo* FindJobCommand(int id);
// Whether the rule holds for the selection (exactly one row selected: `rowSelected`).
bool SelectionRuleHolds(SelectionRule rule, bool rowSelected, bool usable);
// The backup and restore commands of the Backups ribbon page: shown beside the Backups
// page's own job list, they act on the job picked there when that page is open.
bool IsBackupCommand(JobCommand command);

// ---- Context menus

struct JobMenuItem {
    int Id = 0;              // 0 for a submenu or a separator
    wxString Label;          // untranslated
    const char* Bitmap = nullptr;  // 16-pixel picture name; null for none
    std::vector<JobMenuItem> Children;  // a submenu's items
    bool IsSeparator() const { return Id == 0 && Label.empty(); }
};

// An item with a command id (0 for a submenu), its untranslated label and picture.
JobMenuItem MenuItem(int id, const char* label, const char* bitmap = nullptr);

enum class JobMenuKind { None, JobList, Job, Selection };

// Which menu a right click on the job list opens: no row selected, the empty-list menu;
// one row, the one-job menu when its job is usable (none otherwise); several, the
// several-jobs menu.
JobMenuKind ChooseJobMenu(int selectedRows, bool selectedJobUsable);
// The one-job menu: "Schedule" for a manual job, "Make Manual" otherwise, "View progress"
// while a backup of the job runs.
std::vector<JobMenuItem> JobContextMenu(const Job& job, bool backupRunning);
std::vector<JobMenuItem> JobListContextMenu();
// "Make manual" is offered when any selected job is not manual.
std::vector<JobMenuItem> SelectionContextMenu(const std::vector<Job>& selectedJobs);

// ---- Job category pane

struct JobCategoryRow {
    JobCategory Category;
    const char* Label;    // untranslated, with its three leading blanks
    const char* Bitmap;
};
// The five rows of the category pane, in order; the row index is the category.
const std::vector<JobCategoryRow>& JobCategoryRows();
// The category of a pane row; AllJobs for no selection (-1) or an unknown row.
JobCategory JobCategoryOfRow(int row);
bool JobInCategory(const Job& job, JobCategory category);
// The jobs a category lists, in list order.
std::vector<Job> JobsInCategory(const std::vector<Job>& jobs, JobCategory category);

// ---- Job list cells

// The command a double click (or Enter) on a cell runs: the title renames, the
// description edits the description, any other cell (or none) opens the editor.
enum class JobListCell { Title, Description, Other };
enum class ActivationCommand { Rename, EditDescription, Edit };
ActivationCommand ActivationCommandForCell(JobListCell cell);

// The summary line under the job list for the selected job.
wxString JobSummaryText(const Job& job);
// The summary line for a selection: one job's own summary; for several, their count with
// their source sizes, files and backup collections added up; empty for none.
wxString SelectionSummaryText(const std::vector<Job>& jobs);
