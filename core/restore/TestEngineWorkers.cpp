// The three backup test workers of TestEngine.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/ChainRebuilder.h"
#include "core/backup/ParentResolver.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/StoredPathJoin.h"
#include "core/common/Checksums.h"
#include "core/common/DebugLog.h"
#include "core/common/ParallelFor.h"
#include "core/common/Paths.h"
#include "core/common/SafeJoin.h"
#include "core/common/TreeWalk.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipThreadPool.h"
#include "core/jobs/JobTitle.h"
#include "core/restore/BackupArchive.h"
#include "core/restore/TestEngine.h"
#include "core/restore/TestObserver.h"

namespace fs = std::filesystem;

namespace {

// The lines of one routine. A nested routine (run by the incremental test on an
// ancestor) leaves out its start, progress and closing lines; failures are always shown.
class TestLines {
public:
    TestLines(const Job& job, bool nested) : m_Job(job), m_Nested(nested) {}

    bool Nested() const { return m_Nested; }
    const Job& GetJob() const { return m_Job; }
    void Header(const wxString& text) const
    {
        if (!m_Nested)
            TestHeaderLine(m_Job, text, true);
    }
    void HeaderAlways(const wxString& text) const { TestHeaderLine(m_Job, text, true); }
    void Log(const wxString& text) const
    {
        if (!m_Nested)
            TestHeaderLine(m_Job, text, false);
    }
    void LogAlways(const wxString& text) const { TestHeaderLine(m_Job, text, false); }
    void Good(const wxString& text) const
    {
        if (!m_Nested)
            TestResultLine(m_Job, text, true);
    }
    void GoodAlways(const wxString& text) const { TestResultLine(m_Job, text, true); }
    void GoodAlways(std::vector<wxString> texts) const { TestResultLines(m_Job, std::move(texts), true); }
    void Bad(const wxString& text) const { TestResultLine(m_Job, text, false); }
    // A count of the summary.
    void Count(const wxString& text) const
    {
        if (!m_Nested)
            TestObserver::Get().OnSummaryText(m_Job, text, SummaryKind::Count);
    }

private:
    const Job& m_Job;  // the worker's, which outlives every routine it runs
    bool m_Nested;
};

// The test window's bar over the entries a routine tests. A step is handed to the window
// only when the whole percentage changes, so a test of many small files sends at most a
// hundred updates. Nested routines leave the bar to the routine that runs them. Step()
// may be called from any thread, one call at a time.
class TestGauge {
public:
    TestGauge(const TestLines& lines, std::size_t range)
        : m_Job(lines.GetJob()), m_Shown(!lines.Nested()),
          m_Range(static_cast<int>(std::min<std::size_t>(range, std::numeric_limits<int>::max())))
    {
        if (!m_Shown)
            return;
        TestObserver::Get().OnRange(m_Job, std::max(m_Range, 1));
        TestObserver::Get().OnProgress(m_Job, 0);
    }

    void Step()
    {
        if (!m_Shown || m_Done >= m_Range)
            return;
        ++m_Done;
        const int percent = static_cast<int>(static_cast<int64_t>(m_Done) * 100 / m_Range);
        if (percent == m_Percent)
            return;
        m_Percent = percent;
        TestObserver::Get().OnProgress(m_Job, m_Done);
    }

private:
    const Job& m_Job;
    bool m_Shown;
    int m_Range;
    int m_Done = 0;
    int m_Percent = 0;
};

struct FileCounts {
    int valid = 0;
    int invalid = 0;
    int missing = 0;

