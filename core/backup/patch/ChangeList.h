#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/string.h>

#include "core/backup/patch/PatchStatus.h"

class wxXmlNode;

// The change list of a differential or incremental backup: the elements that
// follow the File elements in the backup information file. Paths are kept in
// stored form ('\' between parts), exactly as they stand in the document.
struct PatchedFileEntry {
    wxString destination;  // rel of the modified file
    wxString patchData;    // ".patchdata\" + rel + ".hbpinf"
};

struct AddedFileEntry {
    wxString source;       // ".newfiles\" + rel
    wxString destination;  // rel
};

class ChangeList {
public:
    // Recording; relative paths below their tree with '/' between parts, as the
    // comparison finds them. Each call is O(1); nothing is written until AppendTo.
    void AddPatchedFile(const wxString& relative);
    void AddAddedFile(const wxString& relative);
    void AddDeletedFile(const wxString& relative);
    void AddAddedFolder(const wxString& relative);
    void AddDeletedFolder(const wxString& relative);

    const std::vector<PatchedFileEntry>& PatchedFiles() const { return m_PatchedFiles; }
    const std::vector<AddedFileEntry>& AddedFiles() const { return m_AddedFiles; }
    const std::vector<wxString>& DeletedFiles() const { return m_DeletedFiles; }
    const std::vector<wxString>& AddedFolders() const { return m_AddedFolders; }
    const std::vector<wxString>& DeletedFolders() const { return m_DeletedFolders; }
    bool Empty() const;

    // Lookups by stored path; the first entry counts when a path is listed twice.
    const PatchedFileEntry* FindPatchedFile(const wxString& storedDestination) const;
    const AddedFileEntry* FindAddedFile(const wxString& storedDestination) const;
    bool IsFileDeleted(const wxString& storedPath) const;

    // Appends the elements as last children of root (BackupInfo), in the order
    // FileToBePatched, FileForAddition, FileForDeletion, FolderForAddition,
    // FolderForDeletion, each group in recording order. An empty list appends nothing.
    void AppendTo(wxXmlNode* root) const;

    // Every direct child of root that is a change-list element, in document order;
    // other elements are passed over, a missing attribute reads as the empty text.
    static ChangeList ReadFrom(const wxXmlNode* root);
    // Adds one child of the root as ReadFrom does (an element of another name is passed
    // over); `stored` gives one of its attributes as a path in stored form (ReadStoredPath).
    // Any thread, for a list of its own.
    void ReadElement(std::string_view name, const std::function<wxString(const char* attribute)>& stored);
    // Loads a backup information file; fails with InfoUnreadable.
    static PatchResult<ChangeList> Load(const wxString& infoFile);

private:
    void AddPatched(PatchedFileEntry entry);
    void AddAdded(AddedFileEntry entry);
    void AddDeleted(wxString path);

    std::vector<PatchedFileEntry> m_PatchedFiles;
    std::vector<AddedFileEntry> m_AddedFiles;
    std::vector<wxString> m_DeletedFiles;
    std::vector<wxString> m_AddedFolders;
    std::vector<wxString> m_DeletedFolders;
    std::unordered_map<wxString, std::size_t> m_PatchedIndex;
    std::unordered_map<wxString, std::size_t> m_AddedIndex;
    std::unordered_set<wxString> m_DeletedIndex;
};
