#include "core/common/ChooserDefaults.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

wxString ChooserFolder(const wxString& current)
{
    // A relative path would be read against the working folder, the very place to avoid.
    if (!current.empty() && wxIsAbsolutePath(current)) {
        if (wxDirExists(current))
            return current;
        wxString named = current;
        while (named.length() > 1 && named.EndsWith("/"))
            named.RemoveLast();  // a missing folder: the one that holds it
        const wxString folder = wxFileName(named).GetPath();
        if (!folder.empty() && wxDirExists(folder))
            return folder;
    }
    return wxGetHomeDir();
}

wxString AllFilesWildcard()
{
    // "*.*" lists only names with a dot in them.
    return wxGetTranslation("All files (*.*)") + "|*";
}
