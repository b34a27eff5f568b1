#pragma once

#include "interface/windows/KeyboardShortcutsDialogBase.h"

// The main window's shortcuts as a fixed reference table, grouped by empty rows; "Close"
// ends it with wxID_OK, the close box with wxID_CANCEL. GUI thread, modal.
class KeyboardShortcutsDialog final : public KeyboardShortcutsDialogBase {
public:
    explicit KeyboardShortcutsDialog(wxWindow* parent);

    // Removes every row, then appends the table's rows in order.
    void FillShortcutList();
    // Grows the window to show every row, as far as most of the work area's height goes.
    void ShowAllRows();
    // From one row's top to the next's, in pixels, once the rows are on the screen.
    int RowPitch() const;
    // How many rows the list's view shows whole.
    int WholeRowsShown() const;
    void AddShortcutRow(const wxString& name, const wxString& shortcut, const wxString& description);

protected:
    void OnClose(wxCommandEvent& event) override;
};
