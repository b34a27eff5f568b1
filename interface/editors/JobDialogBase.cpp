#include "interface/editors/JobDialogBase.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/translation.h>

#include <algorithm>
#include <utility>

#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/ListEntryMarks.h"
#include "interface/art/ServiceMarks.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

using namespace DialogParts;

namespace {

constexpr int kSectionGap = 10;  // above a section heading that follows boxes
constexpr int kDescriptionLines = 4;  // the description's field: a line or two, and room
constexpr int kEntryTextInset = 8;    // inside the frame's own pixel

// The editor's text inset from its frame as far as an entry's text from its border (the
// theme's entry padding), so a description lines up with the title above it.
void AlignEditorText(wxStyledTextCtrl* editor)
{
    editor->SetMarginLeft(editor->FromDIP(kEntryTextInset));
    editor->SetMarginRight(editor->FromDIP(kEntryTextInset));
}

// A check box with a note under it, where its own text starts: the note reads as the
// box's, and the section's heading stands alone as every other heading does.
wxSizer* CheckWithNote(wxCheckBox* box, wxWindow* note)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 0, wxALL, 5);
    const int indicator = std::max(0, box->GetBestSize().x - box->GetTextExtent(box->GetLabel()).x);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(5 + indicator);
    row->Add(note, 0, wxRIGHT | wxBOTTOM, 5);
    column->Add(row, 0, wxEXPAND, 0);
    return column;
}

// A frame without a label, as wide as its contents ask: the toolkit's own frame asks for
// the room its children were last given, so a page of frames that share out spare width
// would ask for more at every layout, and the editor would grow a little at every opening.
class PlainBox : public wxStaticBox {
public:
    explicit PlainBox(wxWindow* parent) : wxStaticBox(parent, wxID_ANY, wxEmptyString) {}

protected:
    wxSize DoGetBestSize() const override { return wxSize(0, 0); }
};

wxStaticBoxSizer* PlainBoxSizer(wxWindow* parent)
{
    return new wxStaticBoxSizer(new PlainBox(parent), wxVERTICAL);
}

// Labels beside their pictures, as the exclusion lists' tools on the Filters page.
wxToolBar* ToolBar(wxWindow* parent)
{
    auto* bar = new wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_VERTICAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT | wxTB_NODIVIDER);
    bar->SetToolBitmapSize(wxSize(32, 32));
    return bar;
}

// With a greyed picture of its own: a disabled tool fades whole, its picture with its label.
void AddTool(wxToolBar* bar, int id, const wxString& label, const wxBitmap& bitmap)
{
    bar->AddTool(id, label, bitmap, bitmap.ConvertToDisabled(), wxITEM_NORMAL, wxEmptyString, wxEmptyString);
}

void AddTool(wxToolBar* bar, int id, const wxString& label, const char* picture)
{
    AddTool(bar, id, label, LoadAppFrameBitmap(picture));
}

void AddTool(wxToolBar* bar, int id, const char* label, const char* picture)
{
    AddTool(bar, id, T(label), picture);
}

// A list command drawn as the list tools are: flat, its picture before its label, which
// starts at the left; a disabled one greys its picture with its label.
wxButton* ListCommandButton(wxWindow* parent, const wxString& label, const wxBitmap& picture)
{
    auto* button = new BorderlessButton(parent, label, wxBU_LEFT);
    button->SetBitmap(picture, wxLEFT);
    button->SetBitmapDisabled(picture.ConvertToDisabled());
    button->SetBitmapMargins(parent->FromDIP(4), 0);
    button->InvalidateBestSize();
    return button;
}

}  // namespace

JobDialogBase::JobDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("JobDialogIcon"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_listbook = new wxListbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_LEFT, "ListBook");
    m_listbook->AssignImageList(new wxImageList(48, 48, true));
    DialogParts::CentrePageTitles(m_listbook);
    top->Add(m_listbook, 1, wxEXPAND | wxALL, 5);
    SetSizer(top);

    BuildBasics();
    BuildActivities();
    BuildActions();
    BuildFilters();
    BuildLocations();

    // Window names for lookups by name (tests, screenshots).
    for (auto [control, name] : std::initializer_list<std::pair<wxWindow*, const char*>>{
             {m_textCtrlTitle, "textCtrlTitle"},
             {m_stcDescription, "stcDescription"},
             {m_checkBoxImages, "checkBoxImages"},
             {m_checkBoxAudio, "checkBoxAudio"},
             {m_checkBoxVideo, "checkBoxVideo"},
             {m_checkBoxDocuments, "checkBoxDocuments"},
             {m_checkBoxOther, "checkBoxOther"},
             {m_buttonBasicsCancel, "buttonBasicsCancel"},
             {m_buttonBasicsNext, "buttonBasicsNext"},
             {m_dvListCtrlSchedules, "dvListCtrlSchedules"},
             {m_toolbarSchedules, "toolbarSchedules"},
             {m_ScheduleNote, "staticTextScheduleNote"},
             {m_checkBoxRunOnSystemStartup, "checkBoxRunOnSystemStartup"},
             {m_checkBoxRunOnPowerResumed, "checkBoxRunOnPowerResumed"},
             {m_checkBoxRunOnDeviceConnected, "checkBoxRunOnDeviceConnected"},
             {m_buttonActivitiesCancel, "buttonActivitiesCancel"},
             {m_buttonActivitiesBack, "buttonActivitiesBack"},
             {m_buttonActivitiesNext, "buttonActivitiesNext"},
             {m_listBoxPreActions, "listBoxPreActions"},
             {m_listBoxPostActions, "listBoxPostActions"},
             {m_buttonAddPreAction, "buttonAddPreAction"},
             {m_buttonEditPreAction, "buttonEditPreAction"},
             {m_buttonDeletePreAction, "buttonDeletePreAction"},
             {m_buttonAddPostAction, "buttonAddPostAction"},
             {m_buttonEditPostAction, "buttonEditPostAction"},
             {m_buttonDeletePostAction, "buttonDeletePostAction"},
             {m_buttonActionsCancel, "buttonActionsCancel"},
             {m_buttonActionsBack, "buttonActionsBack"},
             {m_buttonActionsNext, "buttonActionsNext"},
             {m_spinCtrlExcludeLessThan, "spinCtrlExcludeLessThan"},
             {m_spinCtrlExcludeGreaterThan, "spinCtrlExcludeGreaterThan"},
             {m_textCtrlIncludedFileFilter, "textCtrlIncludedFileFilter"},
             {m_textCtrlExcludedFileFilter, "textCtrlExcludedFileFilter"},
             {m_listBoxExcludedFiles, "listBoxExcludedFiles"},
             {m_listBoxExcludedFolders, "listBoxExcludedFolders"},
             {m_toolbarExcludedFiles, "toolbarExcludedFiles"},
             {m_toolbarExcludedFolders, "toolbarExcludedFolders"},
             {m_buttonFiltersCancel, "buttonFiltersCancel"},
             {m_buttonFiltersBack, "buttonFiltersBack"},
             {m_buttonFiltersNext, "buttonFiltersNext"},
             {m_staticTextSourcesSummary, "staticTextSourcesSummary"},
             {m_EncryptionHint, "staticTextEncryptionHint"},
             {m_StartupHint, "staticTextStartupHint"},
             {m_buttonManageSources, "buttonManageSources"},
             {m_dirPickerLocalFolder, "dirPickerLocalFolder"},
             {m_textCtrlDestinationFolder, "textCtrlDestinationFolder"},
             {m_checkBoxEncryptBackups, "checkBoxEncryptBackups"},
             {m_staticTextLocalStorage, "staticTextLocalStorage"},
             {m_staticTextSecurity, "staticTextSecurity"},
             {m_staticTextRemoteStorage, "staticTextRemoteStorage"},
             {m_staticTextCompression, "staticTextCompression"},
             {m_sliderCompression, "sliderCompression"},
             {m_buttonLocationsCancel, "buttonLocationsCancel"},
             {m_buttonLocationsBack, "buttonLocationsBack"},
             {m_buttonSave, "buttonSave"}})
        control->SetName(name);

    RegisterAndRestore(m_listbook);
    RegisterAndRestore(m_listbookActivities);

    SetName("JobDialogBase");
    SetMinClientSize(wxSize(800, 500));
    // 1000 x 650 at the desktop's scale (the pages' widest rows beside a scroll bar), more
    // where the screen has room for more (its lists then show more rows), never larger than
    // the screen's work area: in dialog units the size would run off the screen with the
    // desktop fonts.
    const wxRect area = DialogParts::ScreenRoom(this);
    wxSize initialSize = FromDIP(wxSize(1000, 650));
    initialSize.IncTo(wxSize(area.width * 3 / 4, area.height * 4 / 5));
    initialSize.DecTo(area.GetSize());
    SetSize(initialSize);
    Layout();
    Centre(wxBOTH);
    RegisterAndRestore(this);

    ConnectEvents();
}

