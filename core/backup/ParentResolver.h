#pragma once

#include <wx/string.h>

class Job;

// Where the parent backup that a differential or incremental backup's information file
// names is now. Encrypting or decrypting a stored backup (BackupEngine::EncryptBackup,
// DecryptBackup) replaces its file by one with ".aes" added or taken away, placed beside
// it, while its children keep naming the old path.
//
// The first that names an existing file, in this order:
//   1. the recorded path;
//   2. the recorded path with ".aes" added or taken away (".aes" exactly, case counting);
//   3. with a job: the one backup of the job's backup map (the catalogue in memory; mirror
//      folders never count) whose file name is the recorded name with or without ".aes",
//      wherever it lies. Two different such backups are not guessed between.
// Otherwise the recorded path unchanged, which the caller reports as missing.
//
// Every code that follows a chain of parents resolves each recorded parent here: the
// chain rebuilder, the snapshot engine and the test engine. Reads the file system only;
// any thread.
wxString ResolveParentBackup(const Job* job, const wxString& recordedPath);

inline wxString ResolveParentBackup(const Job& job, const wxString& recordedPath)
{
    return ResolveParentBackup(&job, recordedPath);
}
