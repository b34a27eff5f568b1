#include "interface/windows/AboutDialogBase.h"

#include <algorithm>
#include <utility>

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "core/app/AnalyticsManager.h"
#include "core/common/Constants.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "platform/Launcher.h"

const char* const AboutDialogBase::kWebsite = "https://www.harbell.example/";
const char* const AboutDialogBase::kSupportAddress = "support@harbell.example";
const char* const AboutDialogBase::kTranslationPage = "https://www.harbell.example/translate/";

namespace {

const char kLegalNotice[] = wxTRANSLATE("© 2026 The Harbell developers");

// The translators of the interface languages, in the order the Credits page lists them.
const struct {
    const char* Language;
    std::initializer_list<const char*> Translators;
} kTranslations[] = {
    {wxTRANSLATE("German:"), {"Anna Weber", "Jonas Keller"}},
    {wxTRANSLATE("Italian:"), {"Marco Ferri"}},
    {wxTRANSLATE("Russian:"), {"Irina Volkova"}},
    {wxTRANSLATE("French:"), {"Claire Martin", "Luc Bernard"}},
};

wxStaticText* Text(wxWindow* parent, const wxString& text, wxFontWeight weight = wxFONTWEIGHT_NORMAL,
                   const char* name = "staticText")
{
    auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, name);
    label->SetFont(UiFont(11, weight));
    return label;
}

wxHyperlinkCtrl* Link(wxWindow* parent, const wxString& label, const wxString& target, const char* name)
{
    auto* link = new wxHyperlinkCtrl(parent, wxID_ANY, label, target, wxDefaultPosition, wxDefaultSize,
                                     wxBORDER_NONE | wxHL_ALIGN_LEFT | wxHL_CONTEXTMENU, name);
    link->SetFont(UiFont(11));
    return link;
}

}  // namespace

