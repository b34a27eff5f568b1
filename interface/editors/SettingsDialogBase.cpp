#include "interface/editors/SettingsDialogBase.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

namespace {

constexpr int kPageImageSize = 48;

wxStaticText* Text(wxWindow* parent, const wxString& text, const wxFont& font)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    label->SetFont(font);
    return label;
}

wxStaticText* Heading(wxWindow* parent, const wxString& text)
{
    return Text(parent, text, UiFont(11, wxFONTWEIGHT_BOLD));
}

wxCheckBox* Check(wxWindow* parent, const wxString& caption, const char* name)
{
    auto* box = new wxCheckBox(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, name);
    SetFontKeepingRoom(box, UiFont(11));
    return box;
}

wxButton* FlatButton(wxWindow* parent, const wxString& caption, const char* name)
{
    auto* button = new DialogParts::BorderlessButton(parent, caption, 0, name);
    return button;
}

// Items are shown translated, or as they stand (the languages, each under its own name).
wxChoice* Choice(wxWindow* parent, std::initializer_list<const char*> texts, const char* name, bool translated = false)
{
    wxArrayString items;
    for (const char* text : texts)
        items.Add(translated ? wxGetTranslation(text) : wxString::FromUTF8(text));
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, items, 0,
                                wxDefaultValidator, name);
    choice->SetFont(UiFont(11));
    return choice;
}

wxDirPickerCtrl* FolderPicker(wxWindow* parent, const char* name)
{
    auto* picker = new wxDirPickerCtrl(parent, wxID_ANY, wxEmptyString, wxGetTranslation("Select a folder"),
                                       wxDefaultPosition, wxDefaultSize,
                                       wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST, wxDefaultValidator, name);
    return picker;
}

wxSpinCtrl* Spin(wxWindow* parent, int max, const char* name)
{
    auto* spin = new wxSpinCtrl(parent, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 0, max, 0, name);
    SetFontKeepingRoom(spin, UiFont(11));
    // Never narrower than the toolkit draws its field and both buttons.
    const wxSize room = spin->GetMinSize();
    spin->SetMinSize(wxSize(std::max(room.x, parent->ConvertDialogToPixels(wxSize(70, -1)).x), room.y));
    return spin;
}

// A group: heading, then its controls below in `body`.
wxBoxSizer* Group(wxWindow* page, wxSizer* pageSizer, const wxString& heading)
{
    pageSizer->Add(Heading(page, heading), 0, wxLEFT | wxRIGHT | wxTOP, page->FromDIP(10));
    auto* body = new wxBoxSizer(wxVERTICAL);
    auto* indented = new wxBoxSizer(wxHORIZONTAL);
    indented->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT, page->FromDIP(12));
    pageSizer->Add(indented, 0, wxEXPAND | wxLEFT, page->FromDIP(8));
    return body;
}

wxFlexGridSizer* Grid(int columns, int gap)
{
    return new wxFlexGridSizer(columns, gap, gap);
}

// Gives `controls` (the first controls of rows in different groups) the width of the
// widest, so what follows them in their rows starts at one place.
void SameWidth(const std::vector<wxWindow*>& controls)
{
    // The toolkit measures a control in its new font only once shown: a label by its text
    // in its font, any other control by the room its font was given.
    int widest = 0;
    for (wxWindow* control : controls) {
        widest = std::max(widest, control->GetEffectiveMinSize().x);
        if (dynamic_cast<wxStaticText*>(control))
            widest = std::max(widest, control->GetTextExtent(control->GetLabel()).x);
    }
    for (wxWindow* control : controls)
        control->SetMinSize(wxSize(widest, -1));
}

}  // namespace

