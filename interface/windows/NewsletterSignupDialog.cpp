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
#include "platform/Launcher.h"

using DialogParts::T;

NewsletterSignupDialogBase::NewsletterSignupDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                       const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "NewsletterSignupDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("NewsletterSignupDialogIcon"));
    const int border = FromDIP(5);

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(DialogParts::Bold(panel, "Join our newsletter"), 0, wxALL, border);
    rows->Add(DialogParts::Label(panel, "Signup to our updates newsletter to get details on new releases and bug fixes."),
              0, wxALL, border);
    rows->Add(DialogParts::Label(panel, "We promise we won't over-stuff your inbox, and of course you can unsubscribe "
                                        "whenever you like."),
              0, wxALL, border);

    auto* fields = new wxFlexGridSizer(1, 4, 0, 0);
    fields->AddGrowableCol(1, 1);
    fields->AddGrowableCol(3, 1);
    auto field = [&](const char* hint, const char* name) {
        auto* text = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_CENTRE,
                                    wxDefaultValidator, name);
        text->SetFont(UiFont(11));
        text->SetHint(T(hint));
        return text;
    };
    fields->Add(DialogParts::Label(panel, "Name"), 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
    m_FirstName = field("First name", "FirstName");
    fields->Add(m_FirstName, 1, wxALL | wxEXPAND, border);
    fields->Add(DialogParts::Label(panel, "Email:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
    m_Email = field("Your email here", "Email");
    fields->Add(m_Email, 1, wxALL | wxEXPAND, border);
    rows->Add(fields, 0, wxEXPAND, 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    m_SignUp = new DialogParts::BorderlessButton(panel, T("Sign up"), 0, "SignUp");
    m_SignUp->SetMinSize(m_SignUp->GetBestSize() + FromDIP(wxSize(16, 6)));
    buttons->Add(m_SignUp, 0, wxALL, border);
    m_Privacy = new DialogParts::BorderlessButton(panel, "?", wxBU_EXACTFIT, "Privacy");
    m_Privacy->SetMinSize(m_Privacy->GetBestSize() + FromDIP(wxSize(12, 6)));
    m_Privacy->SetToolTip(T("We're committed to protecting your privacy. Click to view our privacy policy."));
    buttons->Add(m_Privacy, 0, wxALL, border);
    rows->Add(buttons, 0, wxEXPAND, 0);

    panel->SetSizer(DialogParts::WithWindowBorder(panel, rows));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel, 1, wxEXPAND, 0);
    SetSizerAndFit(top);
    Centre(wxBOTH);

    Bind(wxEVT_UPDATE_UI, &NewsletterSignupDialogBase::OnUpdateUI, this);
    m_SignUp->Bind(wxEVT_BUTTON, &NewsletterSignupDialogBase::OnSubscribe, this);
    m_Privacy->Bind(wxEVT_BUTTON, &NewsletterSignupDialogBase::OnPrivacyPolicy, this);
}

NewsletterSignupDialogBase::~NewsletterSignupDialogBase()
{
    Unbind(wxEVT_UPDATE_UI, &NewsletterSignupDialogBase::OnUpdateUI, this);
    m_SignUp->Unbind(wxEVT_BUTTON, &NewsletterSignupDialogBase::OnSubscribe, this);
    m_Privacy->Unbind(wxEVT_BUTTON, &NewsletterSignupDialogBase::OnPrivacyPolicy, this);
}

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
    wxMessageDialog message(nullptr,
                            subscribed ? T("Newsletter Subscription Successful!") : T("Newsletter Subscription Failed!"),
                            " ", wxOK | wxCENTRE | (subscribed ? wxICON_INFORMATION : wxICON_ERROR));
    message.SetExtendedMessage(subscribed
                                   ? T("You should receive additional details.")
                                   : T("Sorry, we couldn't subscribe you to our newsletter. Please try again later."));
    message.ShowModal();
}
