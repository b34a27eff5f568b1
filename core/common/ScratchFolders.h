#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

// Scratch folders of backups, restores, tests and imports. They live only inside
// Harbell's own temp folder, and removal never touches anything outside one:
//
//   Harbell's temp folder for a TempFolder value v:
//     - v is empty or not absolute     -> GetDefaultTempFolder()  (<system temp>HarbellTemp/)
//     - v's last component is "HarbellTemp" -> v, with a trailing '/'
//     - anything else (e.g. "/data/tmp")    -> v + "/HarbellTemp/"
//   So a user-chosen folder such as /home/u or / is never the folder that gets emptied,
//   and a value without a trailing separator never makes sibling folders.
//
//   A scratch folder is <Harbell's temp folder> + 20 random letters a-z + '/', mode 0700.
//
// The TempFolder value comes from the settings store, which sits above this library:
// the settings layer installs a provider once (SetTempFolderProvider); until then, and
// whenever the provider returns the empty text, the default temp folder is used.

using TempFolderProvider = std::function<wxString()>;
void SetTempFolderProvider(TempFolderProvider provider);  // any thread; an empty function removes it
wxString GetHarbellTempFolder(const wxString& tempFolderSetting);
wxString GetHarbellTempFolder();  // for the provider's current value

// Creates the folder (missing levels with mode 0700) and checks that it is a real folder
// of this user that nobody else can write to (group and other bits are cleared); false
// when it is a link, belongs to another user or cannot be made.
bool PrepareOwnFolder(const wxString& folder);

// Makes a fresh scratch folder and stores its path (ending in '/') in `holder`, after
// removing the scratch folder the holder named before. Returns the same path. A name
// already taken is never reused or removed: new letters are drawn instead. When the
// folder cannot be made (no space, Harbell's temp folder is a link or belongs to
// another user) the path is still returned and names no folder, so the caller's first
// file operation in it fails. Throws std::runtime_error only when the random source fails.
wxString CreateTempWorkFolder(wxString& holder);

// Removes a folder with everything below it, silently. Only folders that lie inside a
// folder named "HarbellTemp" (checked on the resolved path, so a link cannot lead out)
// are removed; the text names nothing, names something else, or fails -> false.
bool RemoveFolderTree(const wxString& folder);

// The temp-folder clean-up: removes every scratch folder (20 letters a-z) in Harbell's
// temp folder for `tempFolderSetting`, leaving any other entry alone, then the temp folder
// itself when it is empty. Folders this process made and still uses (made by
// CreateTempWorkFolder, not yet removed by RemoveFolderTree) stay: a task may have started
// while the clean-up runs. Returns the number of scratch folders removed.
size_t RemoveScratchFolders(const wxString& tempFolderSetting);

// While it lives, the scratch folders its thread makes are made inside `folder` (a
// scratch folder itself, ending with '/') instead of directly in Harbell's temp folder,
// so that a task's folders can be told apart and removed together. Nests.
class ScopedScratchParent {
public:
    // The folder set for the calling thread; empty when none is. A thread that works for
    // another passes it on by making its own ScopedScratchParent of it.
    static wxString Current();
    explicit ScopedScratchParent(const wxString& folder);
    ~ScopedScratchParent();
    ScopedScratchParent(const ScopedScratchParent&) = delete;
    ScopedScratchParent& operator=(const ScopedScratchParent&) = delete;

private:
    wxString m_Previous;
};

// Removes the scratch folders directly in Harbell's temp folder that hold a regular file
// `markerName` whose whole content is `markerText`. Returns their paths. The caller makes
// sure that no live task still uses one.
std::vector<wxString> RemoveMarkedScratchFolders(const wxString& markerName, const std::string& markerText);
