#pragma once

#include <wx/string.h>

// Small platform questions that need no window. Any thread.

// Power actions need no token privilege here (the power layer asks the session
// manager), so there is nothing to enable: always true.
bool EnablePrivilege(const wxString& privilegeName);

// True when the machine has a non-loopback network connection (NetworkStatus::Get()).
bool IsNetworkConnected();

// "16x16", "24x24", "32x32", "48x48", "72x72", "256x256" or "300x300"; empty for other sizes.
wxString GetIconSizeFolder(int size);

// Program folder (from the executable, never the working directory) + size folder +
// "resources/" + name; a size without a folder reads "resources/" directly.
wxString GetResourceBitmapPath(const wxString& name, int size);
// The same from the 256 x 256 set, which callers scale to the size they need.
wxString GetScaledResourceBitmapPath(const wxString& name);
