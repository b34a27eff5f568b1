#include "core/backup/ComparisonEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupInfoFile.h"
#include "core/backup/BackupObserver.h"
#include "core/backup/ComparisonEngineRuns.h"
#include "core/backup/FolderScanner.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/patch/ChangeList.h"
#include "core/backup/patch/PatchFileIo.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/PatchInfo.h"
#include "core/backup/patch/XmlFile.h"
#include "core/common/Crc32.h"
#include "core/common/DebugLog.h"
#include "core/common/HeapArenas.h"
#include "core/common/Paths.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Sha1.h"
#include "core/common/TreeWalk.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "core/common/zip/ZipThreadPool.h"
#include "core/jobs/Job.h"
#include "core/settings/SavedBackupPassword.h"
#include "platform/Clock.h"

namespace fs = std::filesystem;

namespace {

// Current files are compared a block at a time: the threads compare the next block while
// the engine's thread handles what they found in this one, and two blocks' records are
// all the comparison holds in memory. Small enough for several blocks in a few thousand
// files, large enough that starting the threads per block costs nothing.
constexpr std::size_t kCompareBlock = 1024;

// How often a comparing thread asks whether the run was stopped. The question takes the
// lock of the engine's list of operations, which every thread of the process shares:
// asked for every file by every comparing thread, it kept them waiting on each other.
constexpr std::chrono::milliseconds kStopPoll{20};

std::string IndexKey(uint64_t index)
{
    std::string key(8, '\0');
    for (int i = 7; i >= 0; --i, index >>= 8)
        key[static_cast<std::size_t>(i)] = static_cast<char>(index & 0xff);
    return key;
}

uint64_t KeyIndex(const std::string& key)
{
    uint64_t index = 0;
    for (const char c : key)
        index = (index << 8) | static_cast<unsigned char>(c);
    return index;
}

void AddText(TextSpill& list, const wxString& text)
{
    list.writer.WriteText(text);
    ++list.count;
}

// Change-list elements are appended in groups of this many: the toolkit appends a child
// by walking its siblings, so one group keeps that walk short however long the list is.
constexpr std::size_t kChangeGroup = 256;

// The walk of the current sources: every file that passes the job's filters, and every
// folder that is not excluded, with the mode and time of each folder walked.
class CurrentFileScanner final : public SourceScanner {
public:
    CurrentFileScanner(const Job& job, Run& run, std::vector<ScanRoot> roots, ChangeSpill& out, uint64_t& count,
                       std::vector<wxString>& folders, std::unordered_map<wxString, ZipEntryFacts>& folderFacts)
        : SourceScanner(job, run, std::move(roots)),
          m_out(out),
          m_count(count),
          m_folders(folders),
          m_folderFacts(folderFacts)
    {
        // The walking thread is what everything after it waits on, and nothing else runs
        // beside the walk but the parent's listing: more readers than the full backup's.
        ReadFoldersAhead(4, 4096);
    }

protected:
    void AcceptFile(const wxString& path, const wxString& relative, int64_t) override
    {
        const std::string key = ToFsBytes(relative);
        m_out.walk.WriteBytes(ToFsBytes(path));
        m_out.walk.WriteBytes(key);
        m_out.currentKeys.Add(key, m_count++);
    }
    void FolderFound(const wxString& relative) override { m_folders.push_back(relative); }
    void AcceptFolder(const wxString& relative, const wxString& path) override
    {
        // A folder met in its parent's listing comes with its facts; a root is looked at.
        const std::optional<ZipEntryFacts> facts = WalkFacts() ? WalkFacts() : ReadEntryFacts(ToFsBytes(path));
        if (facts)
            m_folderFacts[relative.Left(relative.length() - 1)] = *facts;
    }
    wxString ProblemFormat() const override { return _("Warning: File not backed up: \"%s\". %s"); }

private:
    ChangeSpill& m_out;
    uint64_t& m_count;
    std::vector<wxString>& m_folders;
    std::unordered_map<wxString, ZipEntryFacts>& m_folderFacts;
};

bool IsAscii(const std::string& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

wxString ErrorText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

UniqueFd OpenForReading(const std::string& path)
{
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

UniqueFd OpenForReading(const wxString& path)
{
    return OpenForReading(ToFsBytes(path));
}

constexpr std::size_t kMaxLinkTarget = 65536;

// A link's target text; nothing when it cannot be read.
std::optional<std::string> LinkTarget(const std::string& path)
{
    std::string target(kMaxLinkTarget, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size())
        return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    return target;
}

// Writes the paths as change-list groups of kChangeGroup elements each; false when
// they could not be read back.
template <class Add>
bool WriteGroups(BackupInfoWriter& writer, const TextSpill& paths, Add add)
{
    SpillReader in(paths.file, 0, paths.file.Size(), 64 << 10);
    wxString path;
    for (uint64_t first = 0; first < paths.count; first += kChangeGroup) {
        ChangeList group;
        for (uint64_t i = first; i < std::min<uint64_t>(paths.count, first + kChangeGroup); ++i) {
            if (!in.ReadText(path))
                return false;
            add(group, path);
        }
        wxXmlNode holder(wxXML_ELEMENT_NODE, "BackupInfo");
        group.AppendTo(&holder);
        writer.AddElements(holder);
    }
    return true;
}

}  // namespace

// The comparing threads of one run, one per CompareBuffers, started once and handed a
// block at a time: threads made per block would each leave the toolkit's per-thread
// records behind until the process ends, so memory would grow with the number of files.
class ComparisonEngine::ComparePool {
public:
    using Job = std::function<void(CompareBuffers&)>;

    ComparePool(std::atomic<bool>& abandon, const std::vector<std::unique_ptr<CompareBuffers>>& buffers)
        : m_abandon(abandon)
    {
        try {
            m_threads.reserve(buffers.size());
            for (const std::unique_ptr<CompareBuffers>& tools : buffers)
                m_threads.emplace_back(&ComparePool::Serve, this, tools.get());
        } catch (const std::exception&) {
            // Fewer threads than wanted share the work; with none, CompareFiles compares alone.
        }
    }
    ~ComparePool()
    {
        m_abandon = true;
        Wait();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_ending = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    ComparePool(const ComparePool&) = delete;
    ComparePool& operator=(const ComparePool&) = delete;

    std::size_t Threads() const { return m_threads.size(); }
    // Every thread runs `job` once with its own tools; returns at once.
    void Run(Job job)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_job = std::move(job);
            m_busy = m_threads.size();
            ++m_round;
        }
        m_wake.notify_all();
    }
    // Returns once every thread has ended the last job.
    void Wait()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_idle.wait(hold, [this]() { return m_busy == 0; });
    }

private:
    void Serve(CompareBuffers* tools)
    {
        uint64_t done = 0;
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [&]() { return m_ending || m_round != done; });
            if (m_ending)
                return;
            done = m_round;
            const Job job = m_job;
            hold.unlock();
            try {
                job(*tools);
            } catch (...) {
                // The files it left are handled by CompareFiles itself.
            }
            hold.lock();
            if (--m_busy == 0)
                m_idle.notify_all();
        }
    }

    std::atomic<bool>& m_abandon;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    Job m_job;
    uint64_t m_round = 0;
    std::size_t m_busy = 0;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

ComparisonEngine::ComparisonEngine(const wxString& previousFolder, std::vector<ScanRoot> roots,
                                   ActivityType activity, Job& job, ::Run& run, const wxDateTime& creationDate)
    : m_CreationDate(creationDate),
      m_PreviousFolder(WithTrailingSeparator(previousFolder)),
      m_Roots(std::move(roots)),
      m_ActivityType(activity),
      m_Job(job),
      m_Run(run),
      m_NewBlock(kPatchBlockSize),
      m_OldBlock(kPatchBlockSize)
{
    // An unset or unknown mode compares contents: taking every file of the same path
    // as unchanged would drop every edit.
    m_Mode = (job.FileComparisonMode == 1 || job.FileComparisonMode == 2) ? job.FileComparisonMode : 0;
}

