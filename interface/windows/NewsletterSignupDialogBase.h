#pragma once

#include <functional>
#include <memory>

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

// The generated layout of the newsletter sign-up: a bold headline, two lines of text, a
// row of first name and e-mail fields, then "Sign up" and "?". Each handler lets the event
// go on. GUI thread.
class NewsletterSignupDialogBase : public wxDialog {
public:
    NewsletterSignupDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style);
    ~NewsletterSignupDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnSubscribe(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPrivacyPolicy(wxCommandEvent& event) { event.Skip(); }

    wxTextCtrl* m_FirstName = nullptr;
    wxTextCtrl* m_Email = nullptr;
    wxButton* m_SignUp = nullptr;
    wxButton* m_Privacy = nullptr;
};
