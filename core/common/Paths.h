#pragma once

#include <wx/string.h>

// The per-user data folder and its sub-folders, the temporary folders, and the
// small path functions every subsystem uses. Paths use '/' as the separator and a
// path that names a folder ends with one. Getters create their folder (mode 0700,
// missing parents too) when it is missing, report nothing and cache nothing.
// Every function is free of state and may be called from any thread.

constexpr wxChar kPathSeparator = '/';

wxString GetDataFolder();           // $XDG_DATA_HOME/Harbell3/
wxString GetJobsFolder();           // <data>Jobs/
wxString GetNotesFolder();          // <data>Notes/
wxString GetFailedBackupsFolder();  // <data>FailedBackups/
wxString GetBackupTestsFolder();    // <data>BackupTests/
wxString GetBackupsFolder();        // <data>Backups/
wxString GetLogsFolder();           // <data>Logs/
wxString GetSettingsFolder();       // <data>Settings/

wxString GetSystemTempFolder();   // $TMPDIR or /tmp, with a trailing separator; not created
// In a system temp folder every user may write to (/tmp), the default temp folder lies in a
// level of this user's own, so that users of one machine never share it.
wxString GetUserTempLevel();      // <system temp>harbell-<uid>/ there, else empty; not created
wxString GetDefaultTempFolder();  // <system temp>[harbell-<uid>/]HarbellTemp/; not created

wxString WithTrailingSeparator(const wxString& path);
wxString GetPathRoot(const wxString& path);
wxString GetLastPathComponent(const wxString& path);
wxString GetParentFolderPath(const wxString& path);
wxString GetFolderOfFile(const wxString& path);
wxString GetRelativePath(const wxString& base, const wxString& path);
wxString RemovePrefix(const wxString& prefix, const wxString& path);
