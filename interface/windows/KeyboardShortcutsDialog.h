#pragma once

#include <wx/dialog.h>

class wxButton;
class wxDataViewListCtrl;

// The generated layout of "Keyboard Shortcuts": a read-only list of name, shortcut and
// description above a centred "Close". Its geometry is kept between openings. The handler
// lets the event go on. GUI thread.
class KeyboardShortcutsDialogBase : public wxDialog {
public:
    KeyboardShortcutsDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                const wxSize& size, long style);
    ~KeyboardShortcutsDialogBase() override;

protected:
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

    wxDataViewListCtrl* m_ShortcutList = nullptr;
    wxButton* m_CloseButton = nullptr;
};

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
