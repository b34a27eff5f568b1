#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "core/common/HashTable64.h"
#include "core/settings/SavedBackupPassword.h"

class ChangeList;
class FileRecords;
class Job;
class WorkFolder;
class ZipReader;
struct ReplayIssue;
struct ZipStatus;

// The header values of a backup's information file that a chain is followed by.
struct BackupHeader {
    wxString type;    // BackupType: "Full", "Differential", "Incremental", ...
    wxString parent;  // AssociatedParentBackup; empty for a full backup
};

// Reads the information file at the root of a plain zip archive: the entry named
// exactly ".harbellinfo", never a file of that name in a subfolder. Nothing when the
// archive or the file cannot be read.
std::optional<BackupHeader> ReadBackupHeader(const wxString& archive);

// One backup of a chain, base first.
struct ChainLink {
    wxString path;     // as the child records it (or as asked for, for the rebuilt backup)
    wxString archive;  // the plain zip that was read: `path`, or a decrypted copy of it
    wxString type;     // "Full", "Differential" or "Incremental"
};

// Moved into the rebuilder, never copied: the password it holds is wiped with it.
struct ChainRebuildOptions {
    // The password of encrypted links; without one an encrypted link fails the rebuild.
    SavedBackupPassword password;
    // The job whose backup map a recorded parent is looked up in when it is neither at
    // its recorded path nor beside it (ResolveParentBackup); none: only beside it.
    const Job* job = nullptr;
    // A chain longer than this is taken as damaged.
    std::size_t maxLinks = 4096;
    // Check the rebuilt tree against the rebuilt backup's File records: every recorded
    // file present with its checksum and no other file. A lone full backup is not
    // checked again: unpacking has checked each entry's CRC-32 already.
    bool verify = true;
    // Go on past damaged entries (bad data or CRC-32) of any link: each file a damaged
    // entry or a failed step concerns is left out of the tree (removed when an earlier
    // link wrote it), and the rest of the chain is still applied. Other failures still
    // end the rebuild.
    bool keepGoing = false;
    // Told of each encrypted link before it is decrypted (`done` false) and once it is
    // (`done` true), with the type of the link that names it (empty for the rebuilt
    // backup itself). On the caller's thread.
    std::function<void(const wxString& path, const wxString& childType, bool done)> onDecrypt;
};

struct ChainRebuildResult {
    bool ok = false;
    wxString message;  // for the user, translated; empty when ok
    wxString detail;   // for the debug log
    // With keepGoing: what was left out, one line for the user each (translated), and
    // whether a damaged entry was met. The tree then lacks the files named.
    std::vector<wxString> skipped;
    bool damaged = false;
    // A parent that is not there, or that an incremental names and whose information
    // cannot be read: its path and the type of the link that names it ("Differential" or
    // "Incremental"); empty otherwise.
    wxString missingParent;
    wxString missingParentOf;
    wxString undecryptable;  // the link of the chain that could not be decrypted
    wxString undecryptableOf;  // the type of the link that names it; empty for the rebuilt backup
};

// Whether a zip entry failure is damage to the archive's data (as opposed to a hostile
// name, a clash or a failed write).
bool IsDamagedEntry(const ZipStatus& status);

// Rebuilds the tree of a full, differential or incremental backup into a folder by
// following its chain of parents: the full backup at the base is unpacked, then the
// change list of every later link is replayed onto it in order straight from the link's
// archive (ChangeListReplay), each patched file checked against its File record. The
// chain is planned from the newest link back: a file that a later link adds or deletes
// whole is not written by an earlier one, only checked (every entry of every link is
// still read and its CRC-32 checked, so a damaged link fails the rebuild as before). Encrypted links are decrypted into
// scratch folders that are removed when the rebuild ends. The parents are followed in
// a loop with a record of the links visited and a length limit, so a damaged or edited
// information file cannot make it run forever. A recorded parent that is missing is
// looked for through ResolveParentBackup (a backup encrypted or decrypted after its
// child was made).
//
// The backup engine's incremental worker and the restore engine's rebuild both use it.
// Runs on the caller's thread; writes no line and touches no window. Its copy of the
// password is wiped when it goes, however the rebuild ended. The first failure
// ends the rebuild; the folder then holds what was written so far. On success the
// folder holds exactly the backup's files and folders (the base's information file is
// not left in it).
class ChainRebuilder {
public:
    explicit ChainRebuilder(ChainRebuildOptions options = {});
    ~ChainRebuilder();
    ChainRebuilder(const ChainRebuilder&) = delete;
    ChainRebuilder& operator=(const ChainRebuilder&) = delete;

    // `folder` is created when missing and should be empty.
    ChainRebuildResult Rebuild(const wxString& backupPath, const wxString& folder);

    // The chain found by the last Rebuild, base first (as far as it was followed).
    const std::vector<ChainLink>& GetChain() const { return m_Chain; }

private:
    ChainRebuildResult FindChain(const wxString& backupPath);
    ChainRebuildResult PlainArchive(const wxString& path, const wxString& childType, wxString& archive);
    ChainRebuildResult LoadChanges();
    enum class LinkRead;
    struct PendingLink;
    static void LoadLink(const wxString& archive, bool keepAll, PendingLink& pending);
    ChainRebuildResult ApplyBase(const wxString& target);
    ChainRebuildResult ApplyLink(std::size_t index, const wxString& folder);
    // Drops what only the link's own replay needs.
    void ReleaseLink(std::size_t index);
    // keepGoing: notes a damaged entry of a link and what a failed step left out.
    void NoteDamage(const wxString& linkPath, const wxString& entry, const ZipStatus& status);
    void LeaveOut(const wxString& folder, const wxString& linkPath, const ReplayIssue& issue);
    ChainRebuildResult Verify(const wxString& folder, const FileRecords& records, const wxString& backupPath);
    void NoteReplaced(const ChangeList& changes, std::size_t index);
    // Whether a link after `index` adds or deletes the stored file whole.
    bool Superseded(const wxString& stored, std::size_t index) const;

    struct LinkChanges;
    static constexpr unsigned kLinksReadAtOnce = 2;  // each holds its File records while it is read
    static constexpr unsigned kTestThreadsPerLink = 4;

    ChainRebuildOptions m_Options;
    std::vector<ChainLink> m_Chain;
    std::unique_ptr<ZipReader> m_Base;  // the base's archive, open from FindChain to ApplyBase
    std::vector<std::unique_ptr<WorkFolder>> m_Decrypted;
    std::vector<std::unique_ptr<LinkChanges>> m_Changes;        // by link index; none for the base
    // Stored path hash -> a link that adds or deletes the file whole, or deletes the folder.
    HashTable64<std::uint32_t> m_FileReplacedAt;
    HashTable64<std::uint32_t> m_FolderDeletedAt;
    std::vector<wxString> m_Skipped;
    // By link index, from FindChain to the end of the rebuild. After m_Changes: it goes
    // first, waiting for the threads that still write into the links' changes.
    std::vector<std::unique_ptr<PendingLink>> m_Pending;
    bool m_Damaged = false;
};
