#include "core/restore/RestoreEngine.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>
#include <unordered_map>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "core/backup/BackupOperation.h"
#include "core/backup/ChainRebuilder.h"
#include "core/backup/RunLog.h"
#include "core/backup/patch/StoredPathJoin.h"
#include "core/common/Checksums.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/ParallelFor.h"
#include "core/common/Paths.h"
#include "core/common/SafeJoin.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/crypto/StoredBackupCrypt.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/RunWindowSeam.h"
#include "core/restore/RestorePrompts.h"
#include "core/restore/RestoreStaging.h"
#include "core/restore/RestoreSteps.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SavedBackupPassword.h"
#include "platform/Service.h"

namespace fs = std::filesystem;

using namespace restore_steps;

namespace {

constexpr const char* kInfoFileName = ".harbellinfo";

void Range(const Job& job, std::size_t range)
{
    RestoreObserver::Get().OnRange(job, static_cast<int>(range));
}

void Progress(const Job& job, std::size_t value)
{
    RestoreObserver::Get().OnProgress(job, static_cast<int>(value));
}

// A scratch folder (0700, inside Harbell's temp folder) that is removed with everything in
// it, decrypted archives included, when the task leaves its scope.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        if (!m_Path.empty())
            RemoveFolderTree(m_Path);
    }
    // The new folder's path (ending in '/'), or nothing when it could not be made.
    std::optional<wxString> Create()
    {
        CreateTempWorkFolder(m_Path);
        if (!IsFolder(m_Path))
            return std::nullopt;
        return m_Path;
    }

private:
    wxString m_Path;
};

std::mutex g_WriteHookLock;
std::function<void(const wxString&)> g_AfterFirstWrite;

// A line text with one "%s", filled in by appending its parts: wide formatting takes a
// lock of the C library on every call, which the checking threads would share. A text of
// any other form (a translation, say) is formatted as it stands.
class LineTemplate {
public:
    explicit LineTemplate(const wxString& text) : m_Text(text)
    {
        const std::wstring wide = text.ToStdWstring();
        const std::size_t at = wide.find(L"%s");
        m_Plain = at != std::wstring::npos && wide.find(L'%', at + 2) == std::wstring::npos &&
                  wide.find(L'%') == at;
        if (m_Plain) {
            m_Before = wide.substr(0, at);
            m_After = wide.substr(at + 2);
        }
    }
    // Thread-safe: reads only what the constructor made.
    void AppendTo(std::wstring& out, const wxString& value) const
    {
        if (!m_Plain) {
            out += wxString::Format(wxString(m_Text.wc_str()), value).ToStdWstring();
            return;
        }
        out += m_Before;
        out.append(value.wc_str(), value.length());
        out += m_After;
    }

private:
    const wxString m_Text;
    bool m_Plain = false;
    std::wstring m_Before;
    std::wstring m_After;
};

wxString StatusWord(OperationStatus status)
{
    switch (status) {
    case OperationStatus::Successful:
        return wxGetTranslation("Successful");
    case OperationStatus::Failed:
        return wxGetTranslation("Failed");
    case OperationStatus::Canceled:
        return wxGetTranslation("Canceled");
    }
    return wxString();
}

// The result slot of the restore this worker thread serves; null on every other thread.
thread_local RestoreResultSlot* t_RestoreSlot = nullptr;

// Serves one restore on its worker thread: FinishRestore publishes into its slot, and a
// worker that ended without it publishes a failed result.
struct ServedRestore {
    explicit ServedRestore(const std::shared_ptr<RestoreResultSlot>& served) : slot(served)
    {
        t_RestoreSlot = slot.get();
    }
    ~ServedRestore()
    {
        t_RestoreSlot = nullptr;
        slot->Publish(RestoreResult{});
    }
    ServedRestore(const ServedRestore&) = delete;
    ServedRestore& operator=(const ServedRestore&) = delete;
    std::shared_ptr<RestoreResultSlot> slot;
};

}  // namespace

template <>
RestoreEngine& Service<RestoreEngine>::Default()
{
    // Never destroyed: workers and log threads may still report while the program exits.
    static RestoreEngine* instance = new RestoreEngine();
    return *instance;
}

