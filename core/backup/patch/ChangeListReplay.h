#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <cstdint>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/backup/patch/ChangeList.h"
#include "core/backup/patch/PatchStatus.h"
#include "core/common/HashTable64.h"
#include "core/common/zip/ZipEntryFacts.h"
#include "core/common/zip/ZipReader.h"

class ZipReader;

enum class ReplayStep { AddFolder, AddFile, DeleteFile, DeleteFolder, ApplyPatch };

struct ReplayIssue {
    ReplayStep step = ReplayStep::AddFolder;
    wxString path;  // the entry's stored path (destination, file or folder)
    PatchStatus status;
};

struct ReplayOptions {
    bool stopAtFirstIssue = false;  // a rebuild that must not go on from a wrong tree
    // Stored name -> CRC-32 text the patched file must have (its File record); a
    // patched file without one is not checked. Called from several threads at once.
    std::function<std::optional<wxString>(const wxString& storedDestination)> resultChecksum;
    // Stored destination -> true when a later backup of the chain adds or deletes that
    // file whole: its content here is only checked, not written (its folders are made).
    std::function<bool(const wxString& storedDestination)> superseded;
};

// Turns the parent's tree under the restore root into the tree of one
// differential or incremental backup, from its change list and either the backup
// unpacked into a work folder or the backup's archive itself: added files are then
// written straight from their entries, and each patch's description is read from its
// entry and its data streamed from its entry into the patched file (nothing is staged
// on disk). Steps run in a fixed order, each group in document
// order: folders added, files added, files deleted, folders deleted, patches.
// Every path is joined under its root with the checks of ResolveUnderRoot; an
// entry that fails them is skipped and reported, so nothing outside the roots
// is read, written or removed. A deletion whose file or folder is already gone is
// not an issue: the tree ends as the backup says. From an archive, the files added and
// the patches (each to a file of its own) are applied on several threads; every issue
// is told in document order, and with stopAtFirstIssue only the first. Writes no line
// and touches no window.
class ChangeListReplay {
public:
    ChangeListReplay(const wxString& workFolder, const wxString& restoreRoot, ReplayOptions options = {});
    // `archive` stays open while Apply runs.
    ChangeListReplay(const ZipReader& archive, const wxString& restoreRoot, ReplayOptions options = {});

    // Empty when every entry was applied.
    std::vector<ReplayIssue> Apply(const ChangeList& changes);

private:
    PatchStatus AddFolder(const wxString& folder);
    PatchStatus AddFile(const AddedFileEntry& entry);
    PatchStatus DeleteFile(const wxString& file);
    PatchStatus DeleteFolder(const wxString& folder);
    PatchStatus Patch(const PatchedFileEntry& entry);
    PatchStatus PatchFromArchive(const PatchedFileEntry& entry, const std::filesystem::path& target);
    // The archive entry of a stored path; SourceMissing when there is none.
    PatchStatus FindEntry(const wxString& stored, std::size_t& index) const;
    static std::uint64_t PathHash(const wxString& path);
    // The file entry whose path ('/' between parts) is `path`.
    bool FindIndex(const wxString& path, std::size_t& index) const;
    PatchStatus WriteEntry(std::size_t index, const std::filesystem::path& path) const;
    PatchStatus CheckEntry(std::size_t index) const;
    bool Superseded(const wxString& destination) const;
    void GiveNewFoldersTheirFacts() const;
    // A reader's scratch buffers for one thread, lent from those the replay keeps: made and
    // freed for every file, their large buffers would stay behind in each thread's heap.
    class LentScratch;


    wxString m_WorkFolder;  // the unpacked backup; empty with an archive
    wxString m_RestoreRoot;
    ReplayOptions m_Options;
    const ZipReader* m_Archive = nullptr;
    // Hash of a file entry's path ('/' between parts) -> its index; a hit is confirmed
    // against the entry's own path, so nothing a file stays in memory but the slot.
    HashTable64<std::uint32_t> m_Entries;
    // Folder entries below ".newfiles" (relative to the root, in stored form), parents first.
    std::vector<std::pair<wxString, ZipEntryFacts>> m_NewFolders;
    mutable std::mutex m_ScratchLock;
    mutable std::vector<ZipReader::ScratchPtr> m_Scratches;  // not lent now
};
