#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "core/backup/patch/PatchStatus.h"
#include "core/common/HashTable64.h"
#include "core/common/IndexIterator.h"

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

class ChangeList;

// One group of a change list, in recording order. Its entries are made when asked for.
template <class Value>
class ChangeGroup {
public:
    using Iterator = IndexIterator<ChangeGroup, Value>;
    ChangeGroup(const ChangeList* list, int group) : m_list(list), m_group(group) {}
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    Value operator[](std::size_t index) const;
    // The hash of the path of entry `index` (a file's destination), as PathKey has it.
    std::uint64_t HashOf(std::size_t index) const;
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

private:
    const ChangeList* m_list;
    int m_group;
};

// Kept as UTF-8 in one buffer with hash indexes (a path's second form, such as an added
// file's ".newfiles\" source, only when it is not the usual one), since a change backup
// may list as many files as its tree holds. A path with no exact UTF-8 form is kept as
// it is.
class ChangeList {
public:
    // Recording; relative paths below their tree with '/' between parts, as the
    // comparison finds them. Each call is O(1); nothing is written until AppendTo.
    void AddPatchedFile(const wxString& relative);
    void AddAddedFile(const wxString& relative);
    void AddDeletedFile(const wxString& relative);
    void AddAddedFolder(const wxString& relative);
    void AddDeletedFolder(const wxString& relative);

    ChangeGroup<PatchedFileEntry> PatchedFiles() const { return {this, kPatched}; }
    ChangeGroup<AddedFileEntry> AddedFiles() const { return {this, kAdded}; }
    ChangeGroup<wxString> DeletedFiles() const { return {this, kDeletedFiles}; }
    ChangeGroup<wxString> AddedFolders() const { return {this, kAddedFolders}; }
    ChangeGroup<wxString> DeletedFolders() const { return {this, kDeletedFolders}; }
    bool Empty() const;

    // Lookups by stored path; the first entry counts when a path is listed twice.
    std::optional<PatchedFileEntry> FindPatchedFile(const wxString& storedDestination) const;
    std::optional<AddedFileEntry> FindAddedFile(const wxString& storedDestination) const;
    bool IsFileDeleted(const wxString& storedPath) const;

    // A stored path made ready for many lookups: its hash, as the groups' HashOf gives it.
    struct PathKey {
        explicit PathKey(const wxString& path);
        wxString path;
        std::string utf8;
        bool exact = false;  // `utf8` is its exact form; else the hash is of its characters
        std::uint64_t hash = 0;
    };
    bool IsFileAdded(const PathKey& key) const;
    bool IsFileDeleted(const PathKey& key) const;
    bool IsFolderDeleted(const PathKey& key) const;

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
    template <class Value>
    friend class ChangeGroup;
    enum Group { kPatched, kAdded, kDeletedFiles, kAddedFolders, kDeletedFolders, kGroups };

    // A path in m_bytes, or one with no exact UTF-8 form at index `at` of m_odd.
    struct Text {
        std::uint64_t at = 0;
        std::uint32_t length = 0;  // of its UTF-8 form; kOddText for one in m_odd
    };
    static constexpr std::uint32_t kOddText = UINT32_MAX;
    static constexpr std::uint32_t kUsual = UINT32_MAX - 1;
    // An entry's path (a patched or added file's destination) and, for those two groups,
    // its second path: its length kUsual when that is the one made from the first.
    struct Entry {
        Text path;
        Text second;
    };

    Text Keep(const wxString& text);
    wxString TextOf(const Text& text) const;
    std::uint64_t HashOf(const Text& text) const;
    bool Matches(const Text& text, const PathKey& key) const;
    void Add(Group group, const wxString& path, const wxString* second);
    std::optional<std::size_t> FindFirst(Group group, const PathKey& key) const;
    wxString SecondOf(Group group, const Entry& entry) const;

    std::vector<Entry> m_groups[kGroups];
    std::string m_bytes;
    std::vector<wxString> m_odd;
    HashTable64<std::uint32_t> m_index[kGroups];  // path hash -> entry
};

template <class Value>
std::size_t ChangeGroup<Value>::size() const
{
    return m_list->m_groups[m_group].size();
}

template <class Value>
std::uint64_t ChangeGroup<Value>::HashOf(std::size_t index) const
{
    return m_list->HashOf(m_list->m_groups[m_group][index].path);
}

template <>
inline PatchedFileEntry ChangeGroup<PatchedFileEntry>::operator[](std::size_t index) const
{
    const auto& entry = m_list->m_groups[m_group][index];
    return {m_list->TextOf(entry.path), m_list->SecondOf(ChangeList::kPatched, entry)};
}

template <>
inline AddedFileEntry ChangeGroup<AddedFileEntry>::operator[](std::size_t index) const
{
    const auto& entry = m_list->m_groups[m_group][index];
    return {m_list->SecondOf(ChangeList::kAdded, entry), m_list->TextOf(entry.path)};
}

template <>
inline wxString ChangeGroup<wxString>::operator[](std::size_t index) const
{
    return m_list->TextOf(m_list->m_groups[m_group][index].path);
}
