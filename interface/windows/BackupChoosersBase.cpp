#include "interface/windows/BackupChoosersBase.h"

#include <algorithm>

#include "interface/common/ListParts.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/dc.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/richmsgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include "core/app/AnalyticsManager.h"
#include "core/backup/BackupEngine.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/PathRenderer.h"

namespace {

wxStaticText* Label(wxWindow* parent, const wxString& text, wxFontWeight weight = wxFONTWEIGHT_NORMAL)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    label->SetFont(UiFont(11, weight));
    return label;
}

wxButton* FlatButton(wxWindow* parent, const wxString& label)
{
    return new DialogParts::BorderlessButton(parent, label);
}

// Buttons side by side at the row's end, in the order given.
wxSizer* EndRow(std::initializer_list<wxButton*> buttons)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    for (wxButton* button : buttons)
        row->Add(button, 0, wxALL, 5);
    return row;
}

// Fitted, centred on the screen, its saved geometry restored.
void Finish(wxDialog* dialog, wxSizer* content)
{
    wxSizer* sizer = DialogParts::WithWindowBorder(dialog, content);
    dialog->SetSizer(sizer);
    dialog->Layout();
    sizer->Fit(dialog);
    // Texts measured in their shown font may need more room than at construction.
    DialogParts::GrowToContentWhenShown(dialog);
    dialog->Centre(wxBOTH);
    RegisterAndRestore(dialog);
}

}  // namespace

// ---- Destination chooser ------------------------------------------------------------------

SelectUserBackupDestinationDialogBase::SelectUserBackupDestinationDialogBase()
{
    Create(nullptr, wxID_ANY, wxGetTranslation("Select Backup Destination"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "SelectUserBackupDestinationDialogBase");
    SetSize(ConvertDialogToPixels(wxSize(500, 300)));
    // A warning's layout: its picture beside the words, the fault as their bold heading.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* warning = new wxBoxSizer(wxHORIZONTAL);
    auto* picture =
        new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_MESSAGE_BOX));
    warning->Add(picture, 0, wxALL, 5);
    auto* words = new wxBoxSizer(wxVERTICAL);
    words->Add(Label(this, wxGetTranslation("Harbell couldn't find a backup destination for this job."),
                     wxFONTWEIGHT_BOLD),
               0, wxALL, 5);
    words->Add(Label(this, wxGetTranslation("Please select a backup destination:")), 0, wxALL, 5);
    // The words keep a margin at their end as wide as the window's at their start.
    warning->Add(words, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(12));
    sizer->Add(warning, 0, wxEXPAND);
    // The folder and the check box start where the words do, beside the picture.
    const int indent = picture->GetBestSize().x + 10;
    m_pDestinationPicker = new wxDirPickerCtrl(this, wxID_ANY, wxString(), wxGetTranslation("Select a folder"),
                                               wxDefaultPosition, wxDefaultSize,
                                               wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    m_pDestinationPicker->SetToolTip(wxGetTranslation("Click to select a new backup destination"));
    auto* pickerRow = new wxBoxSizer(wxHORIZONTAL);
    pickerRow->Add(m_pDestinationPicker, 1, wxALIGN_CENTER_VERTICAL);
    m_BrowseButton = DialogParts::FlatPickerButton(m_pDestinationPicker);
    pickerRow->Add(m_BrowseButton, 0, wxEXPAND | wxLEFT, 5);  // as high as the field beside it
    auto* indented = new wxBoxSizer(wxVERTICAL);
    indented->Add(pickerRow, 0, wxEXPAND | wxALL, 5);
    m_pPermanentCheckBox = new wxCheckBox(this, wxID_ANY, wxGetTranslation("Set this destination as permanent"));
    SetFontKeepingRoom(m_pPermanentCheckBox, UiFont(11));
    m_pPermanentCheckBox->SetToolTip(wxGetTranslation("Harbell will use this destination for your next backup"));
    indented->Add(m_pPermanentCheckBox, 0, wxALL, 5);
    auto* besidePicture = new wxBoxSizer(wxHORIZONTAL);
    besidePicture->AddSpacer(indent);
    besidePicture->Add(indented, 1, wxRIGHT, FromDIP(7));
    sizer->Add(besidePicture, 0, wxEXPAND);
    m_ContinueButton = FlatButton(this, wxGetTranslation("Continue"));
    m_ContinueButton->SetToolTip(wxGetTranslation("Create a backup and save it in the above destination"));
    m_CancelButton = FlatButton(this, wxGetTranslation("Cancel"));
    sizer->Add(EndRow({m_CancelButton, m_ContinueButton}), 0, wxEXPAND | wxALL, 5);
    Finish(this, sizer);

    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { OnUpdateUI(event); });
    m_ContinueButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnContinue(event); });
    m_CancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCancel(event); });
}