RestoreEngine& RestoreEngine::Get()
{
    return Service<RestoreEngine>::Get();
}

RestoreEngine::RestoreEngine() : m_ThreadFactory(std::make_shared<ThreadFactory>())
{
    wxASSERT_MSG(m_ThreadFactory, "m_ThreadFactory");
}

// ---- Operation list

bool RestoreEngine::IsOperationRunning(const Run& run) const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (const RestoreOperation& operation : m_Operations)
        if (operation.GetRun()->Id() == run.Id())
            return true;
    return false;
}

bool RestoreEngine::IsOperationRunning(const Job& job) const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (const RestoreOperation& operation : m_Operations)
        if (operation.GetJob().Title == job.Title)
            return true;
    return false;
}

std::list<RestoreOperation>::const_iterator RestoreEngine::FindOperation(
    std::list<RestoreOperation>::const_iterator first, std::list<RestoreOperation>::const_iterator last,
    const RestoreOperation& operation)
{
    for (; first != last; ++first)
        if (first->GetId() == operation.GetId())
            return first;
    return last;
}

std::vector<RestoreOperation> RestoreEngine::GetOperations() const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return {m_Operations.begin(), m_Operations.end()};
}

bool RestoreEngine::HasOperations() const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return !m_Operations.empty();
}

void RestoreEngine::CancelOperation(const Job& job)
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        for (const RestoreOperation& listed : m_Operations)
            if (listed.GetJob().Title == job.Title) {
                run = listed.GetRun();
                break;
            }
    }
    if (run)
        run->Cancel();
}

void RestoreEngine::CancelOperation(const Run& run)
{
    CancelRun(run.Id());
}

void RestoreEngine::CancelRun(const wxString& runId)
{
    std::optional<RestoreOperation> canceled;
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        for (auto it = m_Operations.begin(); it != m_Operations.end(); ++it) {
            if (it->GetRun()->Id() == runId) {
                canceled = *it;
                m_Operations.erase(it);
                break;
            }
        }
    }
    if (!canceled)
        return;
    // The worker may report its end after the log saver has started: the window reads
    // the run as canceled whenever it looks.
    canceled->GetRun()->End(OperationStatus::Canceled);
    canceled->EndOperation(OperationStatus::Canceled);
    Logger::Get().AddNotification(
        NotificationType::Warning,
        wxString::Format(wxGetTranslation("%s: %s canceled."), canceled->GetJob().Title, canceled->GetName()));
}

void RestoreEngine::FinishRestore(const Job& job, OperationStatus status, RestoreResult result)
{
    Range(job, 100);
    Progress(job, 100);
    const wxString completion = wxString::Format(wxGetTranslation("Completion Status: %s."), StatusWord(status));
    SummaryText(job, completion, SummaryKind::Completion);
    result.status = status;
    if (result.message.empty())
        result.message = completion;
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        m_Results[job.Title] = result;
    }
    RestoreObserver::Get().OnFinished(job, result);
    if (t_RestoreSlot)
        t_RestoreSlot->Publish(result);

    // Each listed operation is ended exactly once: the one taken out here.
    std::optional<RestoreOperation> finished;
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        auto last = m_Operations.end();
        for (auto it = m_Operations.begin(); it != m_Operations.end(); ++it)
            if (it->GetJob().Title == job.Title)
                last = it;
        if (last != m_Operations.end()) {
            finished = *last;
            m_Operations.erase(last);
        }
    }
    if (finished)
        finished->EndOperation(status);
}

std::optional<RestoreResult> RestoreEngine::GetLastResult(const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    const auto found = m_Results.find(jobTitle);
    if (found == m_Results.end())
        return std::nullopt;
    return found->second;
}

void RestoreEngine::SetAfterFirstWriteForTesting(std::function<void(const wxString& path)> hook)
{
    std::lock_guard<std::mutex> guard(g_WriteHookLock);
    g_AfterFirstWrite = std::move(hook);
}

// ---- Entry points

std::shared_ptr<Run> RestoreEngine::MakeRun(const Job& job)
{
    return WithWindows(std::make_shared<Run>(RunKind::Restore, job.Title));
}