    bool Ok() const { return invalid == 0 && missing == 0; }
    FileCounts& operator+=(const FileCounts& other)
    {
        valid += other.valid;
        invalid += other.invalid;
        missing += other.missing;
        return *this;
    }
};

bool IsFile(const wxString& path)
{
    std::error_code error;
    return fs::is_regular_file(ToFsPath(path), error);
}

// A recorded entry of a rebuilt tree: a file, or a link of any kind, never followed.
bool IsStoredFile(const wxString& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(ToFsPath(path), error);
    return fs::is_regular_file(status) || fs::is_symlink(status);
}

// The job's backup folder (<destination>Harbell/<title>/) exists. Looked at, never created.
bool BackupFolderExists(const Job& job)
{
    const wxString location = job.GetBackupLocation();
    if (location.empty() || !IsValidJobTitle(job.Title))
        return false;
    std::error_code error;
    return fs::is_directory(ToFsPath(location + "Harbell" + kPathSeparator + job.Title), error);
}

wxString DecryptionProblem(const AesCryptStatus& status)
{
    if (status.code == AesCryptError::EmptyPassword)
        return wxGetTranslation("Error: No password set for encrypted backups.");
    return status.message;
}

bool DecryptStep(const TestLines& lines, BackupArchive& archive, const wxString& password, bool successLine)
{
    const AesCryptStatus status = archive.Decrypt(password);
    if (!status.Ok()) {
        HB_LOG_DEBUG(status.detail);
        lines.Bad(wxGetTranslation("Decryption failed."));
        lines.Bad(DecryptionProblem(status));
        return false;
    }
    if (successLine)
        lines.Good(wxGetTranslation("Decryption successful."));
    return true;
}

// Why an archive did not open, as its own line.
wxString OpenProblem(const BackupArchive& archive, const ZipStatus& status)
{
    if (!IsFile(archive.GetPath()))
        return wxString::Format(wxGetTranslation("Backup: \"%s\" missing."), archive.GetPath());
    return status.message;
}

// The first steps of testing a differential or incremental backup: the destination,
// then the archive decrypted when needed and opened. Its information file is read by
// the chain step, which takes the parent from it.
bool OpenChangeBackup(const TestLines& lines, const Job& job, BackupArchive& archive, const wxString& password)
{
    lines.Header(wxGetTranslation("Testing backup destination."));
    if (!BackupFolderExists(job)) {
        lines.Bad(wxGetTranslation("Error: Backup destination invalid."));
        return false;
    }
    lines.Good(wxGetTranslation("Backup destination valid."));
    lines.Header(wxGetTranslation("Testing backup archive."));

    if (archive.IsEncrypted()) {
        lines.Header(wxGetTranslation("Backup is encrypted. Decrypting."));
        if (!DecryptStep(lines, archive, password, true))
            return false;
    }
    if (const ZipStatus opened = archive.Open(); !opened) {
        HB_LOG_DEBUG(opened.detail);
        lines.Bad(wxGetTranslation("Error: Backup archive invalid."));
        lines.Bad(OpenProblem(archive, opened));
        return false;
    }
    lines.Good(wxGetTranslation("Backup archive valid."));
    return true;
}

wxString InfoProblem(const BackupArchive& archive)
{
    return wxString::Format(wxGetTranslation("Failed to load backup info: \"%s\"."), archive.GetPath());
}

// The summary's counts, also given to the test's caller when it asked for them.
void FileSummary(const TestLines& lines, const FileCounts& counts, BackupTestResult* result)
{
    if (result) {
        result->filesVerified = counts.valid;
        result->filesInvalid = counts.invalid;
        result->filesMissing = counts.missing;
    }
    lines.Count(wxString::Format(wxGetTranslation("Number of files tested and integrity verified: %d."), counts.valid));
    lines.Count(wxString::Format(
        wxGetTranslation("Number of files tested but integrity not verified ( possibly corrupt ): %d."),
        counts.invalid));
    lines.Count(
        wxString::Format(wxGetTranslation("Number of recorded files missing from the backup: %d."), counts.missing));
}

// The CRC-32 texts of files, several read at a time; nothing for a file that cannot be read.
std::vector<std::optional<wxString>> ChecksumsOf(const std::vector<wxString>& paths, TestGauge& gauge)
{
    std::vector<std::optional<wxString>> results(paths.size());
    std::mutex stepLock;
    ParallelFor(paths.size(), [&](std::size_t i) {
        results[i] = ReadFileChecksum(paths[i]);
        std::lock_guard<std::mutex> guard(stepLock);
        gauge.Step();
    }, std::min(std::max(1u, std::thread::hardware_concurrency()), 8u));
    return results;
}

// The recorded checksum read as a number: hexadecimal digits up to the first other
// character; the empty text reads as 0.
uint32_t ParseRecordedChecksum(std::string_view bytes)
{
    uint64_t value = 0;
    for (const char c : bytes) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = (value << 4 | static_cast<uint64_t>(digit)) & 0xFFFFFFFFFFull;
    }
    return static_cast<uint32_t>(value);
}

