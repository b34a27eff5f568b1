#include "interface/windows/BackupChoosersBase.h"

#include "interface/common/ListParts.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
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

// A framed group's rows: 12 px inside its frame, 6 px apart.
void FillBox(wxStaticBoxSizer* box, std::initializer_list<wxSizerItem*> rows)
{
    wxWindow* frame = box->GetStaticBox();
    const int inside = frame->FromDIP(12);
    const int between = frame->FromDIP(6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    bool first = true;
    for (wxSizerItem* row : rows) {
        // The box's button sits at its end, under the dialog's own buttons' edge.
        row->SetFlag(wxTOP | (dynamic_cast<wxButton*>(row->GetWindow()) ? wxALIGN_RIGHT : 0));
        row->SetBorder(first ? 0 : between);
        column->Add(row);
        first = false;
    }
    box->Add(column, 0, wxALL | wxEXPAND, inside);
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
    warning->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_MESSAGE_BOX)),
                 0, wxALL, 5);
    auto* words = new wxBoxSizer(wxVERTICAL);
    words->Add(Label(this, wxGetTranslation("Harbell couldn't find a backup destination for this job."),
                     wxFONTWEIGHT_BOLD),
               0, wxALL, 5);
    words->Add(Label(this, wxGetTranslation("Please select a backup destination:")), 0, wxALL, 5);
    warning->Add(words, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(warning, 0, wxEXPAND);
    m_pDestinationPicker = new wxDirPickerCtrl(this, wxID_ANY, wxString(), wxGetTranslation("Select a folder"),
                                               wxDefaultPosition, wxDefaultSize,
                                               wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    m_pDestinationPicker->SetToolTip(wxGetTranslation("Click to select a new backup destination"));
    auto* pickerRow = new wxBoxSizer(wxHORIZONTAL);
    pickerRow->Add(m_pDestinationPicker, 1, wxALIGN_CENTER_VERTICAL);
    m_BrowseButton = DialogParts::FlatPickerButton(m_pDestinationPicker);
    pickerRow->Add(m_BrowseButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    sizer->Add(pickerRow, 0, wxEXPAND | wxALL, 5);
    m_pPermanentCheckBox = new wxCheckBox(this, wxID_ANY, wxGetTranslation("Set this destination as permanent"));
    SetFontKeepingRoom(m_pPermanentCheckBox, UiFont(11));
    m_pPermanentCheckBox->SetToolTip(wxGetTranslation("Harbell will use this destination for your next backup"));
    sizer->Add(m_pPermanentCheckBox, 0, wxALL, 5);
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
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    group->Add(Label(group->GetStaticBox(), wxGetTranslation("The following snapshots are available:"),
                     wxFONTWEIGHT_BOLD),
               0, wxALL, 5);
    group->Add(Label(group->GetStaticBox(), wxGetTranslation("Select a snapshot to restore:")), 0, wxALL, 5);
    m_SnapshotList = new wxDataViewListCtrl(group->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                                            wxSize(-1, FromDIP(360)),
                                            wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_ROW_LINES);
    m_SnapshotList->SetFont(UiFont(11));
    m_SnapshotList->SetRowHeight(50);
    // Room for the three columns and a path, and for the header and five rows: the list's own
    // best size is only a column or two and a row or two.
    m_SnapshotList->SetMinSize(wxSize(FromDIP(900), FromDIP(40) + 5 * 50));
    // Every cell starts where its header does.
    for (const char* title : {wxTRANSLATE("Snapshot type"), wxTRANSLATE("Creation on"), "Notes"})
        m_SnapshotList->AppendTextColumn(wxGetTranslation(title), wxDATAVIEW_CELL_INERT, 150, wxALIGN_LEFT,
                                         wxDATAVIEW_COL_RESIZABLE);
    // A cut path keeps its file name, which tells the snapshots apart.
    m_SnapshotList->AppendColumn(new wxDataViewColumn(wxGetTranslation("Stored in"), new PathRenderer, 3,
                                                      wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE),
                                 "string");
    group->Add(m_SnapshotList, 1, wxEXPAND | wxALL, 5);
    sizer->Add(group, 1, wxEXPAND | wxALL, 5);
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

    auto* differential = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    wxWindow* box = differential->GetStaticBox();
    auto* sentence = new wxBoxSizer(wxHORIZONTAL);
    sentence->Add(Label(box, wxGetTranslation("Backup only the changes since the last")));
    sentence->Add(Label(box, wxGetTranslation(" full"), wxFONTWEIGHT_BOLD));
    sentence->Add(Label(box, wxGetTranslation(" backup")));
    m_DifferentialButton = FlatButton(box, wxGetTranslation("Differential backup"));
    FillBox(differential, {new wxSizerItem(Label(box, wxGetTranslation("Differential backup:"), wxFONTWEIGHT_BOLD)),
                           new wxSizerItem(sentence), new wxSizerItem(m_DifferentialButton)});
    sizer->Add(differential, 0, wxEXPAND | wxALL, 5);

    auto* incremental = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    box = incremental->GetStaticBox();
    m_IncrementalButton = FlatButton(box, wxGetTranslation("Incremental backup"));
    FillBox(incremental, {new wxSizerItem(Label(box, wxGetTranslation("Incremental backup:"), wxFONTWEIGHT_BOLD)),
                          new wxSizerItem(Label(box, wxGetTranslation("Backup all changes since the last backup"))),
                          new wxSizerItem(m_IncrementalButton)});
    sizer->Add(incremental, 0, wxEXPAND | wxALL, 5);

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
    m_LastSavedText = Label(this, wxString());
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
