#include "core/backup/BackupRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include <wx/intl.h>

#include "core/backup/ArchiveNames.h"
#include "core/backup/BackupObserver.h"
#include "core/common/DebugLog.h"
#include "core/common/ScratchFolders.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "core/jobs/Job.h"

namespace {

constexpr char kRunLockName[] = "BackupRun.lock";
// In a run folder: the path of the run lock that guards it, so that only a run of the
// same job (the same lock) ever removes it.
constexpr char kRunMarkerName[] = ".harbell-backup-run";

}  // namespace

BackupRun::BackupRun(const Job& job, Run& run)
{
    const wxString data = job.GetBackupsDataFolder();
    const wxString lockPath = data.empty() ? wxString() : data + kRunLockName;
    if (!lockPath.empty()) {
        if (m_Lock.Lock(lockPath, true, false)) {
            RemoveLeftovers(job, run, lockPath);
            if (!m_Lock.ChangeToShared())
                m_Lock.Unlock();
        } else if (!m_Lock.Busy() || !m_Lock.Lock(lockPath, false, true)) {
            HB_LOG_DEBUG(wxString::Format("The run lock \"%s\" cannot be taken: %s", lockPath, m_Lock.Reason()));
        }
    }

    wxString holder;
    m_Folder = CreateTempWorkFolder(holder);
    if (m_Lock.Held()) {
        const std::string marker = ToFsBytes(lockPath);
        const int fd =
            ::open(ToFsBytes(m_Folder + kRunMarkerName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            WriteFull(fd, marker.data(), marker.size());
            ::close(fd);
        }
    }
    m_Parent = std::make_unique<ScopedScratchParent>(m_Folder);
}

BackupRun::~BackupRun()
{
    m_Parent.reset();
    RemoveFolderTree(m_Folder);
}

void BackupRun::RemoveLeftovers(const Job& job, Run& run, const wxString& lockPath)
{
    std::vector<wxString> removed;
    if (!job.GetBackupLocation().empty()) {
        const wxString destination = job.GetBackupFolder();
        std::error_code error;
        if (!destination.empty() && std::filesystem::is_directory(ToFsPath(destination), error))
            removed = RemovePartialArchives(destination);
    }
    for (const wxString& path : removed)
        BackupLine(run, wxString::Format(_("Removed \"%s\", the unfinished archive of an interrupted backup."), path),
                   true);
    for (const wxString& path : RemoveMarkedScratchFolders(kRunMarkerName, ToFsBytes(lockPath)))
        BackupLine(run, wxString::Format(_("Removed \"%s\", the work folder of an interrupted backup."), path),
                   true);
}
