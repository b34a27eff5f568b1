#include "core/backup/patch/ChangeListReplay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/backup/patch/PatchApplier.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/StoredPathJoin.h"
#include "core/common/FileUtils.h"
#include "core/common/HoleWriter.h"
#include "core/common/ParallelFor.h"
#include "core/common/SafeJoin.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"

namespace fs = std::filesystem;

namespace {

PatchStatus IoFailure(const wxString& what, const fs::path& path, const std::error_code& error = {})
{
    wxString detail = what + " \"" + FromFsPath(path) + "\"";
    if (error)
        detail += ": " + wxString::FromUTF8(error.message());
    return PatchStatus::Failure(PatchError::IoError, detail);
}

// lstat: 0 missing, else the st_mode of the entry itself (a link is not followed).
mode_t EntryMode(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Copies a regular file's data and mode to `target`, each hole of it left a hole; false
// with errno set.
bool CopyKeepingHoles(const fs::path& source, const fs::path& target)
{
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!in.Valid() || ::fstat(in.Get(), &info) != 0)
        return false;
    UniqueFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.Valid())
        return false;
    return CopyFileData(in.Get(), out.Get()) && ::fchmod(out.Get(), info.st_mode & 07777) == 0 && out.Close();
}

// Gives a restored file the mode and time its backup stored; a file system without
// Unix permissions keeps the file as written.
void ApplyFacts(const fs::path& path, const std::optional<ZipEntryFacts>& facts)
{
    if (!facts)
        return;
    if (facts->mode != 0 && !facts->IsLink())
        ::chmod(path.c_str(), static_cast<mode_t>(facts->RestoredBits()));
    if (facts->mtime) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*facts->mtime), 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

// Opens a restored file's bits to its owner while a patch reads or rewrites it (a
// read-only file comes back read-only); puts them back unless Keep was called.
class OwnerAccess {
public:
    explicit OwnerAccess(const fs::path& path) : m_Path(path), m_Mode(EntryMode(path))
    {
        if (S_ISREG(m_Mode) && (m_Mode & 0600) != 0600)
            m_Changed = ::chmod(m_Path.c_str(), (m_Mode & 07777) | 0600) == 0;
    }
    ~OwnerAccess()
    {
        if (m_Changed && !m_Keep)
            ::chmod(m_Path.c_str(), m_Mode & 07777);
    }
    void Keep() { m_Keep = true; }

private:
    fs::path m_Path;
    mode_t m_Mode;
    bool m_Changed = false;
    bool m_Keep = false;
};

// Whether no two entries name the same destination: only then can their steps run in
// any order.
template <class Entries>
bool DistinctDestinations(const Entries& entries)
{
    std::unordered_set<wxString> seen;
    for (const auto& entry : entries)
        if (!seen.insert(entry.destination).second)
            return false;
    return true;
}

}  // namespace

ChangeListReplay::ChangeListReplay(const wxString& workFolder, const wxString& restoreRoot, ReplayOptions options)
    : m_WorkFolder(workFolder), m_RestoreRoot(restoreRoot), m_Options(std::move(options))
{
}

ChangeListReplay::ChangeListReplay(const ZipReader& archive, const wxString& restoreRoot, ReplayOptions options)
    : m_RestoreRoot(restoreRoot), m_Options(std::move(options)), m_Archive(&archive)
{
    const ZipEntries entries = archive.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<ZipEntryPath> path = archive.EntryPath(i);
        if (!path)
            continue;
        if (!path->isFolder) {
            const wxString joined = FromFsBytes(path->Joined());
            std::size_t known = 0;
            if (i <= UINT32_MAX && !FindIndex(joined, known))  // the first entry of a path is the one
                m_Entries.Insert(PathHash(joined), static_cast<std::uint32_t>(i));
            continue;
        }
        if (path->parts.size() < 2 || FromFsBytes(path->parts[0]) != kNewFilesFolderName)
            continue;
        wxString folder;
        for (std::size_t k = 1; k < path->parts.size(); ++k)
            folder += (k == 1 ? wxString() : wxString("/")) + FromFsBytes(path->parts[k]);
        m_NewFolders.push_back({ToStoredPath(folder), entries[i].facts});
    }
}

