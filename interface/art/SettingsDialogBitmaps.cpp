#include "interface/art/SettingsDialogBitmaps.h"

#include <wx/icon.h>

#include "interface/art/AppFrameBitmaps.h"

// The program's pictures are one compiled-in set; the settings dialogs' pictures are part of it.
void InitSettingsDialogBaseBitmaps()
{
    InitAppFrameBitmaps();
}

wxIconBundle LoadSettingsDialogIcons(const wxString& prefix)
{
    wxIconBundle icons;
    for (const int size : {16, 32, 64, 128, 256}) {
        const wxBitmap bitmap = LoadAppFrameBitmap(wxString::Format("%s%dx%d", prefix, size, size));
        if (!bitmap.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        icons.AddIcon(icon);
    }
    return icons;
}
