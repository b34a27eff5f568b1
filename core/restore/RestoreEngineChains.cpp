// The restore engine's differential and incremental workers and the change-list replay
// they share with it.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/ChainRebuilder.h"
#include "core/backup/InfoFileReader.h"
#include "core/backup/ParentResolver.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/patch/ChangeList.h"
#include "core/backup/patch/ChangeListReplay.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/StoredPathJoin.h"
#include "core/common/Checksums.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/ParallelFor.h"
#include "core/common/Paths.h"
#include "core/common/SafeJoin.h"
#include "core/common/TreeWalk.h"
#include "core/common/Utf8.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/crypto/StoredBackupCrypt.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobListView.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/RestorePrompts.h"
#include "core/restore/RestoreStaging.h"
#include "core/restore/RestoreSteps.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SavedBackupPassword.h"

namespace fs = std::filesystem;

using namespace restore_steps;

namespace {

void MarkJobFailed(const Job& job)
{
    JobListView::Get().ShowJobStatus(job, JobStatus::Failed);
}

// Whether anything (a link included, not followed) has this name.
bool Exists(const wxString& path)
{
    struct stat entry {};
    return lstat(ToFsPath(WithoutTrailingSeparator(path)).c_str(), &entry) == 0;
}

// The texts in which the two kinds of chain restore differ (catalogue keys).
struct ChainTexts {
    const char* starting;
    const char* retrieving;
    const char* completed;
    const char* failed;
    const char* backupMissing;
    const char* parentMissing;
    const char* parentEncrypted;
    const char* parentDecryptionFailed;
    const char* canceled;
};

const ChainTexts kDifferentialTexts{
    wxTRANSLATE("Differential backup restore starting."),
    wxTRANSLATE("Retrieving differential backup."),
    wxTRANSLATE("Differential backup restore completed successfully."),
    wxTRANSLATE("Differential backup restore failed."),
    wxTRANSLATE("Differential backup: \"%s\" missing. Restore failed."),
    wxTRANSLATE("Parent full backup: \"%s\" missing. Backup restore failed."),
    wxTRANSLATE("Parent full backup is encrypted. Decrypting."),
    wxTRANSLATE("Parent decryption failed."),
    wxTRANSLATE("Differential backup restore canceled."),
};

const ChainTexts kIncrementalTexts{
    wxTRANSLATE("Incremental backup restore starting."),
    wxTRANSLATE("Retrieving incremental backup."),
    wxTRANSLATE("Incremental backup restore completed successfully."),
    wxTRANSLATE("Incremental backup restore failed."),
    wxTRANSLATE("Incremental backup: \"%s\" missing. Restore failed."),
    wxTRANSLATE("Parent backup: \"%s\" missing. Incremental backup restore failed."),
    wxTRANSLATE("Backup parent is encrypted. Decrypting."),
    wxTRANSLATE("Decryption failed."),
    wxTRANSLATE("Incremental backup restore canceled."),
};

// What a failed rebuild of a chain's links tells the user: an undecryptable link, then a
// missing parent in the words of the link that names it (an incremental's in the task log
// only), anything else as the rebuilder put it.
void TellRebuildFailure(const Job& job, const ChainRebuildResult& result)
{
    if (!result.undecryptable.empty())
        Line(job, result.undecryptableOf == "Differential"
                      ? wxGetTranslation("Error: Incremental backup child: Decryption failed.")
                      : wxGetTranslation("Decryption failed."));
    if (result.missingParent.empty()) {
        Line(job, result.message);
        return;
    }
    const bool ofDifferential = result.missingParentOf == "Differential";
    const wxString format = ofDifferential
                                ? wxGetTranslation("Parent full backup: \"%s\" missing. Backup creation failed.")
                                : wxGetTranslation("Parent backup: \"%s\" missing. Backup failed.");
    Line(job, wxString::Format(format, result.missingParent), ofDifferential);
}

// The lines of the links a rebuild decrypts: the rebuilt backup's own, and those of each
// parent an incremental names; a differential's full backup is decrypted without a line.
std::function<void(const wxString&, const wxString&, bool)> DecryptionLines(const Job& job)
{
    return [&job](const wxString&, const wxString& childType, bool done) {
        if (childType.empty()) {
            if (!done) {
                SummaryText(job, wxGetTranslation("Backup encryption status: Encrypted."), SummaryKind::Detail);
                Line(job, wxGetTranslation("Backup is encrypted. Decrypting."));
            } else {
                Line(job, wxGetTranslation("Decryption successful."));
            }
        } else if (childType == "Incremental") {
            Line(job, done ? wxGetTranslation("Decryption successful.")
                           : wxGetTranslation("Backup parent is encrypted. Decrypting."));
        }
    };
}

// Decrypts an AES Crypt backup into `folder`; the plain copy, or nothing after the
// failure has been shown.
std::optional<wxString> DecryptCopy(const Job& job, const wxString& path, const wxString& password,
                                    const WorkFolder& folder, const wxString& failedLine)
{
    if (password.empty()) {
        Line(job, failedLine);
        Line(job, wxGetTranslation("No backup encryption password is saved."));
        return std::nullopt;
    }
    const wxString name = GetLastPathComponent(path);
    const wxString plain = folder.Path() + name.Left(name.length() - 4);
    const AesCryptStatus decrypted = AESCryptWorkerThreads::DecryptFile(path, plain, password);
    if (!decrypted.Ok()) {
        HB_LOG_DEBUG(decrypted.detail);
        Line(job, failedLine);
        Line(job, decrypted.message);
        if (decrypted.code == AesCryptError::WrongPassword)
            Logger::Get().AddNotification(NotificationType::Error, decrypted.message);
        return std::nullopt;
    }
    Line(job, wxGetTranslation("Decryption successful."));
    return plain;
}

ZipExtractResult UnpackQuietly(const wxString& archive, const wxString& folder)
{
    ZipReader reader;
    ZipExtractResult result;
    result.status = reader.Open(archive);
    if (!result.status)
        return result;
    return reader.ExtractAll(folder);
}

// A change backup unpacked into a work folder: its change list and its File records.
struct LoadedChanges {
    ChangeList changes;
    FileRecords records;
};

std::optional<LoadedChanges> ReadChanges(const ZipExtractResult& unpacked, const wxString& workFolder,
                                         const wxString& shownPath, wxString& problem)
{
    if (!unpacked.status) {
        HB_LOG_DEBUG(shownPath + ": " + unpacked.status.detail);
        problem = wxString::Format(wxGetTranslation("The backup \"%s\" could not be unpacked. %s"), shownPath,
                                   unpacked.status.message);
        return std::nullopt;
    }
    PatchResult<ChangeList> list = ChangeList::Load(workFolder + kInfoFileName);
    std::optional<FileRecords> records = RestoreEngine::ReadFileRecords(workFolder + kInfoFileName);
    if (!list.Ok() || !records) {
        problem = wxString::Format(wxGetTranslation("The backup \"%s\" holds no readable backup information."),
                                   shownPath);
        return std::nullopt;
    }
    return LoadedChanges{std::move(list.value), std::move(*records)};
}

wxString ReplayStepText(ReplayStep step)
{
    switch (step) {
    case ReplayStep::AddFolder: return wxGetTranslation("adding the folder");
    case ReplayStep::AddFile: return wxGetTranslation("adding the file");
    case ReplayStep::DeleteFile: return wxGetTranslation("deleting the file");
    case ReplayStep::DeleteFolder: return wxGetTranslation("deleting the folder");
    case ReplayStep::ApplyPatch: return wxGetTranslation("patching the file");
    }
    return wxString();
}

// A change backup's archive, every entry checked, and its information file read from
// its entry: its change list and File records. Writes no text, so it may run on a thread
// of its own.
struct ArchiveChanges {
    ZipStatus opened;
    ZipExtractResult checked;
    ZipStatus read = ZipStatus::Success();  // the information file's entry
    bool broken = false;                    // the information file is not well-formed
    std::optional<LoadedChanges> loaded;
};

bool OnlyDamagedData(const ZipExtractResult& checked)
{
    return std::all_of(checked.failures.begin(), checked.failures.end(), [](const ZipEntryFailure& failure) {
        return IsDamagedEntry(failure.status) && failure.name != kInfoFileName;
    });
}

ArchiveChanges OpenArchiveChanges(ZipReader& reader, const wxString& archive)
{
    ArchiveChanges result;
    result.opened = reader.Open(archive);
    if (!result.opened)
        return result;
    result.checked = reader.TestAll();
    if (!result.checked.status && !OnlyDamagedData(result.checked))
        return result;
    // The information file streamed once from its entry: its change list and File records.
    LoadedChanges loaded;
    InfoFileReader info(true);
    info.KeepChanges(loaded.changes);
    // A name of its own: converting the shared one would fill its cache from this thread.
    const std::optional<std::size_t> entry = reader.Find(wxString(kInfoFileName.wc_str()));
    if (!entry)
        return result;
    const ZipReader::ScratchPtr scratch = ZipReader::NewScratch();
    result.read = reader.ReadEntry(
        *entry, *scratch,
        [&](const unsigned char* data, std::size_t size) {
            result.broken = !info.Feed(data, size);
            return !result.broken;
        },
        ZipStatus::Error(ZipErrorCode::DataError, "not a well-formed information file"));
    if (result.read && info.Finish()) {
        loaded.records = std::move(info.Contents().Files);
        result.loaded = std::move(loaded);
    }
    return result;
}

// What OpenArchiveChanges found, told: entries whose data is damaged are named in
// `damage` instead of failing the read, as long as the information file is sound.
std::optional<LoadedChanges> ReadArchiveChanges(ArchiveChanges read, const wxString& workFolder,
                                                const wxString& shownPath, wxString& problem,
                                                std::vector<wxString>& damage)
{
    if (!read.opened) {
        ZipExtractResult unpacked;
        unpacked.status = read.opened;
        return ReadChanges(unpacked, workFolder, shownPath, problem);
    }
    ZipExtractResult& checked = read.checked;
    if (!checked.status && OnlyDamagedData(checked)) {
        for (const ZipEntryFailure& failure : checked.failures)
            damage.push_back(wxString::Format(wxGetTranslation("Entry \"%s\" of the backup \"%s\" is damaged: %s"),
                                              failure.name, shownPath, failure.status.message));
        checked.status = ZipStatus::Success();
    }
    if (!checked.status)
        return ReadChanges(checked, wxString(), shownPath, problem);
    if (!read.read && !read.broken) {
        checked.status = read.read;
        return ReadChanges(checked, wxString(), shownPath, problem);
    }
    if (!read.loaded) {
        problem = wxString::Format(wxGetTranslation("The backup \"%s\" holds no readable backup information."),
                                   shownPath);
        return std::nullopt;
    }
    return std::move(read.loaded);
}

// Replays the change list onto the tree under `root`, stopping at the first step that
// fails; each patched file must come out with its recorded checksum. Added files and
// patches come from the unpacked backup in `workFolder`, or with `archive` straight
// from the archive. With
// `leftOut`, every step is tried: each failure is told there and the file it concerns
// is taken out of the tree, so that no earlier version or part of it stays.
bool ReplayChanges(const LoadedChanges& loaded, const ZipReader* archive, const wxString& workFolder,
                   const wxString& root, const wxString& shownPath, wxString& problem,
                   std::vector<wxString>* leftOut = nullptr)
{
    ReplayOptions options;
    options.stopAtFirstIssue = leftOut == nullptr;
    const FileRecords& records = loaded.records;
    options.resultChecksum = [&records](const wxString& stored) -> std::optional<wxString> {
        const std::optional<std::size_t> found = records.Find(stored);
        if (!found)
            return std::nullopt;
        std::string checksum;
        if (!records.ReadChecksum(*found, checksum))
            return std::nullopt;
        return wxString::FromUTF8(checksum);
    };
    const std::vector<ReplayIssue> issues =
        archive ? ChangeListReplay(*archive, root, std::move(options)).Apply(loaded.changes)
                : ChangeListReplay(workFolder, root, std::move(options)).Apply(loaded.changes);
    if (issues.empty())
        return true;
    if (leftOut) {
        for (const ReplayIssue& issue : issues) {
            leftOut->push_back(wxString::Format(
                wxGetTranslation("The changes of the backup \"%s\" could not be applied (%s \"%s\"). %s"), shownPath,
                ReplayStepText(issue.step), issue.path, issue.status.detail));
            if (issue.step != ReplayStep::AddFile && issue.step != ReplayStep::ApplyPatch)
                continue;
            const std::optional<wxString> path = JoinStoredPath(root, issue.path);
            struct stat entry {};
            if (path && lstat(ToFsPath(*path).c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode)) {
                std::error_code error;
                fs::remove(ToFsPath(*path), error);
            }
        }
        return true;
    }
    const ReplayIssue& issue = issues.front();
    HB_LOG_DEBUG(wxString(PatchErrorName(issue.status.code)) + ": " + issue.status.detail);
    problem = wxString::Format(wxGetTranslation("The changes of the backup \"%s\" could not be applied (%s \"%s\"). %s"),
                               shownPath, ReplayStepText(issue.step), issue.path, issue.status.detail);
    return false;
}

// Checks the tree under `root` against the backup's File records: every recorded file
// present with its checksum, and no file that the records do not hold (a replay that
// missed a deletion). With `report`, one task-log line per record (its name, or its path
// below `shownRoot` with `fullPaths`), a shown line per problem, and the counts. With
// `wrong`, the paths of the files present that differ from their record or have none,
// each with whether it is recorded.
RestoreVerification VerifyTree(const Job& job, const wxString& root, const wxString& shownRoot,
                               const FileRecords& records, bool fullPaths, bool report,
                               std::vector<std::pair<wxString, bool>>* wrong = nullptr)
{
    RestoreVerification result;
    result.infoLoaded = true;
    const auto line = [&](const char* key, const wxString& name, bool show) {
        if (report)
            Line(job, wxString::Format(wxGetTranslation(key), name), show);
    };
    if (report)
        RestoreObserver::Get().OnRange(job, static_cast<int>(records.size()));
    int done = 0;
    // Each record is checked and its line made on several threads, a batch at a time, so
    // memory does not grow with the count; the lines follow in record order on this thread.
    // Workers read the shared texts only through copies of their own: converting a string
    // fills a cache inside it.
    enum class Outcome : unsigned char { Skipped, Unsafe, Missing, Verified, NotVerified };
    struct Check {
        Outcome outcome = Outcome::Skipped;
        wxString line;
        wxString path;
    };
    const wxString unsafeText =
        wxGetTranslation("File record \"%s\" names a path outside the backup; it was not checked.");
    const wxString missingText = wxGetTranslation("File \"%s\" is missing from the restored backup.");
    const wxString verifiedText = wxGetTranslation("File \"%s\" restored successfully. Integrity verified.");
    const wxString unverifiedText =
        wxGetTranslation("File \"%s\" restored successfully but its integrity couldn't be verified.");
    const auto check = [&](std::size_t i, Check& out) {
        const InfoFileEntry record = records[i];
        // The information file describes the tree; it is never part of it.
        if (record.Name == kInfoFileName)
            return;
        const std::optional<wxString> path = JoinStoredPath(wxString(root), record.Name);
        const auto describe = [&](const wxString& text, const wxString& name) {
            if (report)
                out.line = wxString::Format(wxString(text), name);
        };
        const wxString shown = fullPaths ? wxString(shownRoot) + FromStoredPath(record.Name) : record.Name;
        if (!path) {
            out.outcome = Outcome::Unsafe;
            describe(unsafeText, record.Name);
            return;
        }
        const std::optional<wxString> checksum = ReadFileChecksum(*path);
        if (!checksum && !IsRegularFile(*path)) {
            out.outcome = Outcome::Missing;
            describe(missingText, shown);
        } else if (checksum && *checksum == record.Checksum) {
            out.outcome = Outcome::Verified;
            describe(verifiedText, shown);
        } else {
            out.outcome = Outcome::NotVerified;
            describe(unverifiedText, shown);
            out.path = *path;
        }
    };
    // While this thread reports one batch, the next is checked.
    const wxString callerUnverifiedText(unverifiedText);
    constexpr std::size_t kBatch = 2048;
    constexpr std::size_t kRun = 128;
    const auto checkBatch = [&](std::size_t first) {
        std::vector<Check> checks(std::min(kBatch, records.size() - first));
        // Each thread takes a run of neighbouring records: records read from disk share the
        // blocks of one cache, and threads taking every other record would all wait on the
        // lock of the block they share.
        ParallelFor((checks.size() + kRun - 1) / kRun, [&](std::size_t run) {
            const std::size_t end = std::min(checks.size(), (run + 1) * kRun);
            for (std::size_t k = run * kRun; k < end; ++k) {
                try {
                    check(first + k, checks[k]);
                } catch (const std::exception&) {
                    // A record that could not be checked is never counted as verified.
                    checks[k] = Check{Outcome::NotVerified, wxString(), wxString()};
                }
            }
        });
        return checks;
    };
    // The files the records do not hold are looked for while the records are checked.
    const std::string base = ToFsBytes(WithoutTrailingSeparator(root));
    std::future<std::vector<std::pair<std::string, wxString>>> unrecorded =
        std::async(std::launch::async, [&records, base] {
            std::vector<std::pair<std::string, wxString>> found;  // path, stored name
            WalkFiles(base, false, [&](const std::string& path, int64_t) {
                wxString stored = ToStoredPath(FromFsBytes(path.substr(base.size() + 1)));
                if (stored == kInfoFileName || !records.Find(stored))
                    found.emplace_back(path, std::move(stored));
            });
            return found;
        });
    std::future<std::vector<Check>> next;
    if (!records.empty())
        next = std::async(std::launch::async, checkBatch, std::size_t{0});
    for (std::size_t first = 0; first < records.size(); first += kBatch) {
        std::vector<Check> checks = next.get();
        if (first + kBatch < records.size())
            next = std::async(std::launch::async, checkBatch, first + kBatch);
        const std::size_t size = checks.size();
        for (std::size_t k = 0; k < size; ++k) {
            Check& one = checks[k];
            const auto emit = [&](bool show) {
                if (report)
                    Line(job, one.line, show);
            };
            switch (one.outcome) {
            case Outcome::Skipped:
                continue;
            case Outcome::Unsafe:
                ++result.notVerified;
                emit(true);
                break;
            case Outcome::Missing:
                ++result.missing;
                emit(true);
                break;
            case Outcome::Verified:
                ++result.verified;
                emit(false);
                break;
            case Outcome::NotVerified:
                ++result.notVerified;
                if (report && one.line.empty())
                    one.line = wxString::Format(callerUnverifiedText, records[first + k].Name);
                emit(false);
                if (wrong && !one.path.empty())
                    wrong->emplace_back(one.path, true);
                break;
            }
            if (report)
                RestoreObserver::Get().OnProgress(job, ++done);
        }
    }

    for (const auto& [path, stored] : unrecorded.get()) {
        ++result.notVerified;
        if (wrong)
            wrong->emplace_back(FromFsBytes(path), false);
        line(wxTRANSLATE("File \"%s\" is not recorded in the backup."),
             fullPaths ? shownRoot + FromStoredPath(stored) : stored, true);
    }

    if (report) {
        RestoreObserver::Get().OnProgress(job, static_cast<int>(records.size()));
        VerificationSummary(job, result);
    }
    return result;
}

}  // namespace

