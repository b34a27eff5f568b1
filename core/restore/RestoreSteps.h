#pragma once

#include <optional>

#include <wx/string.h>

#include "core/jobs/Job.h"
#include "core/jobs/Operation.h"

// Steps the full and the chain restores of RestoreEngine share. Worker thread.
namespace restore_steps {

// A line of the job's restore log, shown in its window when `show` is set.
void Line(const Job& job, const wxString& text, bool show = true);
void SummaryText(const Job& job, const wxString& text);  // the restore log's summary list

wxString WithoutTrailingSeparator(const wxString& path);  // "/" itself stays
bool IsFolder(const wxString& path);
bool IsRegularFile(const wxString& path);
// False, logged and with the system's reason in `reason` (when given), when something could
// not be removed.
bool RemoveTree(const wxString& path, wxString* reason = nullptr);

struct RestoreDestination {
    wxString chosenFolder;  // the folder the user picked, ending with '/'
    wxString destination;   // <chosen><title>/, or <chosen><title>_2/ beside one kept
    bool overwrite = false;  // the existing <chosen><title>/ is to be replaced
};

// Asks where to restore. Nothing, with `status` set, when the user cancels (Canceled,
// the restore window hidden) or the job's title cannot name a folder there (Failed,
// with the reason shown).
std::optional<RestoreDestination> ChooseDestination(const Job& job, OperationStatus& status);

}  // namespace restore_steps