bool ChangeListReplay::Superseded(const wxString& destination) const
{
    return m_Options.superseded && m_Options.superseded(destination);
}

std::uint64_t ChangeListReplay::PathHash(const wxString& path)
{
    const wchar_t* characters = path.wc_str();
    return Hash64(std::string_view(reinterpret_cast<const char*>(characters), path.length() * sizeof(wchar_t)));
}

bool ChangeListReplay::FindIndex(const wxString& path, std::size_t& index) const
{
    return m_Entries.Find(PathHash(path), [&](std::uint32_t at) {
        const std::optional<ZipEntryPath> entry = m_Archive->EntryPath(at);
        if (!entry || entry->isFolder || FromFsBytes(entry->Joined()) != path)
            return false;
        index = at;
        return true;
    });
}

PatchStatus ChangeListReplay::FindEntry(const wxString& stored, std::size_t& index) const
{
    if (!m_Archive || !FindIndex(FromStoredPath(stored), index))
        return PatchStatus::Failure(PatchError::SourceMissing, "the backup holds no file \"" + stored + "\"");
    return {};
}

class ChangeListReplay::LentScratch {
public:
    explicit LentScratch(const ChangeListReplay& replay) : m_replay(replay)
    {
        {
            const std::lock_guard lock(m_replay.m_ScratchLock);
            if (!m_replay.m_Scratches.empty()) {
                m_scratch = std::move(m_replay.m_Scratches.back());
                m_replay.m_Scratches.pop_back();
            }
        }
        if (!m_scratch)
            m_scratch = ZipReader::NewScratch();
    }
    ~LentScratch()
    {
        try {
            const std::lock_guard lock(m_replay.m_ScratchLock);
            m_replay.m_Scratches.push_back(std::move(m_scratch));
        } catch (...) {  // out of memory: this one is freed instead
        }
    }
    LentScratch(const LentScratch&) = delete;
    LentScratch& operator=(const LentScratch&) = delete;
    ZipReader::Scratch& operator*() const { return *m_scratch; }

private:
    const ChangeListReplay& m_replay;
    ZipReader::ScratchPtr m_scratch;
};

PatchStatus ChangeListReplay::WriteEntry(std::size_t index, const fs::path& path) const
{
    const LentScratch scratch(*this);
    const ZipStatus written = m_Archive->ExtractEntryToFile(index, FromFsPath(path), &*scratch);
    if (written.Ok())
        return {};
    return PatchStatus::Failure(written.code == ZipErrorCode::WriteFailed ? PatchError::IoError
                                                                           : PatchError::SourceMissing,
                                written.message + " " + written.detail);
}

PatchStatus ChangeListReplay::CheckEntry(std::size_t index) const
{
    const LentScratch scratch(*this);
    const ZipStatus tested = m_Archive->TestEntry(index, &*scratch);
    if (tested.Ok())
        return {};
    return PatchStatus::Failure(PatchError::SourceMissing, tested.message + " " + tested.detail);
}

