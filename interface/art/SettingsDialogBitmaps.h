#pragma once

#include <wx/iconbndl.h>
#include <wx/string.h>

// The settings dialogs' picture set. Registers it with the toolkit's resources once per
// process (later calls do nothing). GUI thread.
void InitSettingsDialogBaseBitmaps();

// The five sizes "<prefix>16x16" ... "<prefix>256x256" of the set as one icon bundle;
// sizes that are missing are left out.
wxIconBundle LoadSettingsDialogIcons(const wxString& prefix);
