#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

// The main window's picture set: every compiled-in picture is placed in the memory
// file system under "XRC_resource/AppFrame_interface_bitmaps$<tag>" and named by one
// XRC document, which is loaded into wxXmlResource. Runs once per process (later
// calls do nothing); the XRC bitmap handler must be registered first. GUI thread.
void InitAppFrameBitmaps();

// A picture of the set by name (InitAppFrameBitmaps first); an invalid bitmap when the
// name is unknown.
wxBitmap LoadAppFrameBitmap(const wxString& name);

// The five application icons "AppIcon16x16" ... "AppIcon256x256" as one bundle.
wxIconBundle LoadAppIcons();