ComparisonEngine::~ComparisonEngine()
{
    if (m_Password)
        WipeString(*m_Password);
}

void ComparisonEngine::SetStagingFolder(const wxString& stagingFolder)
{
    m_StagingFolder = WithTrailingSeparator(stagingFolder);
    m_PatchFolder = m_StagingFolder + kPatchFolderName + "/";
    m_NewFilesFolder = m_StagingFolder + kNewFilesFolderName + "/";
    std::error_code ignored;
    fs::create_directories(ToFsPath(m_NewFilesFolder), ignored);
    fs::create_directories(ToFsPath(m_PatchFolder), ignored);
    m_PatchWriter = std::make_unique<BlockPatchWriter>(m_StagingFolder);
}

void ComparisonEngine::SetParentBackup(const wxString& parentBackup)
{
    m_ParentBackup = parentBackup;
}

void ComparisonEngine::SetPassword(const std::optional<wxString>& password)
{
    m_Password = password;
}

void ComparisonEngine::SetPreviousArchive(const wxString& archive, const wxString& shownParent)
{
    m_PreviousArchivePath = archive;
    m_ShownParent = shownParent;
}

bool ComparisonEngine::Stopped() const
{
    return !BackupEngine::Get().IsOperationRunning(m_Job);
}

void ComparisonEngine::Line(const wxString& text, bool show) const
{
    BackupLine(m_Run, text, show);
}

void ComparisonEngine::Fail(const wxString& text)
{
    Line(text, true);
}

void ComparisonEngine::NotBackedUp(const wxString& relative, const wxString& reason)
{
    Line(wxString::Format(_("Warning: File not backed up: \"%s\". %s"), relative, reason), true);
    ++m_Warnings;
}

wxString ComparisonEngine::ChangeText(const char* differential, const char* incremental) const
{
    return wxGetTranslation(m_ActivityType == ActivityType::Differential ? differential : incremental);
}

ComparisonOutcome ComparisonEngine::Run()
{
    wxLogNull noToolkitMessages;
    if (!m_PatchWriter) {
        Fail(_("Error: The backup could not be prepared."));
        return ComparisonOutcome::Failed;
    }

    Line(_("Generating backup information."));
    m_InfoDate = NextCatalogueTime(m_Job, Clock::Get().Now());
    const bool listed = ListTrees();
    if (Stopped())
        return ComparisonOutcome::Canceled;
    if (!listed)
        return ComparisonOutcome::Failed;

    if (!CompareFiles())
        return Stopped() ? ComparisonOutcome::Canceled : ComparisonOutcome::Failed;
    if (Stopped())
        return ComparisonOutcome::Canceled;

    CompareFolders();
    if (!EndChangeLists())
        return ComparisonOutcome::Failed;
    // Compared: the parent's directory and the comparing threads' buffers are not needed
    // while the archive is written.
    m_Buffers.clear();
    m_PreviousArchive.reset();
    m_Scratch.reset();
    // What was freed stays with the process's heaps (the comparing threads' too) unless
    // handed back: the archive's own buffers come on top of it.
    ReturnFreedHeap();
    if (Stopped())
        return ComparisonOutcome::Canceled;

    if (!WriteInformationFile())
        return ComparisonOutcome::Failed;
    if (Stopped())
        return ComparisonOutcome::Canceled;

    return CreateChangesArchive();
}

// The parent's tree is listed on a thread of its own while the sources are walked: the
// two touch separate records. Its failure is shown once the walk is done, so the
// run's lines keep their order.
bool ComparisonEngine::ListTrees()
{
    m_Spill = std::make_unique<ChangeSpill>(GetHarbellTempFolder());
    std::optional<wxString> damage;
    std::exception_ptr listingError;
    const auto listParent = [&]() {
        try {
            if (!m_PreviousArchivePath.empty()) {
                damage = ListArchive();
                return;
            }
            // The parent's own information file sits at the top of its tree; it is no file of the job.
            const std::string root = ToFsBytes(m_PreviousFolder);
            WalkFiles(root.substr(0, root.size() - 1), false, [&](const std::string& path, int64_t) {
                const wxString relative = FromFsBytes(path.substr(root.size()));
                if (relative != kInfoFileName)
                    AddPreviousFile(ToFsBytes(relative), m_PreviousCount++);
            });
            m_PreviousFolders = FolderScanner::ListAll(m_PreviousFolder);
        } catch (...) {
            listingError = std::current_exception();
        }
    };
    std::thread lister;
    try {
        lister = std::thread(listParent);
    } catch (const std::system_error&) {
        listParent();  // listed here, after the walk's records are made
    }
    struct JoinOnExit {
        std::thread& thread;
        ~JoinOnExit()
        {
            if (thread.joinable())
                thread.join();
        }
    } joinOnExit{lister};
    CurrentFileScanner scanner(m_Job, m_Run, m_Roots, *m_Spill, m_CurrentCount, m_CurrentFolders, m_CurrentFolderFacts);
    scanner.Scan();
    m_Warnings = static_cast<int>(scanner.GetProblems().size());
    if (lister.joinable())
        lister.join();
    if (listingError)
        std::rethrow_exception(listingError);
    if (damage) {
        ParentDamaged(*damage);
        return false;
    }
    return MatchFiles();
}

void ComparisonEngine::AddPreviousFile(const std::string& key, uint64_t ordinal)
{
    m_Spill->previousKeys.Add(key, ordinal);
    m_Spill->previousOrder.WriteU64(ordinal);
    m_Spill->previousOrder.WriteBytes(key);
}

bool ComparisonEngine::SpillFailed(const char* what)
{
    HB_LOG_DEBUG(wxString::Format("Scratch file of %s failed: %s", what, ErrorText(errno)));
    Fail(_("Error: The backup could not be prepared."));
    return false;
}

// Walks both trees' sorted paths side by side. Of several parent files of one path (an
// archive may hold a name twice) the first one counts, as a restore would take it.
bool ComparisonEngine::MatchFiles()
{
    ChangeSpill& spill = *m_Spill;
    if (!spill.walk.Flush() || !spill.previousOrder.Flush() || !spill.currentKeys.Finish() ||
        !spill.previousKeys.Finish())
        return SpillFailed("the file lists");
    m_PreviousDeleted.assign(m_PreviousCount, false);

    std::string currentKey;
    std::string previousKey;
    uint64_t walkIndex = 0;
    uint64_t ordinal = 0;
    bool haveCurrent = spill.currentKeys.Next(currentKey, walkIndex);
    bool havePrevious = spill.previousKeys.Next(previousKey, ordinal);
    const auto skipPrevious = [&](const std::string& key) {
        do
            havePrevious = spill.previousKeys.Next(previousKey, ordinal);
        while (havePrevious && previousKey == key);
    };
    while (haveCurrent || havePrevious) {
        if (havePrevious && (!haveCurrent || previousKey < currentKey)) {
            if (ordinal < m_PreviousDeleted.size())
                m_PreviousDeleted[ordinal] = true;
            const std::string key = previousKey;
            skipPrevious(key);
            continue;
        }
        const bool matched = havePrevious && previousKey == currentKey;
        const uint64_t parent = ordinal;
        const std::string key = currentKey;
        while (haveCurrent && currentKey == key) {
            if (matched)
                spill.matches.Add(IndexKey(walkIndex), parent);
            haveCurrent = spill.currentKeys.Next(currentKey, walkIndex);
        }
        if (matched)
            skipPrevious(key);
    }
    if (spill.currentKeys.Failed() || spill.previousKeys.Failed() || !spill.matches.Finish())
        return SpillFailed("the matched files");
    return true;
}

