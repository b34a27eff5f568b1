#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/backup/SourceScanner.h"
#include "core/backup/patch/BlockPatchWriter.h"
#include "core/common/UniqueFd.h"
#include "core/common/zip/ZipReader.h"

class Job;
class Run;
class WorkFolder;
class ZipReader;
class BackupInfoWriter;
class wxXmlNode;
struct ChangeSpill;
struct TextSpill;
class SpillReader;
enum class ActivityType : std::int32_t;

// How a change detection run ended. Failed runs have shown their reason already.
enum class ComparisonOutcome { Completed, Canceled, Failed };

// Turns the difference between the parent backup's tree (the previous folder) and the
// job's sources as they are now into a differential or incremental backup: the
// information file with every current file's checksum and the change list, a copy of
// each added file, a block patch of each modified file, all packed into the backup's
// archive, encrypted when the job asks for it and recorded in the job's catalogue.
//
// Files are matched by their path relative to their tree: both trees' paths are sorted
// as bytes in runs on a scratch file (ComparisonEngineRuns.h) and merged, so the cost
// grows with the number of files and the bytes read, not with their product, and the
// memory stays flat: the walk and the matches wait on scratch files, and
// the files are compared in the walk's order a block at a time, on a thread per core
// that also makes the block's patches and copies of new files; the engine's thread
// records what they made in the walk's order. The
// current tree is walked through the job's filters exactly as a full backup walks it
// (SourceScanner over the job's scan roots), while the previous tree is listed whole
// beside it. The
// previous tree is either a folder or the parent's own plain archive: then every entry
// is read straight from the archive (sizes and CRC-32s from its directory, contents
// inflated into the comparison buffers), and only the parent versions of modified
// files are written out, one at a time per comparing thread, for their patches.
//
// Sound rules the engine keeps:
// - Files of different sizes are always modified. FileComparisonMode 1 compares SHA-1
//   digests, 2 CRC-32 checksums, and 0 or any other value the bytes themselves.
// - A file is never taken as unchanged because something could not be read: a parent
//   version that cannot be read, or a patch that cannot be made, stores the current
//   file whole; a current file that cannot be read fails the run with a shown line.
// - A checksum is recorded only for bytes that are in the backup: the bytes compared
//   equal, the staged copy, or what the patch rebuilds from the parent's version.
// - A run that writes, encrypts or records no archive ends as failed, with a shown line.
//
// One engine serves one backup on its worker's thread. The folders it is given belong
// to the caller, which removes them.
class ComparisonEngine {
public:
    // previousFolder: the parent's tree, ending with '/' (unused after
    // SetPreviousArchive). roots: the job's scan roots
    // (GetScanRoots). activity: Differential or Incremental. creationDate: the worker's
    // start time; it names the archive.
    ComparisonEngine(const wxString& previousFolder, std::vector<ScanRoot> roots, ActivityType activity, Job& job,
                     ::Run& run, const wxDateTime& creationDate);
    ~ComparisonEngine();
    ComparisonEngine(const ComparisonEngine&) = delete;
    ComparisonEngine& operator=(const ComparisonEngine&) = delete;

    // An empty folder ending with '/'; ".newfiles" and ".patchdata" are made in it.
    void SetStagingFolder(const wxString& stagingFolder);
    // The parent's path as the catalogue records it (".aes" included).
    void SetParentBackup(const wxString& parentBackup);
    // The password of an encrypted job, read once when the run started; nothing for a
    // plain job.
    void SetPassword(const std::optional<wxString>& password);
    // The parent's tree is the plain zip archive `archive` (a full backup) instead of
    // the previous folder; `shownParent` names it in the line of a damaged archive.
    void SetPreviousArchive(const wxString& archive, const wxString& shownParent);

    ComparisonOutcome Run();

    // After a completed run.
    const wxString& GetBackupPath() const { return m_BackupPath; }
    // Files and folders of the sources that are not in the backup: unreadable folders,
    // names that cannot be recorded, files gone or dangling links.
    int GetWarnings() const { return m_Warnings; }