// A name whose decoded text is its bytes and whose stored form only swaps '/' for '\\':
// printable ASCII without the bytes the stored form escapes.
bool IsPlainName(std::string_view bytes)
{
    for (const char c : bytes)
        if (c < 0x20 || c >= 0x7F || c == '%' || c == '\\')
            return false;
    return true;
}

// Which record an archive entry has, whether its CRC-32 is the recorded checksum, and the
// entry's line when it is valid (made on the matching thread).
struct EntryMatch {
    std::optional<std::size_t> record;
    bool sameChecksum = false;
    bool isFolder = false;
    wxString validLine;
};

// Entries are read and matched with their records a stretch at a time, on several
// threads, and then reported in order.
constexpr std::size_t kEntriesPerStretch = 8192;

// The valid line of a name: the text around its one "%s" joined to the name, else the
// text formatted with it.
class ValidLine {
public:
    explicit ValidLine(const wxString& text) : m_text(text.wc_str())
    {
        const std::size_t at = m_text.find("%s");
        if (at != wxString::npos && m_text.find('%', at + 2) == wxString::npos && m_text.find('%') == at) {
            m_head = m_text.substr(0, at);
            m_tail = m_text.substr(at + 2);
            m_joined = true;
        }
    }
    wxString For(const wxString& name) const
    {
        if (!m_joined)
            return wxString::Format(m_text, name);
        wxString line;
        line.reserve(m_head.length() + name.length() + m_tail.length());
        line << m_head << name << m_tail;
        return line;
    }

private:
    wxString m_text;  // a copy per thread: converting a string fills a cache inside it
    wxString m_head;
    wxString m_tail;
    bool m_joined = false;
};

std::vector<EntryMatch> MatchEntries(const ZipReader& reader, std::size_t first, const FileRecords& files,
                                     const wxString& validText)
{
    const std::size_t size = std::min(kEntriesPerStretch, reader.EntryCount() - first);
    std::vector<EntryMatch> matches(size);
    constexpr std::size_t kStep = 256;
    ParallelFor((size + kStep - 1) / kStep, [&](std::size_t step) {
        const ValidLine valid(validText);
        std::string key;
        std::string checksum;
        reader.ReadAhead(first + step * kStep, first + std::min((step + 1) * kStep, size));
        for (std::size_t i = step * kStep; i < std::min((step + 1) * kStep, size); ++i) {
            EntryMatch& match = matches[i];
            const ZipEntryBytes bytes = reader.GetEntryBytes(first + i);
            match.isFolder = bytes.isFolder;
            wxString name;
            if (IsPlainName(bytes.path)) {
                // Decoded, it is the same text; stored, its separators are '\\'.
                key = bytes.path;
                std::replace(key.begin(), key.end(), '/', '\\');
                match.record = files.FindUtf8(key);
                if (!match.record)
                    continue;
                name = wxString::FromAscii(bytes.path.data(), bytes.path.size());
            } else {
                name = reader.GetEntry(first + i).name;
                match.record = files.Find(ToStoredPath(name));
                if (!match.record)
                    continue;
            }
            match.sameChecksum = files.ReadChecksum(*match.record, checksum) &&
                                 bytes.crc == ParseRecordedChecksum(std::string_view(checksum));
            if (match.sameChecksum)
                match.validLine = valid.For(name);
        }
    }, std::min(ZipThreadPool::UsableCores(), 8u));
    return matches;
}