void ComparisonEngine::ParentDamaged(const wxString& message)
{
    Fail(wxString::Format(ChangeText(wxTRANSLATE("Error: The last full backup \"%s\" could not be unpacked. %s"),
                                     wxTRANSLATE("Error: The last backup \"%s\" could not be unpacked. %s")),
                          m_ShownParent, message));
}

// The parent's tree as its archive holds it: a file per file entry, a folder per folder
// entry and per folder on a file's path. An entry that could not be unpacked makes the
// tree unknown, so the run fails, as it would when unpacking it: the result is then
// the message to show.
std::optional<wxString> ComparisonEngine::ListArchive()
{
    m_PreviousArchive = std::make_unique<ZipReader>();
    m_Scratch = ZipReader::NewScratch();
    const ZipReader& archive = *m_PreviousArchive;
    if (const ZipStatus opened = m_PreviousArchive->Open(m_PreviousArchivePath); !opened) {
        HB_LOG_DEBUG(opened.detail);
        return opened.message;
    }
    const std::string infoName = ToFsBytes(kInfoFileName);
    // Folders as their names' bytes: most entries only meet folders known already.
    std::unordered_set<std::string> folders;
    std::string folder;
    const ZipEntries entries = archive.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ZipStatus problem;
        const std::optional<ZipEntryPath> path = archive.EntryPath(i, &problem);
        const ZipEntry entry = entries[i];
        if (path && (entry.IsEncrypted() || (entry.method != 0 && entry.method != 8)))
            problem = ZipStatus::Error(entry.IsEncrypted() ? ZipErrorCode::EncryptedEntry
                                                           : ZipErrorCode::UnsupportedMethod,
                                       entry.name);
        if (!problem.Ok()) {
            HB_LOG_DEBUG(m_PreviousArchivePath + ": " + problem.detail);
            return problem.message;
        }
        folder.clear();
        const std::size_t depth = path->isFolder ? path->parts.size() : path->parts.size() - 1;
        for (std::size_t k = 0; k < depth; ++k) {
            if (k > 0)
                folder += '/';
            folder += path->parts[k];
            if (folders.insert(folder).second)
                m_PreviousFolders.push_back(FromFsBytes(folder));
        }
        if (path->isFolder) {
            m_PreviousFolderFacts[FromFsBytes(folder)] = entry.facts;
            continue;
        }
        // The key as the walk makes it, through the file-name conversion and back; a name
        // of ASCII bytes alone (most of them) comes back as it went.
        std::string key = path->Joined();
        if (!IsAscii(key))
            key = ToFsBytes(FromFsBytes(key));
        // The parent's own information file sits at the top of its tree; it is no file of the job.
        if (key == infoName)
            continue;
        AddPreviousFile(key, i);
    }
    m_PreviousCount = entries.size();
    return std::nullopt;
}

bool ComparisonEngine::CompareFiles()
{
    ChangeSpill& spill = *m_Spill;
    // One that cannot be opened is left out with a warning; the others are still backed up.
    const wxString type = m_ActivityType == ActivityType::Differential ? "Differential" : "Incremental";
    m_InfoWriter = std::make_unique<BackupInfoWriter>();
    m_InfoWriter->Open(m_StagingFolder + kInfoFileName, m_Job, type, m_InfoDate, m_ParentBackup);
    // The bar counts every current file compared, then every parent file found deleted.
    const auto deleted = std::count(m_PreviousDeleted.begin(), m_PreviousDeleted.end(), true);
    BackupRange(m_Run, static_cast<int>(m_CurrentCount + static_cast<uint64_t>(deleted)));
    SpillReader walk(spill.walkFile);
    std::string matchKey;
    uint64_t matchParent = 0;
    bool haveMatch = spill.matches.Next(matchKey, matchParent);
    const std::string root = ToFsBytes(m_PreviousFolder);
    struct Block {
        std::vector<CurrentFile> files;
        std::vector<std::optional<PreviousFile>> previous;
        std::vector<std::optional<Comparison>> comparisons;
        std::atomic<std::size_t> taken{0};
    };
    std::string path;
    std::string key;
    uint64_t read = 0;
    // The next block of the walk with the parent version of each file that has one.
    const auto readBlock = [&](Block& block) {
        block.files.clear();
        block.previous.clear();
        const uint64_t end = std::min<uint64_t>(m_CurrentCount, read + kCompareBlock);
        for (; read < end; ++read) {
            if (!walk.ReadBytes(path) || !walk.ReadBytes(key))
                return false;
            std::optional<PreviousFile> parent;
            if (haveMatch && KeyIndex(matchKey) == read) {
                parent = m_PreviousArchive ? PreviousFile{wxString(), static_cast<std::size_t>(matchParent)}
                                           : PreviousFile{FromFsBytes(root + key), kNoEntry};
                haveMatch = spill.matches.Next(matchKey, matchParent);
            }
            block.files.push_back({path, FromFsBytes(key), std::nullopt, read});
            block.previous.push_back(std::move(parent));
        }
        return true;
    };
    m_Abandon = false;
    // The comparing threads write the parent versions of their patches there; made
    // before they start.
    if (m_PreviousArchive && !m_ParentCopies)
        m_ParentCopies = std::make_unique<WorkFolder>();
    // The pool compares the next block while this one is handled. The blocks outlive it:
    // on every way out it abandons what it was doing and its threads end.
    Block blocks[2];
    Block* current = &blocks[0];
    Block* next = &blocks[1];
    // A thread per core reads and inflates, or deflates, at once, and each costs buffers of
    // a few MiB: more threads than the process may run on only add memory.
    MakeBuffers(static_cast<std::size_t>(std::min<uint64_t>(m_CurrentCount, ZipThreadPool::UsableCores())));
    ComparePool pool(m_Abandon, m_Buffers);
    if (!readBlock(*current))
        return SpillFailed("the file list");
    PrecompareFiles(pool, current->files, current->previous, current->comparisons, current->taken);
    pool.Wait();
    for (uint64_t first = 0; first < m_CurrentCount;) {
        bool nextRead = true;
        if (read < m_CurrentCount) {
            nextRead = readBlock(*next);
            if (nextRead)
                PrecompareFiles(pool, next->files, next->previous, next->comparisons, next->taken);
        }
        for (std::size_t k = 0; k < current->files.size(); ++k) {
            if (Stopped())
                return false;
            CurrentFile& file = current->files[k];
            Line(wxString::Format(_("Checking for changes: \"%s\"."), file.relative));
            // A file the parallel pass left out (it stopped early) is handled here alone.
            std::optional<Comparison>* found =
                k < current->comparisons.size() && current->comparisons[k] ? &current->comparisons[k] : nullptr;
            if (!current->previous[k]) {
                const StagedCopy* copied = found && (*found)->copy ? &*(*found)->copy : nullptr;
                if (!MarkFileAdded(file, false, copied))
                    return false;
            } else {
                const Comparison comparison =
                    found ? std::move(**found)
                          : Compare(*current->previous[k], file, m_Scratch.get(), m_OldBlock.data(), m_NewBlock.data());
                if (!CompareFile(*current->previous[k], file, comparison))
                    return false;
            }
            if (file.crc && m_InfoWriter->IsOpen())
                m_InfoWriter->AddFile(file.relative, *file.crc, std::nullopt);
            if (file.crc) {
                // A new folder that holds files comes into being through its files' entries.
                const wxString& relative = file.relative;
                for (size_t slash = relative.rfind('/'); slash != wxString::npos && slash > 0;
                     slash = relative.rfind('/', slash - 1)) {
                    if (!m_HoldsFiles.insert(relative.Left(slash)).second)
                        break;
                }
            }
            BackupProgress(m_Run, static_cast<int>(first + k + 1));
        }
        if (!nextRead)
            return SpillFailed("the file list");
        pool.Wait();
        first += current->files.size();
        std::swap(current, next);
    }
    if (spill.matches.Failed())
        return SpillFailed("the matched files");
    return MarkDeletedFiles();
}

