#pragma once

#include <wx/string.h>

class Job;

// The Encrypt Backup and Decrypt Backup commands on one stored backup, window-free: the
// checks in the commands' order, the conversion by the engine, and the old file removed
// only once the new one is in place, not empty, and the records name it.
enum class BackupCryptCommand { Encrypt, Decrypt };

struct BackupCryptPrompt {
    enum class Target { None, JobPane, BackupList };
    Target Where = Target::None;  // None: nothing to show (done, or an unusable job)
    wxString Title;               // translated
    wxString Message;             // translated
};

// What the command refuses before any file is touched; Where == None when it may go on.
// `backupSelected` is false when no row of the backup list is selected, `backupPath` the
// selected row's file (empty when the row names none).
BackupCryptPrompt CheckBackupCrypt(BackupCryptCommand command, bool backupSelected, bool jobUsable,
                                   const wxString& password, const wxString& backupPath);

// Converts the backup with `password` (the saved one, as CheckBackupCrypt saw it) and
// removes the old file. The prompt is the failure's (Where == BackupList), or none on
// success. `newPath` receives the new file.
BackupCryptPrompt RunBackupCrypt(BackupCryptCommand command, const wxString& backupPath, const wxString& password,
                                 Job& job, wxString* newPath = nullptr);
