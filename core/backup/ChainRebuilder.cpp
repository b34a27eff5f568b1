#include "core/backup/ChainRebuilder.h"

#include <algorithm>

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/InfoFileReader.h"
#include "core/backup/ParentResolver.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/patch/ChangeList.h"
#include "core/backup/patch/ChangeListReplay.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/StoredPathJoin.h"
#include "core/common/Checksums.h"
#include "core/common/zip/ZipEntryPath.h"
#include "core/common/Paths.h"
#include "core/common/SafeJoin.h"
#include "core/common/TreeWalk.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/crypto/StoredBackupCrypt.h"

namespace fs = std::filesystem;

namespace {

ChainRebuildResult Failure(const wxString& message, const wxString& detail = {})
{
    ChainRebuildResult result;
    result.message = message;
    result.detail = detail.empty() ? message : detail;
    return result;
}

ChainRebuildResult Success()
{
    ChainRebuildResult result;
    result.ok = true;
    return result;
}

bool IsFile(const wxString& path)
{
    std::error_code error;
    return fs::is_regular_file(ToFsPath(path), error);
}

wxString ReplayStepText(ReplayStep step)
{
    switch (step) {
    case ReplayStep::AddFolder: return _("adding the folder");
    case ReplayStep::AddFile: return _("adding the file");
    case ReplayStep::DeleteFile: return _("deleting the file");
    case ReplayStep::DeleteFolder: return _("deleting the folder");
    case ReplayStep::ApplyPatch: return _("patching the file");
    }
    return wxString();
}

}  // namespace

bool IsDamagedEntry(const ZipStatus& status)
{
    switch (status.code) {
    case ZipErrorCode::BadOffset:
    case ZipErrorCode::BadLocalHeader:
    case ZipErrorCode::CrcMismatch:
    case ZipErrorCode::DataError:
    case ZipErrorCode::Truncated:
        return true;
    default:
        return false;
    }
}

namespace {

// The information file's entry. Safe on any thread: the name is a copy of its own, since
// converting a string fills a cache inside it.
std::optional<std::size_t> FindInfoFile(const ZipReader& reader)
{
    return reader.Find(wxString(kInfoFileName.wc_str()));
}

std::optional<BackupHeader> HeaderOf(const ZipReader& reader)
{
    const std::optional<std::size_t> index = FindInfoFile(reader);
    if (!index)
        return std::nullopt;
    // Streamed: a chain reads the header of every link, and no tree of the document is
    // needed for two values.
    const std::optional<InfoFileContents> info = InfoFileReader::ReadHeader(reader, *index);
    if (!info)
        return std::nullopt;
    BackupHeader header;
    header.type = info->Type;
    header.parent = info->Parent;
    return header;
}

// The header values alone, read only as far as the document's start holds them: the
// first non-empty type and parent cannot change further on. The document is not checked
// whole; the caller checks it (the link's full read, or CheckedHeaderOf).
std::optional<BackupHeader> QuickHeaderOf(const ZipReader& reader)
{
    const std::optional<std::size_t> index = FindInfoFile(reader);
    if (!index)
        return std::nullopt;
    InfoFileReader info(false);
    bool known = false;
    const ZipReader::ScratchPtr scratch = ZipReader::NewScratch();
    const ZipStatus read = reader.ReadEntry(
        *index, *scratch,
        [&](const unsigned char* data, std::size_t size) {
            if (!info.Feed(data, size))
                return false;
            const InfoFileContents& contents = info.Contents();
            known = !contents.Type.empty() && (contents.Type == "Full" || !contents.Parent.empty());
            return !known;
        },
        ZipStatus::Error(ZipErrorCode::DataError, "not a well-formed information file"));
    if (!known && (!read || !info.Finish()))
        return std::nullopt;
    BackupHeader header;
    header.type = info.Contents().Type;
    header.parent = info.Contents().Parent;
    return header;
}

}  // namespace

