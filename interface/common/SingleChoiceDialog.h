#pragma once

#include <wx/choicdlg.h>

// A list of texts to pick one from: OK or a double click on a row (the list box, id 3000)
// takes the selected row and ends the dialog with OK. Known to the toolkit's class
// registry by its name, so it can be made by name through its default constructor
// (followed by Create). GUI thread.
class SingleChoiceDialog : public wxSingleChoiceDialog {
public:
    SingleChoiceDialog() = default;
    SingleChoiceDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                       const wxArrayString& choices);

private:
    wxDECLARE_DYNAMIC_CLASS(SingleChoiceDialog);
};