JobDialogBase::~JobDialogBase()
{
    // Saved here, while the dialog and its books are still whole.
    SaveAndUnregister(m_listbook);
    SaveAndUnregister(m_listbookActivities);
    SaveAndUnregister(this);
    for (auto& unbind : m_Unbind)
        unbind();
}


void JobDialogBase::BuildBasics()
{
    m_panelBasics = AddPage(m_listbook, wxTRANSLATE("Basics"), "BasicSettings");
    auto* page = new wxBoxSizer(wxVERTICAL);
    m_scrollWinBasics = Scrolled(m_panelBasics);
    wxWindow* w = m_scrollWinBasics;
    auto* content = new wxBoxSizer(wxVERTICAL);

    m_staticTextTitle = Bold(w, "Title");
    content->Add(m_staticTextTitle, 0, wxALL, 5);
    // Left-aligned as every other entry: the caret stays where the typing is.
    m_textCtrlTitle = new wxTextCtrl(w, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize);
    m_textCtrlTitle->SetFont(UiFont(11));
    content->Add(m_textCtrlTitle, 0, wxALL | wxEXPAND, 5);

    m_staticTextDescription = Bold(w, "Description");
    content->Add(m_staticTextDescription, 0, wxALL, 5);
    // Framed like the title's field above it, a few lines high: a description is a line
    // or two, and the job's type follows right below it.
    wxWindow* description = FramedEditor(w, wxDefaultSize, m_stcDescription);
    m_stcDescription->SetMinSize(wxSize(-1, kDescriptionLines * m_stcDescription->TextHeight(0)));
    AlignEditorText(m_stcDescription);
    content->Add(description, 0, wxALL | wxEXPAND, 5);

    m_staticTextJobType = Bold(w, "What are you backing up?");
    content->Add(m_staticTextJobType, 0, wxALL, 5);
    // Tiles of one width side by side from the start of the row, a gap between them: each
    // box stays near its picture, not spread across a wide window.
    auto* tiles = new wxGridSizer(1, 5, 0, w->FromDIP(16));
    struct Tile {
        wxCheckBox** check;
        wxStaticBitmap** picture;
        wxStaticText** caption;
        const char* bitmap;
        const char* text;
    };
    const Tile tileList[] = {
        {&m_checkBoxImages, &m_staticBitmapImages, &m_staticTextImages, "ImagesJobType", "Images"},
        {&m_checkBoxAudio, &m_staticBitmapAudio, &m_staticTextAudio, "AudioJobType", "Audio"},
        {&m_checkBoxVideo, &m_staticBitmapVideo, &m_staticTextVideo, "VideoJobType", "Video"},
        {&m_checkBoxDocuments, &m_staticBitmapDocuments, &m_staticTextDocuments, "DocumentsTypeJob", "Documents"},
        {&m_checkBoxOther, &m_staticBitmapOther, &m_staticTextOther, "OtherTypeJob", "Other"},
    };
    for (const Tile& tile : tileList) {
        *tile.check = new wxCheckBox(w, wxID_ANY, wxEmptyString);
        SetFontKeepingRoom(*tile.check, UiFont(11));
        *tile.picture = new wxStaticBitmap(w, wxID_ANY, LoadAppFrameBitmap(tile.bitmap));
        *tile.caption = Label(w, tile.text);
        // One row, read as a check box's own label: the box, then the picture and the
        // caption it names, on one middle line.
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(*tile.check, 0, wxTOP | wxBOTTOM | wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
        row->Add(*tile.picture, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        row->Add(*tile.caption, 0, wxTOP | wxBOTTOM | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
        tiles->Add(row, 1, wxEXPAND, 5);
    }
    content->Add(tiles, 0, wxALL, 5);
    content->AddStretchSpacer(1);  // the page reads from its top; what is left stays below
    m_scrollWinBasics->SetSizer(content);
    page->Add(m_scrollWinBasics, 1, wxEXPAND | wxALL, 5);

    AddPageFoot(m_panelBasics, page, m_buttonBasicsCancel, nullptr, m_buttonBasicsNext);
    m_buttonBasicsNext->SetDefault();
    m_panelBasics->SetSizer(page);
}

void JobDialogBase::BuildActivities()
{
    m_panelActivities = AddPage(m_listbook, wxTRANSLATE("Activities"), "Activities");
    wxWindow* w = m_panelActivities;
    auto* page = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxBoxSizer(wxVERTICAL);
    m_staticTextActivities = Bold(w, "Activities");
    heading->Add(m_staticTextActivities, 0, wxALL, 5);
    m_staticTextActivitiesHelp =
        Label(w, "To perform any job activity regularly, you can either create a schedule or add an event.");
    heading->Add(m_staticTextActivitiesHelp, 0, wxALL, 5);
    // Inset as far as the other pages' contents, which sit in a scrolled area with a border
    // of its own: the heading stays in place from page to page.
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(heading, 0, wxEXPAND, 0);

    m_listbookActivities = new wxListbook(w, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_LEFT,
                                          "ActivitiesListbook");
    m_listbookActivities->AssignImageList(new wxImageList(32, 32, true));
    DialogParts::CentrePageTitles(m_listbookActivities);

    m_panelSchedules = AddPage(m_listbookActivities, wxTRANSLATE("SCHEDULES"), "ScheduledActivities");
    auto* scheduleRow = new wxBoxSizer(wxHORIZONTAL);
    m_dvListCtrlSchedules = new wxDataViewListCtrl(m_panelSchedules, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                   wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_ROW_LINES);
    m_dvListCtrlSchedules->SetFont(UiFont(11));
    m_dvListCtrlSchedules->AppendToggleColumn(T("Active"), wxDATAVIEW_CELL_ACTIVATABLE, wxCOL_WIDTH_AUTOSIZE,
                                              wxALIGN_CENTER, wxDATAVIEW_COL_RESIZABLE);
    // Texts start at the left, their titles over them.
    for (const char* column : {"Title", "Type", "Description"})
        m_dvListCtrlSchedules->AppendTextColumn(T(column), wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_AUTOSIZE,
                                                wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    scheduleRow->Add(m_dvListCtrlSchedules, 1, wxALL | wxEXPAND, 5);
    m_toolbarSchedules = ToolBar(m_panelSchedules);
    AddTool(m_toolbarSchedules, ID_ADD_SCHEDULE, "Add", "AddScheduleTool");
    AddTool(m_toolbarSchedules, ID_EDIT_SCHEDULE, "Edit", "EditSchedule");
    // Takes the schedule off the job, in the words of the editor's other lists.
    AddTool(m_toolbarSchedules, ID_DELETE_SCHEDULE, TC(kListEntry, "Delete"),
            ListEntryMark(ListEntryCommand::RemoveOne, 32));
    m_toolbarSchedules->Realize();
    StartToolLabelsAtPictures(m_toolbarSchedules);
    scheduleRow->Add(m_toolbarSchedules, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    auto* schedules = new wxBoxSizer(wxVERTICAL);
    schedules->Add(scheduleRow, 1, wxEXPAND, 0);
    m_ScheduleNote = new wxStaticText(m_panelSchedules, wxID_ANY, wxEmptyString);
    m_ScheduleNote->Hide();
    schedules->Add(m_ScheduleNote, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 5);
    m_panelSchedules->SetSizer(schedules);

    m_panelEvents = AddPage(m_listbookActivities, wxTRANSLATE("EVENTS"), "ActivitiesEvents");
    wxWindow* e = m_panelEvents;
    auto* events = new wxBoxSizer(wxVERTICAL);
    auto check = [&](const char* text, const char* tip) {
        auto* box = new wxCheckBox(e, wxID_ANY, T(text));
        SetFontKeepingRoom(box, UiFont(11));
        box->SetToolTip(T(tip));
        return box;
    };
    m_staticTextSystemStartup = Bold(e, "System startup");
    events->Add(m_staticTextSystemStartup, 0, wxALL, 5);
    m_checkBoxRunOnSystemStartup =
        check(wxTRANSLATE("Run a full backup when my computer starts up."),
              wxTRANSLATE(
                  "Enable this option to run a full backup whenever your computer starts up. The \"Start minimized at "
                  "system startup\" option must also be enabled."));
    // Why the box is greyed, shown by the logic while it is; it names the settings' box in
    // its own words, so the user finds it there.
    // The box's words without their full stop: inside the quotes it would end the sentence.
    wxString startupBox = T("Launch Harbell minimized on start up.");
    if (startupBox.EndsWith("."))
        startupBox.RemoveLast();
    m_StartupHint = new wxStaticText(e, wxID_ANY,
                                     wxString::Format(T("Available once \"%s\" is ticked in Settings, on the "
                                                        "General page."),
                                                      startupBox));
    m_StartupHint->SetFont(UiFont(11));
    m_StartupHint->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    events->Add(CheckWithNote(m_checkBoxRunOnSystemStartup, m_StartupHint), 0, wxEXPAND, 0);
    m_staticTextPowerResumed = Bold(e, "Power resumed");
    events->Add(m_staticTextPowerResumed, 0, wxALL, 5);
    m_checkBoxRunOnPowerResumed = check(
        wxTRANSLATE("Run a full backup when my computer resumes from hibernation or suspension."),
        wxTRANSLATE("Enable this option to run a full backup whenever your computer resumes from suspension(sleep or "
                    "hibernation). Harbell must already be running."));
    events->Add(m_checkBoxRunOnPowerResumed, 0, wxALL, 5);
    m_staticTextDeviceConnected = Bold(e, "Storage device connected");
    events->Add(m_staticTextDeviceConnected, 0, wxALL, 5);
    auto* deviceRow = new wxBoxSizer(wxHORIZONTAL);
    m_checkBoxRunOnDeviceConnected = check(
        wxTRANSLATE("Run a full backup when a storage device is connected to my computer."),
        wxTRANSLATE("Enable this option to run a full backup whenever a storage device is connected to this computer. "
                    "Harbell must already be running."));
    deviceRow->Add(m_checkBoxRunOnDeviceConnected, 0, wxALIGN_CENTER_VERTICAL, 0);
    deviceRow->AddStretchSpacer(1);
    m_buttonConfigureDevices = Button(e, "Configure devices");
    deviceRow->Add(m_buttonConfigureDevices, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, e->FromDIP(12));
    // As wide as its contents: the button stays beside the box it belongs to.
    events->Add(deviceRow, 0, wxALL, 5);
    m_panelEvents->SetSizer(events);

    body->Add(m_listbookActivities, 1, wxALL | wxEXPAND, 5);
    page->Add(body, 1, wxALL | wxEXPAND, 5);
    AddPageFoot(w, page, m_buttonActivitiesCancel, &m_buttonActivitiesBack, m_buttonActivitiesNext);
    m_panelActivities->SetSizer(page);
}

void JobDialogBase::BuildActions()
{
    m_panelActions = AddPage(m_listbook, wxTRANSLATE("Actions"), "PrePostBackupAction");
    auto* page = new wxBoxSizer(wxVERTICAL);
    m_scrollWinActions = Scrolled(m_panelActions);
    wxWindow* w = m_scrollWinActions;
    auto* content = new wxBoxSizer(wxVERTICAL);
    m_staticTextActions = Bold(w, "Actions");
    content->Add(m_staticTextActions, 0, wxALL, 5);
    m_staticTextActionsHelp =
        Label(w, "A backup action can be a system shutdown, a user sign out or a system suspension etc.");
    content->Add(m_staticTextActionsHelp, 0, wxALL, 5);
    m_staticLineActions = new wxStaticLine(w);
    content->Add(m_staticLineActions, 0, wxEXPAND | wxALL, 5);

    // One box above the other, each list the page's width: a job has few actions, and side by
    // side the two lists stood the page's whole height for them.
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    auto box = [&](const char* heading, const char* help, wxStaticText** headingText, wxStaticText** helpText,
                   wxListBox** list, wxButton** add, wxButton** edit, wxButton** remove) {
        auto* sizer = PlainBoxSizer(w);
        wxWindow* b = sizer->GetStaticBox();
        *headingText = Bold(b, heading);  // as every box heading of the editor
        sizer->Add(*headingText, 0, wxALL, 5);
        *helpText = Label(b, help);
        sizer->Add(*helpText, 0, wxALL, 5);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        *list = new wxListBox(b, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
        (*list)->SetFont(UiFont(11));
        (*list)->SetMinSize(wxSize(-1, (*list)->GetCharHeight() * 4));
        row->Add(*list, 1, wxALL | wxEXPAND, 5);
        // Drawn as the schedules' and the exclusions' tools: one style for a list's commands.
        auto* buttons = new wxBoxSizer(wxVERTICAL);
        *add = ListCommandButton(b, T("Add"), LoadAppFrameBitmap("AddScheduleTool"));
        *edit = ListCommandButton(b, T("Edit"), LoadAppFrameBitmap("EditSchedule"));
        *remove = ListCommandButton(b, TC(kListEntry, "Delete"), ListEntryMark(ListEntryCommand::RemoveOne, 32));
        for (wxButton* button : {*add, *edit, *remove})
            buttons->Add(button, 0, wxLEFT | wxRIGHT | wxEXPAND, 5);
        row->Add(buttons, 0, wxEXPAND, 0);
        sizer->Add(row, 1, wxEXPAND, 5);
        boxes->Add(sizer, 1, wxALL | wxEXPAND, 5);
    };
    // The lists share the page's height: the room below them would otherwise stay empty.
    box(wxTRANSLATE("Pre backup actions"), wxTRANSLATE("Performed before a backup is created."),
        &m_staticTextPreActions, &m_staticTextPreActionsHelp, &m_listBoxPreActions, &m_buttonAddPreAction,
        &m_buttonEditPreAction, &m_buttonDeletePreAction);
    box(wxTRANSLATE("Post backup actions"), wxTRANSLATE("Performed after a backup is created."),
        &m_staticTextPostActions, &m_staticTextPostActionsHelp, &m_listBoxPostActions, &m_buttonAddPostAction,
        &m_buttonEditPostAction, &m_buttonDeletePostAction);
    content->Add(boxes, 1, wxEXPAND, 5);
    m_scrollWinActions->SetSizer(content);
    page->Add(m_scrollWinActions, 1, wxEXPAND | wxALL, 5);

    AddPageFoot(m_panelActions, page, m_buttonActionsCancel, &m_buttonActionsBack, m_buttonActionsNext);
    m_panelActions->SetSizer(page);
}

void JobDialogBase::BuildFilters()
{
    m_panelFilters = AddPage(m_listbook, wxTRANSLATE("Filters"), "Excludes2");
    auto* page = new wxBoxSizer(wxVERTICAL);
    m_scrollWinFilters = Scrolled(m_panelFilters);
    m_scrollWinFilters->SetScrollRate(0, 5);  // fits its width: scrolls only up and down
    wxWindow* w = m_scrollWinFilters;
    auto* content = new wxBoxSizer(wxVERTICAL);

    m_staticTextSizeFilters = Bold(w, "File size filters");
    content->Add(m_staticTextSizeFilters, 0, wxALL, 5);
    // The help and its hint read as one sentence, on one line: the page then fits a laptop's
    // screen unscrolled. (A wrapping row would ask for the width it was last given, and the
    // window would grow by its border at every opening.)
    auto* sizeHelp = new wxBoxSizer(wxHORIZONTAL);
    m_staticTextSizeFiltersHelp = Label(w, "To exclude files based on file size, add a file size filter");
    sizeHelp->Add(m_staticTextSizeFiltersHelp, 0, wxALL, 5);
    // A side note in the help's own weight: only the headings are bold.
    m_staticTextSizeFiltersHint = Label(w, "( to ignore file sizes altogether, set the filter value to 0 ):");
    m_staticTextSizeFiltersHint->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    sizeHelp->Add(m_staticTextSizeFiltersHint, 0, wxALL, 5);
    content->Add(sizeHelp, 0, wxEXPAND, 0);
    // The page's sections are set apart by their headings and a gap, not by rules: the
    // page then holds all its boxes on a laptop's screen unscrolled.
    m_staticLineSizeFilters = new wxStaticLine(w);
    m_staticLineSizeFilters->Hide();

    // The two size filters side by side, as the excluded lists below are: with the extension
    // fields beside their labels the page holds them all on a laptop's screen unscrolled.
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    auto sizeBox = [&](const char* heading, const char* label, wxStaticText** headingText, wxStaticText** labelText,
                       wxSpinCtrl** spin, wxStaticText** unit) {
        auto* sizer = PlainBoxSizer(w);
        wxWindow* b = sizer->GetStaticBox();
        *headingText = Bold(b, heading);
        sizer->Add(*headingText, 0, wxALL, 5);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        *labelText = Label(b, label);
        row->Add(*labelText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        row->AddStretchSpacer(1);
        *spin = new wxSpinCtrl(b, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0);
        (*spin)->SetRange(0, 10000);
        (*spin)->SetValue(0);
        SetFontKeepingRoom(*spin, UiFont(11));
        row->Add(*spin, 0, wxALL, 5);
        *unit = Label(b, "MB");
        row->Add(*unit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        sizer->Add(row, 0, wxEXPAND, 5);
        sizeRow->Add(sizer, 1, wxALL | wxEXPAND, 5);
    };
    sizeBox(wxTRANSLATE("Exclude less than"), wxTRANSLATE("Exclude files less than:"), &m_staticTextExcludeLessThan,
            &m_staticTextExcludeLessThanLabel, &m_spinCtrlExcludeLessThan, &m_staticTextExcludeLessThanUnit);
    sizeBox(wxTRANSLATE("Exclude greater than"), wxTRANSLATE("Exclude files greater than:"),
            &m_staticTextExcludeGreaterThan, &m_staticTextExcludeGreaterThanLabel, &m_spinCtrlExcludeGreaterThan,
            &m_staticTextExcludeGreaterThanUnit);
    content->Add(sizeRow, 0, wxEXPAND);

    // A section of its own: set off from the boxes above as the page's first heading is
    // from the window's edge.
    m_staticTextFilterRules = Bold(w, "Filter rules");
    content->AddSpacer(w->FromDIP(kSectionGap));
    content->Add(m_staticTextFilterRules, 0, wxALL, 5);
    // The rule and its example, said once for both fields below.
    auto* rulesRow = new wxBoxSizer(wxHORIZONTAL);
    m_staticTextFilterRulesHelp = Label(w, "Separate each file extension with a comma:");
    rulesRow->Add(m_staticTextFilterRulesHelp, 0, wxALL, 5);
    m_staticTextFilterRulesExample = Label(w, "i.e. *.mp4, *.pdf, *.mp3");
    rulesRow->Add(m_staticTextFilterRulesExample, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);
    content->Add(rulesRow, 0, wxEXPAND, 5);
    m_staticLineFilterRules = new wxStaticLine(w);
    m_staticLineFilterRules->Hide();

    // The two extension filters side by side too: stacked, they would leave the excluded
    // lists a single row on a laptop's screen.
    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    auto filterBox = [&](const char* heading, const char* label, wxStaticText** headingText,
                         wxStaticText** labelText, wxTextCtrl** text) {
        auto* sizer = PlainBoxSizer(w);
        wxWindow* b = sizer->GetStaticBox();
        *headingText = Bold(b, heading);
        sizer->Add(*headingText, 0, wxALL, 5);
        // The label beside its field: the field keeps the width its hint needs.
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        *labelText = Label(b, label);
        row->Add(*labelText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        *text = new wxTextCtrl(b, wxID_ANY);
        (*text)->SetFont(UiFont(11));
        // No hint: the rule above the fields says it once for both.
        row->Add(*text, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        sizer->Add(row, 0, wxEXPAND, 5);
        filterRow->Add(sizer, 1, wxALL | wxEXPAND, 5);
    };
    filterBox(wxTRANSLATE("Include file filters"), wxTRANSLATE("Include only files with extension:"),
              &m_staticTextIncludeFilters, &m_staticTextIncludeFiltersLabel, &m_textCtrlIncludedFileFilter);
    filterBox(wxTRANSLATE("Exclude file filters"), wxTRANSLATE("Exclude only files with extension:"),
              &m_staticTextExcludeFilters, &m_staticTextExcludeFiltersLabel, &m_textCtrlExcludedFileFilter);
    content->Add(filterRow, 0, wxEXPAND);
    // One label width for both: the two fields start at one place. Measured in the labels'
    // own font, which the toolkit's best size does not know yet.
    int filterLabelWidth = 0;
    for (wxStaticText* label : {m_staticTextIncludeFiltersLabel, m_staticTextExcludeFiltersLabel})
        filterLabelWidth = std::max(filterLabelWidth, label->GetTextExtent(label->GetLabel()).x);
    for (wxStaticText* label : {m_staticTextIncludeFiltersLabel, m_staticTextExcludeFiltersLabel})
        label->SetMinSize(wxSize(filterLabelWidth, -1));

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    auto listBox = [&](const char* heading, const char* label, wxStaticText** headingText, wxStaticText** labelText,
                       wxListBox** list, wxToolBar** bar, int add, const char* addLabel, int remove,
                       const char* removeLabel, int removeAll) {
        auto* sizer = PlainBoxSizer(w);
        wxWindow* b = sizer->GetStaticBox();
        *headingText = Bold(b, heading);
        sizer->Add(*headingText, 0, wxALL, 5);
        *labelText = Label(b, label);
        sizer->Add(*labelText, 0, wxALL, 5);
        // The tools in a row above the list, their labels beside their pictures: the list then
        // takes what height the page has left.
        *bar = new wxToolBar(b, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT | wxTB_NODIVIDER);
        (*bar)->SetToolBitmapSize(wxSize(32, 32));
        AddTool(*bar, add, addLabel, "AddFileTool");
        AddTool(*bar, remove, T(removeLabel), ListEntryMark(ListEntryCommand::RemoveOne, 32));
        AddTool(*bar, removeAll, TC("list entry", "Delete all"), ListEntryMark(ListEntryCommand::RemoveAll, 32));
        (*bar)->Realize();
        sizer->Add(*bar, 0, wxLEFT | wxRIGHT, 5);
        *list = new wxListBox(b, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
        (*list)->SetFont(UiFont(11));
        (*list)->SetMinSize(wxSize(-1, (*list)->GetCharHeight() * 4));
        sizer->Add(*list, 1, wxALL | wxEXPAND, 5);
        listRow->Add(sizer, 1, wxALL | wxEXPAND, 5);
    };
    listBox(wxTRANSLATE("Excluded files"), wxTRANSLATE("Exclude only these files:"), &m_staticTextExcludedFiles,
            &m_staticTextExcludedFilesLabel, &m_listBoxExcludedFiles, &m_toolbarExcludedFiles, ID_ADD_FILE,
            wxTRANSLATE("Add file"), ID_DELETE_FILE, wxTRANSLATE("Delete file"), ID_DELETE_ALL_FILES);
    listBox(wxTRANSLATE("Excluded folders"), wxTRANSLATE("Exclude only these folders:"), &m_staticTextExcludedFolders,
            &m_staticTextExcludedFoldersLabel, &m_listBoxExcludedFolders, &m_toolbarExcludedFolders, ID_ADD_FOLDER,
            wxTRANSLATE("Add folder"), ID_DELETE_FOLDER, wxTRANSLATE("Delete folder"), ID_DELETE_ALL_FOLDERS);
    content->Add(listRow, 1, wxEXPAND, 5);  // the lists take what room the page has left
    m_scrollWinFilters->SetSizer(content);
    page->Add(m_scrollWinFilters, 1, wxEXPAND | wxALL, 5);

    AddPageFoot(m_panelFilters, page, m_buttonFiltersCancel, &m_buttonFiltersBack, m_buttonFiltersNext);
    m_panelFilters->SetSizer(page);
}

void JobDialogBase::BuildLocations()
{
    m_panelLocations = AddPage(m_listbook, wxTRANSLATE("Locations"), "Locations");
    auto* page = new wxBoxSizer(wxVERTICAL);
    m_scrollWinLocations = Scrolled(m_panelLocations);
    wxWindow* w = m_scrollWinLocations;
    auto* content = new wxBoxSizer(wxVERTICAL);

    m_staticTextFiles = Bold(w, "Files");
    content->Add(m_staticTextFiles, 0, wxALL, 5);
    auto* filesRow = new wxBoxSizer(wxHORIZONTAL);
    m_staticTextFilesLabel = Label(w, "Add files or folders to backup:");
    filesRow->Add(m_staticTextFilesLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    filesRow->AddStretchSpacer(1);
    m_staticTextSourcesSummary = Label(w, "%d files and %d folders");
    filesRow->Add(m_staticTextSourcesSummary, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_buttonManageSources = Button(w, "Add files / folders");
    filesRow->Add(m_buttonManageSources, 0, wxALL, 5);
    content->Add(filesRow, 0, wxEXPAND, 0);  // its label starts where the headings do

    m_LocationsGaps.push_back(content->AddSpacer(0));
    m_staticTextLocalStorage = Bold(w, "Local storage");
    content->Add(m_staticTextLocalStorage, 0, wxALL, 5);
    auto* local = new wxBoxSizer(wxVERTICAL);
    m_staticTextLocalStorageLabel = Label(w, "Where do you want to save your backups to locally?");
    local->Add(m_staticTextLocalStorageLabel, 0, wxALL, 5);
    auto* pickerRow = new wxBoxSizer(wxHORIZONTAL);
    m_dirPickerLocalFolder = new wxDirPickerCtrl(w, wxID_ANY, wxEmptyString, T("Select a backup folder location:"),
                                                 wxDefaultPosition, wxDefaultSize,
                                                 wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    m_dirPickerLocalFolder->SetFont(UiFont(11));
    pickerRow->Add(m_dirPickerLocalFolder, 1, wxALL | wxEXPAND, 5);
    m_BrowseLocalFolderButton = DialogParts::FlatPickerButton(m_dirPickerLocalFolder);  // flat like "clear"
    pickerRow->Add(m_BrowseLocalFolderButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_buttonClearLocalFolder = Button(w, "clear");
    pickerRow->Add(m_buttonClearLocalFolder, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    local->Add(pickerRow, 0, wxEXPAND, 5);
    m_staticTextDestinationLabel = Label(w, "Backups for this job will be stored in this specific folder:");
    local->Add(m_staticTextDestinationLabel, 0, wxALL, 5);
    // Read as text, not as a field to type in: no frame, the page's own background, the
    // regular weight; it can still be selected and copied.
    m_textCtrlDestinationFolder = new wxTextCtrl(w, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                                 wxTE_READONLY | wxBORDER_NONE);
    m_textCtrlDestinationFolder->SetFont(UiFont(11));
    m_textCtrlDestinationFolder->SetBackgroundColour(wxPanel::GetClassDefaultAttributes().colBg);
    local->Add(m_textCtrlDestinationFolder, 0, wxALL | wxEXPAND, 5);
    content->Add(local, 0, wxEXPAND, 5);

    // Right below where the backups go, so whether they are encrypted is seen with it
    // without scrolling.
    m_LocationsGaps.push_back(content->AddSpacer(0));
    m_staticTextSecurity = Bold(w, "Security");
    content->Add(m_staticTextSecurity, 0, wxALL, 5);
    m_checkBoxEncryptBackups = new wxCheckBox(w, wxID_ANY, T("Encrypt my backups"));
    SetFontKeepingRoom(m_checkBoxEncryptBackups, UiFont(11));
    // Why the box is greyed, shown by the logic while it is.
    m_EncryptionHint = Label(w, "Available once encryption is turned on in Settings, on the Security page.");
    m_EncryptionHint->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    content->Add(CheckWithNote(m_checkBoxEncryptBackups, m_EncryptionHint), 0, wxEXPAND, 0);

    m_LocationsGaps.push_back(content->AddSpacer(0));
    m_staticTextRemoteStorage = Bold(w, "Remote storage");
    content->Add(m_staticTextRemoteStorage, 0, wxALL, 5);
    m_staticTextRemoteStorageLabel = Label(w, "Where do you want to save your backups to remotely?");
    content->Add(m_staticTextRemoteStorageLabel, 0, wxALL, 5);
    auto* grid = new wxFlexGridSizer(0, 5, 10, 0);  // one row: the compression below shows on a laptop too
    // The tiles share the row's spare width: the row ends where the fields above it end.
    for (int column = 0; column < 5; ++column)
        grid->AddGrowableCol(column, 1);
    auto service = [&](const char* name, StorageService kind, wxStaticText** nameText, wxStaticBitmap** status,
                       wxStaticBitmap** logoBitmap, wxButton** select, wxButton** remove, wxStaticText** account) {
        auto* sizer = PlainBoxSizer(w);
        wxWindow* b = sizer->GetStaticBox();
        // The tile's contents kept off its frame as a field's text is off its border: a
        // button that runs up to the frame reads as part of it.
        auto* tile = new wxBoxSizer(wxVERTICAL);
        sizer->Add(tile, 1, wxALL | wxEXPAND, b->FromDIP(4));
        *nameText = Bold(b, name);
        tile->Add(*nameText, 0, wxALL, 5);
        // The status picture read with its words, which say which account the job uses, across
        // the tile's width; the words are cut there, never widening it.
        auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
        *status = new wxStaticBitmap(b, wxID_ANY, AccountStatusMark(false, b->FromDIP(16)));
        (*status)->SetToolTip(T("Not Connected"));
        statusRow->Add(*status, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
        *account = new wxStaticText(b, wxID_ANY, T("Not connected"), wxDefaultPosition, wxDefaultSize,
                                    wxST_ELLIPSIZE_END);
        (*account)->SetFont(UiFont(11));
        (*account)->SetMinSize(wxSize(b->FromDIP(20), -1));
        statusRow->Add(*account, 1, wxALIGN_CENTER_VERTICAL, 0);
        tile->Add(statusRow, 0, wxLEFT | wxRIGHT | wxEXPAND, 5);
        auto* body = new wxBoxSizer(wxHORIZONTAL);
        // The service's own mark, as the account windows show it, level with the button it
        // goes with.
        *logoBitmap = new wxStaticBitmap(b, wxID_ANY, ServiceMark(kind, b->FromDIP(40)));
        body->Add(*logoBitmap, 0, wxLEFT | wxRIGHT | wxTOP, 5);
        auto* column = new wxBoxSizer(wxVERTICAL);
        *select = Button(b, "Select Account");
        column->Add(*select, 0, wxALL | wxEXPAND, 5);
        // A removal says what it removes, in the select button's style below it.
        auto* removeRow = new wxBoxSizer(wxHORIZONTAL);
        *remove = Button(b, "Remove Account");  // in the case of the button above it
        (*remove)->SetToolTip(T("Remove account"));
        removeRow->Add(*remove, 1, wxLEFT | wxRIGHT | wxBOTTOM, 5);
        // Its room is kept while it is hidden (no account): the tiles keep their height. A
        // spacer, as a row of hidden items counts as hidden whatever its least size.
        removeRow->Add(0, (*remove)->GetBestSize().y + 5);
        column->Add(removeRow, 0, wxEXPAND, 5);
        body->Add(column, 1, wxEXPAND, 5);
        tile->Add(body, 1, wxEXPAND, 5);
        grid->Add(sizer, 1, wxEXPAND, 0);
    };
    service("Dropbox", StorageService::Dropbox, &m_staticTextDropbox, &m_staticBitmapDropboxStatus, &m_staticBitmapDropbox,
            &m_buttonSelectDropboxAccount, &m_bmpButtonRemoveDropboxAccount, &m_DropboxAccountText);
    service("pCloud", StorageService::PCloud, &m_staticTextPCloud, &m_staticBitmapPCloudStatus, &m_staticBitmapPCloud,
            &m_buttonSelectPCloudAccount, &m_bmpButtonRemovePCloudAccount, &m_PCloudAccountText);
    service("Google Drive", StorageService::GoogleDrive, &m_staticTextGoogleDrive, &m_staticBitmapGoogleDriveStatus,
            &m_staticBitmapGoogleDrive, &m_buttonSelectGoogleDriveAccount, &m_bmpButtonRemoveGoogleDriveAccount, &m_GoogleDriveAccountText);
    service("Microsoft OneDrive", StorageService::OneDrive, &m_staticTextOneDrive, &m_staticBitmapOneDriveStatus,
            &m_staticBitmapOneDrive, &m_buttonSelectOneDriveAccount, &m_bmpButtonRemoveOneDriveAccount, &m_OneDriveAccountText);
    service("FTP/FTPS", StorageService::FTP, &m_staticTextFtp, &m_staticBitmapFtpStatus, &m_staticBitmapFtp,
            &m_buttonSelectFtpAccount, &m_bmpButtonRemoveFtpAccount, &m_FtpAccountText);
    content->Add(grid, 0, wxALL | wxEXPAND, 5);

    m_LocationsGaps.push_back(content->AddSpacer(0));
    m_staticTextCompression = Bold(w, "Compression");
    content->Add(m_staticTextCompression, 0, wxALL, 5);
    m_staticTextCompressionLabel = Label(w, "Select a backup compression level:");
    content->Add(m_staticTextCompressionLabel, 0, wxALL, 5);
    auto* sliderRow = new wxBoxSizer(wxHORIZONTAL);
    // One scale: the ends say what the levels mean, the slider shows the level chosen as a
    // number over its knob (not its range again), and the end texts stand level with the
    // slider's track.
    m_staticTextCompressionMin = Label(w, "Store ( uncompressed )");
    sliderRow->Add(m_staticTextCompressionMin, 0, wxALL | wxALIGN_BOTTOM, 5);
    m_sliderCompression = new wxSlider(w, wxID_ANY, 0, 0, 9, wxDefaultPosition, wxDefaultSize,
                                       wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_VALUE_LABEL);
    m_sliderCompression->SetFont(UiFont(11));
    sliderRow->Add(m_sliderCompression, 1, wxLEFT | wxRIGHT | wxALIGN_BOTTOM, 10);
    m_staticTextCompressionMax = Label(w, "Maximum compression");
    sliderRow->Add(m_staticTextCompressionMax, 0, wxALL | wxALIGN_BOTTOM, 5);
    content->Add(sliderRow, 0, wxEXPAND, 5);
    auto* spare = new wxBoxSizer(wxHORIZONTAL);
    spare->AddStretchSpacer(1);
    spare->AddStretchSpacer(1);
    content->Add(spare, 1, wxEXPAND, 5);
    m_scrollWinLocations->SetSizer(content);
    m_scrollWinLocations->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        SpreadLocationsSections();
        event.Skip();  // the page lays itself out with the gaps it now has
    });
    page->Add(m_scrollWinLocations, 1, wxEXPAND | wxALL, 5);

    AddPageFoot(m_panelLocations, page, m_buttonLocationsCancel, &m_buttonLocationsBack, m_buttonSave, "Save");
    m_panelLocations->SetSizer(page);
}

void JobDialogBase::SpreadLocationsSections()
{
    wxSizer* content = m_scrollWinLocations->GetSizer();
    if (!content || m_LocationsGaps.empty())
        return;
    for (wxSizerItem* gap : m_LocationsGaps)
        gap->AssignSpacer(wxSize(0, 0));
    const int spare = m_scrollWinLocations->GetClientSize().y - content->CalcMin().y;
    // Shared with the room under the last section, so the page's foot keeps some too.
    const int gap = std::clamp(spare / static_cast<int>(m_LocationsGaps.size() + 1), 0, FromDIP(12));
    for (wxSizerItem* item : m_LocationsGaps)
        item->AssignSpacer(wxSize(0, gap));
}

void JobDialogBase::ConnectEvents()
{
    auto link = [this](auto* source, const auto& type, auto handler, int id = wxID_ANY) {
        source->Bind(type, handler, this, id);
        m_Unbind.push_back([source, type, handler, this, id] { source->Unbind(type, handler, this, id); });
    };
    auto command = [this, link](wxWindow* source, void (JobDialogBase::*handler)(wxCommandEvent&),
                                const wxEventTypeTag<wxCommandEvent>& type) { link(source, type, handler); };
    auto button = [command](wxWindow* source, void (JobDialogBase::*handler)(wxCommandEvent&)) {
        command(source, handler, wxEVT_BUTTON);
    };
    auto click = [link](wxWindow* source, void (JobDialogBase::*handler)(wxMouseEvent&)) {
        link(source, wxEVT_LEFT_DOWN, handler);
    };
    auto tool = [this, link](int id, void (JobDialogBase::*handler)(wxCommandEvent&)) {
        link(static_cast<wxWindow*>(this), wxEVT_MENU, handler, id);
    };

    link(static_cast<wxWindow*>(this), wxEVT_UPDATE_UI, &JobDialogBase::OnUpdateUI);
    link(m_listbook, wxEVT_LISTBOOK_PAGE_CHANGED, &JobDialogBase::OnPageChanged);
    link(m_listbook, wxEVT_LISTBOOK_PAGE_CHANGING, &JobDialogBase::OnPageChanging);
    command(m_textCtrlTitle, &JobDialogBase::OnTitleTextChanged, wxEVT_TEXT);
    command(m_checkBoxImages, &JobDialogBase::OnJobTypeCheck1, wxEVT_CHECKBOX);
    click(m_staticBitmapImages, &JobDialogBase::OnJobTypeTileClick1);
    command(m_checkBoxAudio, &JobDialogBase::OnJobTypeCheck2, wxEVT_CHECKBOX);
    click(m_staticBitmapAudio, &JobDialogBase::OnJobTypeTileClick2);
    command(m_checkBoxVideo, &JobDialogBase::OnJobTypeCheck3, wxEVT_CHECKBOX);
    click(m_staticBitmapVideo, &JobDialogBase::OnJobTypeTileClick3);
    command(m_checkBoxDocuments, &JobDialogBase::OnJobTypeCheck4, wxEVT_CHECKBOX);
    click(m_staticBitmapDocuments, &JobDialogBase::OnJobTypeTileClick4);
    command(m_checkBoxOther, &JobDialogBase::OnJobTypeCheck5, wxEVT_CHECKBOX);
    click(m_staticBitmapOther, &JobDialogBase::OnJobTypeTileClick5);
    button(m_buttonBasicsCancel, &JobDialogBase::OnCancel);
    button(m_buttonBasicsNext, &JobDialogBase::OnValidateBasicsPage);

    link(m_dvListCtrlSchedules, wxEVT_DATAVIEW_ITEM_ACTIVATED, &JobDialogBase::OnScheduleActivated);
    link(m_dvListCtrlSchedules, wxEVT_DATAVIEW_ITEM_EXPANDING, &JobDialogBase::OnScheduleExpanding);
    link(m_dvListCtrlSchedules, wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &JobDialogBase::OnScheduleContextMenu);
    link(m_dvListCtrlSchedules, wxEVT_DATAVIEW_ITEM_COLLAPSING, &JobDialogBase::OnScheduleCollapsing);
    link(m_dvListCtrlSchedules, wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &JobDialogBase::OnScheduleItemChanged);
    tool(ID_ADD_SCHEDULE, &JobDialogBase::OnMenuAddSchedule);
    tool(ID_EDIT_SCHEDULE, &JobDialogBase::OnMenuEditSchedule);
    tool(ID_DELETE_SCHEDULE, &JobDialogBase::OnMenuDeleteSchedule);
    button(m_buttonConfigureDevices, &JobDialogBase::OnConnectedDevices);
    button(m_buttonActivitiesCancel, &JobDialogBase::OnCancel);
    button(m_buttonActivitiesBack, &JobDialogBase::OnActivitiesBack);
    button(m_buttonActivitiesNext, &JobDialogBase::OnActivitiesNext);

    button(m_buttonAddPreAction, &JobDialogBase::OnAddPreBackupAction);
    button(m_buttonEditPreAction, &JobDialogBase::OnEditPreBackupAction);
    button(m_buttonDeletePreAction, &JobDialogBase::OnDeletePreBackupAction);
    button(m_buttonAddPostAction, &JobDialogBase::OnAddPostBackupAction);
    button(m_buttonEditPostAction, &JobDialogBase::OnEditPostBackupAction);
    button(m_buttonDeletePostAction, &JobDialogBase::OnDeletePostBackupAction);
    button(m_buttonActionsCancel, &JobDialogBase::OnCancel);
    button(m_buttonActionsBack, &JobDialogBase::OnActionsBack);
    button(m_buttonActionsNext, &JobDialogBase::OnActionsNext);

    tool(ID_ADD_FILE, &JobDialogBase::OnMenuExcludeFile);
    tool(ID_DELETE_FILE, &JobDialogBase::OnMenuDeleteExcludedFile);
    tool(ID_DELETE_ALL_FILES, &JobDialogBase::OnMenuDeleteAllExcludedFiles);
    tool(ID_ADD_FOLDER, &JobDialogBase::OnMenuExcludeFolder);
    tool(ID_DELETE_FOLDER, &JobDialogBase::OnMenuDeleteExcludedFolder);
    tool(ID_DELETE_ALL_FOLDERS, &JobDialogBase::OnMenuDeleteAllExcludedFolders);
    button(m_buttonFiltersCancel, &JobDialogBase::OnCancel);
    button(m_buttonFiltersBack, &JobDialogBase::OnFiltersBack);
    button(m_buttonFiltersNext, &JobDialogBase::OnFiltersNext);

    button(m_buttonManageSources, &JobDialogBase::OnManageSources);
    button(m_buttonClearLocalFolder, &JobDialogBase::OnClearLocalFolder);
    click(m_staticBitmapDropbox, &JobDialogBase::OnDropboxLinkClick);
    button(m_buttonSelectDropboxAccount, &JobDialogBase::OnSelectDropboxAccount);
    button(m_bmpButtonRemoveDropboxAccount, &JobDialogBase::OnRemoveDropboxAccount);
    click(m_staticBitmapPCloud, &JobDialogBase::OnPCloudLinkClick);
    button(m_buttonSelectPCloudAccount, &JobDialogBase::OnSelectPCloudAccount);
    button(m_bmpButtonRemovePCloudAccount, &JobDialogBase::OnRemovePCloudAccount);
    click(m_staticBitmapGoogleDrive, &JobDialogBase::OnGoogleDriveLinkClick);
    button(m_buttonSelectGoogleDriveAccount, &JobDialogBase::OnSelectGoogleDriveAccount);
    button(m_bmpButtonRemoveGoogleDriveAccount, &JobDialogBase::OnRemoveGoogleDriveAccount);
    click(m_staticBitmapOneDrive, &JobDialogBase::OnOneDriveLinkClick);
    button(m_buttonSelectOneDriveAccount, &JobDialogBase::OnSelectOneDriveAccount);
    button(m_bmpButtonRemoveOneDriveAccount, &JobDialogBase::OnRemoveOneDriveAccount);
    click(m_staticBitmapFtp, &JobDialogBase::OnFtpLinkClick);
    button(m_buttonSelectFtpAccount, &JobDialogBase::OnSelectFtpAccount);
    button(m_bmpButtonRemoveFtpAccount, &JobDialogBase::OnRemoveFtpAccount);
    button(m_buttonLocationsCancel, &JobDialogBase::OnCancel);
    button(m_buttonLocationsBack, &JobDialogBase::OnLocationsBack);
    button(m_buttonSave, &JobDialogBase::OnSave);
}