SettingsDialogBase::SettingsDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("SettingsDialogIcon"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    top->Add(m_Panel, 1, wxEXPAND | wxALL, FromDIP(12));

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->SetMinSize(FromDIP(wxSize(700, 480)));
    m_Listbook = new wxListbook(m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_DEFAULT, "MainListbook");
    auto* images = new wxImageList(kPageImageSize, kPageImageSize, true);
    m_Listbook->AssignImageList(images);
    DialogParts::CentrePageTitles(m_Listbook);
    panelSizer->Add(m_Listbook, 1, wxEXPAND | wxALL, FromDIP(5));

    BuildGeneralPage();
    BuildInterfacePage();
    BuildLogsPage();
    BuildSecurityPage();
    BuildNotificationsPage();
    // The page list is as tall as its pictures and titles, so it shows them all without a
    // scroll bar when the screen has the room.
    wxListView* pageList = m_Listbook->GetListView();
    const int listHeight = pageList->GetViewRect().GetBottom() + 1 + pageList->GetSize().y -
                           pageList->GetClientSize().y + FromDIP(4);
    m_Listbook->SetMinSize(wxSize(-1, listHeight));

    // Reset apart at the start; Cancel, then Save, at the end, as the desktop orders them.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_Reset = FlatButton(m_Panel, wxGetTranslation("Reset"), "Reset");
    buttons->Add(m_Reset, 0, wxALL, FromDIP(5));
    buttons->AddStretchSpacer();
    m_Cancel = FlatButton(m_Panel, wxGetTranslation("Cancel"), "Cancel");
    m_Save = FlatButton(m_Panel, wxGetTranslation("Save"), "Save");
    for (wxButton* button : {m_Cancel, m_Save})
        buttons->Add(button, 0, wxALL, FromDIP(5));
    m_Save->SetDefault();
    panelSizer->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(5));
    m_Panel->SetSizer(panelSizer);

    SetSizer(top);
    SetName("SettingsDialogBase");
    // The window takes the size the largest page's whole content needs, within the
    // screen's work area; on a smaller screen the pages scroll.
    std::vector<wxWindow*> areas;
    for (size_t page = 0; page < m_Listbook->GetPageCount(); ++page)
        for (wxWindow* child : m_Listbook->GetPage(page)->GetChildren())
            if (dynamic_cast<wxScrolledWindow*>(child) && child->GetSizer()) {
                child->SetMinSize(child->GetSizer()->CalcMin() + FromDIP(wxSize(24, 0)));  // and a scroll bar
                areas.push_back(child);
            }
    Fit();
    for (wxWindow* area : areas)
        area->SetMinSize(wxDefaultSize);
    const wxRect area = DialogParts::ScreenRoom(this);
    wxSize wanted = GetSize();
    wanted.DecTo(area.GetSize());
    SetSize(wanted);
    Centre(wxBOTH);
    RegisterAndRestore(m_Listbook);
    RegisterAndRestore(this);

    Bind(wxEVT_UPDATE_UI, &SettingsDialogBase::OnUpdateUI, this);
    m_Clean->Bind(wxEVT_BUTTON, &SettingsDialogBase::OnClearTempFolder, this);
    m_ColorScheme->Bind(wxEVT_CHOICE, &SettingsDialogBase::OnColorSchemeChanged, this);
    m_Accent->Bind(wxEVT_CHOICE, &SettingsDialogBase::OnColorSchemeChanged, this);
    m_Language->Bind(wxEVT_CHOICE, &SettingsDialogBase::OnLanguageChanged, this);
    m_Generate->Bind(wxEVT_BUTTON, &SettingsDialogBase::OnGeneratePassword, this);
    m_EmailSettings->Bind(wxEVT_BUTTON, &SettingsDialogBase::OnEmailSettings, this);
    m_Save->Bind(wxEVT_BUTTON, &SettingsDialogBase::OnSave, this);
    m_Cancel->Bind(wxEVT_BUTTON, &SettingsDialogBase::OnCancel, this);
    m_Reset->Bind(wxEVT_BUTTON, &SettingsDialogBase::OnReset, this);
}

