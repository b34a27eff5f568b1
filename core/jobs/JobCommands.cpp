#include "core/jobs/JobCommands.h"

#include <wx/intl.h>

#include "core/common/Formatting.h"
#include "core/jobs/Job.h"

namespace {

using R = SelectionRule;
using C = JobCommand;

const std::vector<JobCommandInfo> kCommands = {
    // Ribbon buttons.
    {10057, C::AddJob, "OnRibbonAddJob", "Ribbon Add Job", R::None, nullptr},
    {10055, C::EditJob, "OnRibbonEditJob", "Ribbon Edit Job", R::None, nullptr},
    {10052, C::DeleteJob, "OnRibbonDeleteJob", "Ribbon Delete Job", R::None, nullptr},
    {10051, C::RenameJob, "OnRibbonRenameJob", "Ribbon Rename Job", R::None, nullptr},
    {10050, C::OpenSource, "OnRibbonGoToSource", "Ribbon Go to source", R::None, nullptr},
    {10049, C::RushActivity, "OnRibbonRushActivity", "Ribbon Rush Activity", R::None, nullptr},
    {10048, C::OpenDestination, "OnRibbonGoToDestination", "Ribbon Go to destination", R::None, nullptr},
    {10047, C::ViewBackups, "OnRibbonViewBackups", "Ribbon View Backups", R::Usable,
     wxTRANSLATE("Please select a job to view it's backups.")},
    {10056, C::ViewTests, "OnRibbonViewTests", "Ribbon View Tests", R::Usable,
     wxTRANSLATE("Please select a job to view it's tests.")},
    {10043, C::ViewReports, "OnRibbonViewReports", "Ribbon View Reports", R::Usable,
     wxTRANSLATE("Please select a job to view it's reports.")},
    {10042, C::ViewHistory, "OnRibbonViewHistory", "Ribbon View History", R::None, nullptr},
    {10041, C::ViewNotifications, "OnRibbonNotifications", "Ribbon Notifications", R::None, nullptr},
    {10039, C::ViewProperties, "OnRibbonJobProperties", nullptr, R::Usable,
     wxTRANSLATE("Please select a job to view it's properties.")},
    {10035, C::FullBackup, "OnRibbonCreateBackup", "Ribbon Create Backup", R::Row,
     wxTRANSLATE("Please select a job to create a backup.")},
    {10032, C::MirrorBackup, "OnRibbonCreateMirrorBackup", "Ribbon Create Mirror Backup", R::Row,
     wxTRANSLATE("Please select a job to create a mirror backup.")},
    {10031, C::SmartBackup, "OnRibbonCreateSmartBackup", "Ribbon Create Smart Backup", R::Row,
     wxTRANSLATE("Please select a job to create a smart backup.")},
    {10023, C::RestoreFile, "OnRibbonRestoreFile", "Ribbon Restore File", R::RowAndUsable,
     wxTRANSLATE("Please select a job to restore a file.")},
    {10022, C::RestoreMostRecent, "OnRibbonRestoreMostRecent", "Ribbon Restore Most Recent", R::RowAndUsable,
     wxTRANSLATE("Please select a job to restore its most recent backup.")},
    {10045, C::SilentMode, "OnRibbonToggleSilentMode", "Ribbon Toggle Silent Mode: %s", R::None, nullptr},
    {10019, C::Options, "OnRibbonOpenSettings", "Ribbon Open Settings", R::None, nullptr},
    {10017, C::MinimizeToTray, "OnRibbonMinimizeToTray", "Ribbon Minimize to tray", R::None, nullptr},
    {10038, C::Quit, "OnRibbonExit", "Ribbon Quit", R::None, nullptr},
    {10016, C::ImportJobs, "OnRibbonImportJobs", "Ribbon Import Jobs", R::None, nullptr},
    {10014, C::ExportJobs, "OnRibbonExportJobs", "Ribbon Export Jobs", R::None, nullptr},
    {10006, C::ColumnSettings, "OnRibbonColumnSettings", "Ribbon Manage Column Settings", R::None, nullptr},
    {10018, C::KeyboardShortcuts, "OnRibbonKeyboardShortcuts", "Ribbon Manage Keyboard Shortcuts", R::None, nullptr},
    {10054, C::LeftPane, "OnRibbonToggleLeftPane", "Ribbon Toggle Left Pane", R::None, nullptr},
    {10053, C::Help, "OnRibbonHelp", "Ribbon Help Page", R::None, nullptr},
    {10012, C::About, "OnRibbonAbout", "Ribbon Show About Box", R::None, nullptr},
    // Job list menus and shortcuts; only "Add job" sends a usage event.
    {7011, C::ViewBackups, "ShowSelectedJobBackups", nullptr, R::Usable, nullptr},
    {7012, C::ViewTests, "ShowSelectedJobTests", nullptr, R::Usable, nullptr},
    {7013, C::ViewReports, "OnJobMenuViewReports", nullptr, R::Usable, nullptr},
    {7014, C::FullBackup, "OnJobMenuFullBackup", nullptr, R::None, nullptr},
    {7015, C::SmartBackup, "OnJobMenuSmartBackup", nullptr, R::None, nullptr},
    {7016, C::MirrorBackup, "OnJobMenuMirrorBackup", nullptr, R::None, nullptr},
    {7017, C::RestoreMostRecent, "OnJobMenuRestoreMostRecent", nullptr, R::None, nullptr},
    {7018, C::RestoreFile, "OnJobMenuRestoreFile", nullptr, R::None, nullptr},
    {7019, C::ViewHistory, "OnJobMenuViewHistory", nullptr, R::None, nullptr},
    {7020, C::Schedule, "OnJobMenuSchedule", nullptr, R::Usable, nullptr},
    {7021, C::MakeManual, "OnJobMenuMakeManual", nullptr, R::Usable, nullptr},
    {7023, C::ViewProgress, "OnJobMenuViewProgress", nullptr, R::None, nullptr},
    {7024, C::EditJob, "OnJobMenuEdit", nullptr, R::None, nullptr},
    {7025, C::Duplicate, "OnJobMenuDuplicate", nullptr, R::None, nullptr},
    {7026, C::RenameJob, "OnJobMenuRename", nullptr, R::None, nullptr},
    {7027, C::DeleteJob, "OnJobMenuDelete", nullptr, R::None, nullptr},
    {7029, C::RushActivity, "OnJobMenuRush", nullptr, R::None, nullptr},
    {7030, C::OpenDestination, "OnJobMenuOpenDestination", nullptr, R::None, nullptr},
    {7031, C::OpenSource, "OnJobMenuOpenSource", nullptr, R::None, nullptr},
    {7032, C::ViewProperties, "OnJobMenuViewProperties", nullptr, R::Usable,
     wxTRANSLATE("Please select a job to view it's properties.")},
    {7006, C::AddJob, "OnJobMenuAddJob", "Job Manager Add Job", R::None, nullptr},
    {7007, C::ImportJobs, "OnJobMenuImportJobs", nullptr, R::None, nullptr},
    {7008, C::ExportJobs, "OnJobMenuExportJobs", nullptr, R::None, nullptr},
    {7010, C::RefreshJobs, "OnJobMenuRefresh", nullptr, R::None, nullptr},
    {7009, C::DeleteAllJobs, "OnJobMenuDeleteAllJobs", nullptr, R::None, nullptr},
    {7065, C::CreateBackups, "OnJobMenuCreateBackups", nullptr, R::None, nullptr},
    {7022, C::MakeSelectedManual, "OnJobMenuMakeSelectedManual", nullptr, R::None, nullptr},
    {7064, C::RushSelected, "OnJobMenuRushSelected", nullptr, R::None, nullptr},
    {7028, C::DeleteSelected, "OnJobMenuDeleteSelected", nullptr, R::None, nullptr},
    {7076, C::SelectAll, "OnSelectAllInCurrentList", nullptr, R::None, nullptr},
    {7063, C::ViewNotifications, "ShowNotifications", nullptr, R::None, nullptr},
};

JobMenuItem Item(int id, const char* label, const char* bitmap = nullptr)
{
    return MenuItem(id, label, bitmap);
}

JobMenuItem Submenu(const char* label, const char* bitmap, std::vector<JobMenuItem> children)
{
    JobMenuItem item = Item(0, label, bitmap);
    item.Children = std::move(children);
    return item;
}

const std::vector<JobCategoryRow> kCategories = {
    {JobCategory::AllJobs, wxTRANSLATE("   All Jobs"), "AllJobs"},
    {JobCategory::Running, wxTRANSLATE("   Running"), "RunningJobs"},
    {JobCategory::Scheduled, wxTRANSLATE("   Scheduled"), "Schedules"},
    {JobCategory::EventBased, wxTRANSLATE("   Event Based"), "EventLinked"},
    {JobCategory::Manual, wxTRANSLATE("   Manual"), "Disabled"},
};

}  // namespace