std::shared_future<RestoreResult> RestoreEngine::RestoreLatestBackup(const Job& job)
{
    return RestoreLatestBackup(job, MakeRun(job));
}

std::shared_future<RestoreResult> RestoreEngine::RestoreLatestBackup(const Job& job, std::shared_ptr<Run> run)
{
    // A restore refused here never starts: its run ends with what its caller receives.
    const auto refuse = [&run](const wxString& message) {
        if (run)
            run->End(OperationStatus::Failed, false, message);
        return RestoreResultSlot::Ready(message);
    };
    if (IsOperationRunning(job))
        return refuse(wxString());
    if (job.Backups.empty()) {
        const wxString line = wxString::Format(wxGetTranslation("No backup(s) for job: \"%s\"."), job.Title);
        Line(job, line);
        return refuse(line);
    }
    // The map is ordered by creation time and holds one entry per time: the last is newest.
    const BackupEntry& newest = job.Backups.rbegin()->second;
    if (newest.Type == "Differential")
        return StartRestore(job, newest.Path, Kind::Differential, std::move(run));
    if (newest.Type == "Incremental")
        return StartRestore(job, newest.Path, Kind::Incremental, std::move(run));
    if (newest.Type == "Full")
        return StartRestore(job, newest.Path, Kind::Full, std::move(run));
    return refuse(wxString());
}

std::shared_future<RestoreResult> RestoreEngine::RestoreFullBackup(const Job& job, const wxString& backupPath)
{
    return StartRestore(job, backupPath, Kind::Full, MakeRun(job));
}

std::shared_future<RestoreResult> RestoreEngine::RestoreFullBackup(const Job& job, const wxString& backupPath,
                                                                   std::shared_ptr<Run> run)
{
    return StartRestore(job, backupPath, Kind::Full, std::move(run));
}

std::shared_future<RestoreResult> RestoreEngine::RestoreDifferentialBackup(const Job& job, const wxString& backupPath)
{
    return StartRestore(job, backupPath, Kind::Differential, MakeRun(job));
}

std::shared_future<RestoreResult> RestoreEngine::RestoreDifferentialBackup(const Job& job, const wxString& backupPath,
                                                                           std::shared_ptr<Run> run)
{
    return StartRestore(job, backupPath, Kind::Differential, std::move(run));
}

std::shared_future<RestoreResult> RestoreEngine::RestoreIncrementalBackup(const Job& job, const wxString& backupPath)
{
    return StartRestore(job, backupPath, Kind::Incremental, MakeRun(job));
}

std::shared_future<RestoreResult> RestoreEngine::RestoreIncrementalBackup(const Job& job, const wxString& backupPath,
                                                                          std::shared_ptr<Run> run)
{
    return StartRestore(job, backupPath, Kind::Incremental, std::move(run));
}

std::shared_future<RestoreResult> RestoreEngine::StartRestore(const Job& job, const wxString& backupPath, Kind kind,
                                                              std::shared_ptr<Run> run)
{
    const wxString activity = kind == Kind::Full           ? "Full Backup"
                              : kind == Kind::Differential ? "Differential Backup"
                                                           : "Incremental Backup";
    const RestoreOperation operation(activity, job, std::move(run));
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        if (FindOperation(m_Operations.begin(), m_Operations.end(), operation) == m_Operations.end())
            m_Operations.push_back(operation);
    }
    // The run's Cancel (its window's) cancels the operation listed for it.
    operation.GetRun()->SetCancelHandler([this, id = operation.GetRun()->Id()] { CancelRun(id); });

    auto slot = std::make_shared<RestoreResultSlot>();
    const std::shared_future<RestoreResult> future = slot->Future();
    std::thread* thread = nullptr;
    try {
        switch (kind) {
        case Kind::Full:
            thread = m_ThreadFactory->Start([this, job, backupPath, slot]() {
                ServedRestore served(slot);
                DoRestoreFullBackup(job, backupPath);
            });
            break;
        case Kind::Differential:
            thread = m_ThreadFactory->Start([this, job, backupPath, slot]() {
                ServedRestore served(slot);
                DoRestoreDifferentialBackup(job, backupPath, false, wxString());
            });
            break;
        case Kind::Incremental:
            thread = m_ThreadFactory->Start([this, job, backupPath, slot]() {
                ServedRestore served(slot);
                DoRestoreIncrementalBackup(job, backupPath, false, wxString());
            });
            break;
        }
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("No restore worker: %s", wxString::FromUTF8(error.what())));
        Line(job, wxGetTranslation("The restore could not be started."));
        {
            ServedRestore served(slot);
            FinishRestore(job, OperationStatus::Failed);
        }
        return future;
    }

    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (RestoreOperation& listed : m_Operations)
        if (listed.GetId() == operation.GetId())
            listed.SetThread(thread);
    return future;
}