// Every recorded file of a rebuilt tree against its recorded checksum (compared as
// text), then every file of the tree that nothing records.
FileCounts CheckRebuiltFiles(const TestLines& lines, const wxString& rootFolder, const ArchiveInfo& info)
{
    FileCounts counts;
    const wxString root = WithTrailingSeparator(rootFolder);
    std::vector<RecordedFile> records;
    std::vector<wxString> paths;
    for (const RecordedFile& file : info.Files) {
        if (file.Name == kInfoFileName)
            continue;
        const std::optional<wxString> path = JoinStoredPath(root, file.Name);
        if (!path) {
            ++counts.invalid;
            lines.Bad(wxString::Format(wxGetTranslation("Error: File: \"%s\" invalid."), file.Name));
            lines.LogAlways(wxGetTranslation("The recorded name leads outside the backup."));
            continue;
        }
        records.push_back(file);
        paths.push_back(*path);
    }

    TestGauge gauge(lines, paths.size());
    const std::vector<std::optional<wxString>> checksums = ChecksumsOf(paths, gauge);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const wxString shown = FromStoredPath(records[i].Name);
        if (!IsStoredFile(paths[i])) {
            ++counts.missing;
            lines.Bad(wxString::Format(wxGetTranslation("Error: File: \"%s\" is missing from the backup."), shown));
        } else if (checksums[i] && *checksums[i] == records[i].Checksum) {
            ++counts.valid;
            lines.GoodAlways(wxString::Format(wxGetTranslation("File: \"%s\" valid."), shown));
        } else {
            ++counts.invalid;
            lines.Bad(wxString::Format(wxGetTranslation("Error: File: \"%s\" invalid."), shown));
        }
    }

    const std::string base = ToFsBytes(root);
    std::vector<wxString> unrecorded;
    WalkFiles(base.substr(0, base.size() - 1), false, [&](const std::string& path, int64_t) {
        const wxString stored = ToStoredPath(FromFsBytes(path.substr(base.size())));
        if (stored != kInfoFileName && !info.FindFile(stored))
            unrecorded.push_back(FromStoredPath(stored));
    });
    std::sort(unrecorded.begin(), unrecorded.end());
    for (const wxString& name : unrecorded) {
        ++counts.invalid;
        lines.Bad(wxString::Format(wxGetTranslation("Error: File: \"%s\" is not recorded in the backup."), name));
    }
    return counts;
}

// The files an information file records, itself left out.
int RecordedFileCount(const ArchiveInfo& info)
{
    return static_cast<int>(std::count_if(info.Files.begin(), info.Files.end(),
                                          [](const RecordedFile& file) { return file.Name != kInfoFileName; }));
}

// Rebuilds the backup's tree into `folder` through its chain of parents.
bool RebuildStep(const TestLines& lines, const Job& job, const wxString& archive, const wxString& password,
                 const wxString& folder)
{
    ChainRebuildOptions options;
    options.job = &job;
    options.password = SavedBackupPassword(password);
    // Every recorded file is checked below, with a line each.
    options.verify = false;
    ChainRebuilder rebuilder(std::move(options));
    const ChainRebuildResult result = rebuilder.Rebuild(archive, folder);
    if (result.ok)
        return true;
    HB_LOG_DEBUG(result.detail);
    lines.Bad(wxGetTranslation("Error: The backup could not be rebuilt from its chain of backups."));
    lines.Bad(result.message);
    return false;
}

}  // namespace

// ---- Full backup

