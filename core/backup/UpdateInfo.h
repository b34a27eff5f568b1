#pragma once

#include <wx/string.h>

// An offer of a newer program version, as the update check found it in the manifest.
// Copied into and out of BackupEngine::m_UpdateQueue.
struct UpdateInfo {
    wxString Version;       // offered version, e.g. "3.1.4"
    wxString BuildNumber;
    wxString Date;
    wxString DownloadUrl;
    wxString ReleaseNotes;
};