SelectUserBackupDestinationDialogBase::~SelectUserBackupDestinationDialogBase() { SaveAndUnregister(this); }

// ---- Snapshot chooser ---------------------------------------------------------------------

BackupSelectorDialogBase::BackupSelectorDialogBase()
{
    InitSettingsDialogBaseBitmaps();
    Create(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSTAY_ON_TOP, "BackupSelectorDialogBase");
    SetIcons(LoadSettingsDialogIcons("BackupSelectorDlgIcon"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The two lines read as one introduction, the first its heading: no frame of their own
    // around them and the list.
    sizer->Add(Label(this, wxGetTranslation("The following snapshots are available:"), wxFONTWEIGHT_BOLD), 0,
               wxLEFT | wxRIGHT | wxTOP, 5);
    sizer->Add(Label(this, wxGetTranslation("Select a snapshot to restore:")), 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    m_SnapshotList = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_ROW_LINES);
    m_SnapshotList->SetFont(UiFont(11));
    // Rows of the toolkit's height for the font, as in the Backups list.
    const int rowHeight = m_SnapshotList->GetCharHeight() + FromDIP(10);
    m_SnapshotList->SetRowHeight(rowHeight);
    // Room for the three columns and a folder, and for the header and six rows: the list's own
    // best size is only a column or two and a row or two.
    m_SnapshotList->SetMinSize(wxSize(FromDIP(860), FromDIP(32) + 6 * rowHeight));
    // Every cell starts where its header does.
    for (const char* title : {wxTRANSLATE("Snapshot type"), wxTRANSLATE("Creation on"), "Notes"})
        m_SnapshotList->AppendTextColumn(wxGetTranslation(title), wxDATAVIEW_CELL_INERT, 150, wxALIGN_LEFT,
                                         wxDATAVIEW_COL_RESIZABLE);
    // Where the backup is stored: its whole path, folders cut in their middle where it is too long.
    m_SnapshotList->AppendColumn(new wxDataViewColumn(wxGetTranslation("Stored in"), new WholePathRenderer, 3,
                                                      wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE),
                                 "string");
    sizer->Add(m_SnapshotList, 1, wxEXPAND | wxALL, 5);
    m_RestoreButton = FlatButton(this, wxGetTranslation("Restore"));
    m_RestoreButton->SetDefault();
    m_CancelButton = FlatButton(this, wxGetTranslation("Cancel"));
    sizer->Add(EndRow({m_CancelButton, m_RestoreButton}), 0, wxEXPAND | wxALL, 5);
    Finish(this, sizer);

    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { OnUpdateUI(event); });
    m_RestoreButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnRestore(event); });
    m_CancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCancel(event); });
}

BackupSelectorDialogBase::~BackupSelectorDialogBase() { SaveAndUnregister(this); }

// ---- Smart backup chooser -----------------------------------------------------------------

CreateSmartBackupDialogBase::CreateSmartBackupDialogBase()
{
    InitSettingsDialogBaseBitmaps();
    Create(nullptr, wxID_ANY, wxGetTranslation("Create Smart Backup"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "CreateSmartBackupDialogBase");
    SetIcons(LoadSettingsDialogIcons("CreateSmartBackupDialogIcon"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(Label(this, wxGetTranslation("Select a backup type to perform:"), wxFONTWEIGHT_BOLD), 0, wxALL, 5);

    // Each choice a card: its heading and sentence on the left, its button beside them at
    // the card's end, centred on the two lines, so no card keeps an empty half.
    const auto card = [&](wxStaticBoxSizer* group, wxSizer* words, wxButton* button) {
        wxWindow* frame = group->GetStaticBox();
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(words, 1, wxALIGN_CENTER_VERTICAL);
        row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, frame->FromDIP(24));
        group->Add(row, 0, wxEXPAND | wxALL, frame->FromDIP(12));
        sizer->Add(group, 0, wxEXPAND | wxALL, 5);
    };
    const auto words = [](wxWindow* frame, const wxString& heading, wxSizerItem* sentence) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(Label(frame, heading, wxFONTWEIGHT_BOLD));
        sentence->SetFlag(wxTOP);
        sentence->SetBorder(frame->FromDIP(6));
        column->Add(sentence);
        return column;
    };

    auto* differential = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    wxWindow* box = differential->GetStaticBox();
    auto* sentence = new wxBoxSizer(wxHORIZONTAL);
    sentence->Add(Label(box, wxGetTranslation("Backup only the changes since the last")));
    sentence->Add(Label(box, wxGetTranslation(" full"), wxFONTWEIGHT_BOLD));
    sentence->Add(Label(box, wxGetTranslation(" backup")));
    m_DifferentialButton = FlatButton(box, wxGetTranslation("Differential backup"));
    card(differential, words(box, wxGetTranslation("Differential backup:"), new wxSizerItem(sentence)),
         m_DifferentialButton);

    auto* incremental = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    box = incremental->GetStaticBox();
    m_IncrementalButton = FlatButton(box, wxGetTranslation("Incremental backup"));
    card(incremental,
         words(box, wxGetTranslation("Incremental backup:"),
               new wxSizerItem(Label(box, wxGetTranslation("Backup all changes since the last backup")))),
         m_IncrementalButton);
    // The two buttons one width, so their cards end alike.
    const int buttonWidth = std::max(m_DifferentialButton->GetBestSize().x, m_IncrementalButton->GetBestSize().x);
    for (wxButton* button : {m_DifferentialButton, m_IncrementalButton})
        static_cast<DialogParts::BorderlessButton*>(button)->SetLeastWidth(buttonWidth);

    m_CancelButton = FlatButton(this, wxGetTranslation("Cancel"));
    // Enter dismisses it; neither backup is suggested over the other, so no button stands out.
    static_cast<DialogParts::BorderlessButton*>(m_CancelButton)->SetQuietDefault();
    sizer->Add(EndRow({m_CancelButton}), 0, wxEXPAND | wxALL, 5);
    Finish(this, sizer);

    m_DifferentialButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCreateDifferential(event); });
    m_IncrementalButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCreateIncremental(event); });
    m_CancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCancel(event); });
}