std::optional<BackupHeader> ReadBackupHeader(const wxString& archive)
{
    ZipReader reader;
    if (!reader.Open(archive))
        return std::nullopt;
    return HeaderOf(reader);
}

struct ChainRebuilder::LinkChanges {
    ChangeList changes;
    FileRecords patched;  // the File records of the patched files
    FileRecords all;  // every File record: only for the rebuilt backup itself, when it is verified
    ZipExtractResult tested;  // every entry of the link's archive checked
};

enum class ChainRebuilder::LinkRead { Read, NotOpened, Unreadable };

// A link whose change list is read, and then its entries checked, on a thread of its own
// while the chain is followed. The thread writes `opened`, `loaded` and `broken`; `read`
// is ready once the change list is, `done` once the entries are checked too. `done` goes
// first, waiting for the thread.
struct ChainRebuilder::PendingLink {
    ZipStatus opened;
    std::unique_ptr<LinkChanges> loaded;
    bool broken = false;  // its information file is not whole and well-formed
    std::promise<LinkRead> readPromise;
    std::future<LinkRead> read = readPromise.get_future();
    std::future<void> done;
};

ChainRebuilder::ChainRebuilder(ChainRebuildOptions options) : m_Options(std::move(options)) {}

ChainRebuilder::~ChainRebuilder() = default;

ChainRebuildResult ChainRebuilder::Rebuild(const wxString& backupPath, const wxString& folder)
{
    wxLogNull noToolkitMessages;
    m_Chain.clear();
    m_Base.reset();
    m_Decrypted.clear();
    m_Changes.clear();
    m_FileReplacedAt.clear();
    m_FolderDeletedAt.clear();
    m_Skipped.clear();
    m_Damaged = false;
    ChainRebuildResult result = FindChain(backupPath);
    if (result.ok)
        result = LoadChanges();
    if (result.ok) {
        const wxString target = WithTrailingSeparator(folder);
        std::error_code error;
        fs::create_directories(ToFsPath(target), error);
        result = ApplyBase(target);
        for (std::size_t i = 1; i < m_Chain.size() && result.ok; ++i) {
            result = ApplyLink(i, target);
            ReleaseLink(i);
        }
        if (result.ok && m_Chain.size() > 1 && m_Options.verify)
            result = Verify(target, m_Changes.back()->all, m_Chain.back().path);
    }
    m_Base.reset();
    m_Decrypted.clear();
    m_Pending.clear();
    m_Changes.clear();
    m_FileReplacedAt.clear();
    m_FolderDeletedAt.clear();
    result.skipped = std::move(m_Skipped);
    result.damaged = m_Damaged;
    m_Skipped.clear();
    return result;
}

void ChainRebuilder::NoteDamage(const wxString& linkPath, const wxString& entry, const ZipStatus& status)
{
    m_Damaged = true;
    m_Skipped.push_back(wxString::Format(_("Entry \"%s\" of the backup \"%s\" is damaged: %s"), entry, linkPath,
                                         status.message));
}

void ChainRebuilder::LeaveOut(const wxString& folder, const wxString& linkPath, const ReplayIssue& issue)
{
    m_Skipped.push_back(wxString::Format(_("The changes of the backup \"%s\" could not be applied (%s \"%s\"). %s"),
                                         linkPath, ReplayStepText(issue.step), issue.path, issue.status.detail));
    // An earlier version or a part of the file must not pass for the backup's.
    if (issue.step != ReplayStep::AddFile && issue.step != ReplayStep::ApplyPatch)
        return;
    const std::optional<wxString> path = JoinStoredPath(folder, issue.path);
    struct stat entry {};
    if (path && lstat(ToFsPath(*path).c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode)) {
        std::error_code error;
        fs::remove(ToFsPath(*path), error);
    }
}