OperationStatus TestEngine::TestFullBackupImpl(const Job& job, const wxString& path, bool nested,
                                               const wxString& password, BackupTestResult* result)
{
    wxLogNull noToolkitMessages;
    const TestLines lines(job, nested);
    lines.Header(wxGetTranslation("Full backup test starting"));
    lines.Log(wxString::Format(wxGetTranslation("Testing backup: \"%s\""), path));
    lines.Header(wxGetTranslation("Testing backup destination."));
    if (!BackupFolderExists(job)) {
        lines.Bad(wxGetTranslation("Error: Backup destination invalid."));
        return OperationStatus::Failed;
    }
    lines.Good(wxGetTranslation("Backup destination valid."));

    BackupArchive archive(path);
    if (archive.IsEncrypted()) {
        lines.Header(wxGetTranslation("Backup is encrypted. Decrypting."));
        if (!DecryptStep(lines, archive, password, true))
            return OperationStatus::Failed;
    }

    lines.Header(wxGetTranslation("Testing backup archive."));
    if (const ZipStatus opened = archive.Open(); !opened) {
        HB_LOG_DEBUG(opened.detail);
        lines.Bad(wxGetTranslation("Error: Backup archive invalid."));
        lines.Bad(OpenProblem(archive, opened));
        return OperationStatus::Failed;
    }
    lines.Good(wxGetTranslation("Backup archive valid."));
    lines.Header(wxGetTranslation("Testing files."));

    // Every entry is decompressed and its data checked against the archive's CRC-32,
    // which must also equal the recorded checksum. The entries are tested while the
    // information file is read; the bar shows their progress once it has been read.
    const ZipReader& reader = archive.GetReader();
    const ZipEntries entries = reader.Entries();
    std::mutex gaugeLock;
    std::optional<TestGauge> gauge;
    std::size_t testedBeforeGauge = 0;
    ZipExtractOptions testing;
    // One thread per core this process may use. The information file is read meanwhile,
    // at about the cost per entry of inflating a few KiB on every core: on an archive of
    // smaller entries that read is the longer step, and it gets a core of its own.
    constexpr uint64_t kSmallEntryBytes = 4 << 10;
    const unsigned cores = ZipThreadPool::UsableCores();
    std::error_code sizeError;
    const uint64_t archiveBytes = fs::file_size(ToFsPath(archive.GetPlainPath()), sizeError);
    const bool smallEntries = !sizeError && archiveBytes < kSmallEntryBytes * std::max<std::size_t>(entries.size(), 1);
    testing.threads = smallEntries && cores > 2 ? cores - 1 : cores;
    testing.onEntryDone = [&](std::size_t, const ZipStatus&) {
        std::lock_guard<std::mutex> guard(gaugeLock);
        if (gauge)
            gauge->Step();
        else
            ++testedBeforeGauge;
    };
    std::future<ZipExtractResult> testAll =
        std::async(std::launch::async, [&reader, &testing]() { return reader.TestAll(testing); });
    const bool infoRead = archive.ReadInfo();
    if (infoRead) {
        std::lock_guard<std::mutex> guard(gaugeLock);
        gauge.emplace(lines, entries.size());
        for (std::size_t i = 0; i < testedBeforeGauge; ++i)
            gauge->Step();
    }
    // The first stretch is matched while the last entries are still being tested; then,
    // while this thread reports one stretch, the next is matched.
    const ArchiveInfo& info = archive.GetInfo();
    const wxString validText = wxGetTranslation("File: \"%s\" valid.");
    const auto matchStretch = [&](std::size_t first) { return MatchEntries(reader, first, info.Files, validText); };
    std::future<std::vector<EntryMatch>> next;
    if (infoRead && !entries.empty())
        next = std::async(std::launch::async, matchStretch, std::size_t{0});
    const ZipExtractResult tested = testAll.get();
    if (!infoRead) {
        lines.Bad(wxString::Format(wxGetTranslation("Error: Failed to load backup info: \"%s\"."), path));
        return OperationStatus::Failed;
    }
    std::unordered_map<std::size_t, const ZipStatus*> damaged;
    for (const ZipEntryFailure& failure : tested.failures)
        damaged.emplace(failure.index, &failure.status);

    FileCounts counts;
    std::vector<char> seen(info.Files.size(), 0);  // by record
    std::vector<EntryMatch> stretch;
    std::size_t stretchStart = 0;
    // Valid lines in a row are handed on together, in order with the others.
    constexpr std::size_t kLinesAtOnce = 1024;
    std::vector<wxString> validLines;
    const auto passValidLines = [&] {
        if (!validLines.empty())
            lines.GoodAlways(std::exchange(validLines, {}));
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == stretchStart + stretch.size()) {
            stretchStart = i;
            stretch = next.get();
            if (i + stretch.size() < entries.size())
                next = std::async(std::launch::async, matchStretch, i + stretch.size());
        }
        EntryMatch& match = stretch[i - stretchStart];
        const auto failure = damaged.find(i);
        if (match.isFolder && failure == damaged.end())
            continue;
        if (!match.record && failure == damaged.end())
            continue;
        if (match.record)
            seen[*match.record] = 1;
        if (failure == damaged.end() && match.sameChecksum) {
            ++counts.valid;
            validLines.push_back(std::move(match.validLine));
            if (validLines.size() >= kLinesAtOnce)
                passValidLines();
            continue;
        }
        passValidLines();
        ++counts.invalid;
        lines.Bad(wxString::Format(wxGetTranslation("Error: File: \"%s\" invalid."), entries[i].name));
        if (failure != damaged.end()) {
            HB_LOG_DEBUG(failure->second->detail);
            lines.LogAlways(failure->second->message);
        } else {
            lines.LogAlways(wxGetTranslation("The file's checksum differs from the recorded checksum."));
        }
    }
    passValidLines();
    for (std::size_t i = 0; i < info.Files.size(); ++i) {
        if (seen[i])
            continue;
        const RecordedFile file = info.Files[i];
        if (file.Name == kInfoFileName)
            continue;
        ++counts.missing;
        lines.Bad(wxString::Format(wxGetTranslation("Error: File: \"%s\" is missing from the backup."),
                                   FromStoredPath(file.Name)));
    }

    FileSummary(lines, counts, result);
    if (!counts.Ok()) {
        lines.Header(wxGetTranslation("Full backup test failed."));
        return OperationStatus::Failed;
    }
    lines.Header(wxGetTranslation("Full backup test completed successfully."));
    return OperationStatus::Successful;
}