JobMenuItem MenuItem(int id, const char* label, const char* bitmap)
{
    JobMenuItem item;
    item.Id = id;
    item.Label = label;
    item.Bitmap = bitmap;
    return item;
}

const std::vector<JobCommandInfo>& JobCommandTable()
{
    return kCommands;
}

const JobCommandInfo* FindJobCommand(int id)
{
    for (const JobCommandInfo& info : kCommands)
        if (info.Id == id)
            return &info;
    return nullptr;
}

bool SelectionRuleHolds(SelectionRule rule, bool rowSelected, bool usable)
{
    switch (rule) {
    case SelectionRule::None: return true;
    case SelectionRule::Row: return rowSelected;
    case SelectionRule::Usable: return usable;
    case SelectionRule::RowAndUsable: return rowSelected && usable;
    }
    return false;
}

bool IsBackupCommand(JobCommand command)
{
    switch (command) {
    case JobCommand::FullBackup:
    case JobCommand::MirrorBackup:
    case JobCommand::SmartBackup:
    case JobCommand::RestoreFile:
    case JobCommand::RestoreMostRecent: return true;
    default: return false;
    }
}

JobMenuKind ChooseJobMenu(int selectedRows, bool selectedJobUsable)
{
    if (selectedRows <= 0)
        return JobMenuKind::JobList;
    if (selectedRows == 1)
        return selectedJobUsable ? JobMenuKind::Job : JobMenuKind::None;
    return JobMenuKind::Selection;
}

