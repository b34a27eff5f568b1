#include "interface/windows/FirstTimeUseDialogBase.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "core/app/Newsletter.h"
#include "core/common/Constants.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/DesktopIntegration.h"
#include "core/settings/FirstRunChoices.h"
#include "core/settings/SettingKeys.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "platform/ProgramFolder.h"

using DialogParts::T;

namespace {

wxStaticText* Text(wxWindow* parent, const char* text, int points, bool bold, const char* name = nullptr)
{
    auto* label = new wxStaticText(parent, wxID_ANY, T(text));
    label->SetFont(UiFont(points, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
    if (name)
        label->SetName(name);
    return label;
}

wxCheckBox* Check(wxWindow* parent, const char* text, bool bold, bool ticked, const char* name)
{
    auto* box = new wxCheckBox(parent, wxID_ANY, T(text), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               name);
    SetFontKeepingRoom(box, UiFont(11, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
    box->SetValue(ticked);
    return box;
}

wxHyperlinkCtrl* PrivacyLink(wxWindow* parent)
{
    auto* link = new wxHyperlinkCtrl(parent, wxID_ANY, T("We respect your privacy. Click to learn more."),
                                     FirstRunPrivacyPolicyAddress);
    link->SetToolTip(T("View our privacy policy."));
    link->SetFont(UiFont(11));
    link->SetNormalColour(wxColour("#0000FF"));
    link->SetHoverColour(wxColour("#0000FF"));
    link->SetVisitedColour(wxColour("#FF0000"));
    return link;
}

// Items are shown translated, or as they stand (the languages, each under its own name).
wxChoice* Choice(wxWindow* parent, std::initializer_list<const char*> items, const char* name, bool translated = false)
{
    wxArrayString labels;
    for (const char* item : items)
        labels.Add(translated ? wxGetTranslation(item) : wxString::FromUTF8(item));
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels, 0, wxDefaultValidator,
                                name);
    choice->SetFont(UiFont(11));
    return choice;
}

}  // namespace

FirstTimeUseDialogBase::FirstTimeUseDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                               const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "FirstTimeUseDialogBase")
{
    InitAppFrameBitmaps();
    SetIcons(LoadSettingsDialogIcons("FirstTimeUseDialogIcon"));
    const int border = FromDIP(5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_MainListBook = new wxListbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_DEFAULT, "MainListBook");
    m_MainListBook->AssignImageList(new wxImageList(48, 48));
    DialogParts::CentrePageTitles(m_MainListBook);
    auto column = [&](wxWindow* page) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        return sizer;
    };

    wxPanel* welcome = DialogParts::AddPage(m_MainListBook, wxTRANSLATE("Welcome"), "FirstTimeUseWelcome");
    {
        wxBoxSizer* sizer = column(welcome);
        // The greeting and its two lines as one block a third of the way down the page: a
        // welcome, not a form with nothing under it.
        sizer->AddStretchSpacer(1);
        // The program's picture beside the greeting, which starts at the left edge with the
        // text under it.
        auto* greeting = new wxBoxSizer(wxHORIZONTAL);
        const wxBitmap logo = LoadAppFrameBitmap("HarbellLogo");
        if (logo.IsOk())
            greeting->Add(new wxStaticBitmap(welcome, wxID_ANY, logo), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL,
                          3 * border);
        greeting->Add(Text(welcome, wxTRANSLATE("Welcome to Harbell!"), 18, true), 0, wxALIGN_CENTER_VERTICAL, 0);
        sizer->Add(greeting, 0, wxALL, border);
        sizer->AddSpacer(2 * border);  // the title stands apart from the section under it
        sizer->Add(Text(welcome, wxTRANSLATE("Getting started"), 11, true), 0, wxALL, border);
        for (const char* line : {wxTRANSLATE("Welcome to Harbell, the best way to create and restore your backups."),
                                 wxTRANSLATE("This wizard will help you configure Harbell and set up some default "
                                             "settings.")})
            sizer->Add(Text(welcome, line, 11, false), 0, wxALL, border);
        sizer->AddStretchSpacer(2);
    }

    wxPanel* updates = DialogParts::AddPage(m_MainListBook, wxTRANSLATE("Updates"), "FirstTimeUseNewsletter");
    {
        wxBoxSizer* sizer = column(updates);
        sizer->Add(Text(updates, wxTRANSLATE("Updates newsletter"), 11, true), 0, wxALL, border);
        // One column: the text, the fields, Sign up at their end and the privacy link under
        // them, all as wide as the text wraps.
        const int formWidth = FromDIP(520);
        wxStaticText* signup =
            Text(updates, "Signup to our updates newsletter to get details on new releases and bug fixes.", 11, false);
        signup->Wrap(formWidth);  // a page not shown yet is not measured again: keep within the page
        sizer->Add(signup, 0, wxALL, border);
        auto* grid = new wxFlexGridSizer(2, 0, 0);
        grid->AddGrowableCol(1);
        m_pFirstNameText = new wxTextCtrl(updates, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                          wxDefaultValidator, "FirstNameText");
        m_pFirstNameText->SetHint(T("First name"));
        m_pEmailText = new wxTextCtrl(updates, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, "EmailText");
        m_pEmailText->SetHint(T("Your email here"));
        // The first-name field's own label (the plain "Name" elsewhere is a column title).
        const std::pair<wxString, wxTextCtrl*> fields[] = {
            {DialogParts::TC("first-run sign-up field", "Name"), m_pFirstNameText}, {T("Email:"), m_pEmailText}};
        for (const auto& [label, field] : fields) {
            auto* text = new wxStaticText(updates, wxID_ANY, label);
            text->SetFont(UiFont(11));
            grid->Add(text, 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
            field->SetFont(UiFont(11));
            grid->Add(field, 1, wxALL | wxEXPAND, border);
        }
        auto* form = new wxBoxSizer(wxVERTICAL);
        form->Add(grid, 0, wxEXPAND, 0);
        m_pSignUpButton = DialogParts::Button(updates, "Sign up");
        m_pSignUpButton->SetName("SignUpButton");
        form->Add(m_pSignUpButton, 0, wxALL | wxALIGN_RIGHT, border);
        form->Add(PrivacyLink(updates), 0, wxALL, border);
        form->SetMinSize(wxSize(formWidth + 2 * border, -1));
        sizer->Add(form, 0, 0, 0);
    }

    wxPanel* usage = DialogParts::AddPage(m_MainListBook, wxTRANSLATE("Usage"), "FirstTimeUseUsage");
    {
        auto* outer = column(usage);
        wxScrolledWindow* scrolled = DialogParts::Scrolled(usage);
        outer->Add(scrolled, 1, wxEXPAND, 0);
        wxBoxSizer* sizer = column(scrolled);
        sizer->Add(Text(scrolled, wxTRANSLATE("Anonymous usage reporting"), 12, true), 0, wxALL, border);
        wxStaticText* explanation = Text(
            scrolled,
            wxTRANSLATE(
                "To help us improve your experience, you can opt in to send anonymous usage and error reports.\n\nYou "
                "can "
                "later turn this setting on or off from the settings window.\n\nAll data gathered is used strictly to "
                "improve your experience with Harbell and will never be used to identify or contact you."),
            11, false);
        explanation->Wrap(FromDIP(500));
        sizer->Add(explanation, 0, wxALL, border);
        m_pAnalyticsCheck = Check(scrolled, wxTRANSLATE("I want to help improve Harbell"), true,
                                  FirstRunChoices().EnableAnalytics, "AnalyticsCheck");
        sizer->Add(m_pAnalyticsCheck, 0, wxALL, border);
        sizer->Add(PrivacyLink(scrolled), 0, wxALL, border);
    }

    wxPanel* settings = DialogParts::AddPage(m_MainListBook, wxTRANSLATE("Settings"), "FirstTimeUseSettings");
    {
        const FirstRunChoices defaults;
        auto* outer = column(settings);
        wxScrolledWindow* scrolled = DialogParts::Scrolled(settings);
        outer->Add(scrolled, 1, wxEXPAND, 0);
        wxBoxSizer* sizer = column(scrolled);
        sizer->Add(Text(scrolled, wxTRANSLATE("Configure basic settings"), 12, true), 0, wxALL, border);
        sizer->Add(
            Text(scrolled,
                 wxTRANSLATE(
                     "We've configured some basic settings that should be fine for most users.\n\nYou're free to "
                     "modify them as you like:"),
                 11, false),
            0, wxALL, border);
        // Each heading stands apart from the group above it, nearer its own rows.
        const int groupGap = border;
        sizer->AddSpacer(groupGap);
        sizer->Add(Text(scrolled, "Integration", 11, true), 0, wxALL, border);
        m_pAutoStartCheck = Check(scrolled, "Launch Harbell minimized on start up.", false,
                                  defaults.AutoStartMinimized, "AutoStartCheck");
        m_pIntegrateCheck = Check(scrolled, "Integrate with the file manager.", false, defaults.IntegrateIntoFileManager,
                                  "IntegrateCheck");
        sizer->Add(m_pAutoStartCheck, 0, wxALL, border);
        sizer->Add(m_pIntegrateCheck, 0, wxALL, border);
        sizer->AddSpacer(groupGap);
        sizer->Add(Text(scrolled, "Updates", 11, true), 0, wxALL, border);
        m_pTranslationsCheck = Check(scrolled, "Automatically update translations. ( recommended )", false,
                                     defaults.AutomaticallyUpdateTranslations, "TranslationsCheck");
        m_pUpdateCheck = Check(scrolled, wxTRANSLATE("Check for new updates when Harbell starts. ( recommended )"),
                               false, defaults.RunUpdateCheckAtStart, "UpdateCheck");
        sizer->Add(m_pTranslationsCheck, 0, wxALL, border);
        sizer->Add(m_pUpdateCheck, 0, wxALL, border);
        m_pColorSchemeChoice =
            Choice(scrolled, {wxTRANSLATE("Light Grey"), wxTRANSLATE("White")}, "ColorSchemeChoice", true);
        m_pAccentChoice = Choice(scrolled,
                                 {wxTRANSLATE("Blue"), wxTRANSLATE("Green"), wxTRANSLATE("Lime"),
                                  wxTRANSLATE("Magenta"), wxTRANSLATE("Orange"), wxTRANSLATE("Pink")},
                                 "AccentChoice", true);
        m_pLanguageChoice = Choice(scrolled,
                                   {"(Use default language)", "English (United States)", "Deutsch", "Italiano",
                                    "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", "Fran\xC3\xA7" "ais"},
                                   "LanguageChoice");
        m_pLanguageChoice->SetString(0, _("(Use default language)"));
        m_pLanguageChoice->SetSelection(0);
        // Room between the longest language's name and the list's arrow, which would touch it.
        m_pLanguageChoice->SetMinSize(wxSize(m_pLanguageChoice->GetBestSize().x + FromDIP(12), -1));
        // Headings and form rows in one grid: the labels start where the headings do, the
        // language list under the colour scheme's, and the two colour lists are one width.
        int listWidth = 0;
        for (wxChoice* choice : {m_pColorSchemeChoice, m_pAccentChoice})
            listWidth = std::max(listWidth, choice->GetBestSize().x);
        for (wxChoice* choice : {m_pColorSchemeChoice, m_pAccentChoice})
            choice->SetMinSize(wxSize(listWidth, -1));
        auto* form = new wxGridBagSizer(border, 2 * border);  // rows as close as the check boxes
        const auto at = [](int row, int column) { return wxGBPosition(row, column); };
        form->Add(Text(scrolled, "Appearance", 11, true), at(0, 0), wxGBSpan(1, 4));
        form->Add(Text(scrolled, wxTRANSLATE("Color Scheme:"), 11, false), at(1, 0), wxDefaultSpan,
                  wxALIGN_CENTER_VERTICAL);
        form->Add(m_pColorSchemeChoice, at(1, 1), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        form->Add(Text(scrolled, "Accent:", 11, false), at(1, 2), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        form->Add(m_pAccentChoice, at(1, 3), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        form->Add(Text(scrolled, "Language", 11, true), at(2, 0), wxGBSpan(1, 4), wxTOP, groupGap);
        form->Add(Text(scrolled, "UI Language:", 11, false), at(3, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        form->Add(m_pLanguageChoice, at(3, 1), wxGBSpan(1, 3), wxALIGN_CENTER_VERTICAL);
        sizer->AddSpacer(groupGap);
        sizer->Add(form, 0, wxALL, border);
    }
    m_MainListBook->ChangeSelection(Welcome);
    const int edge = FromDIP(12);
    top->Add(m_MainListBook, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, edge);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_pBackButton = DialogParts::Button(this, "Back");
    m_pBackButton->SetName("BackButton");
    m_pNextButton = DialogParts::Button(this, "Next");
    m_pNextButton->SetName("NextButton");
    m_pNextButton->SetDefault();  // Next, then Finish: the step forward
    buttons->Add(m_pBackButton, 0, wxRIGHT, FromDIP(6));
    buttons->Add(m_pNextButton, 0, 0, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, edge);

    SetMinClientSize(FromDIP(wxSize(600, 500)));
    SetSizer(top);
    Fit();
    Centre(wxBOTH);
    DialogParts::GrowToContentWhenShown(this, true);

    Bind(wxEVT_UPDATE_UI, &FirstTimeUseDialogBase::OnUpdateUI, this);
    m_pSignUpButton->Bind(wxEVT_BUTTON, &FirstTimeUseDialogBase::OnSubscribe, this);
    m_pColorSchemeChoice->Bind(wxEVT_CHOICE, &FirstTimeUseDialogBase::OnColorSchemeChanged, this);
    m_pAccentChoice->Bind(wxEVT_CHOICE, &FirstTimeUseDialogBase::OnColorSchemeChanged, this);
    m_pBackButton->Bind(wxEVT_BUTTON, &FirstTimeUseDialogBase::OnBack, this);
    m_pNextButton->Bind(wxEVT_BUTTON, &FirstTimeUseDialogBase::OnNext, this);
}

FirstTimeUseDialogBase::~FirstTimeUseDialogBase()
{
    Unbind(wxEVT_UPDATE_UI, &FirstTimeUseDialogBase::OnUpdateUI, this);
    m_pSignUpButton->Unbind(wxEVT_BUTTON, &FirstTimeUseDialogBase::OnSubscribe, this);
    m_pColorSchemeChoice->Unbind(wxEVT_CHOICE, &FirstTimeUseDialogBase::OnColorSchemeChanged, this);
    m_pAccentChoice->Unbind(wxEVT_CHOICE, &FirstTimeUseDialogBase::OnColorSchemeChanged, this);
    m_pBackButton->Unbind(wxEVT_BUTTON, &FirstTimeUseDialogBase::OnBack, this);
    m_pNextButton->Unbind(wxEVT_BUTTON, &FirstTimeUseDialogBase::OnNext, this);
}
