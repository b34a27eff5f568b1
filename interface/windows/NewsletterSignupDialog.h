#pragma once

#include "interface/windows/NewsletterSignupDialogBase.h"

// The way an answer comes back to a window: the window clears `Done` when it goes, so a
// late answer is dropped. Used on the GUI thread only.
struct NewsletterReply {
    std::function<void(bool subscribed)> Done;
};

// The newsletter sign-up window of the ribbon. "Sign up" is enabled while both fields hold
// text; it posts the form on a worker (the window waits, busy, and cannot be closed
// meanwhile), shows whether it worked and then ends with wxID_OK. "?" opens the privacy
// policy in the desktop's browser. GUI thread, modal.
class NewsletterSignupDialog final : public NewsletterSignupDialogBase {
public:
    explicit NewsletterSignupDialog(wxWindow* parent);
    ~NewsletterSignupDialog() override;
    bool IsSigningUp() const { return m_SigningUp; }

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnSubscribe(wxCommandEvent& event) override;
    void OnPrivacyPolicy(wxCommandEvent& event) override;

private:
    void OnClose(wxCloseEvent& event);
    void FinishSignup(bool subscribed);

    bool m_SigningUp = false;
    std::shared_ptr<NewsletterReply> m_Reply = std::make_shared<NewsletterReply>();
};

// Posts the sign-up on a worker; `reply->Done` gets the outcome on the GUI thread. False,
// with nothing sent, when no worker could start.
bool StartNewsletterSignup(const std::shared_ptr<NewsletterReply>& reply, const wxString& email,
                           const wxString& firstName);
// Tells the user whether the sign-up worked, in a message box without parent.
void ShowNewsletterOutcome(bool subscribed);