void RestoreEngine::StartWorkTime(const Job& job)
{
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        for (RestoreOperation& listed : m_Operations)
            if (listed.GetJob().Title == job.Title)
                listed.StartWork();
    }
    RestoreObserver::Get().OnWorkStarted(job);
}

// ---- Workers

void RestoreEngine::DoRestoreFullBackup(Job job, wxString backupPath)
{
    wxLogNull noToolkitMessages;
    // Read once: a password changed while the restore runs does not reach it half way.
    SavedBackupPassword password = SavedBackupPassword::Read();
    OperationStatus status = OperationStatus::Failed;
    RestoreResult result;
    try {
        status = RunFullRestore(job, backupPath, password.Text(), result);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("The full restore stopped: %s", wxString::FromUTF8(error.what())));
        Line(job, wxGetTranslation("Full backup restore failed."));
    }
    password.Wipe();
    FinishRestore(job, status, result);
}

OperationStatus RestoreEngine::RunFullRestore(const Job& job, const wxString& backupPath, const wxString& password,
                                              RestoreResult& result)
{
    OperationStatus unchosen = OperationStatus::Failed;
    const std::optional<restore_steps::RestoreDestination> chosen = restore_steps::ChooseDestination(job, unchosen);
    StartWorkTime(job);
    if (!chosen)
        return unchosen;
    const wxString& chosenFolder = chosen->chosenFolder;
    const wxString& destination = chosen->destination;
    const bool overwrite = chosen->overwrite;

    Line(job, wxGetTranslation("Full backup restore starting."));
    Line(job, wxGetTranslation("Retrieving full backup."));
    const auto missing = [&](const wxString& path) {
        Line(job, wxString::Format(wxGetTranslation("Full backup: \"%s\" missing. Restore failed."), path));
        JobListView::Get().ShowJobStatus(job, JobStatus::Failed);
        return OperationStatus::Failed;
    };
    if (backupPath.empty() || !IsRegularFile(backupPath))
        return missing(backupPath);

    ScratchFolder work;
    wxString archive = backupPath;
    if (StoredBackupCrypt::IsEncryptedBackup(backupPath)) {
        SummaryText(job, wxGetTranslation("Backup encryption status: Encrypted."), SummaryKind::Detail);
        Line(job, wxGetTranslation("Backup is encrypted. Decrypting."));
        if (password.empty()) {
            Line(job, wxGetTranslation("Decryption failed."));
            Line(job, wxGetTranslation("No backup encryption password is saved."));
            return OperationStatus::Failed;
        }
        const std::optional<wxString> folder = work.Create();
        if (!folder) {
            Line(job, wxGetTranslation("Decryption failed."));
            Line(job, wxGetTranslation("A work folder for the decrypted backup could not be made."));
            return OperationStatus::Failed;
        }
        const wxString name = GetLastPathComponent(backupPath);
        const wxString plain = *folder + name.Left(name.length() - 4);
        const AesCryptStatus decrypted = AESCryptWorkerThreads::DecryptFile(backupPath, plain, password);
        if (!decrypted.Ok()) {
            HB_LOG_DEBUG(decrypted.detail);
            Line(job, wxGetTranslation("Decryption failed."));
            Line(job, decrypted.message);
            if (decrypted.code == AesCryptError::WrongPassword)
                Logger::Get().AddNotification(NotificationType::Error, decrypted.message);
            return OperationStatus::Failed;
        }
        Line(job, wxGetTranslation("Decryption successful."));
        archive = plain;
        if (!IsRegularFile(archive))
            return missing(archive);
    }

    ZipReader reader;
    const ZipStatus opened = reader.Open(archive);
    if (!opened) {
        HB_LOG_DEBUG(opened.detail);
        Line(job, wxString::Format(wxGetTranslation("Full backup: \"%s\" cannot be read: %s Restore failed."),
                                   backupPath, opened.message));
        return OperationStatus::Failed;
    }

    // Everything is unpacked into a staging folder first: until the last step, whatever
    // stands at the destination is left as it was, and a failure removes what was written.
    const bool destinationExisted = IsFolder(destination);
    StagingFolder staging;
    PlaceResult placed = PlaceResult::Untouched;
    const auto failed = [&]() {
        Line(job, wxGetTranslation("Full backup restore failed."));
        CloseFailedRestore(job, staging, destination, destinationExisted, placed);
        return OperationStatus::Failed;
    };
    const auto canceled = [&]() {
        CloseCanceledRestore(job, staging, destination, destinationExisted);
        return OperationStatus::Canceled;
    };
    if (wxString reason; !staging.Create(chosenFolder, destination, reason)) {
        Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" could not be created: %s"),
                                   WithoutTrailingSeparator(destination), reason));
        return failed();
    }
    const wxString& target = staging.Path();

    Line(job, wxGetTranslation("Restoring full backup."));
    const ZipExtractResult extracted = ExtractArchive(reader, target, job);
    for (const ZipEntryFailure& failure : extracted.failures) {
        HB_LOG_DEBUG(failure.status.detail);
        Line(job, wxString::Format(wxGetTranslation("Entry \"%s\" was not restored: %s"), failure.name,
                                   failure.status.message));
    }
    for (const ZipEntryFailure& notice : extracted.notices)
        Line(job, wxString::Format(wxGetTranslation("File \"%s\" was restored, but %s."), notice.name,
                                   notice.status.detail));
    // What a partial restore reports, counted now: the archive's directory is let go before
    // the information file's records are read, so the two are never held at once.
    const std::size_t entries = reader.EntryCount();
    int files = 0;
    int lost = 0;
    if (!extracted.status.Ok()) {
        for (const ZipEntry& entry : reader.Entries())
            files += !entry.isFolder && entry.name != kInfoFileName ? 1 : 0;
        for (const ZipEntryFailure& failure : extracted.failures)
            lost += !reader.GetEntry(failure.index).isFolder && failure.name != kInfoFileName ? 1 : 0;
    }
    reader.Close();
    if (IsCanceled(job))
        return canceled();

    Line(job, wxGetTranslation("Verifying restored backup."));
    const RestoreVerification verification = VerifyFullBackupRestore(job, target, destination);
    if (IsCanceled(job))
        return canceled();

    // The information file is the backup's own record, not part of the user's tree.
    std::error_code ec;
    fs::remove(ToFsPath(target + kInfoFileName), ec);
    const bool extractedAll = extracted.status.Ok();
    if (extractedAll && (!verification.infoLoaded || verification.Ok())) {
        ReplacedFolder replaced;
        placed = PutInPlace(job, staging, destination, overwrite, &replaced);
        result.replacedFolder = replaced.folder;
        result.replacedFilesNotInBackup = replaced.filesNotInBackup;
        if (placed != PlaceResult::Placed)
            return failed();
        result.message = wxGetTranslation("Full backup restore completed successfully.");
        result.filesRestored = verification.infoLoaded ? verification.verified : static_cast<int>(extracted.succeeded);
        Line(job, result.message);
        return OperationStatus::Successful;
    }
    if (!extractedAll)
        Line(job, wxString::Format(wxGetTranslation("%d of %d entries of the backup could not be restored."),
                                   static_cast<int>(extracted.failures.size()), static_cast<int>(entries)));

    // Damaged data costs only the files it held: every other file is given back. Anything
    // else (a hostile name, a failed write, a file unlike its record) fails the restore whole.
    const bool onlyDamage = !extractedAll && std::all_of(extracted.failures.begin(), extracted.failures.end(),
                                                         [](const ZipEntryFailure& failure) {
                                                             return IsDamagedEntry(failure.status);
                                                         });
    if (!onlyDamage || verification.notVerified != 0)
        return failed();
    result.filesRestored = files - lost;
    result.filesFailed = verification.infoLoaded ? std::max(lost, verification.missing) : lost;
    wxString folder;
    placed = PutPartialInPlace(job, staging, *chosen, folder);
    if (placed != PlaceResult::Placed) {
        result.filesRestored = 0;
        return failed();
    }
    result.message = ReportPartialRestore(job, result.filesRestored, result.filesFailed, folder);
    Line(job, wxGetTranslation("Full backup restore failed."));
    return OperationStatus::Failed;
}

