#pragma once

#include "interface/windows/KeyboardShortcutsDialogBase.h"

// The main window's shortcuts as a fixed reference table, grouped by empty rows; "Close"
// ends it with wxID_OK, the close box with wxID_CANCEL. GUI thread, modal.
class KeyboardShortcutsDialog final : public KeyboardShortcutsDialogBase {
public:
    explicit KeyboardShortcutsDialog(wxWindow* parent);

    // Removes every row, then appends the table's rows in order.
    void FillShortcutList();
    void AddShortcutRow(const wxString& name, const wxString& shortcut, const wxString& description);

protected:
    void OnClose(wxCommandEvent& event) override;
};