// Every link's change list (read while the chain was followed), and from the newest link
// back, the last link that adds or deletes each file whole. The first failure in chain
// order is told.
ChainRebuildResult ChainRebuilder::LoadChanges()
{
    const std::size_t links = m_Chain.size();
    m_Changes.resize(links);
    std::vector<LinkRead> read(links, LinkRead::Read);
    for (std::size_t i = 1; i < links; ++i) {
        PendingLink& pending = *m_Pending[i];
        read[i] = pending.read.get();
        if (read[i] == LinkRead::Read)
            m_Changes[i] = std::move(pending.loaded);
    }
    for (std::size_t i = 1; i < links; ++i) {
        const ChainLink& link = m_Chain[i];
        const ZipStatus& opened = m_Pending[i]->opened;
        if (read[i] == LinkRead::NotOpened)
            return Failure(wxString::Format(_("The backup \"%s\" could not be unpacked. %s"), link.path,
                                            opened.message),
                           link.archive + ": " + opened.detail);
        if (read[i] == LinkRead::Unreadable)
            return Failure(wxString::Format(_("The backup \"%s\" holds no readable backup information."), link.path));
    }
    for (std::size_t i = links; i-- > 1;)
        NoteReplaced(m_Changes[i]->changes, i);
    return Success();
}

// On a thread of its own: touches only its arguments. The link's information file is
// read once, as a stream, then every entry of its archive checked.
void ChainRebuilder::LoadLink(const wxString& archive, bool keepAll, PendingLink& pending)
{
    bool told = false;
    LinkChanges* held = nullptr;  // once told, the caller may move `pending.loaded` away
    const auto tell = [&](LinkRead read) {
        told = true;
        pending.readPromise.set_value(read);
    };
    try {
        ZipReader reader;
        pending.opened = reader.Open(archive);
        if (!pending.opened)
            return tell(LinkRead::NotOpened);
        const std::optional<std::size_t> entry = FindInfoFile(reader);
        auto loaded = std::make_unique<LinkChanges>();
        {
            InfoFileReader info(true);
            info.KeepChanges(loaded->changes);
            const ZipReader::ScratchPtr scratch = ZipReader::NewScratch();
            const ZipStatus streamed =
                entry ? reader.ReadEntry(
                            *entry, *scratch,
                            [&](const unsigned char* data, std::size_t size) { return info.Feed(data, size); },
                            ZipStatus::Error(ZipErrorCode::DataError, "not a well-formed information file"))
                      : ZipStatus::Error(ZipErrorCode::DataError, "no information file");
            if (!streamed || !info.Finish()) {
                pending.broken = true;
                return tell(LinkRead::Unreadable);
            }
            FileRecords& records = info.Contents().Files;
            std::string checksum;
            for (const PatchedFileEntry& patched : loaded->changes.PatchedFiles()) {
                const std::optional<std::size_t> found = records.Find(patched.destination);
                if (found && records.ReadChecksum(*found, checksum) && !loaded->patched.Find(patched.destination))
                    loaded->patched.Add(patched.destination.utf8_string(), checksum, records[*found].Size);
            }
            if (keepAll)
                loaded->all = std::move(records);
        }
        held = loaded.get();
        pending.loaded = std::move(loaded);
        tell(LinkRead::Read);
        // Several links are checked at once, beside the unpacking of the base.
        ZipExtractOptions options;
        options.threads = kTestThreadsPerLink;
        held->tested = reader.TestAll(options);
    } catch (const std::exception& error) {  // e.g. out of memory
        if (!told)
            tell(LinkRead::Unreadable);
        else if (held) {
            // Never taken for damage that keepGoing passes over.
            held->tested.status = ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(error.what()));
            held->tested.failures.push_back({0, wxString(), held->tested.status});
        }
    }
}