std::vector<JobMenuItem> JobContextMenu(const Job& job, bool backupRunning)
{
    std::vector<JobMenuItem> menu = {
        Item(7011, "View backups", "CreateBackup"),
        Item(7012, wxTRANSLATE("View tests"), "TestBackup"),
        Item(7013, "View reports", "Reports"),
        JobMenuItem{},
        Submenu(wxTRANSLATE("Create"), "CreateBackup",
                {Item(7014, wxTRANSLATE("Full backup"), "CreateBackup"),
                 Item(7015, wxTRANSLATE("Smart backup"), "CreateSmartBackup"),
                 Item(7016, wxTRANSLATE("Mirror backup"), "CreateMirrorBackup")}),
        Submenu("Restore", "RestoreBackup", {Item(7017, wxTRANSLATE("Most recent")), Item(7018, "File")}),
        JobMenuItem{},
        Item(7019, "View History", "Notifications"),
    };
    if (job.IsManual())
        menu.push_back(Item(7020, wxTRANSLATE("Schedule"), "Scheduled"));
    else
        menu.push_back(Item(7021, wxTRANSLATE("Make Manual"), "Manual"));
    if (backupRunning)
        menu.push_back(Item(7023, wxTRANSLATE("View progress"), "Running"));
    // The edits, then the delete on its own between separators, away from the commands around it.
    for (JobMenuItem item : {JobMenuItem{}, Item(7024, "Edit"), Item(7025, wxTRANSLATE("Duplicate")),
                             Item(7026, "Rename"), JobMenuItem{}, Item(7027, "Delete"), JobMenuItem{},
                             Item(7029, "Rush activity")})
        menu.push_back(item);
    menu.push_back(
        Submenu("Locations", "Locations", {Item(7030, "Open destination"), Item(7031, "Open source")}));
    menu.push_back(Item(7032, "View Properties"));
    return menu;
}

std::vector<JobMenuItem> JobListContextMenu()
{
    return {Item(7006, "Add job", "AllJobs"), Item(7007, "Import jobs", "Import"), Item(7008, "Export jobs", "Export"),
            JobMenuItem{}, Item(7010, "Refresh", "Refresh"), JobMenuItem{},
            Item(7009, wxTRANSLATE("Delete all jobs"), "Delete")};
}