CreateSmartBackupDialogBase::~CreateSmartBackupDialogBase() { SaveAndUnregister(this); }

// ---- Notes editor -------------------------------------------------------------------------

BackupNotesDialogBase::BackupNotesDialogBase()
{
    InitSettingsDialogBaseBitmaps();
    Create(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
           "BackupNotesDialogBase");
    SetIcons(LoadSettingsDialogIcons("BackupNotesDlgIcon"));
    SetSize(wxSize(-1, ConvertDialogToPixels(wxSize(0, 400)).y));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_HeadingText = Label(this, wxString());
    m_HeadingText->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
    sizer->Add(m_HeadingText, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // A one-pixel frame in the theme's border colour shows where the editor ends on a
    // background of its own colour.
    auto* frame = new wxPanel(this);
    frame->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    // Inside it a border of the editor's own colour keeps the text clear of the frame, as in
    // the desktop's text fields.
    auto* padding = new wxPanel(frame);
    m_Editor = new wxStyledTextCtrl(padding, wxID_ANY);
    const wxFont font = UiFont(11);
    m_Editor->SetLexer(wxSTC_LEX_NULL);
    for (int style = 0; style < wxSTC_STYLE_MAX; ++style)
        m_Editor->StyleSetFont(style, const_cast<wxFont&>(font));
    for (int margin = 0; margin < 5; ++margin)
        m_Editor->SetMarginWidth(margin, 0);
    m_Editor->SetWrapMode(wxSTC_WRAP_NONE);
    m_Editor->SetIndentationGuides(wxSTC_IV_NONE);
    for (int set = 0; set < 9; ++set)
        m_Editor->SetKeyWords(set, wxString());
    m_Editor->SetMinSize(wxSize(ConvertDialogToPixels(wxSize(300, 0)).x, -1));
    padding->SetBackgroundColour(m_Editor->StyleGetBackground(wxSTC_STYLE_DEFAULT));
    auto* padded = new wxBoxSizer(wxVERTICAL);
    padded->Add(m_Editor, 1, wxEXPAND | wxALL, FromDIP(4));
    padding->SetSizer(padded);
    auto* framed = new wxBoxSizer(wxVERTICAL);
    framed->Add(padding, 1, wxEXPAND | wxALL, 1);
    frame->SetSizer(framed);
    sizer->Add(frame, 1, wxEXPAND | wxALL, 5);
    // A status line under the note, in a smaller type than the note itself.
    m_LastSavedText = Label(this, wxString());
    m_LastSavedText->SetFont(UiFont(10));
    sizer->Add(m_LastSavedText, 0, wxALL, 5);
    m_SaveButton = FlatButton(this, wxGetTranslation("Save"));
    m_SaveButton->SetDefault();
    m_CancelButton = FlatButton(this, wxGetTranslation("Cancel"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    row->Add(m_CancelButton, 0, wxALL, 5);
    row->Add(m_SaveButton, 0, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND | wxALL, 5);
    Finish(this, sizer);

    m_SaveButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnSave(event); });
    m_CancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCancel(event); });
}

BackupNotesDialogBase::~BackupNotesDialogBase() { SaveAndUnregister(this); }