void ChainRebuilder::NoteReplaced(const ChangeList& changes, std::size_t index)
{
    const auto index32 = static_cast<std::uint32_t>(index);
    const ChangeGroup<AddedFileEntry> added = changes.AddedFiles();
    for (std::size_t i = 0; i < added.size(); ++i)
        m_FileReplacedAt.Insert(added.HashOf(i), index32);
    const ChangeGroup<wxString> deleted = changes.DeletedFiles();
    for (std::size_t i = 0; i < deleted.size(); ++i)
        m_FileReplacedAt.Insert(deleted.HashOf(i), index32);
    const ChangeGroup<wxString> folders = changes.DeletedFolders();
    for (std::size_t i = 0; i < folders.size(); ++i)
        m_FolderDeletedAt.Insert(folders.HashOf(i), index32);
}

// Once a link is applied, only its damage and, for the last, its File records are
// looked at again: Superseded asks only about links after the one being applied.
void ChainRebuilder::ReleaseLink(std::size_t index)
{
    LinkChanges& loaded = *m_Changes[index];
    loaded.changes = ChangeList();
    loaded.patched = FileRecords();
    if (index + 1 < m_Changes.size())
        loaded.all = FileRecords();
}

// Each hash hit is confirmed against the change list of the link it names (one after
// the link being applied, so it is still held).
bool ChainRebuilder::Superseded(const wxString& stored, std::size_t index) const
{
    const ChangeList::PathKey file(stored);
    if (m_FileReplacedAt.Find(file.hash, [&](std::uint32_t link) {
            if (link <= index)
                return false;
            const ChangeList& changes = m_Changes[link]->changes;
            return changes.IsFileAdded(file) || changes.IsFileDeleted(file);
        }))
        return true;
    if (m_FolderDeletedAt.size() == 0)
        return false;
    for (std::size_t slash = stored.find('\\'); slash != wxString::npos; slash = stored.find('\\', slash + 1)) {
        const ChangeList::PathKey folder(stored.Left(slash));
        if (m_FolderDeletedAt.Find(folder.hash, [&](std::uint32_t link) {
                return link > index && m_Changes[link]->changes.IsFolderDeleted(folder);
            }))
            return true;
    }
    return false;
}

// The full backup at the base, unpacked on several threads; the files later links
// replace are only checked, and their folders made.
ChainRebuildResult ChainRebuilder::ApplyBase(const wxString& target)
{
    const ChainLink& base = m_Chain.front();
    std::unique_ptr<ZipReader> opened = std::move(m_Base);
    ZipStatus status = ZipStatus::Success();
    if (!opened) {
        opened = std::make_unique<ZipReader>();
        status = opened->Open(base.archive);
    }
    const ZipReader& reader = *opened;
    std::vector<char> skipped;
    if (status) {
        skipped.assign(reader.Entries().size(), 0);
        for (std::size_t i = 0; i < skipped.size(); ++i) {
            const std::optional<ZipEntryPath> path = reader.EntryPath(i);
            if (path && !path->isFolder && path->parts.size() > 0)
                skipped[i] = Superseded(ToStoredPath(FromFsBytes(path->Joined())), 0) ? 1 : 0;
        }
        ZipExtractOptions options;
        options.testOnly = [&skipped](std::size_t i) { return skipped[i] != 0; };
        const ZipExtractResult extracted = reader.ExtractAll(target, options);
        status = extracted.status;
        if (m_Options.keepGoing) {
            // A damaged entry is not written; the rest of the base still is.
            status = ZipStatus::Success();
            for (const ZipEntryFailure& failure : extracted.failures) {
                if (!IsDamagedEntry(failure.status)) {
                    status = failure.status;
                    break;
                }
                NoteDamage(base.path, failure.name, failure.status);
            }
        }
    }
    if (!status)
        return Failure(wxString::Format(_("The backup \"%s\" could not be unpacked. %s"), base.path, status.message),
                       base.archive + ": " + status.detail);
    std::error_code error;
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        if (!skipped[i])
            continue;
        const std::optional<ZipEntryPath> path = reader.EntryPath(i);
        fs::path folder = ToFsPath(target);
        for (std::size_t k = 0; k + 1 < path->parts.size(); ++k)
            folder /= path->parts[k];
        fs::create_directories(folder, error);
    }
    // The base's information file describes the base, not the rebuilt tree.
    const fs::path info = ToFsPath(target + kInfoFileName);
    struct stat entry {};
    if (lstat(info.c_str(), &entry) == 0 && S_ISREG(entry.st_mode))
        fs::remove(info, error);
    return Success();
}