SettingsDialogBase::~SettingsDialogBase()
{
    SaveAndUnregister(m_Listbook);  // while the dialog is whole
    SaveAndUnregister(this);
    Unbind(wxEVT_UPDATE_UI, &SettingsDialogBase::OnUpdateUI, this);
    m_Clean->Unbind(wxEVT_BUTTON, &SettingsDialogBase::OnClearTempFolder, this);
    m_ColorScheme->Unbind(wxEVT_CHOICE, &SettingsDialogBase::OnColorSchemeChanged, this);
    m_Accent->Unbind(wxEVT_CHOICE, &SettingsDialogBase::OnColorSchemeChanged, this);
    m_Language->Unbind(wxEVT_CHOICE, &SettingsDialogBase::OnLanguageChanged, this);
    m_Generate->Unbind(wxEVT_BUTTON, &SettingsDialogBase::OnGeneratePassword, this);
    m_EmailSettings->Unbind(wxEVT_BUTTON, &SettingsDialogBase::OnEmailSettings, this);
    m_Save->Unbind(wxEVT_BUTTON, &SettingsDialogBase::OnSave, this);
    m_Cancel->Unbind(wxEVT_BUTTON, &SettingsDialogBase::OnCancel, this);
    m_Reset->Unbind(wxEVT_BUTTON, &SettingsDialogBase::OnReset, this);
}