// ---- Workers

bool RestoreEngine::DoRestoreDifferentialBackup(Job job, wxString backupPath, bool rebuildOnly, wxString rebuildFolder)
{
    return DoRestoreChain(job, backupPath, Kind::Differential, rebuildOnly, rebuildFolder);
}

bool RestoreEngine::DoRestoreIncrementalBackup(Job job, wxString backupPath, bool rebuildOnly, wxString rebuildFolder)
{
    return DoRestoreChain(job, backupPath, Kind::Incremental, rebuildOnly, rebuildFolder);
}

bool RestoreEngine::DoRestoreChain(const Job& job, const wxString& backupPath, Kind kind, bool rebuildOnly,
                                   const wxString& rebuildFolder)
{
    wxLogNull noToolkitMessages;
    // Read once: a password changed while the run goes on does not reach it half way.
    SavedBackupPassword password = SavedBackupPassword::Read();

    if (rebuildOnly) {
        // Rebuild mode belongs to its caller's run: it reports by its result only and never
        // ends a listed restore of the job.
        bool rebuilt = false;
        ChainRebuildOptions options;
        try {
            if (rebuildFolder.empty())
                throw std::invalid_argument("no folder to rebuild into");
            options.password = SavedBackupPassword(password.Text());
            options.job = &job;
            options.onDecrypt = DecryptionLines(job);
            const ChainRebuildResult result = ChainRebuilder(std::move(options)).Rebuild(backupPath, rebuildFolder);
            if (!result.ok) {
                HB_LOG_DEBUG(wxString::Format("Rebuild of \"%s\" failed: %s", backupPath, result.detail));
                TellRebuildFailure(job, result);
                MarkJobFailed(job);
            }
            rebuilt = result.ok;
        } catch (const std::exception& error) {
            HB_LOG_DEBUG(wxString::Format("Rebuild of \"%s\" stopped: %s", backupPath, wxString::FromUTF8(error.what())));
        }
        password.Wipe();
        return rebuilt;
    }

    OperationStatus status = OperationStatus::Failed;
    RestoreResult result;
    try {
        status = RunChainRestore(job, backupPath, kind, password.Text(), result);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("The restore stopped: %s", wxString::FromUTF8(error.what())));
        Line(job, wxGetTranslation(kind == Kind::Incremental ? kIncrementalTexts.failed : kDifferentialTexts.failed));
    }
    password.Wipe();
    FinishRestore(job, status, result);
    return status == OperationStatus::Successful;
}

