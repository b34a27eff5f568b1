// The archive assembly of differential and incremental backups (ComparisonEngine).

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <wx/intl.h>

#include "core/backup/ArchiveNames.h"
#include "core/backup/BackupEngine.h"
#include "core/backup/BackupFailureTexts.h"
#include "core/backup/BackupObserver.h"
#include "core/backup/ComparisonEngine.h"
#include "core/backup/ComparisonEngineRuns.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/DebugLog.h"
#include "core/common/FileUtils.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipThreadPool.h"
#include "core/common/zip/ZipWriter.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/foundation/Logger.h"
#include "core/jobs/DestinationAccess.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobManager.h"
#include "platform/Clock.h"

namespace fs = std::filesystem;

namespace {

constexpr int kArchiveLetters = 20;

// What the "Adding file to backup" line names: the file's path in the job's tree.
wxString ShownName(const wxString& entry)
{
    for (const wxString& folder : {kNewFilesFolderName, kPatchFolderName})
        if (entry.StartsWith(folder + "/"))
            return entry.Mid(folder.length() + 1);
    return entry;
}

// Removes staged files once the archive holds them, on threads of its own: thousands of
// removals one after another on the engine's thread, once the archive was written, kept
// the run waiting on the file system. Whatever is still queued is removed before the
// object goes away; the staging folder's removal takes whatever is left.
class StagedFileRemover {
public:
    StagedFileRemover()
    {
        try {
            for (unsigned i = 0; i < kThreads; ++i)
                m_threads.emplace_back(&StagedFileRemover::Serve, this);
        } catch (const std::system_error&) {
            // With fewer threads (or none: Remove then removes the file itself) the files still go.
        }
    }
    ~StagedFileRemover()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_ending = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    StagedFileRemover(const StagedFileRemover&) = delete;
    StagedFileRemover& operator=(const StagedFileRemover&) = delete;

    void Remove(const wxString& path)
    {
        std::string bytes = ToFsBytes(path);
        if (m_threads.empty()) {
            ::unlink(bytes.c_str());
            return;
        }
        std::unique_lock<std::mutex> hold(m_lock);
        m_room.wait(hold, [this]() { return m_queue.size() < kMaxQueued; });
        m_queue.push_back(std::move(bytes));
        hold.unlock();
        m_wake.notify_one();
    }

private:
    static constexpr unsigned kThreads = 4;
    static constexpr std::size_t kMaxQueued = 1024;

