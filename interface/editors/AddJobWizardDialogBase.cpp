#include "interface/editors/AddJobWizardDialogBase.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "core/app/AnalyticsManager.h"
#include "core/jobs/JobManager.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/editors/SourcesListControls.h"
#include "platform/Clock.h"

namespace {

struct TypeTile {
    const char* Picture;
    const char* Name;
    const char* CheckName;
};
constexpr TypeTile kTypeTiles[5] = {{"ImagesJobType", "Images", "ImagesCheck"},
                                    {"AudioJobType", "Audio", "AudioCheck"},
                                    {"VideoJobType", "Video", "VideoCheck"},
                                    {"DocumentsTypeJob", "Documents", "DocumentsCheck"},
                                    {"OtherTypeJob", "Other", "OtherCheck"}};

// The page's "Advanced" button at its bottom: under a stretch space on a page of fixed
// rows. A page whose rows stretch fills itself; a stretch space there would count as
// one more stretching row, and the page would ask for its room once more.
wxButton* AddAdvanced(wxWizardPageSimple* page, wxSizer* column, const char* name, bool rowsStretch = false)
{
    if (!rowsStretch)
        column->AddStretchSpacer();
    // Flat, as the wizard's foot buttons below it; what it opens is said beside it.
    wxButton* button = DialogParts::Button(page, "Advanced");
    button->SetName(name);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, page->FromDIP(5));
    wxStaticText* note = DialogParts::Label(page, "Opens the job editor, with schedules, filters and remote storage.");
    note->SetName(wxString(name) + "Note");
    note->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    // One line in English beside the button; a longer translation takes a second line, not
    // more width than the page has.
    note->Wrap(page->FromDIP(520));
    row->Add(note, 0, wxALL | wxALIGN_CENTER_VERTICAL, page->FromDIP(5));
    column->Add(row, 0, wxEXPAND, 0);
    return button;
}

// The item of `parent` (or of a sizer inside it) that holds `child`.
wxSizerItem* ItemHolding(wxSizer* parent, wxSizer* child)
{
    if (!parent)
        return nullptr;
    for (wxSizerItem* item : parent->GetChildren()) {
        if (item->GetSizer() == child)
            return item;
        if (wxSizerItem* inner = ItemHolding(item->GetSizer(), child))
            return inner;
    }
    return nullptr;
}

}  // namespace

