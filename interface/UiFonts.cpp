#include "interface/UiFonts.h"

#include <wx/settings.h>

wxFont UiFont(int points, wxFontWeight weight)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(points);
    font.SetWeight(weight);
    return font;
}
