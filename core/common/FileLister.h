#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Lists every file below a folder into the caller's array: full paths, depth first, in
// directory order (see WalkFiles for links, cycles and special files). Silent: folders
// that cannot be read contribute nothing. Any thread; one object per walk.
class FileLister {
public:
    FileLister(wxArrayString* files, const wxString& root) : m_pFiles(files), m_root(root) {}
    void Run();                                // lists m_root (a folder ending with '/')
    void ListFolder(const wxString& folder);  // a folder without the trailing '/'

private:
    wxArrayString* m_pFiles;
    wxString m_root;
};
