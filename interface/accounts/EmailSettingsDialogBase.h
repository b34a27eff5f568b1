#pragma once

#include <wx/dataview.h>
#include <wx/dialog.h>

class wxButton;

// The generated layout of the "Email Report Settings" dialog: the account list with its
// tick column, the Add / Edit / Delete buttons beside it and the Save button below. Each
// handler lets the event go on; EmailSettingsDialog overrides them. GUI thread.
class EmailSettingsDialogBase : public wxDialog {
public:
    explicit EmailSettingsDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY,
                                     const wxString& title = wxGetTranslation("Email Report Settings"),
                                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                     long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~EmailSettingsDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnEditEmail(wxCommandEvent& event) { event.Skip(); }  // button and item activation
    virtual void OnAddEmail(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDeleteEmail(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }

    wxDataViewListCtrl* m_AccountList = nullptr;
    wxButton* m_AddEmail = nullptr;
    wxButton* m_EditEmail = nullptr;
    wxButton* m_DeleteEmail = nullptr;
    wxButton* m_Save = nullptr;

    static constexpr unsigned kTickColumn = 0;
    static constexpr unsigned kEmailColumn = 1;
};
