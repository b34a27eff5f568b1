#pragma once

#include <vector>

#include <wx/string.h>

// Lists the folders of a tree, depth first, each folder before what lies below it, in
// the order the directory returns its entries. Folders are given relative to the
// tree's root with '/' between parts and no trailing separator. A link, even to a folder,
// is no folder and is never entered; a folder already on the current walk path (a bind
// mount) is not entered again. A folder that cannot be read contributes nothing below it.
class FolderScanner {
public:
    // Every folder below `root` (ending with '/').
    static std::vector<wxString> ListAll(const wxString& root);
};