// ---- Differential backup

OperationStatus TestEngine::TestDifferentialBackupImpl(const Job& job, const wxString& path, bool nested,
                                                       const wxString& password, BackupTestResult* result)
{
    wxLogNull noToolkitMessages;
    const TestLines lines(job, nested);
    lines.Header(wxGetTranslation("Differential backup test starting."));
    lines.Log(wxString::Format(wxGetTranslation("Testing backup: \"%s\"."), path));
    BackupArchive archive(path);
    if (!OpenChangeBackup(lines, job, archive, password))
        return OperationStatus::Failed;
    lines.Header(wxGetTranslation("Testing chain integrity."));

    const auto chainFailed = [&](const wxString& problem) {
        lines.Bad(wxGetTranslation("Error: Backup chain integrity failed."));
        lines.Bad(problem);
        return OperationStatus::Failed;
    };
    // Without its information file the backup names no parent.
    if (!archive.ReadInfo())
        return chainFailed(InfoProblem(archive));
    const wxString parentPath = ResolveParentBackup(job, archive.GetInfo().Parent);
    if (parentPath.empty())
        return chainFailed(wxGetTranslation("The backup names no parent backup."));
    {
        BackupArchive parent(parentPath);
        if (parent.IsEncrypted()) {
            lines.Header(wxGetTranslation("The parent backup is encrypted. Decrypting."));
            if (!IsFile(parentPath))
                return chainFailed(wxString::Format(wxGetTranslation("Parent backup: \"%s\" missing."), parentPath));
            if (!DecryptStep(lines, parent, password, true))
                return OperationStatus::Failed;
        }
        if (const ZipStatus opened = parent.Open(); !opened) {
            HB_LOG_DEBUG(opened.detail);
            return chainFailed(IsFile(parentPath)
                                   ? opened.message
                                   : wxString::Format(wxGetTranslation("Parent backup: \"%s\" missing."), parentPath));
        }
    }
    lines.Good(wxGetTranslation("Backup chain integrity valid."));
    lines.Header(wxGetTranslation("Testing files."));

    WorkFolder rebuilt;
    if (!RebuildStep(lines, job, archive.GetPlainPath(), password, rebuilt.Path()))
        return OperationStatus::Failed;
    // The records the rebuilt tree is checked against, read once it is built.
    if (!archive.ReadInfo()) {
        lines.Bad(InfoProblem(archive));
        return OperationStatus::Failed;
    }
    const FileCounts counts = CheckRebuiltFiles(lines, rebuilt.Path(), archive.GetInfo());

    FileSummary(lines, counts, result);
    if (!counts.Ok()) {
        lines.Header(wxGetTranslation("Differential backup test failed."));
        return OperationStatus::Failed;
    }
    lines.Header(wxGetTranslation("Differential backup test completed successfully."));
    return OperationStatus::Successful;
}