AboutDialogBase::AboutDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "AboutDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("AboutDlgIcon"));
    const int border = FromDIP(5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_Notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "MainNotebook");
    m_Notebook->SetFont(UiFont(11));

    // "About": the logo beside the facts, the legal notice under them.
    auto* aboutPage = new wxPanel(m_Notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "AboutPage");
    auto* aboutSizer = new wxBoxSizer(wxVERTICAL);
    // Straight on the page: a frame of its own inside the tab's would be a second border.
    wxWindow* inside = aboutPage;
    // The controls keep 5 px of border each: 12 px from the tab's edge with the 7 around them.
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(inside, wxID_ANY, LoadAppFrameBitmap("HarbellLogo"), wxDefaultPosition,
                                wxDefaultSize, 0, "Logo"),
             0, wxALL, border);
    m_Version = Text(inside, wxEmptyString, wxFONTWEIGHT_NORMAL, "Version");
    m_BuiltOn = Text(inside, wxEmptyString, wxFONTWEIGHT_NORMAL, "BuiltOn");
    const std::pair<wxWindow*, wxWindow*> rows[] = {
        {Text(inside, wxGetTranslation("Version:")), m_Version},
        {Text(inside, wxGetTranslation("Built on:")), m_BuiltOn},
        {Text(inside, wxGetTranslation("Website:")), Link(inside, kWebsite, kWebsite, "Website")},
        {Text(inside, wxGetTranslation("Support:")),
         Link(inside, kSupportAddress, wxString("mailto:") + kSupportAddress, "Support")},
    };
    // Every row as tall as the tallest (a link stands taller than a text): evenly spaced
    // rows, each centred on its line, held by a strut in a column of no width.
    int tallest = 0;
    for (const auto& [label, value] : rows)
        tallest = std::max({tallest, label->GetBestSize().y, value->GetBestSize().y});
    auto* facts = new wxFlexGridSizer(3, FromDIP(6), 0);
    facts->AddGrowableCol(2);
    for (const auto& [label, value] : rows) {
        facts->Add(0, tallest);
        facts->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        facts->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(6));
    }
    // The program's name heads the facts, the first thing the page says.
    auto* named = new wxBoxSizer(wxVERTICAL);
    auto* name = new wxStaticText(inside, wxID_ANY, wxGetTranslation("Harbell"), wxDefaultPosition, wxDefaultSize, 0,
                                  "ProgramName");
    name->SetFont(UiFont(18, wxFONTWEIGHT_BOLD));
    named->Add(name, 0, wxBOTTOM, FromDIP(10));
    named->Add(facts, 0, wxEXPAND, 0);
    row->Add(named, 1, wxALIGN_CENTER_VERTICAL | wxALL, border);
    content->Add(row, 1, wxEXPAND, 0);
    auto* noticeRow = new wxBoxSizer(wxHORIZONTAL);
    noticeRow->AddStretchSpacer();
    // The notice in the body's weight: quieter than the facts above it.
    noticeRow->Add(Text(inside, wxGetTranslation(kLegalNotice), wxFONTWEIGHT_NORMAL, "LegalNotice"), 0, wxALL, border);
    noticeRow->AddStretchSpacer();
    content->Add(noticeRow, 0, wxEXPAND, 0);
    aboutSizer->Add(content, 1, wxEXPAND | wxALL, FromDIP(7));
    aboutPage->SetSizer(aboutSizer);
    m_Notebook->AddPage(aboutPage, wxGetTranslation("About"), true);

    // "Credits": the translators, scrolled when the window is small, the button under them.
    auto* creditsPage = new wxPanel(m_Notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                    "CreditsPage");
    auto* creditsSizer = new wxBoxSizer(wxVERTICAL);
    m_Credits = new wxScrolledWindow(creditsPage, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(300, 200)),
                                     wxHSCROLL | wxVSCROLL, "CreditsList");
    m_Credits->SetScrollRate(5, 5);
    auto* list = new wxBoxSizer(wxVERTICAL);
    list->Add(Text(m_Credits, wxGetTranslation("We'd like to thank the following people for their contributions:")),
              0, wxALL, border);
    // The heading starts where the sentence above and the columns below do.
    list->Add(Text(m_Credits, wxGetTranslation("Translations:"), wxFONTWEIGHT_BOLD), 0, wxLEFT | wxRIGHT | wxTOP,
              border);
    list->Add(new wxStaticLine(m_Credits), 0, wxEXPAND | wxALL, border);
    // The languages two a row, each name under its language's heading, so the whole list
    // shows at once in the window's first size.
    auto* languages = new wxFlexGridSizer(2, wxSize(4 * border, 0));
    languages->AddGrowableCol(0, 1);
    languages->AddGrowableCol(1, 1);
    for (const auto& language : kTranslations) {
        auto* block = new wxBoxSizer(wxVERTICAL);
        block->Add(Text(m_Credits, wxGetTranslation(language.Language), wxFONTWEIGHT_BOLD), 0, wxALL, border);
        // Each name indented under its language: a list without hand-made bullets.
        for (const char* translator : language.Translators) {
            auto* line = new wxBoxSizer(wxHORIZONTAL);
            line->AddSpacer(FromDIP(12));
            line->Add(Text(m_Credits, wxString::FromUTF8(translator)), 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
            block->Add(line);
        }
        languages->Add(block, 0, wxEXPAND);
    }
    list->Add(languages, 0, wxEXPAND);
    m_Credits->SetSizer(list);
    // Room for the list, and for a horizontal scroll bar under it in a narrow window.
    const int scrollBar = std::max(0, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, m_Credits));
    m_Credits->SetMinSize(wxSize(FromDIP(300), std::max(FromDIP(200), list->CalcMin().y + scrollBar)));
    creditsSizer->Add(m_Credits, 1, wxEXPAND | wxALL, border);
    auto* suggestRow = new wxBoxSizer(wxHORIZONTAL);
    suggestRow->AddStretchSpacer();
    m_SuggestTranslation = DialogParts::Button(creditsPage, "Suggest Translation");
    m_SuggestTranslation->SetName("SuggestTranslation");
    suggestRow->Add(m_SuggestTranslation, 0, wxALL, border);
    suggestRow->AddStretchSpacer();
    creditsSizer->Add(suggestRow, 0, wxEXPAND, 0);
    creditsPage->SetSizer(creditsSizer);
    m_Notebook->AddPage(creditsPage, wxGetTranslation("Credits"), false);

    top->Add(m_Notebook, 1, wxEXPAND | wxALL, border);
    auto* okRow = new wxBoxSizer(wxHORIZONTAL);
    okRow->AddStretchSpacer();
    m_Ok = DialogParts::Button(this, "OK");
    m_Ok->SetName("OK");
    m_Ok->SetDefault();
    okRow->Add(m_Ok, 0, wxALL, border);
    top->Add(okRow, 0, wxEXPAND, 0);

    SetSizer(DialogParts::WithWindowBorder(this, top));
    SetSize(ConvertDialogToPixels(wxSize(500, -1)).x, -1);
    Fit();
    Centre(wxBOTH);

    m_SuggestTranslation->Bind(wxEVT_BUTTON, &AboutDialogBase::OnSuggestTranslation, this);
    m_Ok->Bind(wxEVT_BUTTON, &AboutDialogBase::OnOk, this);
    m_Ok->Bind(wxEVT_ENTER_WINDOW, &AboutDialogBase::OnOkMouseEnter, this);
    m_Ok->Bind(wxEVT_LEAVE_WINDOW, &AboutDialogBase::OnOkMouseLeave, this);
}

AboutDialogBase::~AboutDialogBase()
{
    m_SuggestTranslation->Unbind(wxEVT_BUTTON, &AboutDialogBase::OnSuggestTranslation, this);
    m_Ok->Unbind(wxEVT_BUTTON, &AboutDialogBase::OnOk, this);
    m_Ok->Unbind(wxEVT_ENTER_WINDOW, &AboutDialogBase::OnOkMouseEnter, this);
    m_Ok->Unbind(wxEVT_LEAVE_WINDOW, &AboutDialogBase::OnOkMouseLeave, this);
}
