#pragma once

#include <memory>

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListbook;
class wxTextCtrl;

// The first-run dialog's pages: Welcome, Updates (newsletter), Usage (reports opt-in)
// and Settings, in a list book over Back and Next.
class FirstTimeUseDialogBase : public wxDialog {
public:
    FirstTimeUseDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style);
    ~FirstTimeUseDialogBase() override;

protected:
    // The list book's pages, in order.
    enum Page { Welcome = 0, Updates = 1, Usage = 2, Settings = 3 };

    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnSubscribe(wxCommandEvent& event) { event.Skip(); }
    virtual void OnColorSchemeChanged(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBack(wxCommandEvent& event) { event.Skip(); }
    virtual void OnNext(wxCommandEvent& event) { event.Skip(); }

    wxListbook* m_MainListBook = nullptr;
    wxTextCtrl* m_pFirstNameText = nullptr;
    wxTextCtrl* m_pEmailText = nullptr;
    wxButton* m_pSignUpButton = nullptr;
    wxCheckBox* m_pAnalyticsCheck = nullptr;
    wxCheckBox* m_pAutoStartCheck = nullptr;
    wxCheckBox* m_pIntegrateCheck = nullptr;
    wxCheckBox* m_pTranslationsCheck = nullptr;
    wxCheckBox* m_pUpdateCheck = nullptr;
    wxChoice* m_pColorSchemeChoice = nullptr;
    wxChoice* m_pAccentChoice = nullptr;
    wxChoice* m_pLanguageChoice = nullptr;
    wxButton* m_pBackButton = nullptr;
    wxButton* m_pNextButton = nullptr;
};