// The parent's files no current file matched, in the parent's order.
bool ComparisonEngine::MarkDeletedFiles()
{
    SpillReader order(m_Spill->previousOrderFile);
    std::string key;
    int done = static_cast<int>(m_CurrentCount);
    while (!order.AtEnd()) {
        uint64_t ordinal = 0;
        if (!order.ReadU64(ordinal) || !order.ReadBytes(key))
            return SpillFailed("the parent's files");
        if (ordinal < m_PreviousDeleted.size() && m_PreviousDeleted[ordinal]) {
            MarkFileDeleted(FromFsBytes(key));
            BackupProgress(m_Run, ++done);
        }
    }
    return true;
}

void ComparisonEngine::MakeBuffers(std::size_t wanted)
{
    try {
        while (m_Buffers.size() < wanted) {
            // Each thread writes its files into folders of its own: files made side by
            // side in one folder wait for each other on that folder.
            const wxString own = wxString::Format("t%zu", m_Buffers.size());
            auto buffers = std::make_unique<CompareBuffers>();
            std::error_code ignored;
            fs::create_directories(ToFsPath(m_PatchFolder + own), ignored);
            fs::create_directories(ToFsPath(m_NewFilesFolder + own), ignored);
            buffers->writer = std::make_unique<BlockPatchWriter>(m_StagingFolder, own + "/");
            buffers->stagingFolder = m_NewFilesFolder + own + "/";
            if (m_PreviousArchive)
                buffers->scratch = ZipReader::NewScratch();
            if (m_ParentCopies) {
                fs::create_directories(ToFsPath(m_ParentCopies->Path() + own), ignored);
                buffers->parentCopy = m_ParentCopies->Path() + own + "/parent";
            }
            m_Buffers.push_back(std::move(buffers));
        }
    } catch (const std::bad_alloc&) {
        // Fewer threads than wanted share the work.
    }
}

// Hands the block's files to the pool's threads, each with its own buffers, so that
// several files are read at once: a file matched by path is compared with its parent's
// version and, when modified, its patch made; a file the parent lacks is staged whole.
// Everything the results lead to (lines, the change list, failures) happens in
// CompareFiles, in order, once the pool has ended the block.
void ComparisonEngine::PrecompareFiles(ComparePool& pool, std::vector<CurrentFile>& files,
                                       const std::vector<std::optional<PreviousFile>>& previous,
                                       std::vector<std::optional<Comparison>>& comparisons,
                                       std::atomic<std::size_t>& taken)
{
    comparisons.assign(files.size(), std::nullopt);
    taken = 0;
    if (files.empty() || pool.Threads() == 0)
        return;
    // Each thread writes only the slots of the files it took. A slot left empty, by a
    // stop or a failure here, is handled by CompareFiles itself.
    pool.Run([this, &files, &previous, &comparisons, &taken](CompareBuffers& buffers) {
        BlockPatchWriter& writer = *buffers.writer;
        std::chrono::steady_clock::time_point nextPoll;
        const auto stopped = [this, &nextPoll]() {
            const auto now = std::chrono::steady_clock::now();
            if (now < nextPoll)
                return false;
            nextPoll = now + kStopPoll;
            return Stopped();
        };
        for (std::size_t k = taken++; k < files.size() && !m_Abandon && !stopped(); k = taken++) {
            Comparison found;
            if (previous[k]) {
                found = Compare(*previous[k], files[k], buffers.scratch.get(), writer.OldBlock(), writer.NewBlock());
                if (found.verdict == CompareVerdict::Modified)
                    found.patch = MakePatch(*previous[k], files[k], writer, buffers.parentCopy);
            } else {
                const wxString staged = buffers.stagingFolder +
                    wxString::Format("%llu", static_cast<unsigned long long>(files[k].walkIndex));
                found.copy = StageCopy(files[k].pathBytes, staged, writer.NewBlock());
            }
            comparisons[k] = std::move(found);
        }
    });
}

bool ComparisonEngine::CompareFile(const PreviousFile& previous, CurrentFile& current, const Comparison& comparison)
{
    current.crc.reset();
    m_ComparedParent = &previous;
    struct Forget {
        const PreviousFile*& parent;
        ~Forget() { parent = nullptr; }
    } forget{m_ComparedParent};
    const auto reason = [&comparison]() {
        return comparison.fixedReason ? wxGetTranslation(comparison.fixedReason) : ErrorText(comparison.error);
    };
    switch (comparison.verdict) {
    case CompareVerdict::Unchanged:
        current.crc = comparison.crc;
        return true;
    case CompareVerdict::Modified:
        return comparison.patch ? UsePatch(current, *comparison.patch) : CreatePatch(previous, current);
    case CompareVerdict::Replaced:
        return MarkFileAdded(current, true);
    case CompareVerdict::PreviousDamaged:
        ParentDamaged(ZipErrorMessage(comparison.zipError));
        return false;
    case CompareVerdict::PreviousUnreadable:
        HB_LOG_DEBUG(
            wxString::Format("Parent version of %s unreadable (%s); stored whole", current.relative, reason()));
        return MarkFileAdded(current, true);
    case CompareVerdict::CurrentGone:
        // Gone since the walk, or a link to nothing: it is not part of this backup.
        NotBackedUp(current.relative, reason());
        MarkFileDeleted(current.relative);
        return true;
    case CompareVerdict::CurrentUnreadable:
        break;
    }
    // Left out, not deleted: the chain keeps the parent's version, the last one read.
    current.crc = ParentChecksum(previous);
    if (!current.crc) {
        Fail(wxString::Format(_("Error: Could not read \"%s\". %s"), current.relative, reason()));
        return false;
    }
    NotBackedUp(current.relative, reason());
    return true;
}

std::optional<uint32_t> ComparisonEngine::ParentChecksum(const PreviousFile& previous) const
{
    if (previous.entry != kNoEntry && m_PreviousArchive)
        return m_PreviousArchive->GetEntry(previous.entry).crc;
    const std::string path = ToFsBytes(previous.path);
    const std::optional<ZipEntryFacts> facts = ReadEntryFacts(path);
    if (!facts)
        return std::nullopt;
    Crc32 crc;
    if (facts->IsLink()) {
        const std::optional<std::string> target = LinkTarget(path);
        if (!target)
            return std::nullopt;
        crc.Update(target->data(), target->size());
        return crc.GetValue();
    }
    UniqueFd file = OpenForReading(path);
    const int64_t size = file.Valid() ? RegularFileSize(file.Get()) : -1;
    if (size < 0)
        return std::nullopt;
    std::vector<char> buffer(kPatchBlockSize);
    for (uint64_t offset = 0; offset < static_cast<uint64_t>(size);) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), static_cast<uint64_t>(size) - offset));
        if (!ReadExactly(file.Get(), buffer.data(), chunk, offset))
            return std::nullopt;
        crc.Update(buffer.data(), chunk);
        offset += chunk;
    }
    return crc.GetValue();
}