std::vector<JobMenuItem> SelectionContextMenu(const std::vector<Job>& selectedJobs)
{
    std::vector<JobMenuItem> menu = {Item(7065, wxTRANSLATE("Create backups"), "CreateBackup")};
    bool anyScheduled = false;
    for (const Job& job : selectedJobs)
        anyScheduled = anyScheduled || (!job.Title.empty() && !job.IsManual());
    if (anyScheduled)
        menu.push_back(Item(7022, wxTRANSLATE("Make manual"), "Manual"));
    menu.push_back(Item(7064, wxTRANSLATE("Rush selected jobs")));
    menu.push_back(JobMenuItem{});
    menu.push_back(Item(7028, wxTRANSLATE("Delete selected jobs")));
    return menu;
}

const std::vector<JobCategoryRow>& JobCategoryRows()
{
    return kCategories;
}

JobCategory JobCategoryOfRow(int row)
{
    if (row < 0 || row >= static_cast<int>(kCategories.size()))
        return JobCategory::AllJobs;
    return kCategories[static_cast<size_t>(row)].Category;
}

bool JobInCategory(const Job& job, JobCategory category)
{
    switch (category) {
    case JobCategory::None:
    case JobCategory::AllJobs: return true;
    case JobCategory::Running: return job.Status == JobStatus::Running;
    case JobCategory::Scheduled: return job.Status == JobStatus::Scheduled;
    case JobCategory::EventBased: return job.Status == JobStatus::EventBased;
    case JobCategory::Manual: return job.Status == JobStatus::Manual;
    }
    return false;
}

std::vector<Job> JobsInCategory(const std::vector<Job>& jobs, JobCategory category)
{
    std::vector<Job> listed;
    for (const Job& job : jobs)
        if (JobInCategory(job, category))
            listed.push_back(job);
    return listed;
}

ActivationCommand ActivationCommandForCell(JobListCell cell)
{
    switch (cell) {
    case JobListCell::Title: return ActivationCommand::Rename;
    case JobListCell::Description: return ActivationCommand::EditDescription;
    case JobListCell::Other: break;
    }
    return ActivationCommand::Edit;
}

wxString JobSummaryText(const Job& job)
{
    wxString size;
    wxString count;
    if (job.SourceSize < 0) {
        size = count = wxGetTranslation("Checking.");
    } else {
        size = ShownSize(job.SourceSize);
        count = ShownCount(static_cast<std::uint64_t>(job.SourceFileCount < 0 ? 0 : job.SourceFileCount));
    }
    return wxString::Format(wxGetTranslation("Summary: Source Size: %s , Files in Source: %s , Backup Collection Size: %s"),
                            size, count, ShownSize(static_cast<int64_t>(job.GetTotalBackupsSize())));
}

wxString SelectionSummaryText(const std::vector<Job>& jobs)
{
    if (jobs.empty())
        return wxString();
    if (jobs.size() == 1)
        return JobSummaryText(jobs.front());
    bool checking = false;
    std::int64_t size = 0;
    std::int64_t files = 0;
    std::uint64_t collection = 0;
    for (const Job& job : jobs) {
        checking = checking || job.SourceSize < 0;
        if (job.SourceSize >= 0) {
            size += job.SourceSize;
            files += job.SourceFileCount;
        }
        collection += job.GetTotalBackupsSize();
    }
    // A total is only given once every job's source has been counted.
    const wxString sizeText = checking ? wxGetTranslation("Checking.") : ShownSize(size);
    const wxString filesText =
        checking ? wxGetTranslation("Checking.") : ShownCount(static_cast<std::uint64_t>(files));
    const auto count = static_cast<int>(jobs.size());
    return wxString::Format(wxPLURAL("%d job selected: Source Size: %s , Files in Source: %s , "
                                     "Backup Collection Size: %s",
                                     "%d jobs selected: Source Size: %s , Files in Source: %s , "
                                     "Backup Collection Size: %s",
                                     count),
                            count, sizeText, filesText, ShownSize(static_cast<std::int64_t>(collection)));
}