// ---- Unpacking and verification

ZipExtractResult RestoreEngine::ExtractArchive(const wxString& archive, const wxString& folder, const Job& job)
{
    ZipExtractResult result;
    ZipReader reader;
    result.status = reader.Open(archive);
    if (!result.status)
        return result;
    return ExtractArchive(reader, folder, job);
}

ZipExtractResult RestoreEngine::ExtractArchive(const ZipReader& reader, const wxString& folder, const Job& job)
{
    Range(job, reader.Entries().size());
    std::size_t done = 0;
    ZipExtractOptions options;
    // Calls come one at a time (the reader serialises them).
    options.onEntryDone = [&](std::size_t, const ZipStatus&) { Progress(job, ++done); };
    std::function<void(const wxString&)> hook;
    {
        std::lock_guard<std::mutex> guard(g_WriteHookLock);
        hook = g_AfterFirstWrite;
    }
    if (hook) {
        options.afterFirstWrite = [&hook](int folderFd, const std::string& name) {
            std::error_code ec;
            const fs::path folder = fs::read_symlink("/proc/self/fd/" + std::to_string(folderFd), ec);
            hook(FromFsPath(folder / name));
        };
    }
    return reader.ExtractAll(WithTrailingSeparator(folder), options);
}

std::optional<FileRecords> RestoreEngine::ReadFileRecords(const wxString& infoFilePath)
{
    if (!IsRegularFile(infoFilePath))
        return std::nullopt;
    std::optional<InfoFileContents> contents = InfoFileReader::ReadFile(infoFilePath);
    if (!contents)
        return std::nullopt;
    return std::move(contents->Files);
}