// Runs on any thread: it reads the engine's lists and archive and writes nothing but
// its buffers.
ComparisonEngine::Comparison ComparisonEngine::Compare(const PreviousFile& previous, const CurrentFile& current,
                                                       ZipReader::Scratch* scratch, char* oldBlock,
                                                       char* newBlock) const
{
    const std::string& currentPath = current.pathBytes;
    const bool fromArchive = previous.entry != kNoEntry && m_PreviousArchive && scratch;
    // Against an archive entry the current file is opened once, for its facts and its
    // bytes; a link (which is not followed) or a file that cannot be opened is looked
    // at by its path, as the folder's files are.
    UniqueFd opened;
    int64_t openedSize = -1;  // the opened file's size; -1 when it is no regular file
    std::optional<ZipEntryFacts> now;
    if (fromArchive) {
        opened = UniqueFd(::open(currentPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (opened.Valid() && ::fstat(opened.Get(), &info) == 0) {
            now = ZipEntryFacts{static_cast<uint32_t>(info.st_mode), static_cast<int64_t>(info.st_mtime)};
            if (S_ISREG(info.st_mode))
                openedSize = static_cast<int64_t>(info.st_size);
        } else {
            opened.Reset();
        }
    }
    if (!now)
        now = ReadEntryFacts(currentPath);
    if (!now) {
        Comparison gone;
        gone.error = errno;
        gone.verdict = gone.error == ENOENT ? CompareVerdict::CurrentGone : CompareVerdict::CurrentUnreadable;
        return gone;
    }
    std::optional<ZipEntryFacts> before;
    std::string previousTarget;
    if (fromArchive) {
        const ZipEntry entry = m_PreviousArchive->GetEntry(previous.entry);
        before = entry.facts;
        if (entry.IsLink() && now->IsLink()) {
            const ZipStatus read = entry.size >= kMaxLinkTarget
                ? ZipStatus::Error(ZipErrorCode::DataError, entry.name)
                : m_PreviousArchive->ReadEntry(previous.entry, *scratch, [&](const unsigned char* data, std::size_t size) {
                      previousTarget.append(reinterpret_cast<const char*>(data), size);
                      return true;
                  }, ZipStatus::Success());
            if (!read.Ok()) {
                Comparison damaged;
                damaged.verdict = CompareVerdict::PreviousDamaged;
                damaged.zipError = read.code;
                return damaged;
            }
        }
    } else {
        const std::string previousPath = ToFsBytes(previous.path);
        before = ReadEntryFacts(previousPath);
        if (before && before->IsLink())
            previousTarget = LinkTarget(previousPath).value_or(std::string());
    }
    const std::optional<Comparison> facts = CompareFacts(before, *now, previousTarget, currentPath);
    if (facts && facts->verdict != CompareVerdict::Modified)
        return *facts;
    Comparison contents = fromArchive
        ? CompareWithEntry(*m_PreviousArchive, previous.entry, *scratch, currentPath, std::move(opened), openedSize,
                           m_Mode, newBlock)
        : CompareContents(ToFsBytes(previous.path), currentPath, m_Mode, oldBlock, newBlock);
    // Same bytes, another mode or time: the patch (of no bytes) carries the new ones.
    if (facts && contents.verdict == CompareVerdict::Unchanged)
        contents.verdict = CompareVerdict::Modified;
    return contents;
}

std::optional<ComparisonEngine::Comparison> ComparisonEngine::CompareFacts(const std::optional<ZipEntryFacts>& previous,
                                                                          const ZipEntryFacts& current,
                                                                          const std::string& previousTarget,
                                                                          const std::string& currentPath)
{
    Comparison result;
    const bool previousLink = previous && previous->IsLink();
    const bool sameTime = !previous || !previous->mtime || previous->mtime == current.mtime;
    if (current.IsLink() || previousLink) {
        const std::optional<std::string> target = current.IsLink() ? LinkTarget(currentPath) : std::nullopt;
        if (!target) {
            result.verdict = current.IsLink() ? CompareVerdict::CurrentUnreadable : CompareVerdict::Replaced;
            result.error = errno;
            return result;
        }
        if (previousLink && *target == previousTarget && sameTime) {
            Crc32 crc;
            crc.Update(target->data(), target->size());
            result.verdict = CompareVerdict::Unchanged;
            result.crc = crc.GetValue();
            return result;
        }
        result.verdict = CompareVerdict::Replaced;
        return result;
    }
    // A parent archive made before modes and times were kept says nothing of them.
    const bool sameMode = !previous || previous->mode == 0 || (previous->mode & 07777) == (current.mode & 07777);
    if (sameMode && sameTime)
        return std::nullopt;
    result.verdict = CompareVerdict::Modified;
    return result;
}

// The parent's version is the archive entry: its size and CRC-32 come from the archive's
// directory, its bytes (for modes 0 and 1) are inflated chunk by chunk and compared with
// the same range of the current file. Mode 2 needs no parent bytes: the entry's CRC-32
// is the parent version's checksum.
ComparisonEngine::Comparison ComparisonEngine::CompareWithEntry(const ZipReader& archive, std::size_t index,
                                                                ZipReader::Scratch& scratch,
                                                                const std::string& current, UniqueFd opened,
                                                                int64_t openedSize, int mode, char* newBlock)
{
    Comparison result;
    auto found = [&result](CompareVerdict verdict, int error, const char* fixedReason = nullptr) {
        result.verdict = verdict;
        result.error = error;
        result.fixedReason = fixedReason;
        return result;
    };
    const bool wasOpen = opened.Valid();
    UniqueFd cur = wasOpen ? std::move(opened) : OpenForReading(current);
    if (!cur.Valid()) {
        const int error = errno;
        return found(error == ENOENT ? CompareVerdict::CurrentGone : CompareVerdict::CurrentUnreadable, error);
    }
    const int64_t curSize = wasOpen ? openedSize : RegularFileSize(cur.Get());
    if (curSize < 0)
        return found(CompareVerdict::CurrentUnreadable, 0, wxTRANSLATE("It is not a regular file."));
    const ZipEntry& entry = archive.Entries()[index];
    if (entry.size != static_cast<uint64_t>(curSize))
        return found(CompareVerdict::Modified, 0);

    Crc32 crc;
    // Reads the next `size` bytes of the current file into newBlock, checksumming them.
    // Mode 0 takes no checksum of its own: bytes equal to the entry's, whose size and
    // CRC-32 the reading checked, have the entry's CRC-32.
    const bool checksum = mode != 0;
    uint64_t offset = 0;
    int readError = 0;
    const char* readReason = nullptr;
    const auto readCurrent = [&](std::size_t size) {
        errno = 0;
        if (!ReadExactly(cur.Get(), newBlock, size, offset)) {
            readError = errno;
            if (readError == 0)
                readReason = wxTRANSLATE("The file became shorter while it was read.");
            return false;
        }
        if (checksum)
            crc.Update(newBlock, size);
        offset += size;
        return true;
    };

    if (mode == 2) {
        const uint64_t size = static_cast<uint64_t>(curSize);
        while (offset < size) {
            if (!readCurrent(static_cast<std::size_t>(std::min<uint64_t>(kPatchBlockSize, size - offset))))
                return found(CompareVerdict::CurrentUnreadable, readError, readReason);
        }
        if (crc.GetValue() != entry.crc)
            return found(CompareVerdict::Modified, 0);
        result.crc = crc.GetValue();
        return found(CompareVerdict::Unchanged, 0);
    }

    Sha1 sha;
    Sha1 prevSha;
    bool differs = false;
    bool unreadable = false;
    // Without its text, which is never shown: a text translated here would stay with
    // this thread's toolkit records until the process ends, and there are many threads.
    ZipStatus stopped;
    stopped.code = ZipErrorCode::Internal;
    stopped.detail = "comparison stopped";
    const ZipStatus read = archive.ReadEntry(index, scratch, [&](const unsigned char* data, std::size_t size) {
        while (size > 0) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(kPatchBlockSize, size));
            if (!readCurrent(chunk)) {
                unreadable = true;
                return false;
            }
            if (mode == 1) {
                sha.Update(newBlock, chunk);
                prevSha.Update(data, chunk);
            } else if (std::memcmp(data, newBlock, chunk) != 0) {
                differs = true;
                return false;
            }
            data += chunk;
            size -= chunk;
        }
        return true;
    }, stopped);
    if (unreadable)
        return found(CompareVerdict::CurrentUnreadable, readError, readReason);
    if (!read.Ok() && !differs) {
        result.zipError = read.code;
        return found(CompareVerdict::PreviousDamaged, 0);
    }
    // A difference found before the entry's own checks ran still means a modified file:
    // its parent version is read again, and checked, when the patch is made.
    if (differs || (mode == 1 && sha.GetDigest() != prevSha.GetDigest()))
        return found(CompareVerdict::Modified, 0);
    // The entry's checked CRC-32 stands for the current bytes only when every one of them
    // was compared.
    if (offset != entry.size)
        return found(CompareVerdict::Modified, 0);
    result.crc = checksum ? crc.GetValue() : entry.crc;
    return found(CompareVerdict::Unchanged, 0);
}