ChainRebuildResult ChainRebuilder::FindChain(const wxString& backupPath)
{
    std::vector<ChainLink> found;  // newest first
    std::vector<std::unique_ptr<PendingLink>> pending;  // found's change links, newest first
    std::vector<const std::future<LinkRead>*> loading;
    std::vector<wxString> foundPaths;  // of `pending`'s links
    std::future<bool> baseChecked;
    // How the search ends, `reason` unless a link found before (newest first) or the base
    // proves unreadable on the whole: that link is told instead. An ok `reason` is the end
    // of a whole search.
    const auto failure = [&](const ChainRebuildResult& reason) {
        for (std::size_t k = 0; k < pending.size(); ++k) {
            PendingLink& link = *pending[k];
            link.read.wait();
            if (link.broken)
                return Failure(
                    wxString::Format(_("The backup \"%s\" holds no readable backup information."), foundPaths[k]));
        }
        if (reason.ok && baseChecked.valid() && !baseChecked.get())
            return Failure(wxString::Format(_("The backup \"%s\" holds no readable backup information."),
                                            found.back().path));
        return reason;
    };
    std::unordered_set<std::string> visited;
    wxString path = backupPath;
    for (;;) {
        if (found.size() >= m_Options.maxLinks)
            return failure(Failure(wxString::Format(_("The chain of parent backups of \"%s\" is longer than %d backups."),
                                            backupPath, static_cast<int>(m_Options.maxLinks))));
        if (!IsFile(path)) {
            // Encrypting or decrypting a stored backup renames it; its children still name the old file.
            const wxString resolved = found.empty() ? path : ResolveParentBackup(m_Options.job, path);
            if (!IsFile(resolved)) {
                if (found.empty())
                    return failure(Failure(wxString::Format(_("The backup \"%s\" is missing."), path)));
                ChainRebuildResult missing = Failure(wxString::Format(_("Parent backup: \"%s\" missing."), path));
                missing.missingParent = path;
                missing.missingParentOf = found.back().type;
                return failure(missing);
            }
            path = resolved;
        }
        std::error_code error;
        const std::string key = fs::weakly_canonical(ToFsPath(path), error).native();
        if (!visited.insert(error ? ToFsBytes(path) : key).second)
            return failure(Failure(
                wxString::Format(_("The parent backups of \"%s\" lead back to \"%s\"."), backupPath, path)));

        const wxString childType = found.empty() ? wxString() : found.back().type;
        wxString archive;
        if (ChainRebuildResult plain = PlainArchive(path, childType, archive); !plain.ok)
            return failure(plain);
        // The base's archive stays open for its unpacking.
        // Only the header is read here: each document is checked whole on a thread of its
        // own, and a link found broken fails the search as if it had failed here.
        auto reader = std::make_unique<ZipReader>();
        const std::optional<BackupHeader> header =
            reader->Open(archive) ? QuickHeaderOf(*reader) : std::optional<BackupHeader>();
        if (!header || (childType == "Incremental" && header->type.empty())) {
            ChainRebuildResult unreadable =
                Failure(wxString::Format(_("The backup \"%s\" holds no readable backup information."), path));
            // To an incremental, a parent that tells no type is as good as missing.
            if (childType == "Incremental") {
                unreadable.missingParent = path;
                unreadable.missingParentOf = childType;
            }
            return failure(unreadable);
        }
        found.push_back({path, archive, header->type});
        if (header->type == "Full") {
            m_Base = std::move(reader);
            const ZipReader& base = *m_Base;
            try {
                baseChecked = std::async(std::launch::async, [&base] { return HeaderOf(base).has_value(); });
            } catch (const std::system_error&) {
                baseChecked = std::async(std::launch::deferred, [&base] { return HeaderOf(base).has_value(); });
            }
            if (const ChainRebuildResult broken = failure(Success()); !broken.ok)
                return broken;
            break;
        }
        if (header->type != "Differential" && header->type != "Incremental")
            return failure(Failure(wxString::Format(_("The backup type of \"%s\" is invalid."), path)));
        if (header->parent.empty())
            return failure(Failure(wxString::Format(_("The backup \"%s\" names no parent backup."), path)));
        // The link's change list is read and its entries checked while its parents are
        // followed, a few links at a time (each holds its File records while it is read).
        if (loading.size() >= kLinksReadAtOnce) {
            loading.front()->wait();
            loading.erase(loading.begin());
        }
        auto link = std::make_unique<PendingLink>();
        PendingLink& started = *link;
        const bool keepAll = found.size() == 1 && m_Options.verify;
        const wxString own(archive.wc_str());
        try {
            started.done = std::async(std::launch::async, [own, keepAll, &started] { LoadLink(own, keepAll, started); });
        } catch (const std::system_error&) {  // no thread to spare: read here
            LoadLink(own, keepAll, started);
        }
        loading.push_back(&started.read);
        foundPaths.push_back(path);
        pending.push_back(std::move(link));
        path = header->parent;
    }
    m_Chain.assign(found.rbegin(), found.rend());
    m_Pending.clear();
    m_Pending.push_back(nullptr);  // the base
    m_Pending.insert(m_Pending.end(), std::make_move_iterator(pending.rbegin()),
                     std::make_move_iterator(pending.rend()));
    return Success();
}

