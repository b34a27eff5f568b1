#include "core/jobs/DestinationAccess.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <wx/intl.h>

#include "core/common/Utf8.h"
#include "core/jobs/Job.h"

namespace fs = std::filesystem;

DestinationAccess CheckDestinationAccess(const wxString& location, const wxString& below)
{
    if (location.empty())
        return DestinationAccess::Missing;
    std::error_code error;
    fs::path folder = ToFsPath(location);
    if (!fs::is_directory(folder, error))
        return DestinationAccess::Missing;
    if (!below.empty()) {
        for (const fs::path& part : ToFsPath(below).relative_path()) {
            if (part.empty() || !fs::is_directory(folder / part, error))
                break;
            folder /= part;
        }
    }
    // access() answers for this process's user, root included: EROFS for a read-only
    // mount, EACCES where the permission bits refuse writing or entering.
    if (::access(folder.c_str(), W_OK | X_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        return DestinationAccess::ReadOnly;
    return DestinationAccess::Writable;
}

DestinationAccess CheckBackupDestination(const Job& job)
{
    return CheckDestinationAccess(job.GetBackupLocation(), "Harbell/" + job.Title);
}

std::optional<wxString> DestinationFailureText(const Job& job)
{
    switch (CheckBackupDestination(job)) {
    case DestinationAccess::Writable:
        return std::nullopt;
    case DestinationAccess::ReadOnly:
        return wxString::Format(wxGetTranslation("Error: The backup destination \"%s\" is read-only: nothing can be "
                                                 "written there. Choose another destination, or make the folder "
                                                 "writable (for a drive, mount it with write access)."),
                                job.GetBackupLocation());
    case DestinationAccess::Missing:
        break;
    }
    return wxString::Format(wxGetTranslation("Error: The backup destination \"%s\" is not available."),
                            job.GetBackupLocation());
}

std::optional<wxString> ReadOnlyDestinationWarning(const Job& job)
{
    if (CheckBackupDestination(job) != DestinationAccess::ReadOnly)
        return std::nullopt;
    return wxString::Format(wxGetTranslation("The backup destination \"%s\" is read-only: the backups of this job "
                                             "will fail until the folder can be written to.\n\nSave the job anyway?"),
                            job.GetBackupLocation());
}