std::vector<ReplayIssue> ChangeListReplay::Apply(const ChangeList& changes)
{
    std::vector<ReplayIssue> issues;
    const auto note = [&](ReplayStep step, const wxString& path, PatchStatus status) {
        if (!status.Ok())
            issues.push_back({step, path, std::move(status)});
        return !(m_Options.stopAtFirstIssue && !issues.empty());
    };

    // Files added and patches applied from an archive, each to a file of its own, run on
    // several threads; their issues are told in document order all the same.
    const auto each = [&](ReplayStep step, const auto& entries, auto apply) {
        if (!m_Archive || entries.size() < 2 || !DistinctDestinations(entries)) {
            for (const auto& entry : entries)
                if (!note(step, entry.destination, (this->*apply)(entry)))
                    return false;
            return true;
        }
        std::vector<PatchStatus> results(entries.size());
        ParallelFor(entries.size(), [&](std::size_t i) {
            try {
                results[i] = (this->*apply)(entries[i]);
            } catch (const std::exception& e) {  // e.g. out of memory: an issue, never a silent gap
                results[i] = PatchStatus::Failure(PatchError::IoError, wxString::FromUTF8(e.what()));
            }
        });
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!note(step, entries[i].destination, std::move(results[i])))
                return false;
        return true;
    };

    // A path that was a file (or a link) and is a folder now, or the other way round, is
    // both deleted and added: it is taken away before the additions, so that what stands
    // there now can be added. Every other deletion keeps its place after the additions.
    std::unordered_set<wxString> addedFolders(changes.AddedFolders().begin(), changes.AddedFolders().end());
    std::unordered_set<wxString> addedFiles;
    for (const auto& entry : changes.AddedFiles()) {
        addedFiles.insert(entry.destination);
        for (size_t at = entry.destination.find('\\'); at != wxString::npos; at = entry.destination.find('\\', at + 1))
            addedFolders.insert(entry.destination.Left(at));
    }
    for (const auto& file : changes.DeletedFiles())
        if (addedFolders.count(file) != 0 && !note(ReplayStep::DeleteFile, file, DeleteFile(file)))
            return issues;
    std::unordered_set<wxString> removedFolders;  // with all they held
    for (const auto& folder : changes.DeletedFolders()) {
        if (addedFiles.count(folder) == 0)
            continue;
        if (!note(ReplayStep::DeleteFolder, folder, DeleteFolder(folder)))
            return issues;
        removedFolders.insert(folder);
    }
    // Whether `path` was taken away with one of those folders, or by itself above.
    const auto removedEarly = [&](const wxString& path, const std::unordered_set<wxString>& itself) {
        if (itself.count(path) != 0)
            return true;
        for (size_t at = path.find('\\'); at != wxString::npos; at = path.find('\\', at + 1))
            if (removedFolders.count(path.Left(at)) != 0)
                return true;
        return false;
    };

    // Adding or removing an entry sets its folder's time to now. A folder whose time the
    // backup kept (it has no entry of its own) gets back the time it had before.
    std::unordered_map<wxString, struct timespec> folderTimes;
    const auto keepParentTime = [&](const wxString& path) {
        const size_t at = path.rfind('\\');
        const wxString parent = at == wxString::npos ? wxString() : path.Left(at);
        if (folderTimes.count(parent) != 0)
            return;
        fs::path resolved;
        struct stat info {};
        if (ResolveUnderRoot(ToFsPath(m_RestoreRoot), parent, resolved).Ok() &&
            ::lstat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            folderTimes.emplace(parent, info.st_mtim);
    };
    for (const auto& folder : changes.AddedFolders())
        keepParentTime(folder);
    for (const auto& entry : changes.AddedFiles())
        keepParentTime(entry.destination);
    for (const auto& file : changes.DeletedFiles())
        keepParentTime(file);
    for (const auto& folder : changes.DeletedFolders())
        keepParentTime(folder);
    for (const auto& entry : changes.PatchedFiles())
        keepParentTime(entry.destination);

    for (const auto& folder : changes.AddedFolders())
        if (!note(ReplayStep::AddFolder, folder, AddFolder(folder)))
            return issues;
    if (!each(ReplayStep::AddFile, changes.AddedFiles(), &ChangeListReplay::AddFile))
        return issues;
    for (const auto& file : changes.DeletedFiles())
        if (!removedEarly(file, addedFolders) && !note(ReplayStep::DeleteFile, file, DeleteFile(file)))
            return issues;
    for (const auto& folder : changes.DeletedFolders())
        if (!removedEarly(folder, addedFiles) && !note(ReplayStep::DeleteFolder, folder, DeleteFolder(folder)))
            return issues;
    if (!each(ReplayStep::ApplyPatch, changes.PatchedFiles(), &ChangeListReplay::Patch))
        return issues;
    for (const auto& [folder, time] : folderTimes) {
        fs::path resolved;
        if (ResolveUnderRoot(ToFsPath(m_RestoreRoot), folder, resolved).Ok() && S_ISDIR(EntryMode(resolved))) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, time};
            ::utimensat(AT_FDCWD, resolved.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    }
    GiveNewFoldersTheirFacts();
    return issues;
}

