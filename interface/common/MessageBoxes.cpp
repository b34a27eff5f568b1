#include "interface/common/MessageBoxes.h"

#include <wx/intl.h>

void TranslateButtons(wxMessageDialogBase& box)
{
    box.SetYesNoCancelLabels(wxGetTranslation("Yes"), wxGetTranslation("No"), wxGetTranslation("Cancel"));
    box.SetOKLabel(wxGetTranslation("OK"));
}

int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    if (!(style & wxICON_NONE) && !(style & wxICON_MASK))
        style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
    TranslatedMessageDialog box(parent, message, caption, style);
    switch (box.ShowModal()) {
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_OK: return wxOK;
    default: return wxCANCEL;
    }
}
