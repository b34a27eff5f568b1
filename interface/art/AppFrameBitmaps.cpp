#include "interface/art/AppFrameBitmaps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/icon.h>
#include <wx/xrc/xh_bmp.h>
#include <wx/xrc/xmlres.h>

#include "resources/EmbeddedPictures.h"

namespace {

const char kPrefix[] = "XRC_resource/";
const char kSetName[] = "AppFrame_interface_bitmaps$";
const char kDocumentTag[] = "interface_AppFrame_interface_bitmaps.xrc";

// The source-path tag of each group, as the file images have always been named.
wxString GroupTag(const wxString& group)
{
    if (group == "icons")
        return ".._resources_";
    if (group == "toolbars")
        return "resources_toolbars_";
    if (group == "jobs")
        return "resources_jobs_";
    if (group == "progress")
        return "resources_progress_";
    if (group == "mainlistbook")
        return "resources_mainlistbook_48x48_";
    return "resources_ribbon_48x48_";
}

wxString MemoryName(const EmbeddedPicture& picture)
{
    return wxString(kSetName) + GroupTag(picture.Group) + picture.Name + ".bmp";
}

bool g_Loaded = false;

}  // namespace

void InitAppFrameBitmaps()
{
    if (g_Loaded)
        return;
    g_Loaded = true;
    // Windows shown before the main window (the first-run window) load pictures too.
    wxXmlResource::Get()->AddHandler(new wxBitmapXmlHandler);

    // Only add a memory handler when the file system cannot open memory files yet.
    wxMemoryFSHandler::AddFile(wxString(kPrefix) + "dummy_file", wxString("dummy one"));
    wxFileSystem fileSystem;
    wxFSFile* probe = fileSystem.OpenFile(wxString("memory:") + kPrefix + "dummy_file");
    wxMemoryFSHandler::RemoveFile(wxString(kPrefix) + "dummy_file");
    if (probe)
        delete probe;
    else
        wxFileSystem::AddHandler(new wxMemoryFSHandler);

    std::vector<const EmbeddedPicture*> sorted;
    for (const EmbeddedPicture& picture : EmbeddedPictures())
        sorted.push_back(&picture);
    std::sort(sorted.begin(), sorted.end(), [](const EmbeddedPicture* a, const EmbeddedPicture* b) {
        return std::strcmp(a->Name, b->Name) < 0;
    });

    wxString document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\">\n";
    for (const EmbeddedPicture* picture : sorted) {
        wxMemoryFSHandler::AddFileWithMimeType(wxString(kPrefix) + MemoryName(*picture), picture->Data,
                                               picture->Size, "image/bmp");
        document += wxString::Format("  <object class=\"wxBitmap\" name=\"%s\">%s</object>\n", picture->Name,
                                     MemoryName(*picture));
    }
    document += "</resource>\n";
    const wxString documentName = wxString(kPrefix) + kSetName + kDocumentTag;
    const wxScopedCharBuffer utf8 = document.utf8_str();
    wxMemoryFSHandler::AddFileWithMimeType(documentName, utf8.data(), utf8.length(), "text/xml");
    wxXmlResource::Get()->Load("memory:" + documentName);
}

wxBitmap LoadAppFrameBitmap(const wxString& name)
{
    InitAppFrameBitmaps();
    return wxXmlResource::Get()->LoadBitmap(name);
}

wxIconBundle LoadAppIcons()
{
    wxIconBundle icons;
    for (const char* name : {"AppIcon16x16", "AppIcon32x32", "AppIcon64x64", "AppIcon128x128", "AppIcon256x256"}) {
        wxIcon icon;
        icon.CopyFromBitmap(LoadAppFrameBitmap(name));
        if (icon.IsOk())
            icons.AddIcon(icon);
    }
    return icons;
}
