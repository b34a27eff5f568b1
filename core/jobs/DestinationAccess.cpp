#include "core/jobs/DestinationAccess.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/intl.h>

#include "core/common/Utf8.h"
#include "core/jobs/Job.h"

namespace fs = std::filesystem;

namespace {

// access() answers for this process's user, root included: EROFS for a read-only mount,
// EACCES where the permission bits refuse writing or entering, EPERM an immutable folder.
bool RefusesWriting(const fs::path& folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM);
}

}  // namespace

DestinationAccess CheckDestinationAccess(const wxString& location, const wxString& below, wxString* decided)
{
    if (location.empty())
        return DestinationAccess::Missing;
    std::error_code error;
    std::vector<fs::path> chain{ToFsPath(location)};
    if (!fs::is_directory(chain.back(), error))
        return DestinationAccess::Missing;
    if (!below.empty()) {
        for (const fs::path& part : ToFsPath(below).relative_path()) {
            if (part.empty() || !fs::is_directory(chain.back() / part, error))
                break;
            chain.push_back(chain.back() / part);
        }
    }
    if (!RefusesWriting(chain.back()))
        return DestinationAccess::Writable;
    // Named by the highest folder on the way that refuses: the one the user has to change.
    if (decided)
        *decided = FromFsPath(*std::find_if(chain.begin(), chain.end(), RefusesWriting));
    return DestinationAccess::ReadOnly;
}

namespace {

DestinationAccess CheckBackupDestination(const Job& job, wxString* decided)
{
    return CheckDestinationAccess(job.GetBackupLocation(), "Harbell/" + job.Title, decided);
}

}  // namespace

DestinationAccess CheckBackupDestination(const Job& job)
{
    return CheckBackupDestination(job, nullptr);
}

std::optional<wxString> DestinationFailureText(const Job& job)
{
    wxString folder;
    switch (CheckBackupDestination(job, &folder)) {
    case DestinationAccess::Writable:
        return std::nullopt;
    case DestinationAccess::ReadOnly:
        return wxString::Format(wxGetTranslation("Error: The backup destination \"%s\" is read-only: nothing can be "
                                                 "written there. Choose another destination, or make the folder "
                                                 "writable (for a drive, mount it with write access)."),
                                folder);
    case DestinationAccess::Missing:
        break;
    }
    return wxString::Format(wxGetTranslation("Error: The backup destination \"%s\" is not available."),
                            job.GetBackupLocation());
}

std::optional<wxString> ReadOnlyDestinationWarning(const Job& job)
{
    wxString folder;
    if (CheckBackupDestination(job, &folder) != DestinationAccess::ReadOnly)
        return std::nullopt;
    return wxString::Format(wxGetTranslation("The backup destination \"%s\" is read-only: the backups of this job "
                                             "will fail until the folder can be written to.\n\nSave the job anyway?"),
                            folder);
}