// ---- Incremental backup

OperationStatus TestEngine::TestIncrementalBackupImpl(const Job& job, const wxString& path, const wxString& password,
                                                      BackupTestResult* result)
{
    wxLogNull noToolkitMessages;
    const TestLines lines(job, false);
    lines.Header(wxGetTranslation("Incremental backup test starting."));
    lines.Log(wxString::Format(wxGetTranslation("Testing backup: \"%s\"."), path));
    BackupArchive tested(path);
    if (!OpenChangeBackup(lines, job, tested, password))
        return OperationStatus::Failed;
    lines.Header(wxGetTranslation("Testing backup chain integrity."));

    // The chain, immediate parent first. The parents are followed with a record of the
    // backups met and a length limit, so a damaged or edited information file cannot
    // make the walk run for ever.
    const std::size_t maxLinks = ChainRebuildOptions{}.maxLinks;
    std::unordered_set<std::string> visited;
    const auto visit = [&](const wxString& link) {
        std::error_code error;
        const fs::path canonical = fs::weakly_canonical(ToFsPath(link), error);
        return visited.insert(error ? ToFsBytes(link) : canonical.native()).second;
    };
    visit(path);

    std::vector<std::unique_ptr<BackupArchive>> chain;
    // Opens one link, decrypted when needed. Returns the problem, or the empty text.
    const auto openLink = [&](BackupArchive& link, bool decryptionLines) -> wxString {
        if (link.IsEncrypted()) {
            if (!IsFile(link.GetPath()))
                return wxString::Format(wxGetTranslation("Parent backup: \"%s\" missing."), link.GetPath());
            if (decryptionLines)
                lines.Header(wxGetTranslation("The backup at this chain level is encrypted. Decrypting."));
            const AesCryptStatus decrypted = link.Decrypt(password);
            if (!decrypted.Ok()) {
                HB_LOG_DEBUG(decrypted.detail);
                lines.Bad(wxGetTranslation("Decryption failed."));
                return DecryptionProblem(decrypted);
            }
            if (decryptionLines)
                lines.Good(wxGetTranslation("Decryption successful."));
        }
        if (const ZipStatus opened = link.Open(); !opened) {
            HB_LOG_DEBUG(opened.detail);
            return IsFile(link.GetPath())
                       ? opened.message
                       : wxString::Format(wxGetTranslation("Parent backup: \"%s\" missing."), link.GetPath());
        }
        return wxString();
    };
    // Reads an opened link's information file and type. Returns the problem, or the empty text.
    const auto readLinkType = [&](BackupArchive& link) -> wxString {
        if (!link.ReadInfo())
            return InfoProblem(link);
        const wxString& type = link.GetInfo().Type;
        if (type != "Full" && type != "Differential" && type != "Incremental")
            return wxString::Format(wxGetTranslation("The backup type of \"%s\" is invalid."), link.GetPath());
        return wxString();
    };

    const bool infoRead = tested.ReadInfo();
    const wxString immediate = infoRead ? ResolveParentBackup(job, tested.GetInfo().Parent) : wxString();
    {
        wxString problem;
        if (!infoRead)
            problem = InfoProblem(tested);
        else if (immediate.empty())
            problem = wxGetTranslation("The backup names no parent backup.");
        else if (!visit(immediate))
            problem = wxString::Format(wxGetTranslation("The parent backups of \"%s\" lead back to \"%s\"."), path,
                                       immediate);
        if (problem.empty()) {
            chain.push_back(std::make_unique<BackupArchive>(immediate));
            problem = openLink(*chain.back(), false);
        }
        if (!problem.empty()) {
            lines.Bad(wxGetTranslation("Backup chain integrity error: Immediate parent failure."));
            lines.Bad(problem);
            return OperationStatus::Failed;
        }
        // The parent opens but its type cannot be read: the files cannot be tested.
        if (const wxString typeProblem = readLinkType(*chain.back()); !typeProblem.empty()) {
            lines.Header(wxGetTranslation("Testing files."));
            lines.Bad(wxString::Format(wxGetTranslation("Files: Couldn't get the parent backup type to: \"%s\"."),
                                       tested.GetPlainPath()));
            lines.Bad(typeProblem);
            return OperationStatus::Failed;
        }
    }

    for (int level = 1;; ++level) {
        lines.Good(wxString::Format(wxGetTranslation("Backup chain integrity. Chain level: %d valid."), level));
        const BackupArchive& current = *chain.back();
        if (current.GetInfo().Type == "Full")
            break;
        const wxString next = ResolveParentBackup(job, current.GetInfo().Parent);
        wxString invalid = next.empty() ? current.GetPath() : next;
        wxString problem;
        if (next.empty())
            problem = wxString::Format(wxGetTranslation("The backup \"%s\" names no parent backup."), current.GetPath());
        else if (chain.size() + 1 >= maxLinks)
            problem = wxString::Format(wxGetTranslation("The chain of parent backups of \"%s\" is longer than %d backups."),
                                       path, static_cast<int>(maxLinks));
        else if (!visit(next))
            problem = wxString::Format(wxGetTranslation("The parent backups of \"%s\" lead back to \"%s\"."), path, next);
        if (problem.empty()) {
            chain.push_back(std::make_unique<BackupArchive>(next));
            problem = openLink(*chain.back(), true);
        }
        if (problem.empty())
            problem = readLinkType(*chain.back());
        if (!problem.empty()) {
            lines.Bad(wxString::Format(wxGetTranslation("Error: Backup chain integrity: Chain failure at level: %d."),
                                       level));
            lines.Bad(wxString::Format(wxGetTranslation("Backup that is invalid: %s."), invalid));
            lines.Bad(problem);
            return OperationStatus::Failed;
        }
    }

    lines.Header(wxGetTranslation("Testing files."));
    // The nearest ancestor that is not incremental is tested as its own kind.
    OperationStatus status = OperationStatus::Successful;
    const BackupArchive& parent = *chain.front();
    const BackupArchive* base = nullptr;
    for (const auto& link : chain) {
        if (link->GetInfo().Type != "Incremental") {
            base = link.get();
            break;
        }
    }
    if (parent.GetInfo().Type == "Differential")
        lines.HeaderAlways(wxGetTranslation("Testing immediate parent. Parent type is differential backup."));
    else if (parent.GetInfo().Type == "Incremental") {
        lines.HeaderAlways(wxGetTranslation("Testing immediate parent. Parent type is incremental backup."));
        // The immediate parent's own parent, decrypted by the chain step: its copy is used.
        if (chain.size() > 1 && chain[1]->IsEncrypted()) {
            lines.HeaderAlways(wxGetTranslation("The immediate parent is encrypted. Decrypting."));
            lines.GoodAlways(wxGetTranslation("Decryption successful."));
        }
    } else
        lines.HeaderAlways(wxGetTranslation("Testing immediate parent. Parent type is full backup."));
    if (base && base->GetInfo().Type == "Differential")
        status = TestDifferentialBackupImpl(job, base->GetPlainPath(), true, password);
    else if (base)
        status = TestFullBackupImpl(job, base->GetPlainPath(), true, password);
    chain.clear();

    // The incremental backup's own files: its tree rebuilt through the whole chain.
    lines.HeaderAlways(wxGetTranslation("Testing the backup's own files."));
    WorkFolder rebuilt;
    FileCounts counts;
    if (!RebuildStep(lines, job, tested.GetPlainPath(), password, rebuilt.Path())) {
        // Without its tree none of the backup's own files could be verified.
        status = OperationStatus::Failed;
        counts.invalid = RecordedFileCount(tested.GetInfo());
    } else {
        counts = CheckRebuiltFiles(lines, rebuilt.Path(), tested.GetInfo());
        if (!counts.Ok())
            status = OperationStatus::Failed;
    }

    FileSummary(lines, counts, result);
    if (status != OperationStatus::Successful) {
        lines.Header(wxGetTranslation("Incremental backup test failed."));
        return OperationStatus::Failed;
    }
    lines.Header(wxGetTranslation("Incremental backup test completed successfully."));
    return OperationStatus::Successful;
}
