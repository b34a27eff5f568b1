#pragma once

#include "interface/windows/KeyboardShortcutsDialogBase.h"

// The main window's shortcuts as a fixed reference table, grouped by empty rows; "Close"
// ends it with wxID_OK, the close box with wxID_CANCEL. GUI thread, modal.
class KeyboardShortcutsDialog final : public KeyboardShortcutsDialogBase {
public:
    explicit KeyboardShortcutsDialog(wxWindow* parent);

    // Removes every row, then appends the table's rows in order.
    void FillShortcutList();
    // Grows the window to show every row, as far as the screen's work area goes.
    void ShowAllRows();
    // A view that ends on a group's heading is made a row shorter, so the heading goes below.
    void EndViewBelowAShortcut();
    void AddShortcutRow(const wxString& name, const wxString& shortcut, const wxString& description);

protected:
    void OnClose(wxCommandEvent& event) override;
};