// Runs on any thread: it touches nothing but its arguments.
ComparisonEngine::Comparison ComparisonEngine::CompareContents(const std::string& previous, const std::string& current,
                                                               int mode, char* oldBlock, char* newBlock)
{
    Comparison result;
    auto found = [&result](CompareVerdict verdict, int error, const char* fixedReason = nullptr) {
        result.verdict = verdict;
        result.error = error;
        result.fixedReason = fixedReason;
        return result;
    };
    UniqueFd cur = OpenForReading(current);
    if (!cur.Valid()) {
        const int error = errno;
        return found(error == ENOENT ? CompareVerdict::CurrentGone : CompareVerdict::CurrentUnreadable, error);
    }
    const int64_t curSize = RegularFileSize(cur.Get());
    if (curSize < 0)
        return found(CompareVerdict::CurrentUnreadable, 0, wxTRANSLATE("It is not a regular file."));
    UniqueFd prev = OpenForReading(previous);
    const int64_t prevSize = prev.Valid() ? RegularFileSize(prev.Get()) : -1;
    if (prevSize < 0)
        return found(CompareVerdict::PreviousUnreadable, errno);
    if (prevSize != curSize)
        return found(CompareVerdict::Modified, 0);

    Crc32 crc;
    Crc32 prevCrc;
    Sha1 sha;
    Sha1 prevSha;
    const uint64_t size = static_cast<uint64_t>(curSize);
    for (uint64_t offset = 0; offset < size;) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(kPatchBlockSize, size - offset));
        if (!ReadExactly(prev.Get(), oldBlock, chunk, offset))
            return found(CompareVerdict::PreviousUnreadable, 0, wxTRANSLATE("The parent's version could not be read."));
        errno = 0;
        if (!ReadExactly(cur.Get(), newBlock, chunk, offset)) {
            if (errno != 0)
                return found(CompareVerdict::CurrentUnreadable, errno);
            return found(CompareVerdict::CurrentUnreadable, 0, wxTRANSLATE("The file became shorter while it was read."));
        }
        crc.Update(newBlock, chunk);
        switch (mode) {
        case 1:
            sha.Update(newBlock, chunk);
            prevSha.Update(oldBlock, chunk);
            break;
        case 2:
            prevCrc.Update(oldBlock, chunk);
            break;
        default:
            if (std::memcmp(oldBlock, newBlock, chunk) != 0)
                return found(CompareVerdict::Modified, 0);
            break;
        }
        offset += chunk;
    }
    if ((mode == 1 && sha.GetDigest() != prevSha.GetDigest()) || (mode == 2 && crc.GetValue() != prevCrc.GetValue()))
        return found(CompareVerdict::Modified, 0);
    result.crc = crc.GetValue();
    return found(CompareVerdict::Unchanged, 0);
}

wxString ComparisonEngine::PreviousCopy(const PreviousFile& previous, const wxString& copy, ZipStatus& written) const
{
    if (previous.entry == kNoEntry || !m_PreviousArchive)
        return previous.path;
    written = m_PreviousArchive->ExtractEntryToFile(previous.entry, copy);
    return written.Ok() ? copy : wxString();
}

bool ComparisonEngine::CreatePatch(const PreviousFile& parent, CurrentFile& current)
{
    if (m_PreviousArchive && !m_ParentCopies)
        m_ParentCopies = std::make_unique<WorkFolder>();
    const wxString copy = m_ParentCopies ? m_ParentCopies->Path() + "parent" : wxString();
    return UsePatch(current, MakePatch(parent, current, *m_PatchWriter, copy));
}

// Runs on any thread: it reads the engine's archive and writes the patch's files, the
// parent version's copy and the writer's buffers.
ComparisonEngine::PatchAttempt ComparisonEngine::MakePatch(const PreviousFile& parent, const CurrentFile& current,
                                                          BlockPatchWriter& writer, const wxString& parentCopy) const
{
    PatchAttempt attempt;
    ZipStatus written;
    const wxString previous = PreviousCopy(parent, parentCopy, written);
    if (previous.empty()) {
        // Nothing of the parent's version to patch from: the file is stored whole,
        // unless the archive itself is at fault.
        attempt.zipError = written.code;
        attempt.detail = written.detail;
        if (written.code != ZipErrorCode::WriteFailed && written.code != ZipErrorCode::Internal)
            attempt.result = PatchAttempt::Result::ParentDamaged;
        return attempt;
    }
    struct RemoveCopy {
        wxString path;
        ~RemoveCopy()
        {
            if (!path.empty())
                ::unlink(ToFsBytes(path).c_str());
        }
    } removeCopy{previous == parent.path ? wxString() : previous};
    const PatchResult<CreatedPatch> made =
        writer.CreatePatch(previous, FromFsBytes(current.pathBytes), current.relative);
    if (made.Ok()) {
        if (const std::optional<uint32_t> crc = PatchedChecksum(previous, made.value, writer.OldBlock())) {
            attempt.result = PatchAttempt::Result::Made;
            attempt.crc = *crc;
            attempt.patch = made.value;
            // The description's entry carries the patched file's mode and time, which
            // a restore gives the file once the patch is applied.
            attempt.facts = ReadEntryFacts(current.pathBytes);
            if (attempt.facts)
                attempt.facts->mode = S_IFREG | (attempt.facts->mode & 07777);
            return attempt;
        }
        std::error_code ignored;
        fs::remove(ToFsPath(made.value.patchInfoFile), ignored);
        if (!made.value.dataFile.empty())
            fs::remove(ToFsPath(made.value.dataFile), ignored);
        attempt.detail = wxString::Format("Patch of %s could not be checked; stored whole", current.relative);
    } else {
        // Whatever kept the patch from being written (a name too long for the patch
        // files' names, for one) concerns this file alone: it is stored whole. Should
        // the staging folder itself be unwritable, storing it whole fails and says why.
        attempt.detail = wxString::Format("No patch for %s (%s: %s); stored whole", current.relative,
                                          PatchErrorName(made.status.code), made.status.detail);
    }
    return attempt;
}

