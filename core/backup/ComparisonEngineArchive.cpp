// The archive assembly of differential and incremental backups (ComparisonEngine).

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <wx/intl.h>

#include "core/backup/ArchiveNames.h"
#include "core/backup/BackupEngine.h"
#include "core/backup/ComparisonEngine.h"
#include "core/backup/RunLog.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/DebugLog.h"
#include "core/common/FileUtils.h"
#include "core/common/Formatting.h"
#include "core/common/TreeWalk.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipWriter.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/foundation/Logger.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobManager.h"
#include "platform/Clock.h"

namespace fs = std::filesystem;

namespace {

constexpr int kArchiveLetters = 20;

struct StagedFile {
    wxString name;  // entry name: the path below the staging folder, '/' between parts
    wxString path;
};

// What the "Adding file to backup" line names: the file's path in the job's tree.
wxString ShownName(const wxString& entry)
{
    for (const wxString& folder : {kNewFilesFolderName, kPatchFolderName})
        if (entry.StartsWith(folder + "/"))
            return entry.Mid(folder.length() + 1);
    return entry;
}

}  // namespace

ComparisonOutcome ComparisonEngine::CreateChangesArchive()
{
    const bool differential = m_ActivityType == ActivityType::Differential;
    Line(differential ? _("Saving changes made since the last full backup.") : _("Saving changes made since the last backup."),
         true);

    const auto errorNotice = [this](const wxString& text) {
        Logger::Get().AddNotification(NotificationType::Error, text);
        Fail(text);
    };
    const wxString destination = m_Job.GetBackupLocation().empty() ? wxString() : m_Job.GetBackupFolder();
    if (destination.empty() || !fs::is_directory(ToFsPath(destination))) {
        errorNotice(wxString::Format(_("Error: The backup destination \"%s\" is not available."),
                                     m_Job.GetBackupLocation()));
        return ComparisonOutcome::Failed;
    }

    const wxString archiveName =
        m_Password ? RandomLetters(kArchiveLetters) + ".zip"
                   : FreeArchiveName(destination, differential ? "_d" : "_i", m_Job.Title, m_CreationDate);
    WorkFolder temporary;  // the plain archive of an encrypted job; removed with its contents
    const wxString archivePath = (m_Password ? temporary.Path() : destination) + archiveName;
    const wxString finalPath = m_Password ? destination + archiveName + ".aes" : archivePath;

    // An existing backup, perhaps a link of a chain, is never written over.
    std::error_code error;
    if (fs::exists(fs::symlink_status(ToFsPath(finalPath), error))) {
        errorNotice(wxString::Format(_("Error: The backup \"%s\" exists already."), finalPath));
        return ComparisonOutcome::Failed;
    }

    wxString reason;
    if (!ZipStagingFolder(archivePath, reason)) {
        errorNotice(wxString::Format(_("Error: The backup archive could not be written. %s"), reason));
        return ComparisonOutcome::Failed;
    }
    if (Stopped()) {
        ::unlink(ToFsBytes(archivePath).c_str());
        return ComparisonOutcome::Canceled;
    }

    if (m_Password) {
        Line(_("Encrypting backup."), true);
        // Written beside its final name and renamed when complete.
        const AesCryptStatus encrypted = AESCryptWorkerThreads::EncryptFile(archivePath, finalPath, *m_Password);
        ::unlink(ToFsBytes(archivePath).c_str());
        if (!encrypted.Ok()) {
            HB_LOG_DEBUG(encrypted.detail);
            Fail(wxString::Format(_("Failed to create backup: \"%s\"."), archiveName));
            errorNotice(_("Encryption failed."));
            return ComparisonOutcome::Failed;
        }
        Line(_("Encryption successful."), true);
    }

    const int64_t size = GetFileSize(finalPath);
    if (size < 0) {
        errorNotice(wxString::Format(_("Error: The backup archive could not be written. %s"), finalPath));
        return ComparisonOutcome::Failed;
    }
    if (Stopped()) {
        ::unlink(ToFsBytes(finalPath).c_str());
        return ComparisonOutcome::Canceled;
    }

    const wxString type = differential ? "Differential" : "Incremental";
    m_Job.LastBackupFile = finalPath;
    JobManager::Get().SetBackupEntry(m_Job, m_InfoDate, finalPath, type, static_cast<uint64_t>(size), _("Local"),
                                     std::vector<bool>(5, false));
    BackupEngine::Get().SaveBackupInfo(m_Job, m_InfoDate, finalPath, type, static_cast<uint64_t>(size), "Local", false,
                                       false, false, false, false);
    m_BackupPath = finalPath;

    BackupSummaryText(m_Job, wxString::Format(_("Number of new files added: %d."), m_Counts.addedFiles));
    BackupSummaryText(m_Job, wxString::Format(_("Number of old files deleted: %d."), m_Counts.deletedFiles));
    BackupSummaryText(m_Job, wxString::Format(_("Number of new folders added: %d."), m_Counts.addedFolders));
    BackupSummaryText(m_Job, wxString::Format(_("Number of old folders deleted: %d."), m_Counts.deletedFolders));
    BackupSummaryText(m_Job, wxString::Format(_("Backup size: %s."), FormatSize(size)));
    if (m_Warnings > 0)
        BackupSummaryText(m_Job, wxString::Format(_("Files that could not be backed up: %d."), m_Warnings));
    return ComparisonOutcome::Completed;
}

