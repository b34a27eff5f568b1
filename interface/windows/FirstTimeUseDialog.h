#pragma once

#include <memory>

#include <wx/dialog.h>

#include "core/settings/FirstRunChoices.h"
#include "interface/windows/NewsletterSignupDialog.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxHyperlinkCtrl;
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

// The dialog a new user goes through once before the main window opens. Finish stores
// the choices, writes or removes the autostart entry and registers or removes the file
// manager module; a colour choice is stored at once. GUI thread.
class FirstTimeUseDialog : public FirstTimeUseDialogBase {
public:
    explicit FirstTimeUseDialog(wxWindow* parent);
    ~FirstTimeUseDialog() override;
    bool IsSigningUp() const { return m_SigningUp; }

    void ApplyColorScheme();
    FirstRunChoices ReadChoices() const;

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnSubscribe(wxCommandEvent& event) override;
    void OnColorSchemeChanged(wxCommandEvent& event) override;
    void OnBack(wxCommandEvent& event) override;
    void OnNext(wxCommandEvent& event) override;

private:
    void Finish();

    bool m_SigningUp = false;
    std::shared_ptr<NewsletterReply> m_Reply = std::make_shared<NewsletterReply>();
};