bool ComparisonEngine::UsePatch(CurrentFile& current, const PatchAttempt& attempt)
{
    switch (attempt.result) {
    case PatchAttempt::Result::Made: {
        current.crc = attempt.crc;
        const CreatedPatch& made = attempt.patch;
        AddStaged(m_Spill->stagedPatches, {made.patchInfoEntry, made.patchInfoFile, attempt.facts});
        if (!made.dataFile.empty())
            AddStaged(m_Spill->stagedPatches, {made.dataEntry, made.dataFile, std::nullopt});
        MarkFileToBePatched(current.relative);
        return true;
    }
    case PatchAttempt::Result::ParentDamaged:
        HB_LOG_DEBUG(attempt.detail);
        ParentDamaged(ZipErrorMessage(attempt.zipError));
        return false;
    case PatchAttempt::Result::StoreWhole:
        break;
    }
    if (attempt.zipError != ZipErrorCode::None) {
        HB_LOG_DEBUG(attempt.detail);
        HB_LOG_DEBUG(wxString::Format("Parent version of %s could not be written out (%s); stored whole",
                                      current.relative, ZipErrorMessage(attempt.zipError)));
    } else {
        HB_LOG_DEBUG(attempt.detail);
    }
    return MarkFileAdded(current, true);
}

// The CRC-32 of the file the patch rebuilds from the parent's version: what a restore
// of this backup will hold, whatever happened to the current file meanwhile. Runs on
// any thread, reading through `buffer` (kPatchBlockSize bytes).
std::optional<uint32_t> ComparisonEngine::PatchedChecksum(const wxString& previous, const CreatedPatch& patch,
                                                          char* buffer)
{
    const PatchResult<PatchInfo> info = PatchInfo::Load(patch.patchInfoFile);
    if (!info.Ok())
        return std::nullopt;
    UniqueFd old = OpenForReading(previous);
    const int64_t oldSize = old.Valid() ? RegularFileSize(old.Get()) : -1;
    if (oldSize < 0)
        return std::nullopt;
    UniqueFd data;
    if (!patch.dataFile.empty()) {
        data = OpenForReading(patch.dataFile);
        if (!data.Valid())
            return std::nullopt;
    }

    const uint64_t O = static_cast<uint64_t>(oldSize);
    const uint64_t N = patch.finalSize;
    const bool tail = patch.type == PatchType::IncreaseEqual;
    const std::vector<PatchBlock>& blocks = info.value.blocks;
    Crc32 crc;
    std::size_t next = 0;
    uint64_t dataOffset = 0;
    for (uint64_t pos = 0; pos < N;) {
        if (tail && pos >= O) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(kPatchBlockSize, N - pos));
            if (!ReadExactly(data.Get(), buffer, chunk, pos - O))
                return std::nullopt;
            crc.Update(buffer, chunk);
            pos += chunk;
        } else if (next < blocks.size() && blocks[next].pos == pos) {
            // Blocks are at most one buffer long.
            const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(blocks[next].size, kPatchBlockSize));
            if (chunk != blocks[next].size || !data.Valid() || !ReadExactly(data.Get(), buffer, chunk, dataOffset))
                return std::nullopt;
            crc.Update(buffer, chunk);
            dataOffset += chunk;
            pos += chunk;
            ++next;
        } else {
            uint64_t end = next < blocks.size() ? std::min(N, blocks[next].pos) : N;
            if (end <= pos)
                return std::nullopt;  // blocks out of order
            if (tail)
                end = std::min(end, O);
            const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(kPatchBlockSize, end - pos));
            // Bytes past the old end are zero bytes.
            const std::size_t fromOld = pos < O ? static_cast<std::size_t>(std::min<uint64_t>(chunk, O - pos)) : 0;
            if (fromOld > 0 && !ReadExactly(old.Get(), buffer, fromOld, pos))
                return std::nullopt;
            std::memset(buffer + fromOld, 0, chunk - fromOld);
            crc.Update(buffer, chunk);
            pos += chunk;
        }
    }
    return crc.GetValue();
}

// Copies the current file to `staged` in ".newfiles", taking its checksum from the bytes
// copied. Runs on any thread: it touches nothing but its arguments.
ComparisonEngine::StagedCopy ComparisonEngine::StageCopy(const std::string& sourcePath, const wxString& staged,
                                                         char* buffer)
{
    StagedCopy copy;
    copy.staged = staged;
    auto ended = [&copy](StoreResult result, int error, const char* fixedReason = nullptr) {
        copy.result = result;
        copy.error = error;
        copy.fixedReason = fixedReason;
        return copy;
    };
    const std::string target = ToFsBytes(staged);
    copy.facts = ReadEntryFacts(sourcePath);
    if (copy.facts && copy.facts->IsLink()) {
        // A link is staged as its target text; its entry is a link.
        const std::optional<std::string> link = LinkTarget(sourcePath);
        if (!link) {
            const int error = errno;
            return ended(error == ENOENT ? StoreResult::SourceGone : StoreResult::SourceUnreadable, error);
        }
        UniqueFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!out.Valid() || !WriteExactly(out.Get(), link->data(), link->size(), 0) || !out.Close())
            return ended(StoreResult::StagingFailed, errno);
        Crc32 crc;
        crc.Update(link->data(), link->size());
        copy.crc = crc.GetValue();
        return ended(StoreResult::Stored, 0);
    }
    UniqueFd source = OpenForReading(sourcePath);
    if (!source.Valid()) {
        const int error = errno;
        return ended(error == ENOENT ? StoreResult::SourceGone : StoreResult::SourceUnreadable, error);
    }
    const int64_t size = RegularFileSize(source.Get());
    if (size < 0)
        return ended(StoreResult::SourceUnreadable, 0, wxTRANSLATE("It is not a regular file."));
    UniqueFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out.Valid())
        return ended(StoreResult::StagingFailed, errno);
    Crc32 crc;
    const uint64_t total = static_cast<uint64_t>(size);
    for (uint64_t offset = 0; offset < total;) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(kPatchBlockSize, total - offset));
        errno = 0;
        if (!ReadExactly(source.Get(), buffer, chunk, offset)) {
            if (errno != 0)
                return ended(StoreResult::SourceUnreadable, errno);
            return ended(StoreResult::SourceUnreadable, 0, wxTRANSLATE("The file became shorter while it was read."));
        }
        if (!WriteExactly(out.Get(), buffer, chunk, offset))
            return ended(StoreResult::StagingFailed, errno);
        crc.Update(buffer, chunk);
        offset += chunk;
    }
    if (!out.Close())
        return ended(StoreResult::StagingFailed, errno);
    copy.crc = crc.GetValue();
    return ended(StoreResult::Stored, 0);
}

bool ComparisonEngine::MarkFileAdded(CurrentFile& current, bool modified, const StagedCopy* copied)
{
    StagedCopy made;
    if (!copied) {
        made = StageCopy(current.pathBytes,
                         m_NewFilesFolder + wxString::Format("%llu", static_cast<unsigned long long>(
                                                                         m_Spill->stagedNewFiles.count)),
                         m_NewBlock.data());
        copied = &made;
    }
    const auto reason = [copied]() {
        return copied->fixedReason ? wxGetTranslation(copied->fixedReason) : ErrorText(copied->error);
    };
    switch (copied->result) {
    case StoreResult::Stored:
        current.crc = copied->crc;
        AddStaged(m_Spill->stagedNewFiles, {kNewFilesFolderName + "/" + current.relative, copied->staged, copied->facts});
        AddText(m_Spill->addedFiles, current.relative);
        if (modified) {
            ++m_Counts.modifiedFiles;
            ++m_Counts.storedWhole;
            ModifiedLine(current.relative);
        } else {
            ++m_Counts.addedFiles;
            Line(wxString::Format(ChangeText(wxTRANSLATE("File added since the last full backup: \"%s\""),
                                             wxTRANSLATE("File added since the last backup: \"%s\"")),
                                  current.relative));
        }
        return true;
    case StoreResult::SourceGone:
        current.crc.reset();
        NotBackedUp(current.relative, reason());
        if (modified)
            MarkFileDeleted(current.relative);
        return true;
    case StoreResult::SourceUnreadable:
        // Left out: a new file is not in the chain, a parent's version stays in it.
        current.crc.reset();
        if (modified && m_ComparedParent)
            current.crc = ParentChecksum(*m_ComparedParent);
        if (modified && !current.crc)
            break;
        NotBackedUp(current.relative, reason());
        return true;
    case StoreResult::StagingFailed:
        Fail(wxString::Format(_("Error: The changes of \"%s\" could not be saved. %s"), current.relative, reason()));
        return false;
    }
    Fail(wxString::Format(_("Error: Could not read \"%s\". %s"), current.relative, reason()));
    return false;
}