// The information file first, so that readers looking for it by name never meet a
// staged file of the same name before it; then the added files and the patches.
bool ComparisonEngine::ZipStagingFolder(const wxString& archivePath, wxString& reason)
{
    std::vector<StagedFile> files;
    files.push_back({kInfoFileName, m_StagingFolder + kInfoFileName});
    const std::string staging = ToFsBytes(m_StagingFolder);
    for (const wxString& folder : {kNewFilesFolderName, kPatchFolderName}) {
        WalkFiles(staging + ToFsBytes(folder), false, [&](const std::string& path, int64_t) {
            files.push_back({FromFsBytes(path.substr(staging.size())), FromFsBytes(path)});
        });
    }

    ZipWriter zip;
    ZipStatus status = zip.Open(archivePath);
    const auto failed = [&](const ZipStatus& why) {
        HB_LOG_DEBUG(archivePath + ": " + why.detail);
        reason = why.message;
        return false;  // the writer removes the unfinished archive
    };
    if (!status)
        return failed(status);

    const int level = std::clamp(m_Job.ArchiveCompressionLevel, 0, 9);
    const wxDateTime now = Clock::Get().Now();
    BackupRange(m_Job, static_cast<int>(files.size() + m_AddedFolders.size()));
    int done = 0;
    const auto takeResults = [&]() {
        for (const ZipEntryResult& result : zip.TakeResults()) {
            if (!result.status)
                return failed(result.status);
            BackupProgress(m_Job, ++done);
        }
        return true;
    };
    for (const StagedFile& file : files) {
        if (file.name != kInfoFileName)
            Line(wxString::Format(_("Adding file to backup: \"%s\"."), ShownName(file.name)));
        status = zip.AddFile(file.name, file.path, level, now);
        if (!status)
            return failed(status);
        if (!takeResults())
            return false;
    }
    // New folders that hold no file, as folder entries below ".newfiles", so that an
    // unpacked archive shows them too; the change list recreates them on restore.
    for (const wxString& folder : m_AddedFolders) {
        status = zip.AddFolder(kNewFilesFolderName + "/" + folder + "/", now);
        if (!status)
            return failed(status);
        if (!takeResults())
            return false;
    }
    status = zip.Flush();
    if (!status || !takeResults())
        return status ? false : failed(status);
    status = zip.Close();
    if (!status)
        return failed(status);
    return true;
}