wxScrolledWindow* SettingsDialogBase::AddPage(const wxString& title, const wxString& image)
{
    auto* page = new wxPanel(m_Listbook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);

    auto* band = new wxPanel(page);
    band->SetBackgroundColour(wxColour(255, 255, 255));
    auto* bandSizer = new wxBoxSizer(wxHORIZONTAL);
    // At the left edge, where the groups' headings start.
    // A size above the groups' headings: the page's title, not one more group.
    bandSizer->Add(Text(band, title, UiFont(13, wxFONTWEIGHT_BOLD)), 0, wxLEFT | wxTOP | wxBOTTOM, FromDIP(8));
    band->SetSizer(bandSizer);
    pageSizer->Add(band, 0, wxEXPAND, 0);

    auto* area = new wxScrolledWindow(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    area->SetScrollRate(5, 5);
    area->SetSizer(new wxBoxSizer(wxVERTICAL));
    pageSizer->Add(area, 1, wxEXPAND, 0);
    page->SetSizer(pageSizer);

    wxImageList* images = m_Listbook->GetImageList();
    const wxBitmap bitmap = LoadAppFrameBitmap(image);
    const int index = bitmap.IsOk() ? images->Add(bitmap) : -1;
    m_Listbook->AddPage(page, title, false, index);
    return area;
}

void SettingsDialogBase::BuildGeneralPage()
{
    wxScrolledWindow* page = AddPage(wxGetTranslation("General"), "BasicSettings");
    wxSizer* sizer = page->GetSizer();
    const int gap = FromDIP(5);

    wxBoxSizer* group = Group(page, sizer, wxGetTranslation("Integration"));
    m_AutoStart = Check(page, wxGetTranslation("Launch Harbell minimized on start up."), "AutoStart");
    m_Integrate = Check(page, wxGetTranslation("Integrate with the file manager."), "Integrate");
    group->Add(m_AutoStart, 0, wxALL, gap);
    group->Add(m_Integrate, 0, wxALL, gap);

    group = Group(page, sizer, wxGetTranslation("Temporary files"));
    group->Add(Text(page, wxGetTranslation("Harbell stores temporary files here:"), UiFont(11)), 0, wxALL, gap);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_TempFolder = FolderPicker(page, "TempFolder");
    row->Add(m_TempFolder, 1, wxALL | wxALIGN_CENTER_VERTICAL, gap);
    m_TempBrowse = DialogParts::FlatPickerButton(m_TempFolder);
    row->Add(m_TempBrowse, 0, wxALL | wxALIGN_CENTER_VERTICAL, gap);
    auto* clean = new DialogParts::BorderlessButton(page, wxGetTranslation("clean"), 0, "Clean");
    clean->SetLeastWidth(ConvertDialogToPixels(wxSize(40, -1)).x);  // and wider for a longer label
    m_Clean = clean;
    m_Clean->SetToolTip(wxGetTranslation("Delete temporary files"));
    row->Add(m_Clean, 0, wxALL | wxALIGN_CENTER_VERTICAL, gap);
    group->Add(row, 0, wxEXPAND | wxRIGHT, FromDIP(10));

    group = Group(page, sizer, wxGetTranslation("Updates"));
    m_UpdateTranslations =
        Check(page, wxGetTranslation("Automatically update translations. ( recommended )"), "UpdateTranslations");
    m_UpdateCheck = Check(page, wxGetTranslation("Run update check when Harbell starts. ( recommended )"),
                          "UpdateCheck");
    group->Add(m_UpdateTranslations, 0, wxALL, gap);
    group->Add(m_UpdateCheck, 0, wxALL, gap);

    group = Group(page, sizer, wxGetTranslation("Usage reporting"));
    m_Analytics = Check(page,
                        wxGetTranslation("Help improve Harbell by automatically sending anonymous usage "
                                         "statistics and crash reports."),
                        "Analytics");
    group->Add(m_Analytics, 0, wxALL, gap);
}

void SettingsDialogBase::BuildInterfacePage()
{
    wxScrolledWindow* page = AddPage(wxGetTranslation("Interface"), "UserInterface");
    wxSizer* sizer = page->GetSizer();
    const int gap = FromDIP(5);

    wxBoxSizer* group = Group(page, sizer, wxGetTranslation("Prompts"));
    wxFlexGridSizer* grid = Grid(2, 0);
    m_AskBackupCreate = Check(page, wxGetTranslation("Ask before creating a backup"), "AskBackupCreate");
    m_AskBackupRestore = Check(page, wxGetTranslation("Ask before restoring a backup"), "AskBackupRestore");
    m_AskBackupDelete = Check(page, wxGetTranslation("Ask before deleting a backup"), "AskBackupDelete");
    m_AskJobDelete = Check(page, wxGetTranslation("Prompt before deleting a job"), "AskJobDelete");
    for (wxCheckBox* box : {m_AskBackupCreate, m_AskBackupRestore, m_AskBackupDelete, m_AskJobDelete})
        grid->Add(box, 0, wxALL, gap);
    group->Add(grid);

    group = Group(page, sizer, wxGetTranslation("Windows"));
    grid = Grid(2, 0);
    m_AlwaysOnTop = Check(page, wxGetTranslation("Stay on top of all other windows."), "AlwaysOnTop");
    m_OddEvenRows = Check(page, wxGetTranslation("Use alternating colors for odd/even rows."), "OddEvenRows");
    m_GettingStarted = Check(page, wxGetTranslation("Show getting started tutorial"), "GettingStarted");
    for (wxCheckBox* box : {m_AlwaysOnTop, m_OddEvenRows, m_GettingStarted})
        grid->Add(box, 0, wxALL, gap);
    group->Add(grid);
    // Both groups' second columns start at one place.
    SameWidth({m_AskBackupCreate, m_AskBackupDelete, m_AlwaysOnTop, m_GettingStarted});

    group = Group(page, sizer, wxGetTranslation("Appearance"));
    grid = new wxFlexGridSizer(3, gap, FromDIP(20));  // rows as close as the check boxes'
    grid->AddGrowableCol(2);
    m_ColorScheme = Choice(page, {wxTRANSLATE("Light Grey"), wxTRANSLATE("White")}, "ColorScheme", true);
    m_Accent = Choice(page,
                      {wxTRANSLATE("Blue"), wxTRANSLATE("Green"), wxTRANSLATE("Lime"), wxTRANSLATE("Magenta"),
                       wxTRANSLATE("Orange"), wxTRANSLATE("Pink")},
                      "Accent", true);
    wxWindow* schemeLabel = Text(page, wxGetTranslation("Color scheme:"), UiFont(11));
    grid->Add(schemeLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_ColorScheme);
    grid->AddStretchSpacer();
    grid->Add(Text(page, wxGetTranslation("Accent:"), UiFont(11)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_Accent);
    grid->AddStretchSpacer();
    group->Add(grid, 0, wxEXPAND | wxALL, gap);

    group = Group(page, sizer, wxGetTranslation("Language"));
    grid = new wxFlexGridSizer(2, gap, FromDIP(20));
    m_Language = Choice(page,
                        {"(Use default language)", "English (United States)", "Deutsch", "Italiano", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
                         "Fran\xC3\xA7" "ais"},
                        "Language");
    m_Language->SetString(0, _("(Use default language)"));
    m_Language->SetSelection(0);
    wxWindow* languageLabel = Text(page, wxGetTranslation("UI Language:"), UiFont(11));
    grid->Add(languageLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_Language);
    group->Add(grid, 0, wxALL, gap);
    // The three choices start at one place, and are one width.
    SameWidth({schemeLabel, languageLabel});
    // Room between the longest language's name and the list's arrow, which would touch it.
    m_Language->SetMinSize(wxSize(m_Language->GetEffectiveMinSize().x + FromDIP(12), -1));
    SameWidth({m_ColorScheme, m_Accent, m_Language});
}

void SettingsDialogBase::BuildLogsPage()
{
    wxScrolledWindow* page = AddPage(wxGetTranslation("Logs"), "SettingsLogging");
    wxSizer* sizer = page->GetSizer();
    const int gap = FromDIP(5);

    wxBoxSizer* group = Group(page, sizer, wxGetTranslation("Files"));
    group->Add(Text(page, wxGetTranslation("Harbell stores log files here:"), UiFont(11)), 0, wxALL, gap);
    m_LogsFolder = FolderPicker(page, "LogsFolder");
    m_LogsFolder->SetFont(UiFont(11));
    auto* logsRow = new wxBoxSizer(wxHORIZONTAL);
    logsRow->Add(m_LogsFolder, 1, wxALL | wxALIGN_CENTER_VERTICAL, gap);
    m_LogsBrowse = DialogParts::FlatPickerButton(m_LogsFolder);
    logsRow->Add(m_LogsBrowse, 0, wxALL | wxALIGN_CENTER_VERTICAL, gap);
    group->Add(logsRow, 0, wxEXPAND);

    const struct {
        const char* heading;
        const char* label;
        const char* caption;
        int max;
        wxString unitText;
        const char* name;
        wxSpinCtrl** spin;
        wxStaticText** unit;
    } kLimits[] = {
        {wxTRANSLATE("Log history"), wxTRANSLATE("Log files older than a set number of days can be auto deleted."),
         wxTRANSLATE("Delete logs older than:"), 10000, wxPLURAL("days", "days", 0), "DeleteOlder", &m_DeleteOlder,
         &m_DeleteOlderUnit},
        {wxTRANSLATE("Log size"), wxTRANSLATE("Log files larger than a set size can be auto deleted."),
         wxTRANSLATE("Delete logs larger than:"), 100000, "MB", "DeleteLarger", &m_DeleteLarger, &m_DeleteLargerUnit},
    };
    std::vector<wxWindow*> captions;
    std::vector<wxWindow*> spins;
    std::vector<wxSizerItem*> hintIndents;
    for (const auto& limit : kLimits) {
        group = Group(page, sizer, wxGetTranslation(limit.heading));
        group->Add(Text(page, wxGetTranslation(limit.label), UiFont(11)), 0, wxALL, gap);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        *limit.spin = Spin(page, limit.max, limit.name);
        spins.push_back(*limit.spin);
        captions.push_back(Text(page, wxGetTranslation(limit.caption), UiFont(11)));
        row->Add(captions.back(), 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
        row->Add(*limit.spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
        *limit.unit = Text(page, limit.unitText, UiFont(11));
        row->Add(*limit.unit, 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
        group->Add(row);
        // What 0 means, under the field in a quiet face: help, not a warning.
        auto* hintRow = new wxBoxSizer(wxHORIZONTAL);
        hintIndents.push_back(hintRow->AddSpacer(0));
        hintRow->Add(Text(page, wxGetTranslation("Set this to 0 to ignore."), UiFont(10)), 0, wxLEFT | wxRIGHT, gap);
        group->Add(hintRow, 0, wxBOTTOM, gap);
    }
    SameWidth(captions);  // both spin fields start at one place
    SameWidth(spins);     // and end at one place
    for (wxSizerItem* indent : hintIndents)  // the hints start where the fields do
        indent->AssignSpacer(wxSize(captions.front()->GetMinSize().x + 2 * gap, 0));
    ShowLogUnits();
}

void SettingsDialogBase::ShowLogUnits()
{
    const wxString days = wxPLURAL("days", "days", static_cast<unsigned>(m_DeleteOlder->GetValue()));
    if (m_DeleteOlderUnit->GetLabel() != days) {
        m_DeleteOlderUnit->SetLabel(days);
        m_DeleteOlderUnit->GetContainingSizer()->Layout();
    }
}

void SettingsDialogBase::BuildSecurityPage()
{
    wxScrolledWindow* page = AddPage(wxGetTranslation("Security"), "Security");
    wxSizer* sizer = page->GetSizer();
    const int gap = FromDIP(5);

    wxBoxSizer* group = Group(page, sizer, wxGetTranslation("Password generator"));
    // Labels and fields in one grid, unframed as the Encryption group below.
    wxFlexGridSizer* form = new wxFlexGridSizer(2, gap, FromDIP(20));
    wxArrayString lengths;
    for (int length = 4; length <= 20; ++length)
        lengths.Add(wxString::Format("%d", length));
    // Sixteen characters of every class: a strong password from the first click.
    m_PasswordLength = new wxComboBox(page, wxID_ANY, "16", wxDefaultPosition, wxDefaultSize, lengths,
                                      wxCB_READONLY, wxDefaultValidator, "PasswordLength");
    m_PasswordLength->SetFont(UiFont(11));
    m_PasswordLength->SetSelection(16 - 4);
    wxStaticText* lengthLabel = Text(page, wxGetTranslation("Password length:"), UiFont(11));
    form->Add(lengthLabel, 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_PasswordLength, 0, wxALIGN_CENTER_VERTICAL);
    auto* classRow = new wxBoxSizer(wxHORIZONTAL);
    m_Letters = Check(page, wxGetTranslation("A-z"), "ClassLetters");
    m_Lower = Check(page, wxGetTranslation("a-z"), "ClassLower");
    m_Digits = Check(page, wxGetTranslation("0-9"), "ClassDigits");
    m_Symbols = Check(page, wxGetTranslation("!%@#"), "ClassSymbols");
    for (wxCheckBox* check : {m_Letters, m_Lower, m_Digits, m_Symbols})
        classRow->Add(check, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
    for (wxCheckBox* check : {m_Letters, m_Digits, m_Symbols})
        check->SetValue(true);
    form->Add(Text(page, wxGetTranslation("Characters:"), UiFont(11)), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(classRow, 0, wxALIGN_CENTER_VERTICAL);
    // What each short caption holds, under the boxes in the quiet face of the other hints:
    // "A-z" takes in both cases, so it is not read as the upper-case twin of "a-z".
    m_ClassesHint = Text(page, wxGetTranslation("A-z: A to Z and a to z; a-z: a to z only; 0-9: digits; !%@#: symbols."),
                         UiFont(10));
    m_ClassesHint->SetName("ClassesHint");
    form->AddSpacer(0);
    form->Add(m_ClassesHint, 0);
    m_Generated = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "GeneratedPassword");
    m_Generated->SetFont(UiFont(11));
    // As wide as the password fields it may be copied into.
    const int fieldWidth = ConvertDialogToPixels(wxSize(100, -1)).x;
    m_Generate = FlatButton(page, wxGetTranslation("GENERATE SECURE PASSWORD"), "Generate");
    // The field and the button that fills it share one width, so neither dwarfs the other.
    const int blockWidth = std::max(fieldWidth, m_Generate->GetBestSize().x);
    m_Generated->SetMinSize(wxSize(blockWidth, -1));
    m_Generate->SetMinSize(wxSize(blockWidth, -1));
    auto* resultRow = new wxBoxSizer(wxHORIZONTAL);
    resultRow->Add(m_Generated, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    resultRow->Add(m_Generate, 0, wxEXPAND);  // as tall as the field it fills
    wxStaticText* generatedLabel = Text(page, wxGetTranslation("Generated password:"), UiFont(11));
    form->Add(generatedLabel, 0, wxALIGN_CENTER_VERTICAL);
    form->Add(resultRow, 0, wxALIGN_CENTER_VERTICAL);
    group->Add(form, 0, wxALL, gap);

    group = Group(page, sizer, wxGetTranslation("Encryption"));
    group->Add(Text(page, wxGetTranslation("Encryption method: AES 256-Bit"), UiFont(11)), 0, wxALL, gap);
    m_EnableEncryption = Check(page, wxGetTranslation("Enable encryption"), "EnableEncryption");
    group->Add(m_EnableEncryption, 0, wxALL, gap);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, gap, FromDIP(20));
    m_Password = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(fieldWidth, -1),
                                wxTE_PASSWORD, wxDefaultValidator, "Password");
    m_RepeatPassword = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(fieldWidth, -1),
                                      wxTE_PASSWORD, wxDefaultValidator, "RepeatPassword");
    m_Password->SetFont(UiFont(11));
    m_RepeatPassword->SetFont(UiFont(11));
    m_PasswordLabel = Text(page, wxGetTranslation("Password:"), UiFont(11));
    m_RepeatPasswordLabel = Text(page, wxGetTranslation("Repeat password:"), UiFont(11));
    grid->Add(m_PasswordLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_Password);
    grid->Add(m_RepeatPasswordLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_RepeatPassword);
    group->Add(grid, 0, wxALL, gap);
    // The fields of both groups start at one place.
    SameWidth({lengthLabel, generatedLabel, m_PasswordLabel, m_RepeatPasswordLabel});
    // A warning, read before encryption is ticked: in the text's colour beside the warning
    // picture, never greyed with the fields.
    m_PasswordNote = Text(page, wxGetTranslation("Note: Don't forget or misplace this password, it is used to decrypt your backups."),
                          UiFont(11, wxFONTWEIGHT_SEMIBOLD).Italic());
    m_PasswordNote->SetName("PasswordNote");
    auto* noteRow = new wxBoxSizer(wxHORIZONTAL);
    noteRow->Add(new wxStaticBitmap(page, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_MENU)), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    noteRow->Add(m_PasswordNote, 0, wxALIGN_CENTER_VERTICAL);
    group->Add(noteRow, 0, wxALL, gap);
}

void SettingsDialogBase::BuildNotificationsPage()
{
    wxScrolledWindow* page = AddPage(wxGetTranslation("Notifications"), "NotificationsPage");
    wxSizer* sizer = page->GetSizer();
    const int gap = FromDIP(5);

    wxBoxSizer* group = Group(page, sizer, wxGetTranslation("Email notifications"));
    group->Add(Text(page, wxGetTranslation("Send me an email when:"), UiFont(11)), 0, wxALL, gap);
    wxFlexGridSizer* grid = Grid(2, 0);
    m_MailSuccess = Check(page, wxGetTranslation("A job succeeds"), "MailSuccess");
    m_MailFailure = Check(page, wxGetTranslation("A job fails"), "MailFailure");
    grid->Add(m_MailSuccess, 0, wxALL, gap);
    grid->Add(m_MailFailure, 0, wxALL, gap);
    group->Add(grid);
    // Where the mails go, right under when they are sent.
    m_EmailSettings = FlatButton(page, wxGetTranslation("Configure email settings"), "EmailSettings");
    group->Add(m_EmailSettings, 0, wxALL, gap);

    // A heading as the page's others, not one more row of the group above.
    group = Group(page, sizer, wxGetTranslation("Attachments"));
    m_AttachReport = Check(page, wxGetTranslation("Attach detailed report"), "AttachReport");
    group->Add(m_AttachReport, 0, wxALL, gap);

    group = Group(page, sizer, wxGetTranslation("Desktop notifications"));
    m_SilentMode = Check(page, wxGetTranslation("Silent mode"), "SilentMode");
    m_FadeNotifications = Check(page, wxGetTranslation("Fade notifications dialog"), "FadeNotifications");
    // Each box with what it does under it, from where its text starts, in a quiet face: the
    // short captions alone leave that open.
    for (auto [box, help] : {std::pair{m_SilentMode, wxTRANSLATE("Mute all notifications")},
                             std::pair{m_FadeNotifications, wxTRANSLATE("Fade the notifications dialog when complete")}}) {
        box->SetToolTip(wxGetTranslation(help));
        group->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, gap);
        auto* helpRow = new wxBoxSizer(wxHORIZONTAL);
        // The box's own room before its text: its mark and the spacing after it.
        helpRow->AddSpacer(gap + std::max(0, box->GetBestSize().x - box->GetTextExtent(box->GetLabel()).x));
        helpRow->Add(Text(page, wxGetTranslation(help), UiFont(10)), 0, wxBOTTOM, gap);
        group->Add(helpRow);
    }
}
