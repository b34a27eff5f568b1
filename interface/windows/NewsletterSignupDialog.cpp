#include "interface/windows/NewsletterSignupDialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "core/app/AnalyticsManager.h"
#include "core/app/Newsletter.h"
#include "core/common/Constants.h"
#include "core/common/DetachedThread.h"
#include "core/foundation/GuiDispatcher.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/MessageBoxes.h"
#include "platform/Launcher.h"

using DialogParts::T;

NewsletterSignupDialog::NewsletterSignupDialog(wxWindow* parent)
    : NewsletterSignupDialogBase(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_SignUp);
    ApplyAccentBackground(m_Privacy);
    Refresh(true);
    DialogParts::GrowToContentWhenShown(this);
    Bind(wxEVT_CLOSE_WINDOW, &NewsletterSignupDialog::OnClose, this);
    m_Reply->Done = [this](bool subscribed) { FinishSignup(subscribed); };
    AnalyticsManager::Get().SendScreenview("Signup Dialog");
}

NewsletterSignupDialog::~NewsletterSignupDialog()
{
    m_Reply->Done = nullptr;
    if (m_SigningUp)
        wxEndBusyCursor();
}

void NewsletterSignupDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    m_SignUp->Enable(!m_SigningUp && !m_FirstName->IsEmpty() && !m_Email->IsEmpty());
}

void NewsletterSignupDialog::OnSubscribe(wxCommandEvent& event)
{
    if (m_SigningUp)
        return;
    AnalyticsManager::Get().SendEvent("Signup Dialog - Subscribe Button", "Usage");
    const wxString email = m_Email->GetValue();
    const wxString firstName = m_FirstName->GetValue();
    m_SigningUp = true;
    wxBeginBusyCursor();
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_FirstName, m_Email, m_SignUp, m_Privacy})
        control->Disable();
    // The request has time limits of its own; the window waits for its answer.
    if (!StartNewsletterSignup(m_Reply, email, firstName))
        FinishSignup(false);
}

void NewsletterSignupDialog::FinishSignup(bool subscribed)
{
    if (!m_SigningUp)
        return;
    m_SigningUp = false;
    wxEndBusyCursor();
    ShowNewsletterOutcome(subscribed);
    EndModal(wxID_OK);
}

void NewsletterSignupDialog::OnPrivacyPolicy(wxCommandEvent& event)
{
    wxBusyCursor busy;
    Launcher::Get().Open(PrivacyPolicyAddress);
}

// While the request runs the window stays: its answer is shown before it ends.
void NewsletterSignupDialog::OnClose(wxCloseEvent& event)
{
    if (m_SigningUp && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

bool StartNewsletterSignup(const std::shared_ptr<NewsletterReply>& reply, const wxString& email,
                           const wxString& firstName)
{
    return StartDetachedThread("Newsletter sign-up", [reply, email, firstName] {
        const bool subscribed = SubscribeToNewsletter(email, firstName);
        GuiDispatcher::Get().Post([reply, subscribed] {
            if (reply->Done)
                reply->Done(subscribed);
        });
    });
}

void ShowNewsletterOutcome(bool subscribed)
{
    TranslatedMessageDialog message(nullptr,
                            subscribed ? T("Newsletter Subscription Successful!") : T("Newsletter Subscription Failed!"),
                            " ", wxOK | wxCENTRE | (subscribed ? wxICON_INFORMATION : wxICON_ERROR));
    message.SetExtendedMessage(subscribed
                                   ? T("You should receive additional details.")
                                   : T("Sorry, we couldn't subscribe you to our newsletter. Please try again later."));
    message.ShowModal();
}