AddJobWizardDialogBase::AddJobWizardDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                               const wxPoint& pos, long style)
{
    InitAppFrameBitmaps();
    Create(parent, id, title, LoadAppFrameBitmap("Add-Job-Wizard-Left-Image_1"), pos, style);
    SetName("AddJobWizardDialogBase");
    const int border = FromDIP(5);
    // A page with its own picture, a column and a bold heading at its top.
    wxBoxSizer* column = nullptr;
    auto newPage = [&](const char* picture, const char* stepName, const char* heading, const char* headingName) {
        auto* page = new wxWizardPageSimple(this, nullptr, nullptr, LoadAppFrameBitmap(picture));
        m_Pages.push_back(page);
        column = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(column);
        // Where the page stands in the run and what it is about, above what it asks.
        auto* step = new wxStaticText(
            page, wxID_ANY,
            wxString::Format(DialogParts::T("Step %d of %d: %s"), int(m_Pages.size()), 3, DialogParts::T(stepName)),
            wxDefaultPosition, wxDefaultSize, 0, "StepText");
        step->SetFont(UiFont(11));
        step->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        column->Add(step, 0, wxLEFT | wxRIGHT | wxTOP, border);
        wxStaticText* text = DialogParts::Bold(page, heading);
        text->SetName(headingName);
        column->Add(text, 0, wxALL, border);
        return page;
    };

    // Basics
    m_pBasicsPage = newPage("Add-Job-Wizard-Left-Image_1", wxTRANSLATE("Basics"), "Title", "BasicsHeading");
    {
        wxWizardPageSimple* page = m_pBasicsPage;
        m_pTitleText = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, "TitleText");
        m_pTitleText->SetFont(UiFont(11));
        column->Add(m_pTitleText, 0, wxALL | wxEXPAND, border);
        column->Add(DialogParts::Bold(page, "Description"), 0, wxALL, border);
        // Framed like the title field: on the page's white the field itself would not show.
        wxWindow* description =
            DialogParts::FramedEditor(page, page->ConvertDialogToPixels(wxSize(-1, 50)), m_pDescriptionText);
        m_pDescriptionText->SetName("DescriptionText");
        // A few lines high: a description is a line or two, the job's type follows below.
        column->Add(description, 0, wxALL | wxEXPAND, border);
        column->Add(DialogParts::Bold(page, "What are you backing up?"), 0, wxALL, border);
        // Three tiles a row, of one width: the page keeps the wizard's width.
        auto* grid = new wxGridSizer(0, 3, 0, FromDIP(16));
        for (int type = 0; type < 5; ++type) {
            m_TypeChecks[type] = new wxCheckBox(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                                 wxDefaultValidator, kTypeTiles[type].CheckName);
            m_TypeBitmaps[type] = new wxStaticBitmap(page, wxID_ANY, LoadAppFrameBitmap(kTypeTiles[type].Picture));
            m_TypeBitmaps[type]->SetName(wxString(kTypeTiles[type].CheckName).BeforeLast('C') + "Bitmap");
            // One row, read as the box's own label: the box, then the picture and the caption
            // it names, as on the job editor's Basics page.
            auto* tile = new wxBoxSizer(wxHORIZONTAL);
            tile->Add(m_TypeChecks[type], 0, wxTOP | wxBOTTOM | wxLEFT | wxALIGN_CENTER_VERTICAL, border);
            tile->Add(m_TypeBitmaps[type], 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
            tile->Add(DialogParts::Label(page, kTypeTiles[type].Name), 0,
                      wxTOP | wxBOTTOM | wxRIGHT | wxALIGN_CENTER_VERTICAL, border);
            grid->Add(tile, 1, wxEXPAND, 0);
        }
        column->Add(grid, 0, wxEXPAND, 0);
        m_AdvancedButtons[0] = AddAdvanced(page, column, "BasicsAdvancedButton");
    }

    // Sources
    m_pSourcesPage = newPage("Add-Job-Wizard-Left-Image_2", wxTRANSLATE("Files and folders"),
                             wxTRANSLATE("Select files to backup:"), "SourcesHeading");
    m_Sources = std::make_unique<SourcesListControls>(m_pSourcesPage, column, this);
    m_AdvancedButtons[1] = AddAdvanced(m_pSourcesPage, column, "SourcesAdvancedButton", true);

    // Destinations
    m_pDestinationsPage = newPage("Add-Job-Wizard-Left-Image_3", wxTRANSLATE("Destination"), wxTRANSLATE("Local Storage"),
                                  "DestinationsHeading");
    {
        wxWizardPageSimple* page = m_pDestinationsPage;
        auto* question = DialogParts::Label(page, "Where do you want to save your backups to locally?");
        question->SetName("DestinationsQuestion");
        column->Add(question, 0, wxALL, border);
        m_pBackupFolderPicker = new wxDirPickerCtrl(page, wxID_ANY, wxEmptyString,
                                                    DialogParts::T("Select a backup folder location:"),
                                                    wxDefaultPosition, wxDefaultSize,
                                                    wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST,
                                                    wxDefaultValidator, "BackupFolderPicker");
        m_pBackupFolderPicker->SetFont(UiFont(11));
        auto* pickerRow = new wxBoxSizer(wxHORIZONTAL);
        pickerRow->Add(m_pBackupFolderPicker, 1, wxALL | wxALIGN_CENTER_VERTICAL, border);
        m_BrowseButton = DialogParts::FlatPickerButton(m_pBackupFolderPicker);  // flat as the foot's
        m_BrowseButton->SetName("BrowseButton");
        pickerRow->Add(m_BrowseButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
        column->Add(pickerRow, 0, wxEXPAND, 0);
        m_DestinationNote =
            DialogParts::Label(page, "This folder does not exist yet. It will be made when you click Finish.");
        m_DestinationNote->SetName("DestinationNote");
        m_DestinationNote->Hide();
        column->Add(m_DestinationNote, 0, wxLEFT | wxRIGHT | wxEXPAND, border);
        // What this page does not ask for, and where it is set.
        auto* later = DialogParts::Label(
            page, "Remote storage (online services or an FTP server) can be added later in the job editor, on "
                  "its Locations page.");
        later->SetName("DestinationsLaterNote");
        later->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        later->Wrap(FromDIP(560));  // in lines of its own: a longer translation does not widen the wizard
        column->AddSpacer(FromDIP(10));
        column->Add(later, 0, wxALL | wxEXPAND, border);
        // Right under the page's few rows: at the foot, a wide gap would part it from them.
        column->AddSpacer(FromDIP(10));
        m_AdvancedButtons[2] = AddAdvanced(page, column, "DestinationsAdvancedButton", true);
    }

    wxWizardPageSimple::Chain(m_pBasicsPage, m_pSourcesPage);
    wxWizardPageSimple::Chain(m_pSourcesPage, m_pDestinationsPage);
    // Every page into the page area, so the wizard is as large as its largest page.
    for (wxWizardPageSimple* page : m_Pages)
        GetPageAreaSizer()->Add(page);
    BuildFoot();
    SetMinClientSize(FromDIP(wxSize(500, 500)));
    DialogParts::GrowToContentWhenShown(this);
    // A page's toolbars and texts take their final sizes only once it is on screen, after
    // the wizard has fixed its page size: measured again then, no page gets less than it
    // needs (a toolbar a pixel short puts its last tool out of sight). So too as the wizard
    // itself comes up, on its first page.
    for (wxWindow* window : std::initializer_list<wxWindow*>{this, m_Pages[0], m_Pages[1], m_Pages[2]})
        window->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
            event.Skip();
            if (event.IsShown())
                CallAfter([this] { FitToShownPages(); });
        });
    if (parent)
        CentreOnParent(wxBOTH);
    else
        Centre(wxBOTH);

    Bind(wxEVT_WIZARD_PAGE_CHANGING, &AddJobWizardDialogBase::OnPageChanging, this);
    Bind(wxEVT_WIZARD_FINISHED, &AddJobWizardDialogBase::OnFinished, this);
    for (int type = 0; type < 5; ++type) {
        m_TypeChecks[type]->Bind(wxEVT_CHECKBOX, [this, type](wxCommandEvent&) { OnJobTypeCheck(type); });
        m_TypeBitmaps[type]->Bind(wxEVT_LEFT_DOWN, [this, type](wxMouseEvent&) { OnJobTypeTileClick(type); });
    }
    for (wxButton* button : m_AdvancedButtons)
        button->Bind(wxEVT_BUTTON, &AddJobWizardDialogBase::OnAdvanced, this);
}

