#pragma once

#include <wx/dialog.h>

class wxListCtrl;

// "Keyboard Shortcuts": the main window's shortcuts, keys and what each does, in the
// order of the accelerator table; Close ends it. GUI thread, modal.
class KeyboardShortcutsDialog final : public wxDialog {
public:
    explicit KeyboardShortcutsDialog(wxWindow* parent);

private:
    wxListCtrl* m_List = nullptr;
};
