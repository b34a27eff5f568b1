#pragma once

#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "core/backup/patch/ChangeList.h"
#include "core/backup/patch/PatchStatus.h"

enum class ReplayStep { AddFolder, AddFile, DeleteFile, DeleteFolder, ApplyPatch };

struct ReplayIssue {
    ReplayStep step = ReplayStep::AddFolder;
    wxString path;  // the entry's stored path (destination, file or folder)
    PatchStatus status;
};

struct ReplayOptions {
    bool stopAtFirstIssue = false;  // a rebuild that must not go on from a wrong tree
    // Stored name -> CRC-32 text the patched file must have (the File records);
    // a patched file without an entry is not checked.
    std::unordered_map<wxString, wxString> resultChecksums;
};

// Turns the parent's tree under the restore root into the tree of one
// differential or incremental backup, from its change list and the backup
// unpacked into a work folder. Steps run in a fixed order, each group in document
// order: folders added, files added, files deleted, folders deleted, patches.
// Every path is joined under its root with the checks of ResolveUnderRoot; an
// entry that fails them is skipped and reported, so nothing outside the two roots
// is read, written or removed. A deletion whose file or folder is already gone is
// not an issue: the tree ends as the backup says. Runs on the caller's thread,
// writes no line and touches no window.
class ChangeListReplay {
public:
    ChangeListReplay(const wxString& workFolder, const wxString& restoreRoot, ReplayOptions options = {});

    // Empty when every entry was applied.
    std::vector<ReplayIssue> Apply(const ChangeList& changes);

private:
    PatchStatus AddFolder(const wxString& folder);
    PatchStatus AddFile(const AddedFileEntry& entry);
    PatchStatus DeleteFile(const wxString& file);
    PatchStatus DeleteFolder(const wxString& folder);
    PatchStatus Patch(const PatchedFileEntry& entry);

    wxString m_WorkFolder;
    wxString m_RestoreRoot;
    ReplayOptions m_Options;
};