// The toolkit's Back, Next (Finish on the last page) and Cancel are kept out of sight; the
// foot shows flat buttons in the order of the job editor's pages (Cancel, Back, and at the
// far end Next, the window's default), which change pages through the wizard itself.
void AddJobWizardDialogBase::BuildFoot()
{
    auto* cancel = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL));
    auto* back = dynamic_cast<wxButton*>(FindWindow(wxID_BACKWARD));
    auto* next = dynamic_cast<wxButton*>(FindWindow(wxID_FORWARD));
    if (!cancel || !back || !next)
        return;
    wxSizer* row = cancel->GetContainingSizer();
    if (wxSizerItem* item = ItemHolding(GetSizer(), row))
        item->SetFlag((item->GetFlag() & ~(wxALIGN_RIGHT | wxALIGN_CENTER_HORIZONTAL)) | wxEXPAND);
    for (wxButton* own : {cancel, back, next})
        own->Hide();
    auto flat = [&](const char* text, const char* name, void (AddJobWizardDialogBase::*press)()) {
        auto* button = new DialogParts::BorderlessButton(this, DialogParts::T(text), 0, name);
        button->Bind(wxEVT_BUTTON, [this, press](wxCommandEvent&) { (this->*press)(); });
        return button;
    };
    m_FootButtons[0] = flat("Cancel", "FootCancel", &AddJobWizardDialogBase::CancelFromFoot);
    m_FootButtons[1] = flat("Back", "FootBack", &AddJobWizardDialogBase::BackFromFoot);
    m_FootButtons[2] = flat("Next", "FootNext", &AddJobWizardDialogBase::NextFromFoot);
    m_FootButtons[1]->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Enable(GetCurrentPage() && HasPrevPage(GetCurrentPage()));
    });
    // "Finish" on the last page, enabled while the page allows going on.
    m_FootButtons[2]->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        wxWizardPage* page = GetCurrentPage();
        event.Enable(page && NextAllowed());
        const wxString label = DialogParts::T(page && !HasNextPage(page) ? "Finish" : "Next");
        if (label != m_FootButtons[2]->GetLabel())
            event.SetText(label);
        if (GetDefaultItem() != m_FootButtons[2])
            m_FootButtons[2]->SetDefault();
    });
    auto* foot = new wxBoxSizer(wxHORIZONTAL);
    foot->Add(m_FootButtons[0], 0, wxALL, FromDIP(5));
    foot->Add(m_FootButtons[1], 0, wxALL, FromDIP(5));
    foot->AddStretchSpacer(1);
    foot->Add(m_FootButtons[2], 0, wxALL, FromDIP(5));
    m_FootButtons[2]->SetDefault();
    row->Insert(0, foot, 1, wxEXPAND, 0);
}

