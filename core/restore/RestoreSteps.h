#pragma once

#include <memory>
#include <optional>

#include <wx/string.h>

#include "core/jobs/Job.h"
#include "core/jobs/Operation.h"
#include "core/jobs/Run.h"

// What checking a restored tree against its information file found.
struct RestoreVerification {
    bool infoLoaded = false;  // false: no readable information file, nothing was checked
    int verified = 0;         // recorded files present with their recorded checksum
    int notVerified = 0;      // recorded files present with another checksum, or unsafe records
    int missing = 0;          // recorded files absent from the tree

    bool Ok() const { return infoLoaded && notVerified == 0 && missing == 0; }
};

// Steps the full and the chain restores of RestoreEngine share. Worker thread.
namespace restore_steps {

// A line of the job's restore log, shown in its window when `show` is set.
void Line(const Job& job, const wxString& text, bool show = true);
void SummaryText(const Job& job, const wxString& text, SummaryKind kind); // the restore log's summary list
// The check's counts as the restore log's summary texts.
void VerificationSummary(const Job& job, const RestoreVerification& result);

wxString WithoutTrailingSeparator(const wxString& path);  // "/" itself stays
bool IsFolder(const wxString& path);
bool IsRegularFile(const wxString& path);
// False, logged and with the system's reason in `reason` (when given), when something could
// not be removed.
bool RemoveTree(const wxString& path, wxString* reason = nullptr);

// Keeps other restores, of this process or another, from writing <chosen><title>/ and
// <chosen><title>_2/ while one restore does: an advisory lock on a file in Harbell's temp
// folder named from the canonical path of <chosen><title>. The file goes with the lock.
class TargetLock {
public:
    enum class Result { Locked, Busy, Failed };
    TargetLock() = default;
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;
    ~TargetLock();
    // Never waits: Busy while another restore holds it; Failed, with `reason`, when no
    // lock file can be made.
    Result Lock(const wxString& target, wxString& reason);

private:
    int m_Fd = -1;
    std::string m_Path;
};

struct RestoreDestination {
    wxString chosenFolder;  // the folder the user picked, ending with '/'
    wxString destination;   // <chosen><title>/, or <chosen><title>_2/ beside one kept
    bool overwrite = false;  // the existing <chosen><title>/ is to be replaced
    wxString keptDestination;  // <chosen><title>_2/: where files go when the existing folder is kept
    std::shared_ptr<TargetLock> lock;  // held until the restore ends
};

// Asks where to restore and takes the destination's TargetLock. Nothing, with `status`
// set, when the user cancels (Canceled, the restore window hidden), the job's title
// cannot name a folder there or another restore is writing it (Failed, with the reason
// shown).
std::optional<RestoreDestination> ChooseDestination(const Job& job, OperationStatus& status);

// The closing line of a restore that gave back only the files its damaged backup still held;
// returns it.
wxString ReportPartialRestore(const Job& job, int restored, int lost, const wxString& folder);

}  // namespace restore_steps