ChainRebuildResult ChainRebuilder::PlainArchive(const wxString& path, const wxString& childType, wxString& archive)
{
    if (!StoredBackupCrypt::IsEncryptedBackup(path)) {
        archive = path;
        return Success();
    }
    if (m_Options.onDecrypt)
        m_Options.onDecrypt(path, childType, false);
    if (m_Options.password.empty()) {
        ChainRebuildResult failure = Failure(_("Error: No password set for encrypted backups."));
        failure.undecryptable = path;
        failure.undecryptableOf = childType;
        return failure;
    }
    auto folder = std::make_unique<WorkFolder>();
    const wxString name = GetLastPathComponent(path);
    archive = folder->Path() + name.Left(name.length() - 4);
    const AesCryptStatus decrypted = AESCryptWorkerThreads::DecryptFile(path, archive, m_Options.password.Text());
    m_Decrypted.push_back(std::move(folder));
    if (!decrypted.Ok()) {
        ChainRebuildResult failure =
            Failure(wxString::Format(_("Decryption of \"%s\" failed. %s"), path, decrypted.message), decrypted.detail);
        failure.undecryptable = path;
        failure.undecryptableOf = childType;
        return failure;
    }
    if (m_Options.onDecrypt)
        m_Options.onDecrypt(path, childType, true);
    return Success();
}

