#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

// One finished run as the recent-logs list records it.
struct RecentLogEntry {
    wxString JobTitle;
    wxString Began;      // 2024-03-05-14:07:09 (the operation's start time)
    wxString Execution;  // the operation's name, e.g. "Full Backup Creation"
    wxString Duration;   // FormatDuration of the run time, e.g. 125:03:04
    wxString Status;     // completion text in the interface language
    wxString File;       // full path of the run's log document
    wxString BackupFile; // tests only: the tested backup file
};

// The per-job recent-logs files "recent.hbr": one for backups and restores under the
// LogsFolder setting, one for backup tests under the tests folder. Each is
//   <RecentLogs><Logs><Log JobTitle Began Execution Duration Status File [BackupFile]/>…</Logs></RecentLogs>
// in UTF-8 with an indentation of 2, oldest entry first.
//
// Threads: any. Every load-change-save, deletion and read of these files runs under
// one process-wide lock, so entries appended together are all kept. Saves write a
// temporary file and rename it over the old one: a failed save leaves the old file.
class RecentLogs {
public:
    static constexpr const char* kFileName = "recent.hbr";

    // "<LogsFolder><title>/recent.hbr" and "<tests folder><title>/recent.hbr"; empty for
    // a title that cannot name a folder inside them (empty, ".", "..", or holding '/').
    static wxString GetBackupsFilePath(const wxString& jobTitle);
    static wxString GetTestsFilePath(const wxString& jobTitle);

    // Writes the empty list (root and an empty Logs element) at the path, replacing any file.
    static bool CreateEmptyFile(const wxString& path);

    // Appends the entry to the job's backups-and-restores list, or its tests list
    // (with BackupFile as seventh attribute). A missing file (and folder) is created
    // first. False, with the file left as it was, when the file does not load, has no
    // Logs element, or cannot be saved.
    static bool AppendBackupEntry(const RecentLogEntry& entry);
    static bool AppendTestEntry(const RecentLogEntry& entry);
    static bool Append(const wxString& path, const RecentLogEntry& entry, bool withBackupFile);

    // Every Log of every root child named Logs, in file order; nothing when the file is
    // missing or does not load. Attributes that are absent read as empty texts.
    static std::optional<std::vector<RecentLogEntry>> Load(const wxString& path);

    // Removes the first Log whose BackupFile equals `backupFile` and saves; an emptied
    // list keeps its Logs element. False when nothing was removed or the file did not
    // load or save; such files are left alone.
    static bool RemoveFirstTestEntry(const wxString& path, const wxString& backupFile);

    // One load-change-save: `remove` sees every Log in file order (inside the lock, so it
    // may act on the entry's files) and the entries it answers true for are taken out.
    // The file is saved again whenever it loaded. False when it is missing, does not
    // load or cannot be saved; it is then left as it was.
    static bool RemoveEntries(const wxString& path, const std::function<bool(const RecentLogEntry&)>& remove);

    // After a job's folder was renamed: every Log's JobTitle `oldTitle` becomes `newTitle`,
    // and File and BackupFile paths below `oldFolder` move below `newFolder`. True when the
    // file was rewritten or needed no change; a missing file needs none.
    static bool RenameJob(const wxString& path, const wxString& oldTitle, const wxString& newTitle,
                          const wxString& oldFolder, const wxString& newFolder);

    // Deletes the list; the next append starts a new one.
    static bool DeleteFile(const wxString& path);

private:
    static std::mutex& Lock();
};
