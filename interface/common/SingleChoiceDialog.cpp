#include "interface/common/SingleChoiceDialog.h"

// The registry names wxDialog as the base: the dialog is a dialog to whoever makes it by name.
wxIMPLEMENT_DYNAMIC_CLASS(SingleChoiceDialog, wxDialog);

SingleChoiceDialog::SingleChoiceDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                                       const wxArrayString& choices)
{
    Create(parent, message, caption, choices);
}