ChainRebuildResult ChainRebuilder::ApplyLink(std::size_t index, const wxString& folder)
{
    const ChainLink& link = m_Chain[index];
    ZipReader reader;
    ZipStatus status = reader.Open(link.archive);
    // Every entry was checked when the link was read: a damaged link is refused whole,
    // or with keepGoing applied for what it still holds.
    if (status) {
        if (m_Pending[index]->done.valid())
            m_Pending[index]->done.wait();
        const ZipExtractResult& tested = m_Changes[index]->tested;
        status = tested.status;
        if (m_Options.keepGoing) {
            status = ZipStatus::Success();
            for (const ZipEntryFailure& failure : tested.failures) {
                if (!IsDamagedEntry(failure.status)) {
                    status = failure.status;
                    break;
                }
                NoteDamage(link.path, failure.name, failure.status);
            }
        }
    }
    if (!status) {
        // The damaged entry is named, so the user knows which file the backup cannot give back.
        const std::vector<ZipEntryFailure>& failures = m_Changes[index]->tested.failures;
        const auto named = std::find_if(failures.begin(), failures.end(),
                                        [](const ZipEntryFailure& failure) { return !failure.name.empty(); });
        if (named != failures.end())
            return Failure(wxString::Format(_("The backup \"%s\" could not be unpacked at \"%s\". %s"), link.path,
                                            named->name, status.message),
                           link.archive + ": " + named->name + ": " + status.detail);
        return Failure(wxString::Format(_("The backup \"%s\" could not be unpacked. %s"), link.path, status.message),
                       link.archive + ": " + status.detail);
    }

    const LinkChanges& loaded = *m_Changes[index];
    ReplayOptions options;
    options.stopAtFirstIssue = !m_Options.keepGoing;
    const FileRecords& patched = loaded.patched;
    options.resultChecksum = [&patched](const wxString& stored) -> std::optional<wxString> {
        std::string checksum;
        const std::optional<std::size_t> found = patched.Find(stored);
        if (!found || !patched.ReadChecksum(*found, checksum))
            return std::nullopt;
        return wxString::FromUTF8(checksum);
    };
    options.superseded = [this, index](const wxString& stored) { return Superseded(stored, index); };
    const std::vector<ReplayIssue> issues = ChangeListReplay(reader, folder, std::move(options)).Apply(loaded.changes);
    if (m_Options.keepGoing) {
        for (const ReplayIssue& issue : issues)
            LeaveOut(folder, link.path, issue);
        return Success();
    }
    if (!issues.empty()) {
        const ReplayIssue& issue = issues.front();
        return Failure(wxString::Format(_("The changes of the backup \"%s\" could not be applied (%s \"%s\"). %s"),
                                        link.path, ReplayStepText(issue.step), issue.path, issue.status.detail),
                       wxString(PatchErrorName(issue.status.code)) + ": " + issue.status.detail);
    }
    return Success();
}

ChainRebuildResult ChainRebuilder::Verify(const wxString& folder, const FileRecords& records,
                                          const wxString& backupPath)
{
    const std::string root = ToFsBytes(WithTrailingSeparator(folder));
    std::vector<char> seen(records.size(), 0);
    std::size_t seenCount = 0;
    wxString problem;
    // The walk's files are checked a batch at a time, so that no list of the whole tree is
    // held; the checksums of a batch are read several files at a time.
    constexpr std::size_t kBatch = 4096;
    std::vector<std::string> files;
    files.reserve(kBatch);
    const auto checkBatch = [&] {
        ForEachFileChecksum(
            files.size(), [&](std::size_t i) { return problem.empty() ? FromFsBytes(root + files[i]) : wxString(); },
            [&](std::size_t i, const std::optional<wxString>& checksum) {
                if (!problem.empty())
                    return;
                const wxString stored = ToStoredPath(FromFsBytes(files[i]));
                const std::optional<std::size_t> record = records.Find(stored);
                if (!record) {
                    problem = wxString::Format(_("\"%s\" is not recorded in the backup."), stored);
                    return;
                }
                if (!seen[*record]) {
                    seen[*record] = 1;
                    ++seenCount;
                }
                if (!checksum || *checksum != records[*record].Checksum)
                    problem = wxString::Format(_("\"%s\" differs from the recorded file."), stored);
            });
        files.clear();
    };
    WalkFiles(root.substr(0, root.size() - 1), false, [&](const std::string& path, int64_t) {
        if (!problem.empty())
            return;
        files.push_back(path.substr(root.size()));
        if (files.size() == kBatch)
            checkBatch();
    });
    checkBatch();
    if (problem.empty() && seenCount != records.size()) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (!seen[i]) {
                problem = wxString::Format(_("\"%s\" is missing."), records[i].Name);
                break;
            }
        }
    }
    if (!problem.empty())
        return Failure(wxString::Format(_("The rebuilt backup \"%s\" does not match its record: %s"), backupPath,
                                        problem));
    return Success();
}
