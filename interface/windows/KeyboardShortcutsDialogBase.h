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
    static constexpr int kColumnWidths[] = {150, 150, 250};

    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

    wxDataViewListCtrl* m_ShortcutList = nullptr;
    wxButton* m_CloseButton = nullptr;
};