void AddJobWizardDialogBase::NextFromFoot()
{
    wxWizardPage* page = GetCurrentPage();
    if (!page || !NextAllowed() || !page->Validate() || !page->TransferDataFromWindow())
        return;
    // Past the last page the wizard finishes.
    ShowPage(page->GetNext(), true);
}

void AddJobWizardDialogBase::BackFromFoot()
{
    wxWizardPage* page = GetCurrentPage();
    if (page && HasPrevPage(page))
        ShowPage(page->GetPrev(), false);
}

void AddJobWizardDialogBase::CancelFromFoot()
{
    // The page may refuse, as it may for the toolkit's own Cancel.
    wxWizardPage* page = GetCurrentPage();
    if (page) {
        wxWizardEvent ask(wxEVT_WIZARD_CANCEL, GetId(), false, page);
        ask.SetEventObject(this);
        if (page->GetEventHandler()->ProcessEvent(ask) && !ask.IsAllowed())
            return;
    }
    if (IsModal())
        EndModal(wxID_CANCEL);
    else {
        SetReturnCode(wxID_CANCEL);
        Hide();
    }
}

void AddJobWizardDialogBase::FitToShownPages()
{
    // A page never yet on screen measures its lines of text a pixel short each: it is given
    // that much more, so the wizard need not grow (and its foot jump) when the page comes up.
    const int unshownSlack = FromDIP(12);
    wxSize need = m_PageNeed;
    for (std::size_t index = 0; index < m_Pages.size(); ++index) {
        wxWizardPageSimple* page = m_Pages[index];
        page->SetMinSize(wxDefaultSize);
        page->InvalidateBestSize();
        const bool shown = page->IsShownOnScreen();
        if (shown && index < m_PageSeen.size())
            m_PageSeen[index] = true;
        const bool seen = index < m_PageSeen.size() && m_PageSeen[index];
        if (page->GetSizer())
            need.IncTo(page->GetSizer()->CalcMin() + wxSize(0, seen ? 0 : unshownSlack));
    }
    m_PageNeed = need;
    SetPageSize(need);
    // The page area asks for its pages' own sizes: each asks for the largest.
    for (wxWizardPageSimple* page : m_Pages)
        page->SetMinSize(need);
    const wxSize fit = GetSizer()->ComputeFittingWindowSize(this);
    const wxSize size = GetSize();
    if (size.x < fit.x || size.y < fit.y)
        SetSize(wxSize(std::max(size.x, fit.x), std::max(size.y, fit.y)));
    Layout();
}

AddJobWizardDialogBase::~AddJobWizardDialogBase()
{
    Unbind(wxEVT_WIZARD_PAGE_CHANGING, &AddJobWizardDialogBase::OnPageChanging, this);
    Unbind(wxEVT_WIZARD_FINISHED, &AddJobWizardDialogBase::OnFinished, this);
    for (wxButton* button : m_AdvancedButtons)
        button->Unbind(wxEVT_BUTTON, &AddJobWizardDialogBase::OnAdvanced, this);
}
