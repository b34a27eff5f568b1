#include "interface/art/UiFonts.h"

#include <algorithm>

#include <wx/window.h>

#include <wx/settings.h>

wxFont UiFont(int points, wxFontWeight weight)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(points);
    font.SetWeight(weight);
    return font;
}

wxFont ListFont()
{
    return UiFont(12);
}

void SetFontKeepingRoom(wxWindow* control, const wxFont& font)
{
    const wxFont before = control->GetFont();
    const wxSize best = control->GetBestSize();
    control->SetFont(font);
    // The toolkit's controls are their text plus fixed parts (indicator, buttons,
    // padding): what the text grows by, the control grows by. A spin field's text is its
    // number, up to five digits.
    const wxString text = control->GetLabel() + "00000Xg";
    int oldWidth = 0, oldHeight = 0, newWidth = 0, newHeight = 0;
    control->GetTextExtent(text, &oldWidth, &oldHeight, nullptr, nullptr, &before);
    control->GetTextExtent(text, &newWidth, &newHeight, nullptr, nullptr, &font);
    const wxSize room(best.x + std::max(0, newWidth - oldWidth), best.y + std::max(0, newHeight - oldHeight));
    const wxSize min = control->GetMinSize();
    control->SetMinSize(wxSize(std::max(min.x, room.x), std::max(min.y, room.y)));
}