    struct Counts {
        int addedFiles = 0;
        int deletedFiles = 0;
        int modifiedFiles = 0;
        int storedWhole = 0;  // modified files stored whole (no usable parent version or patch)
        int addedFolders = 0;  // change-list entries: new folders that hold no file
        int newFolders = 0;    // every folder of the sources the parent did not have
        int deletedFolders = 0;
    };
    const Counts& GetCounts() const { return m_Counts; }

private:
    struct CurrentFile {
        std::string pathBytes;  // as the file system names it
        wxString relative;  // '/' between parts
        std::optional<uint32_t> crc;  // CRC-32; none: not in the backup
        uint64_t walkIndex = 0;
    };
    static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
    struct PreviousFile {
        wxString path;                // in the previous folder; empty for an archive entry
        std::size_t entry = kNoEntry;  // index in the parent archive
    };
    // Tools of one comparing thread, kept from block to block: its patch writer (whose
    // buffers serve the comparison too), archive scratch and file for parent versions.
    struct CompareBuffers {
        std::unique_ptr<BlockPatchWriter> writer;
        ZipReader::ScratchPtr scratch;
        wxString stagingFolder;  // in ".newfiles", for whole copies
        wxString parentCopy;
    };
    // Replaced: a link on either side that is not the same link; it is stored whole.
    enum class CompareVerdict { Unchanged, Modified, Replaced, PreviousUnreadable, PreviousDamaged, CurrentUnreadable,
                                CurrentGone };
    enum class StoreResult { Stored, SourceGone, SourceUnreadable, StagingFailed };
    // A copy of a current file staged whole, made on any thread.
    struct StagedCopy {
        StoreResult result = StoreResult::StagingFailed;
        wxString staged;  // the file in the staging folder
        std::optional<ZipEntryFacts> facts;
        uint32_t crc = 0;                   // Stored: the CRC-32 of the bytes copied
        int error = 0;                      // the errno behind the result, when fixedReason is null
        const char* fixedReason = nullptr;  // untranslated
    };
    // The patch of a modified file, or why it has none, made on any thread.
    struct PatchAttempt {
        enum class Result { Made, ParentDamaged, StoreWhole };
        Result result = Result::StoreWhole;
        CreatedPatch patch;
        uint32_t crc = 0;  // Made: what the patch rebuilds
        std::optional<ZipEntryFacts> facts;  // Made: the patched file's mode and time
        ZipErrorCode zipError = ZipErrorCode::None;  // ParentDamaged, or why no parent version was written out
        wxString detail;  // for the debug log
    };
    // What comparing a current file with its parent's version found, in plain data so
    // that any thread can make it; the reason text is made on the engine's thread.
    struct Comparison {
        CompareVerdict verdict = CompareVerdict::Modified;
        uint32_t crc = 0;                   // Unchanged: the CRC-32 of the current file
        int error = 0;                      // the errno behind the verdict, when fixedReason is null
        const char* fixedReason = nullptr;  // untranslated
        ZipErrorCode zipError = ZipErrorCode::None;  // PreviousDamaged: what the archive entry showed
        std::optional<PatchAttempt> patch;  // Modified: made beside the comparison
        std::optional<StagedCopy> copy;     // a file the parent lacks: staged beside the comparisons
    };
    struct StagedFile {
        wxString name;  // entry name in the archive, '/' between parts
        wxString path;  // the file in the staging folder
        std::optional<ZipEntryFacts> facts;  // the source file's mode and time (none: the staged file's)
    };

    bool Stopped() const;
    void Line(const wxString& text, bool show = false) const;
    void Fail(const wxString& text);
    void NotBackedUp(const wxString& relative, const wxString& reason);
    wxString ChangeText(const char* differential, const char* incremental) const;

    bool ListTrees();
    std::optional<wxString> ListArchive();
    void ParentDamaged(const wxString& message);
    void AddPreviousFile(const std::string& key, uint64_t ordinal);
    // Matches the two trees' files by path; false when the scratch files failed.
    bool MatchFiles();
    bool SpillFailed(const char* what);
    Comparison Compare(const PreviousFile& previous, const CurrentFile& current, ZipReader::Scratch* scratch,
                       char* oldBlock, char* newBlock) const;
    // A readable copy of the parent's version: its path in the previous folder, or the
    // archive entry written out to `copy`. Empty when that failed, with the archive's
    // status in `written`.
    wxString PreviousCopy(const PreviousFile& previous, const wxString& copy, ZipStatus& written) const;
    bool CompareFiles();
    bool MarkDeletedFiles();
    class ComparePool;
    // The comparing threads' tools, up to `wanted` of them.
    void MakeBuffers(std::size_t wanted);
    // Hands the block's files to the pool's threads and returns; `taken` counts the files
    // they have taken.
    void PrecompareFiles(ComparePool& pool, std::vector<CurrentFile>& files,
                         const std::vector<std::optional<PreviousFile>>& previous,
                         std::vector<std::optional<Comparison>>& comparisons, std::atomic<std::size_t>& taken);
    bool CompareFile(const PreviousFile& previous, CurrentFile& current, const Comparison& comparison);
    static Comparison CompareContents(const std::string& previous, const std::string& current, int mode,
                                      char* oldBlock, char* newBlock);
    // Compares what a file is besides its bytes: its type (link or not), permission
    // bits and time, where the parent's are known. Nothing when they agree.
    static std::optional<Comparison> CompareFacts(const std::optional<ZipEntryFacts>& previous,
                                                  const ZipEntryFacts& current, const std::string& previousTarget,
                                                  const std::string& currentPath);
    // `opened`: the current file when the caller opened it already, `openedSize` its size
    // as the caller read it then (-1: no regular file).
    static Comparison CompareWithEntry(const ZipReader& archive, std::size_t entry, ZipReader::Scratch& scratch,
                                       const std::string& current, UniqueFd opened, int64_t openedSize, int mode,
                                       char* newBlock);
    // The patch of a modified file made on the engine's thread.
    bool CreatePatch(const PreviousFile& previous, CurrentFile& current);
    // Runs on any thread with that thread's writer and file for parent versions.
    PatchAttempt MakePatch(const PreviousFile& previous, const CurrentFile& current, BlockPatchWriter& writer,
                           const wxString& parentCopy) const;
    bool UsePatch(CurrentFile& current, const PatchAttempt& attempt);
    static std::optional<uint32_t> PatchedChecksum(const wxString& previous, const CreatedPatch& patch, char* buffer);
    // Copies the file whole to `staged`; runs on any thread.
    static StagedCopy StageCopy(const std::string& sourcePath, const wxString& staged, char* buffer);
    // The change list: each records one change and writes its detail line. An added
    // file (or a modified one without a usable patch) is first copied whole into the
    // staging folder, unless `copied` holds that copy made already; false when that fails
    // the run.
    bool MarkFileAdded(CurrentFile& current, bool modified, const StagedCopy* copied = nullptr);
    // The CRC-32 of the parent's version of a file; none when it cannot be read.
    std::optional<uint32_t> ParentChecksum(const PreviousFile& previous) const;
    void MarkFileDeleted(const wxString& relative);
    void MarkFolderAdded(const wxString& relative);
    void MarkFolderDeleted(const wxString& relative);
    void MarkFileToBePatched(const wxString& relative);
    void ModifiedLine(const wxString& relative) const;
    void CompareFolders();
    // What the parent kept of one of its folders; nothing when unknown.
    std::optional<ZipEntryFacts> PreviousFolderFacts(const wxString& folder) const;
    // Ends the change list and the staged files' lists once everything is compared;
    // false when their scratch files failed.
    bool EndChangeLists();
    static void AddStaged(TextSpill& list, const StagedFile& file);
    static bool ReadStaged(SpillReader& in, StagedFile& file);
    bool WriteInformationFile();
    bool WriteChangeList(BackupInfoWriter& writer) const;
    ComparisonOutcome CreateChangesArchive();
    bool ZipStagingFolder(const wxString& archivePath, wxString& reason);

