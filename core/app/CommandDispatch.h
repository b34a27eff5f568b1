#pragma once

#include <wx/string.h>

#include "core/common/UniqueFd.h"

// The verbs the command server accepts, and where each one's argument goes.
enum class CommandTarget {
    None,            // unknown verb, empty text or a refused argument: nothing queued
    ViewSnapshots,   // "/viewsnapshots"        -> SnapshotEngine::m_ViewSnapshotsQueue
    ShowBackups,     // "/showavailablebackups" -> BackupEngine::m_ShowBackupsQueue
    CreateBackupJob, // "/createbackupjob"      -> BackupEngine::m_CreateJobQueue
    Import,          // "/import"               -> JobManager::m_ImportQueue
};

struct ParsedCommand {
    wxString Verb;      // the first white-space separated word; empty when none
    wxString Argument;  // by the verb's rule (see ParseCommandText)
    CommandTarget Target = CommandTarget::None;
};

// Verb = the first word (blank, tab or line break separate words; leading white space is
// skipped), compared whole and case-sensitive. The argument is the text after the verb
// less the one character that follows it; for every verb but "/import" one further
// leading blank is removed. Unknown verbs give Target None.
ParsedCommand ParseCommandText(const wxString& text);

// An "/import" argument opened for reading when it may be imported: a regular file owned
// by the user that runs the program, named without a symbolic link as its last part. The
// checks are made on the opened file, which is then the one read. Invalid otherwise.
UniqueFd OpenImportableFile(const wxString& path);

// Parses the text and appends the argument to its pump queue. "/import" of a file that is
// not importable is refused (debug line); an importable one is queued with its opened file. Returns where the argument went. Any thread.
CommandTarget DispatchCommandText(const wxString& text);
