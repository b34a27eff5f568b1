#pragma once

#include <wx/string.h>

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

// Whether an "/import" argument may be imported: an existing regular file (after
// following links) owned by the user that runs the program.
bool IsImportableFile(const wxString& path);

// Parses the text and appends the argument to its pump queue. "/import" of a file that is
// not importable is refused (debug line). Returns where the argument went. Any thread.
CommandTarget DispatchCommandText(const wxString& text);