OperationStatus RestoreEngine::RunChainRestore(const Job& job, const wxString& backupPath, Kind kind,
                                               const wxString& password, RestoreResult& result)
{
    const bool incremental = kind == Kind::Incremental;
    const ChainTexts& texts = incremental ? kIncrementalTexts : kDifferentialTexts;
    if (incremental) {
        RestoreObserver::Get().OnPulse(job);
        Line(job, wxGetTranslation(texts.starting));
        Line(job, wxGetTranslation(texts.retrieving));
    }

    // The destination, settled as for a full restore.
    OperationStatus unchosen = OperationStatus::Failed;
    const std::optional<restore_steps::RestoreDestination> chosen = restore_steps::ChooseDestination(job, unchosen);
    StartWorkTime(job);
    if (!chosen)
        return unchosen;
    const wxString& chosenFolder = chosen->chosenFolder;
    const wxString& destination = chosen->destination;
    const bool overwrite = chosen->overwrite;
    // Everything is built in a staging folder first: until the last step, whatever stands
    // at the destination is left as it was.
    const bool destinationExisted = Exists(destination);
    StagingFolder staging;
    PlaceResult placed = PlaceResult::Untouched;
    // `reason` already says that the restore failed when `closing` is false.
    const auto failed = [&](const wxString& reason, bool closing = true) {
        if (!reason.empty())
            Line(job, reason);
        if (closing)
            Line(job, wxGetTranslation(texts.failed));
        CloseFailedRestore(job, staging, destination, destinationExisted, placed);
        return OperationStatus::Failed;
    };
    const auto canceled = [&]() {
        CloseCanceledChainRestore(job, staging, *chosen, destinationExisted, wxGetTranslation(texts.canceled));
        RestoreObserver::Get().OnProgressReset(job);
        return OperationStatus::Canceled;
    };

    if (backupPath.empty() || !IsRegularFile(backupPath)) {
        Line(job, wxString::Format(wxGetTranslation(texts.backupMissing), backupPath));
        MarkJobFailed(job);
        return OperationStatus::Failed;
    }

    wxString archive = backupPath;
    std::unique_ptr<WorkFolder> plainBackup;
    if (StoredBackupCrypt::IsEncryptedBackup(backupPath)) {
        SummaryText(job, wxGetTranslation("Backup encryption status: Encrypted."), SummaryKind::Detail);
        Line(job, wxGetTranslation("Backup is encrypted. Decrypting."));
        plainBackup = std::make_unique<WorkFolder>();
        const std::optional<wxString> plain =
            DecryptCopy(job, backupPath, password, *plainBackup, wxGetTranslation("Decryption failed."));
        if (!plain)
            return failed(wxString());
        archive = *plain;
    }

    const std::optional<BackupHeader> header = ReadBackupHeader(archive);
    if (!header) {
        MarkJobFailed(job);
        return failed(
            wxString::Format(wxGetTranslation("The backup \"%s\" holds no readable backup information."), backupPath));
    }
    const wxString parentPath = header->parent.empty() ? wxString() : ResolveParentBackup(job, header->parent);
    // An incremental's missing parent is told in the task log only.
    const auto parentMissing = [&](const wxString& path) {
        Line(job, wxString::Format(wxGetTranslation(texts.parentMissing), path), !incremental);
        MarkJobFailed(job);
        return failed(wxString(), false);
    };
    if (parentPath.empty() || !IsRegularFile(parentPath)) {
        if (incremental)
            Line(job, wxGetTranslation("Determining parent backup type."));
        return parentMissing(header->parent);
    }

    wxString parentArchive = parentPath;
    std::unique_ptr<WorkFolder> plainParent;
    if (StoredBackupCrypt::IsEncryptedBackup(parentPath)) {
        Line(job, wxGetTranslation(texts.parentEncrypted));
        plainParent = std::make_unique<WorkFolder>();
        const std::optional<wxString> plain =
            DecryptCopy(job, parentPath, password, *plainParent, wxGetTranslation(texts.parentDecryptionFailed));
        if (!plain)
            return failed(wxString());
        parentArchive = *plain;
    }

    WorkFolder work;
    std::optional<LoadedChanges> changes;
    wxString problem;
    ZipReader ownArchive;
    // Damaged entries anywhere in the chain cost only the files they held: what they and
    // the steps that needed them left out is told here, and the rest is restored.
    std::vector<wxString> damage;
    bool damaged = false;
    const auto readOwnChanges = [&ownArchive, path = wxString(archive.wc_str())]() {
        return OpenArchiveChanges(ownArchive, path);
    };
    const auto loadOwnChanges = [&](ArchiveChanges read) {
        const std::size_t before = damage.size();
        changes = ReadArchiveChanges(std::move(read), work.Path(), backupPath, problem, damage);
        damaged = damaged || damage.size() > before;
        if (!changes)
            MarkJobFailed(job);
        return changes.has_value();
    };
    // An incremental's own changes are read while its parent is rebuilt.
    std::future<ArchiveChanges> ownRead;

    if (incremental) {
        Line(job, wxGetTranslation("Determining parent backup type."));
        const std::optional<BackupHeader> parentHeader = ReadBackupHeader(parentArchive);
        if (!parentHeader || parentHeader->type.empty())
            return parentMissing(parentPath);
        if (parentHeader->type == "Differential")
            Line(job, wxGetTranslation("Parent backup is differential."));
        else if (parentHeader->type == "Incremental")
            Line(job, wxGetTranslation("Parent backup is incremental."));
        else if (parentHeader->type == "Full")
            Line(job, wxGetTranslation("Parent backup is full."));
        else
            return failed(wxString::Format(wxGetTranslation("The backup type of \"%s\" is invalid."), parentPath));
        Line(job, wxGetTranslation("Re-building parent backup."));
    } else {
        Line(job, wxGetTranslation(texts.starting));
        Line(job, wxGetTranslation(texts.retrieving));
        if (!loadOwnChanges(readOwnChanges()))
            return failed(problem);
        RestoreObserver::Get().OnPulse(job);
        if (IsCanceled(job))
            return canceled();
    }

    if (wxString reason; !staging.Create(chosenFolder, destination, reason)) {
        return failed(wxString::Format(wxGetTranslation("The folder \"%s\" could not be created: %s"),
                                       WithoutTrailingSeparator(destination), reason));
    }
    // The parent's tree, through its whole chain, checked against its records before this
    // backup's changes are laid on it.
    // The parent's tree is not verified on its own: every patched file is checked as it
    // is made, and the whole tree once below.
    if (incremental) {
        try {
            ownRead = std::async(std::launch::async, readOwnChanges);
        } catch (const std::system_error&) {  // no thread to spare: read after the rebuild
            ownRead = std::async(std::launch::deferred, readOwnChanges);
        }
    }
    ChainRebuildOptions options;
    options.password = SavedBackupPassword(password);
    options.job = &job;
    options.verify = false;
    options.keepGoing = true;
    options.onDecrypt = DecryptionLines(job);
    const ChainRebuildResult rebuilt = ChainRebuilder(std::move(options)).Rebuild(parentArchive, staging.Path());
    plainParent.reset();
    if (!rebuilt.ok || (!rebuilt.damaged && !rebuilt.skipped.empty())) {
        // The failed link's own report ends it.
        HB_LOG_DEBUG(rebuilt.detail);
        MarkJobFailed(job);
        if (rebuilt.ok)
            Line(job, rebuilt.skipped.front());
        else
            TellRebuildFailure(job, rebuilt);
        return failed(wxString(), false);
    }
    damaged = damaged || rebuilt.damaged;
    damage.insert(damage.end(), rebuilt.skipped.begin(), rebuilt.skipped.end());
    if (IsCanceled(job))
        return canceled();
    if (incremental) {
        Line(job, wxGetTranslation("Parent backup re-built."));
        if (!loadOwnChanges(ownRead.get()))
            return failed(problem);
    } else {
        Line(job, wxGetTranslation("Restoring differential backup."));
    }

    std::vector<wxString> leftOut;
    if (!ReplayChanges(*changes, &ownArchive, work.Path(), staging.Path(), backupPath, problem, &leftOut))
        return failed(problem);
    if (!leftOut.empty() && !damaged)
        return failed(leftOut.front());
    damage.insert(damage.end(), leftOut.begin(), leftOut.end());
    if (IsCanceled(job))
        return canceled();
    for (const wxString& text : damage)
        Line(job, text);

    Line(job, wxGetTranslation("Verifying restored backup."));
    std::vector<std::pair<wxString, bool>> wrong;
    const RestoreVerification verification =
        VerifyTree(job, staging.Path(), destination, changes->records, !incremental, true, &wrong);
    if (IsCanceled(job))
        return canceled();
    if (verification.Ok() && !damaged) {
        ReplacedFolder replaced;
        placed = PutInPlace(job, staging, destination, overwrite, &replaced);
        result.replacedFolder = replaced.folder;
        result.replacedFilesNotInBackup = replaced.filesNotInBackup;
        if (placed != PlaceResult::Placed)
            return failed(wxString());
        if (incremental)
            RestoreObserver::Get().OnProgressReset(job);
        result.message = wxGetTranslation(texts.completed);
        result.filesRestored = verification.verified;
        Line(job, result.message);
        return OperationStatus::Successful;
    }
    if (!damaged)
        return failed(wxString());

    // What the damage left wrong goes; the tree keeps exactly the files that verified.
    // Damage in a chain fails the restore even when later links gave back every file.
    int lost = verification.missing;
    const wxString root = WithTrailingSeparator(staging.Path());
    for (const auto& [path, recorded] : wrong) {
        std::error_code error;
        fs::remove(ToFsPath(path), error);
        if (!recorded)
            continue;
        ++lost;
        Line(job, wxString::Format(wxGetTranslation("File \"%s\" could not be rebuilt from the damaged backup; it was "
                                                    "left out."),
                                   destination + path.Mid(root.length())));
    }
    result.filesRestored = verification.verified;
    result.filesFailed = lost;
    wxString folder;
    placed = PutPartialInPlace(job, staging, *chosen, folder);
    if (placed != PlaceResult::Placed) {
        result.filesRestored = 0;
        return failed(wxString());
    }
    if (incremental)
        RestoreObserver::Get().OnProgressReset(job);
    result.message = ReportPartialRestore(job, result.filesRestored, result.filesFailed, folder);
    MarkJobFailed(job);
    Line(job, wxGetTranslation(texts.failed));
    return OperationStatus::Failed;
}

// ---- Change-list replay

bool RestoreEngine::AddChanges(const wxString& archive, const wxString& restoreRoot, const Job& job, bool rebuildOnly)
{
    wxLogNull noToolkitMessages;
    try {
        if (restoreRoot.empty())
            throw std::invalid_argument("no restore root");
        const wxString root = WithTrailingSeparator(restoreRoot);
        WorkFolder work;
        const ZipExtractResult unpacked =
            rebuildOnly ? UnpackQuietly(archive, work.Path()) : ExtractArchive(archive, work.Path(), job);
        wxString problem;
        const std::optional<LoadedChanges> changes = ReadChanges(unpacked, work.Path(), archive, problem);
        if (changes && ReplayChanges(*changes, nullptr, work.Path(), root, archive, problem)) {
            if (!rebuildOnly)
                Line(job, wxGetTranslation("Verifying restored backup."));
            return VerifyTree(job, root, root, changes->records, false, !rebuildOnly).Ok();
        }
        HB_LOG_DEBUG(problem);
        if (!rebuildOnly)
            Line(job, problem);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Replay of \"%s\" stopped: %s", archive, wxString::FromUTF8(error.what())));
    }
    return false;
}
