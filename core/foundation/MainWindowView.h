#pragma once

#include <wx/string.h>

// What core asks of the main window. The main window registers itself with
// InterfaceManager when it is built. GUI thread only; never throws.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    // The status text in the Status column of the job's row in the Jobs page's list (rows
    // found by exact title); does nothing when the job has no row.
    virtual void ShowJobStatusText(const wxString& jobTitle, const wxString& text) = 0;
    // Refills the job's rows of the Backups page's list in the background.
    virtual void StartBackupListRefresh(const wxString& jobTitle) = 0;
    // Refills the Tests page's list in the background when the job is the one it shows.
    virtual void StartTestListRefresh(const wxString& jobTitle) = 0;
    virtual void ShowBackupManagerPage() = 0;
    virtual void SelectJobInBackupManagerLeftPane(const wxString& jobTitle) = 0;
};