void ComparisonEngine::CompareFolders()
{
    std::unordered_set<wxString> previous(m_PreviousFolders.begin(), m_PreviousFolders.end());
    std::unordered_set<wxString> current;
    for (const wxString& folder : m_CurrentFolders) {
        current.insert(folder);
        const auto walked = m_CurrentFolderFacts.find(folder);
        std::optional<ZipEntryFacts> facts;
        if (walked != m_CurrentFolderFacts.end())
            facts = walked->second;
        if (previous.count(folder) != 0) {
            // A folder of the parent whose mode or time changed gets a folder entry too,
            // which the replay gives the existing folder. Nothing is known of a parent
            // folder without facts (older backups): it is left as it is.
            const std::optional<ZipEntryFacts> before = PreviousFolderFacts(folder);
            if (facts && before && (before->mode != 0 || before->mtime) &&
                ((before->mode != 0 && before->RestoredBits() != facts->RestoredBits()) ||
                 (before->mtime && before->mtime != facts->mtime)))
                m_NewFolders.push_back({folder, *facts});
            continue;
        }
        // Every new folder keeps its own mode and time through a folder entry.
        m_NewFolders.push_back({folder, facts.value_or(ZipEntryFacts{})});
        ++m_Counts.newFolders;
        if (m_HoldsFiles.count(folder) == 0)
            MarkFolderAdded(folder);
    }
    for (const wxString& folder : m_PreviousFolders) {
        if (current.count(folder) != 0)
            continue;
        MarkFolderDeleted(folder);
    }
}

std::optional<ZipEntryFacts> ComparisonEngine::PreviousFolderFacts(const wxString& folder) const
{
    if (!m_PreviousArchivePath.empty()) {
        const auto found = m_PreviousFolderFacts.find(folder);
        if (found == m_PreviousFolderFacts.end())
            return std::nullopt;
        return found->second;
    }
    return ReadEntryFacts(ToFsBytes(m_PreviousFolder + folder));
}

void ComparisonEngine::MarkFileDeleted(const wxString& relative)
{
    AddText(m_Spill->deletedFiles, relative);
    ++m_Counts.deletedFiles;
    Line(wxString::Format(ChangeText(wxTRANSLATE("File deleted since the last full backup: \"%s\""),
                                     wxTRANSLATE("File deleted since the last backup: \"%s\"")),
                          relative));
}

void ComparisonEngine::MarkFolderAdded(const wxString& relative)
{
    AddText(m_Spill->addedFolders, relative);
    ++m_Counts.addedFolders;
    Line(wxString::Format(ChangeText(wxTRANSLATE("Folder added since the last full backup: \"%s\""),
                                     wxTRANSLATE("Folder added since the last backup: \"%s\"")),
                          relative));
}

void ComparisonEngine::MarkFolderDeleted(const wxString& relative)
{
    AddText(m_Spill->deletedFolders, relative);
    ++m_Counts.deletedFolders;
    Line(wxString::Format(ChangeText(wxTRANSLATE("Folder deleted since the last full backup: \"%s\""),
                                     wxTRANSLATE("Folder deleted since the last backup: \"%s\"")),
                          relative));
}

void ComparisonEngine::MarkFileToBePatched(const wxString& relative)
{
    AddText(m_Spill->patchedFiles, relative);
    ++m_Counts.modifiedFiles;
    ModifiedLine(relative);
}

void ComparisonEngine::ModifiedLine(const wxString& relative) const
{
    Line(wxString::Format(ChangeText(wxTRANSLATE("File modified since the last full backup: \"%s\""),
                                     wxTRANSLATE("File modified since the last backup: \"%s\"")),
                          relative));
}

bool ComparisonEngine::WriteInformationFile()
{
    // Its File records were written as the files were compared; the change list ends it.
    if (m_InfoWriter && m_InfoWriter->IsOpen()) {
        const bool listed = WriteChangeList(*m_InfoWriter);
        if (!listed)
            HB_LOG_DEBUG(wxString::Format("Scratch file of the change list failed: %s", ErrorText(errno)));
        if (m_InfoWriter->Close() && listed)
            return true;
    }
    Fail(_("Error: Failed to save backup meta data. Harbell may not have access to the job source."));
    return false;
}

bool ComparisonEngine::EndChangeLists()
{
    ChangeSpill& spill = *m_Spill;
    for (TextSpill* list : {&spill.patchedFiles, &spill.addedFiles, &spill.deletedFiles, &spill.addedFolders,
                            &spill.deletedFolders, &spill.stagedNewFiles, &spill.stagedPatches})
        if (!list->writer.Flush())
            return SpillFailed("the change list");
    return true;
}

bool ComparisonEngine::WriteChangeList(BackupInfoWriter& writer) const
{
    const ChangeSpill& spill = *m_Spill;
    return WriteGroups(writer, spill.patchedFiles,
                       [](ChangeList& list, const wxString& path) { list.AddPatchedFile(path); }) &&
           WriteGroups(writer, spill.addedFiles, [](ChangeList& list, const wxString& path) { list.AddAddedFile(path); }) &&
           WriteGroups(writer, spill.deletedFiles,
                       [](ChangeList& list, const wxString& path) { list.AddDeletedFile(path); }) &&
           WriteGroups(writer, spill.addedFolders,
                       [](ChangeList& list, const wxString& path) { list.AddAddedFolder(path); }) &&
           WriteGroups(writer, spill.deletedFolders,
                       [](ChangeList& list, const wxString& path) { list.AddDeletedFolder(path); });
}

void ComparisonEngine::AddStaged(TextSpill& list, const StagedFile& file)
{
    list.writer.WriteText(file.name);
    list.writer.WriteText(file.path);
    const unsigned char known = (file.facts ? 1 : 0) | (file.facts && file.facts->mtime ? 2 : 0);
    list.writer.Write(&known, 1);
    list.writer.WriteU32(file.facts ? file.facts->mode : 0);
    list.writer.WriteU64(file.facts && file.facts->mtime ? static_cast<uint64_t>(*file.facts->mtime) : 0);
    ++list.count;
}

bool ComparisonEngine::ReadStaged(SpillReader& in, StagedFile& file)
{
    unsigned char known = 0;
    uint32_t mode = 0;
    uint64_t mtime = 0;
    if (!in.ReadText(file.name) || !in.ReadText(file.path) || !in.Read(&known, 1) ||
        !in.ReadU32(mode) || !in.ReadU64(mtime))
        return false;
    file.facts.reset();
    if (known & 1) {
        file.facts = ZipEntryFacts{mode, std::nullopt};
        if (known & 2)
            file.facts->mtime = static_cast<int64_t>(mtime);
    }
    return true;
}