// Last, and deepest first, since writing into a folder changes its time.
void ChangeListReplay::GiveNewFoldersTheirFacts() const
{
    for (auto it = m_NewFolders.rbegin(); it != m_NewFolders.rend(); ++it) {
        fs::path path;
        if (ResolveUnderRoot(ToFsPath(m_RestoreRoot), it->first, path).Ok() && S_ISDIR(EntryMode(path)))
            ApplyFacts(path, it->second);
    }
}

PatchStatus ChangeListReplay::AddFolder(const wxString& folder)
{
    fs::path path;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), folder, path); !status.Ok())
        return status;
    std::error_code error;
    fs::create_directories(path, error);
    if (error || !S_ISDIR(EntryMode(path)))
        return IoFailure("cannot create the folder", path, error);
    return {};
}

PatchStatus ChangeListReplay::AddFile(const AddedFileEntry& entry)
{
    fs::path source;
    fs::path target;
    std::size_t index = 0;
    if (m_Archive) {
        if (PatchStatus status = FindEntry(entry.source, index); !status.Ok())
            return status;
    } else if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_WorkFolder), entry.source, source); !status.Ok()) {
        return status;
    }
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), entry.destination, target); !status.Ok())
        return status;
    const mode_t sourceMode = m_Archive ? 0 : EntryMode(source);
    if (!m_Archive && !S_ISREG(sourceMode) && !S_ISLNK(sourceMode))
        return PatchStatus::Failure(PatchError::SourceMissing,
                                    "the backup holds no file \"" + entry.source + "\"");
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error)
        return IoFailure("cannot create the folder", target.parent_path(), error);
    if (m_Archive && Superseded(entry.destination))
        return CheckEntry(index);
    // The added file replaces whatever has its name; a link is replaced, not followed.
    if (m_Archive)
        return WriteEntry(index, target);  // written beside it, then renamed over it
    if (S_ISLNK(EntryMode(target)) && !fs::remove(target, error))
        return IoFailure("cannot replace", target, error);
    if (S_ISLNK(sourceMode)) {
        // A link comes back as a link: made beside the target, then renamed over it.
        const fs::path temporary = target.parent_path() / (".hbreplay-" + target.filename().string());
        fs::remove(temporary, error);
        fs::copy_symlink(source, temporary, error);
        if (!error)
            fs::rename(temporary, target, error);
        if (error) {
            fs::remove(temporary, error);
            return IoFailure("cannot create the link", target, error);
        }
    } else if (!CopyKeepingHoles(source, target)) {
        return IoFailure("cannot copy to", target, std::error_code(errno, std::generic_category()));
    }
    ApplyFacts(target, ReadEntryFacts(source.string()));
    return {};
}

PatchStatus ChangeListReplay::DeleteFile(const wxString& file)
{
    fs::path path;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), file, path); !status.Ok())
        return status;
    const mode_t mode = EntryMode(path);
    if (mode == 0)
        return {};
    if (S_ISDIR(mode))
        return IoFailure("a folder stands where a file is to be deleted:", path);
    std::error_code error;
    if (!fs::remove(path, error) || error)
        return IoFailure("cannot delete", path, error);
    return {};
}

PatchStatus ChangeListReplay::DeleteFolder(const wxString& folder)
{
    fs::path path;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), folder, path); !status.Ok())
        return status;
    const mode_t mode = EntryMode(path);
    if (mode == 0)
        return {};
    if (S_ISREG(mode))
        return IoFailure("a file stands where a folder is to be removed:", path);
    // remove_all does not follow links: a link is removed, not what it points to.
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        return IoFailure("cannot remove", path, error);
    return {};
}

PatchStatus ChangeListReplay::Patch(const PatchedFileEntry& entry)
{
    fs::path target;
    fs::path info;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), entry.destination, target); !status.Ok())
        return status;
    if (m_Archive)
        return PatchFromArchive(entry, target);
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_WorkFolder), entry.patchData, info); !status.Ok())
        return status;
    PatchApplier applier(FromFsPath(target), FromFsPath(info), m_WorkFolder);
    if (const std::optional<wxString> checksum =
            m_Options.resultChecksum ? m_Options.resultChecksum(entry.destination) : std::nullopt)
        applier.ExpectResultChecksum(*checksum);
    const std::optional<ZipEntryFacts> facts = ReadEntryFacts(info.string());
    OwnerAccess infoAccess(info);
    OwnerAccess targetAccess(target);
    PatchStatus status = applier.ApplyPatch();
    // The unpacked description carries the patched file's mode and time.
    if (status.Ok() && facts) {
        targetAccess.Keep();
        ApplyFacts(target, facts);
    }
    return status;
}