RestoreVerification RestoreEngine::VerifyFullBackupRestore(const Job& job, const wxString& restoreRoot,
                                                          const wxString& shownRoot)
{
    RestoreVerification result;
    const wxString root = WithTrailingSeparator(restoreRoot);
    const wxString shownBase = shownRoot.empty() ? root : WithTrailingSeparator(shownRoot);
    const std::optional<FileRecords> records = ReadFileRecords(root + kInfoFileName);
    if (!records) {
        Line(job, wxGetTranslation("The backup's information file could not be read; the restored files were not "
                                   "checked against it."));
        return result;
    }
    result.infoLoaded = true;
    Range(job, records->size());
    // Each record is checked and its line made on several threads, a batch at a time, so
    // memory does not grow with the count; the lines follow in record order on this thread.
    // Workers read the shared texts only through copies of their own: converting a string
    // fills a cache inside it.
    const wxString unsafeText = wxGetTranslation(
        "File record \"%s\" names a path outside the backup; it was not checked.");
    const wxString missingText = wxGetTranslation("File: \"%s\" is missing from the restored backup.");
    const wxString verifiedText = wxGetTranslation("File: \"%s\" restored successfully. File integrity verified.");
    const wxString unverifiedText =
        wxGetTranslation("File: \"%s\" restored successfully but its integrity couldn't be verified.");
    enum class Outcome : unsigned char { Skipped, Unsafe, Missing, Verified, NotVerified };
    // A line is kept in the text of its run of records, made by one checking thread: the
    // caller's thread copies it out. Freeing thousands of small strings made on other
    // threads would have it wait on their heaps' locks all the while.
    struct Check {
        Outcome outcome = Outcome::Skipped;
        bool hasLine = false;
        std::size_t at = 0;
        std::size_t length = 0;
    };
    struct Batch {
        std::vector<Check> checks;
        std::vector<std::wstring> texts;  // one per run
    };
    const LineTemplate unsafeLine(unsafeText);
    const LineTemplate missingLine(missingText);
    const LineTemplate verifiedLine(verifiedText);
    const LineTemplate unverifiedLine(unverifiedText);
    const auto check = [&](std::size_t position, Check& out, std::wstring& text) {
        const InfoFileEntry record = (*records)[position];
        if (record.Name == kInfoFileName)
            return;
        const auto put = [&](Outcome outcome, const LineTemplate& line, const wxString& value) {
            out.outcome = outcome;
            out.at = text.size();
            line.AppendTo(text, value);
            out.length = text.size() - out.at;
            out.hasLine = true;
        };
        const wxString base = root;
        const std::optional<wxString> path = JoinStoredPath(base, record.Name);
        if (!path)
            return put(Outcome::Unsafe, unsafeLine, record.Name);
        const wxString shown = wxString(shownBase) + path->Mid(base.length());
        const std::optional<wxString> checksum = ReadFileChecksum(*path);
        if (!checksum && !IsRegularFile(*path))
            put(Outcome::Missing, missingLine, shown);
        else if (checksum && *checksum == record.Checksum)
            put(Outcome::Verified, verifiedLine, shown);
        else
            put(Outcome::NotVerified, unverifiedLine, shown);
    };
    // While the caller's thread reports one batch, the next is checked.
    const wxString callerUnverifiedText(unverifiedText);
    constexpr std::size_t kBatch = 2048;
    constexpr std::size_t kRun = 128;
    const auto checkBatch = [&](std::size_t first) {
        Batch batch;
        batch.checks.resize(std::min(kBatch, records->size() - first));
        batch.texts.resize((batch.checks.size() + kRun - 1) / kRun);
        // Each thread takes a run of neighbouring records: records read from disk share the
        // blocks of one cache, and threads taking every other record would all wait on the
        // lock of the block they share.
        ParallelFor(batch.texts.size(), [&](std::size_t run) {
            const std::size_t end = std::min(batch.checks.size(), (run + 1) * kRun);
            for (std::size_t k = run * kRun; k < end; ++k) {
                try {
                    check(first + k, batch.checks[k], batch.texts[run]);
                } catch (const std::exception&) {
                    // A record that could not be checked is never counted as verified.
                    batch.checks[k] = Check{Outcome::NotVerified};
                }
            }
        });
        return batch;
    };
    std::future<Batch> next;
    if (!records->empty())
        next = std::async(std::launch::async, checkBatch, std::size_t{0});
    for (std::size_t first = 0; first < records->size(); first += kBatch) {
        Batch batch = next.get();
        if (first + kBatch < records->size())
            next = std::async(std::launch::async, checkBatch, first + kBatch);
        const std::size_t size = batch.checks.size();
        for (std::size_t k = 0; k < size; ++k) {
            Progress(job, first + k);
            const Check& done = batch.checks[k];
            if (done.outcome == Outcome::Skipped)
                continue;
            const wxString line =
                done.hasLine ? wxString(batch.texts[k / kRun].data() + done.at, done.length)
                             : wxString::Format(callerUnverifiedText, (*records)[first + k].Name);
            switch (done.outcome) {
            case Outcome::Skipped:
                continue;
            case Outcome::Unsafe:
                ++result.notVerified;
                Line(job, line);
                continue;
            case Outcome::Missing:
                ++result.missing;
                Line(job, line);
                continue;
            case Outcome::Verified:
                ++result.verified;
                Line(job, line, false);
                continue;
            case Outcome::NotVerified:
                ++result.notVerified;
                Line(job, line, false);
                continue;
            }
        }
    }
    Progress(job, records->size());
    VerificationSummary(job, result);
    return result;
}

void RestoreEngine::ResetForTesting()
{
    m_ThreadFactory->WaitForAll();
    BackupOperation::WaitForLogThreads();
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    m_Operations.clear();
}