    wxDateTime m_CreationDate;
    wxDateTime m_InfoDate;
    wxString m_ParentBackup;
    wxString m_PreviousFolder;
    wxString m_PreviousArchivePath;
    wxString m_ShownParent;
    std::unique_ptr<ZipReader> m_PreviousArchive;
    ZipReader::ScratchPtr m_Scratch;  // the engine thread's, for archive reads
    std::unique_ptr<WorkFolder> m_ParentCopies;     // parent versions written out for patches
    std::vector<ScanRoot> m_Roots;
    wxString m_StagingFolder;
    wxString m_PatchFolder;
    wxString m_NewFilesFolder;
    ActivityType m_ActivityType;
    Job& m_Job;
    ::Run& m_Run;  // the backup run the engine serves: its lines and gauge
    std::optional<wxString> m_Password;
    int m_Mode = 0;

    // The walk, both trees' sorted paths, the matches and the checksums (scratch files).
    std::unique_ptr<ChangeSpill> m_Spill;
    uint64_t m_CurrentCount = 0;
    uint64_t m_PreviousCount = 0;  // ordinals given to the parent's files
    // By the parent's ordinal: listed but matched by no current file (the first of each path only).
    std::vector<bool> m_PreviousDeleted;
    std::vector<std::unique_ptr<CompareBuffers>> m_Buffers;
    std::atomic<bool> m_Abandon{false};  // the engine's thread gave up: comparing threads end
    std::unordered_set<wxString> m_HoldsFiles;  // folders holding a file of the backup
    std::vector<wxString> m_PreviousFolders;
    // What the parent's archive keeps of its folders (from their folder entries).
    std::unordered_map<wxString, ZipEntryFacts> m_PreviousFolderFacts;
    std::vector<wxString> m_CurrentFolders;
    // Relative path -> mode and time as the walk read them, of the folders walked.
    std::unordered_map<wxString, ZipEntryFacts> m_CurrentFolderFacts;

    // The change list and the files staged for the archive are on m_Spill's scratch
    // files, each group in the order found. Staged files have short names in two flat
    // folders: a folder per folder of the tree would cost more to make and remove than
    // the copies themselves.
    // Folders not in the parent, and folders of the parent whose mode or time changed,
    // parents first, with what the folder entry below ".newfiles" keeps of each.
    std::vector<std::pair<wxString, ZipEntryFacts>> m_NewFolders;
    Counts m_Counts;
    int m_Warnings = 0;

    // The information file, written while the files are compared: its File records
    // follow the walk's order, as the comparisons are handled.
    std::unique_ptr<BackupInfoWriter> m_InfoWriter;

    std::vector<char> m_NewBlock;
    std::vector<char> m_OldBlock;
    const PreviousFile* m_ComparedParent = nullptr;  // the parent version CompareFile handles
    std::unique_ptr<BlockPatchWriter> m_PatchWriter;  // made with the staging folder
    wxString m_BackupPath;
};
