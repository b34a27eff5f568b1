#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/common/DateRange.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobCommands.h"
#include "platform/Service.h"

// One row of the Backups page's list, built off the GUI thread from a snapshot of the job.
struct BackupRow {
    wxDateTime Created;  // the key of the backup in the job's map
    BackupEntry Entry;
    wxString Note;  // the stored note; empty when none (the list shows a placeholder)
};

// One delivered page of the backup list.
struct BackupListPage {
    unsigned Ticket = 0;
    wxString JobTitle;
    int Page = 1;  // 1-based, within 1..PageCount
    int PageCount = 1;
    std::size_t JobBackups = 0;  // backups of the job, in any range
    DateRange Range;             // the range the rows were chosen by
    std::vector<BackupRow> Rows;
};

// Why the list of a delivered page is empty ("" when it is not).
wxString EmptyBackupListReason(const BackupListPage& page);

// Where a page goes: the Backups page. GUI thread only.
class BackupListView {
public:
    virtual ~BackupListView() = default;
    virtual void ShowBackupPage(const BackupListPage& page) = 0;
};

// Where the page's upload commands hand a backup over. The default sends FTP uploads to
// the upload worker and cloud uploads to the job's session of that service. GUI thread.
class BackupUploads {
public:
    virtual ~BackupUploads() = default;
    virtual void UploadToFtp(const Job& job, const wxString& path);
    virtual void UploadToCloud(const Job& job, const wxString& path, StorageService service);
    // Every service the job uses, sessions started where there are none.
    virtual void UploadToAll(const Job& job, const wxString& path);
    static BackupUploads& Get() { return Service<BackupUploads>::Get(); }
};

// What a deletion did. Failed backups keep their files and their records.
struct BackupDeletion {
    std::vector<wxString> Deleted;
    std::vector<std::pair<wxString, wxString>> Failed;  // path, reason
    bool CatalogueSaved = true;                          // the catalogue no longer lists the deleted ones
    // The user's message: empty when everything went.
    wxString Problems() const;
};

// The window-free half of the Backups page: paging, the date range, the refills of the
// list (rows built on a worker thread from a snapshot of the job, delivered to the GUI
// thread in tickets so a late delivery never replaces a newer one), the context menus,
// notes, deletion with its safety rules and chains, uploads, restore, test and locate.
//
// Threads: everything runs on the GUI thread except the row building, which reads only
// the snapshot it was given. The instance lives until the process ends.
class BackupManager {
public:
    // The program's instance, or the one a test installed with ScopedInstance<BackupManager>.
    static BackupManager& Get();
    BackupManager() = default;  // a fresh instance for a test; the program uses Get()
    static constexpr int kPageSize = 10;

    // ---- Pure page arithmetic (any thread)
    static int PageCount(std::size_t backups);  // at least 1
    // The backups at positions [(page-1)*10, page*10) of the map, oldest first.
    static BackupMap GetBackupsPage(const BackupMap& backups, int page);
    static BackupMap FilterByRange(const BackupMap& backups, const DateRange& range);
    // A page of rows for the job; a page outside the pages gives page 1.
    static BackupListPage BuildPage(const Job& job, int page, const DateRange& range);
    static BackupEntry FindBackupEntry(const Job& job, const wxString& path);

    // ---- The list (GUI thread)
    void SetView(BackupListView* view) { m_View = view; }
    // Refills with the job's page under the stored range. Returns the refill's ticket.
    unsigned ShowJobBackups(const Job& job, int page = 1);
    // The job's first page built and shown at once (another page opens this one on a job).
    void ShowJobBackupsNow(const Job& job);
    // Stores the range and refills the job's first page with it.
    unsigned SetDateRange(const Job& job, const DateRange& range);
    DateRange GetDateRange() const { return m_Range; }
    // Paging through the last job shown; nothing while a refill runs or at the end.
    bool PreviousPage();
    bool NextPage();
    // Empties the list's state (no job selected): a pending refill is dropped on arrival.
    void Clear();
    bool IsRefilling() const { return m_LastDelivered < m_LastIssued; }
    const BackupListPage& GetShownPage() const { return m_Shown; }
    // Runs one delivery (the worker posts it); public for tests that deliver by hand.
    void Deliver(BackupListPage page);

    // ---- Menus (the ids are the commands' ids)
    static std::vector<JobMenuItem> BackupMenu(const BackupEntry& entry);
    static std::vector<JobMenuItem> BackupListMenu();
    static std::vector<JobMenuItem> MultipleSelectionMenu();
    static std::vector<JobMenuItem> JobViewMenu();

    // ---- Notes, keyed by the backup's path. Empty text means no note.
    static wxString NoteOf(const Job& job, const wxString& path);
    static BackupNote StoredNoteOf(const Job& job, const wxString& path);
    void SaveNote(const Job& job, const wxString& path, const wxDateTime& created, const wxString& text);

    // ---- Deletion
    // The backups built on any of `paths` (directly or through others), not among them, oldest first.
    static std::vector<wxString> FindDependants(const Job& job, const std::vector<wxString>& paths);
    // Why the backup may not be deleted ("" when it may): only inside the job's backup
    // folder, never through a link, never a root or the home folder.
    static wxString CheckDeletable(const wxString& backupFolder, const BackupEntry& entry);
    // Deletes the backups of the stored job of that title; the deleted ones leave the job
    // and the catalogue, the failed ones stay.
    BackupDeletion DeleteBackups(const wxString& jobTitle, const std::vector<wxString>& paths);

    // ---- Uploads: the note when the job lacks that account ("" when it is set up).
    static wxString MissingAccountNote(const Job& job, StorageService service);
    // Mirrors are never uploaded; true when handed over.
    bool Upload(const Job& job, const BackupEntry& entry, StorageService service);
    // To every service the job uses; mirrors and invalid jobs never. True when handed over.
    bool UploadToAllServices(const Job& job, const BackupEntry& entry);

    // ---- Restore, test and locate (hand-overs to the engines; they return at once)
    void Restore(const Job& job, const BackupEntry& entry);
    bool Test(const Job& job, const BackupEntry& entry);  // false for a mirror or an unknown type
    // The backups in date order; rows no longer in the job are left out. False when none is left.
    bool TestSeveral(const Job& job, const std::vector<BackupEntry>& entries);
    bool Locate(const wxString& path);  // false when the backup is gone

private:
    unsigned StartRefill(const Job& job, int page, const DateRange& range);

    BackupListView* m_View = nullptr;
    DateRange m_Range;
    Job m_ShownJob;       // snapshot of the last job asked for, unfiltered
    DateRange m_ShownRange;
    BackupListPage m_Shown;
    unsigned m_LastIssued = 0;
    unsigned m_LastDelivered = 0;
};