    void Serve()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [this]() { return m_ending || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            const std::string path = std::move(m_queue.front());
            m_queue.pop_front();
            hold.unlock();
            m_room.notify_one();
            ::unlink(path.c_str());
            hold.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_room;
    std::deque<std::string> m_queue;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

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
    // The parent was found in the destination: one gone since (an unplugged drive) fails
    // the run; it is not made again, empty, to take the backup.
    if (const std::optional<wxString> problem = DestinationFailureText(m_Job)) {
        errorNotice(*problem);
        return ComparisonOutcome::Failed;
    }
    const wxString location = m_Job.GetBackupLocation();
    std::error_code gone;
    const bool present = !location.empty() && fs::is_directory(ToFsPath(location), gone);
    const wxString destination = present ? m_Job.GetBackupFolder() : wxString();
    if (destination.empty() || !fs::is_directory(ToFsPath(destination), gone)) {
        errorNotice(wxString::Format(_("Error: The backup destination \"%s\" is not available."),
                                     m_Job.GetBackupLocation()));
        return ComparisonOutcome::Failed;
    }

    // Written under a hidden name of its own and named when complete (PublishArchive), so
    // no other run, in this process or another, can write to the same file, and an
    // existing backup, perhaps a link of a chain, is never written over.
    WorkFolder temporary;  // the plain archive of an encrypted job; removed with its contents
    const wxString archivePath = m_Password ? temporary.Path() + RandomLetters(kArchiveLetters) + ".zip"
                                            : destination + NewPartialArchiveName();

    wxString reason;
    if (!ZipStagingFolder(archivePath, reason)) {
        errorNotice(wxString::Format(_("Error: The backup archive could not be written. %s"), reason));
        return ComparisonOutcome::Failed;
    }
    if (Stopped()) {
        ::unlink(ToFsBytes(archivePath).c_str());
        return ComparisonOutcome::Canceled;
    }

    wxString partial = archivePath;
    if (m_Password) {
        partial = destination + NewPartialArchiveName();
        Line(_("Encrypting backup."), true);
        const AesCryptStatus encrypted = AESCryptWorkerThreads::EncryptToNewFile(archivePath, partial, *m_Password);
        ::unlink(ToFsBytes(archivePath).c_str());
        if (!encrypted.Ok()) {
            HB_LOG_DEBUG(encrypted.detail);
            Fail(wxString::Format(_("Failed to create backup: \"%s\"."), GetLastPathComponent(archivePath)));
            Fail(_("Encryption failed."));
            errorNotice(EncryptionFailureText(encrypted, destination));
            return ComparisonOutcome::Failed;
        }
        Line(_("Encryption successful."), true);
    }
    if (Stopped()) {
        ::unlink(ToFsBytes(partial).c_str());
        return ComparisonOutcome::Canceled;
    }

    const wxString prefix = differential ? "_d" : "_i";
    const wxString title = BackupEngine::Get().CurrentJob(m_Job).Title;  // a rename meanwhile names it
    const PublishedArchive published =
        m_Password ? PublishArchive(partial, destination,
                                    [](int) { return RandomLetters(kArchiveLetters) + ".zip.aes"; })
                   : PublishArchive(partial, destination, [&](int step) {
                         return PlainArchiveName(prefix, title, m_CreationDate, step);
                     });
    if (!published.ok) {
        ::unlink(ToFsBytes(partial).c_str());
        errorNotice(wxString::Format(_("Error: The backup could not be named in \"%s\": %s."), destination,
                                     published.reason));
        return ComparisonOutcome::Failed;
    }
    const wxString finalPath = published.path;
    const int64_t size = GetFileSize(finalPath);

    // Recorded first: a backup the catalogue does not list would be invisible to every
    // later run, so one that cannot be recorded is removed and the run fails.
    const wxString type = differential ? "Differential" : "Incremental";
    const uint64_t recordedSize = size < 0 ? UINT64_MAX : static_cast<uint64_t>(size);
    const CatalogueResult recorded = BackupEngine::Get().RecordBackup(m_Job, m_InfoDate, finalPath, type, recordedSize);
    if (!recorded.ok) {
        ::unlink(ToFsBytes(finalPath).c_str());
        errorNotice(CatalogueFailureText(m_Job, recorded, finalPath));
        return ComparisonOutcome::Failed;
    }
    m_Job.LastBackupFile = finalPath;
    m_BackupPath = finalPath;

    // The counts say what happened to the user's files and folders, not how the change
    // list records it (a new folder with files has no entry of its own there).
    BackupSummaryText(m_Run, wxString::Format(_("Number of new files added: %d."), m_Counts.addedFiles),
                      SummaryKind::Count);
    BackupSummaryText(m_Run, wxString::Format(_("Number of modified files backed up: %d."), m_Counts.modifiedFiles),
                      SummaryKind::Count);
    BackupSummaryText(m_Run, wxString::Format(_("Number of old files deleted: %d."), m_Counts.deletedFiles),
                      SummaryKind::Count);
    BackupSummaryText(m_Run, wxString::Format(_("Number of new folders added: %d."), m_Counts.newFolders),
                      SummaryKind::Count);
    BackupSummaryText(m_Run, wxString::Format(_("Number of old folders deleted: %d."), m_Counts.deletedFolders),
                      SummaryKind::Count);
    BackupSummaryText(m_Run, wxString::Format(_("Backup size: %s."), ShownSize(size < 0 ? 0 : size)),
                      SummaryKind::Count);
    if (m_Warnings > 0)
        BackupSummaryText(m_Run, wxString::Format(_("Files that could not be backed up: %d."), m_Warnings),
                          SummaryKind::Count);
    return ComparisonOutcome::Completed;
}

// The information file first, so that readers looking for it by name never meet a
// staged file of the same name before it; then the added files and the patches.
bool ComparisonEngine::ZipStagingFolder(const wxString& archivePath, wxString& reason)
{
    const ChangeSpill& spill = *m_Spill;
    ZipWriterOptions options;
    options.exclusive = true;
    options.threads = ZipThreadPool::UsableCores();
    // The information file, the one large entry, grows with the number of files and
    // would fill the writer's default pipeline; a block for each thread and two waiting
    // keep every thread busy.
    options.maxBlocksInFlight = options.threads + 2;
    ZipWriter zip(options);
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
    BackupRange(m_Run, static_cast<int>(1 + spill.stagedNewFiles.count + spill.stagedPatches.count +
                                        m_NewFolders.size()));
    int done = 0;
    // Staged files in the order they were added, until the archive holds them.
    std::deque<wxString> pending;
    StagedFileRemover remover;
    const auto takeResults = [&]() {
        for (const ZipEntryResult& result : zip.TakeResults()) {
            if (!result.status)
                return failed(result.status);
            if (result.index > 0 && !pending.empty()) {
                remover.Remove(pending.front());
                pending.pop_front();
            }
            BackupProgress(m_Run, ++done);
        }
        return true;
    };
    status = zip.AddFile(kInfoFileName, m_StagingFolder + kInfoFileName, level, now, std::nullopt, std::nullopt);
    if (!status)
        return failed(status);
    if (!takeResults())
        return false;
    StagedFile file;
    for (const TextSpill* list : {&spill.stagedNewFiles, &spill.stagedPatches}) {
        SpillReader staged(list->file, 0, list->file.Size(), 64 << 10);
        for (uint64_t i = 0; i < list->count; ++i) {
            if (!ReadStaged(staged, file)) {
                HB_LOG_DEBUG(wxString::Format("Scratch file of the staged files failed: %s",
                                              wxString::FromUTF8(std::strerror(errno))));
                return failed(ZipStatus::Error(ZipErrorCode::Internal, archivePath));
            }
            Line(wxString::Format(_("Adding file to backup: \"%s\"."), ShownName(file.name)));
            status = zip.AddFile(file.name, file.path, level, now, std::nullopt, file.facts);
            if (!status)
                return failed(status);
            pending.push_back(file.path);
            if (!takeResults())
                return false;
        }
    }
    // New folders as folder entries below ".newfiles", so that an unpacked archive shows
    // them too. The change list (or a file's entry) recreates each on restore, and the
    // replay gives it the entry's mode and time.
    for (const auto& [folder, facts] : m_NewFolders) {
        status = zip.AddFolder(kNewFilesFolderName + "/" + folder + "/", now, facts);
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
