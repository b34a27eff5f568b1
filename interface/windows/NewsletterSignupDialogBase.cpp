#include "interface/windows/NewsletterSignupDialogBase.h"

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
        // Text and hint start at the left, as in every other entry of the program.
        auto* text = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, name);
        text->SetFont(UiFont(11));
        text->SetHint(T(hint));
        return text;
    };
    // The first-name field's label, as the first-run window words it (the plain "Name"
    // elsewhere is a column title).
    auto* nameLabel = new wxStaticText(panel, wxID_ANY, DialogParts::TC("first-run sign-up field", "Name"));
    nameLabel->SetFont(UiFont(11));
    fields->Add(nameLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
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
    m_SignUp->SetDefault();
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