// The patch's description read from its entry, its data streamed from its entry
// straight into the target; a patch of a file that a later backup replaces is only
// checked.
PatchStatus ChangeListReplay::PatchFromArchive(const PatchedFileEntry& entry, const fs::path& target)
{
    std::size_t infoIndex = 0;
    if (PatchStatus status = FindEntry(entry.patchData, infoIndex); !status.Ok())
        return status;
    if (!SafeJoin("/", entry.patchData))
        return PatchStatus::Failure(PatchError::UnsafePath, "unsafe path \"" + entry.patchData + "\"");
    const auto failure = [](const ZipStatus& read) {
        return PatchStatus::Failure(PatchError::SourceMissing, read.message + " " + read.detail);
    };
    // A description names a few dozen bytes per block: one past this is damaged, and is
    // never held in memory.
    constexpr std::uint64_t kMaxDescription = 256u << 20;
    const auto tooLarge = PatchStatus::Failure(PatchError::InfoUnreadable, "\"" + entry.patchData + "\" is too large");
    if (m_Archive->GetEntry(infoIndex).size > kMaxDescription)
        return tooLarge;
    std::string description;
    bool overflow = false;
    const ZipStatus read = m_Archive->ReadEntry(
        infoIndex, *LentScratch(*this),
        [&](const unsigned char* data, std::size_t size) {
            overflow = description.size() + size > kMaxDescription;
            if (!overflow)
                description.append(reinterpret_cast<const char*>(data), size);
            return !overflow;
        },
        ZipStatus::Error(ZipErrorCode::DataError, "too large"));
    if (overflow)
        return tooLarge;
    if (!read)
        return failure(read);
    PatchResult<PatchInfo> loaded = PatchInfo::FromBytes(description, entry.patchData);
    description = std::string();
    std::optional<std::size_t> dataIndex;
    if (std::size_t index = 0; loaded.Ok() && loaded.value.dataPath && !loaded.value.dataPath->empty() &&
                               FindEntry(*loaded.value.dataPath, index).Ok())
        dataIndex = index;
    if (Superseded(entry.destination)) {
        if (dataIndex)
            if (PatchStatus status = CheckEntry(*dataIndex); !status.Ok())
                return status;
        return loaded.status;
    }
    if (!loaded.Ok())
        return loaded.status;
    PatchDataStream data;
    if (dataIndex) {
        data.size = m_Archive->GetEntry(*dataIndex).size;
        data.read = [&](const PatchDataStream::Sink& sink) -> PatchStatus {
            const ZipStatus streamed = m_Archive->ReadEntry(
                *dataIndex, *LentScratch(*this),
                [&](const unsigned char* bytes, std::size_t size) {
                    return sink(reinterpret_cast<const char*>(bytes), size);
                },
                ZipStatus::Error(ZipErrorCode::WriteFailed, "the patch stopped reading its data"));
            return streamed ? PatchStatus{} : failure(streamed);
        };
    }
    // The applier finds every problem left (missing data included) as it would in an
    // unpacked backup.
    PatchApplier applier(FromFsPath(target), entry.patchData, m_RestoreRoot);
    if (const std::optional<wxString> checksum =
            m_Options.resultChecksum ? m_Options.resultChecksum(entry.destination) : std::nullopt)
        applier.ExpectResultChecksum(*checksum);
    OwnerAccess targetAccess(target);
    PatchStatus status = applier.ApplyPatch(std::move(loaded.value), data);
    // The description's entry carries the patched file's mode and time.
    const ZipEntryFacts facts = m_Archive->GetEntry(infoIndex).facts;
    if (status.Ok() && (facts.mode != 0 || facts.mtime)) {
        targetAccess.Keep();
        ApplyFacts(target, facts);
    }
    return status;
}
