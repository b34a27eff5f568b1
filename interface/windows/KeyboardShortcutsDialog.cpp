#include "interface/windows/KeyboardShortcutsDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "core/app/AnalyticsManager.h"
#include "interface/app/KeyboardShortcuts.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

namespace {

constexpr int kRowHeight = 35;
constexpr int kColumnWidths[] = {150, 150, 250};

}  // namespace

KeyboardShortcutsDialogBase::KeyboardShortcutsDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "KeyboardShortcutsDialogBase")
{
    const int border = FromDIP(5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_ShortcutList = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES,
                                            wxDefaultValidator);
    m_ShortcutList->SetName("ShortcutList");
    m_ShortcutList->SetFont(UiFont(11));
    const char* titles[] = {"Name", wxTRANSLATE("Shortcut"), "Description"};
    for (int column = 0; column < 3; ++column)
        m_ShortcutList->AppendTextColumn(wxGetTranslation(titles[column]), wxDATAVIEW_CELL_INERT,
                                         kColumnWidths[column], wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    top->Add(m_ShortcutList, 1, wxEXPAND | wxALL, border);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_CloseButton = DialogParts::Button(this, "Close");
    m_CloseButton->SetName("CloseButton");
    buttons->Add(m_CloseButton, 0, wxALL, border);
    buttons->AddStretchSpacer();
    top->Add(buttons, 0, wxEXPAND, 0);

    SetMinClientSize(FromDIP(wxSize(500, 290)));
    SetSizer(DialogParts::WithWindowBorder(this, top));
    SetClientSize(FromDIP(wxSize(500, 520)));
    CentreOnParent();
    RegisterAndRestore(this);
    SetEscapeId(m_CloseButton->GetId());

    m_CloseButton->Bind(wxEVT_BUTTON, &KeyboardShortcutsDialogBase::OnClose, this);
}

KeyboardShortcutsDialogBase::~KeyboardShortcutsDialogBase()
{
    SaveAndUnregister(this);  // while the dialog is whole
    m_CloseButton->Unbind(wxEVT_BUTTON, &KeyboardShortcutsDialogBase::OnClose, this);
}

KeyboardShortcutsDialog::KeyboardShortcutsDialog(wxWindow* parent)
    : KeyboardShortcutsDialogBase(parent, wxID_ANY, wxGetTranslation("Keyboard Shortcuts"), wxDefaultPosition,
                                  wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    AnalyticsManager::Get().SendScreenview("Keyboard Shortcuts");
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_CloseButton);
    Refresh(true);
    m_ShortcutList->SetRowHeight(FromDIP(kRowHeight));
    FillShortcutList();
    // Each column at least as wide as its longest text, so no name or description is cut;
    // the window grows to show all three.
    int total = 0;
    for (unsigned column = 0; column < m_ShortcutList->GetColumnCount(); ++column) {
        wxDataViewColumn* shown = m_ShortcutList->GetColumn(column);
        shown->SetReorderable(false);
        shown->SetAlignment(wxALIGN_LEFT);
        int width = std::max(FromDIP(kColumnWidths[column]),
                             m_ShortcutList->GetTextExtent(shown->GetTitle()).x + FromDIP(24));
        for (int row = 0; row < m_ShortcutList->GetItemCount(); ++row)
            width = std::max(width, m_ShortcutList->GetTextExtent(m_ShortcutList->GetTextValue(row, column)).x +
                                        FromDIP(24));
        shown->SetWidth(width);
        total += width;
    }
    // The list shows the three columns beside its frame and vertical scroll bar, so it
    // never needs a horizontal one; the window takes the list's width and its borders.
    const int chrome = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_ShortcutList) + FromDIP(8);
    m_ShortcutList->SetMinSize(wxSize(total + std::max(chrome, FromDIP(24)), FromDIP(200)));
    const int fitting = GetSizer()->CalcMin().x;
    SetMinClientSize(wxSize(std::max(fitting, FromDIP(500)), FromDIP(290)));
    if (GetClientSize().x < fitting) {
        SetClientSize(fitting, GetClientSize().y);
        CentreOnParent();
    }
}

void KeyboardShortcutsDialog::FillShortcutList()
{
    m_ShortcutList->DeleteAllItems();
    for (const ShortcutListRow& row : kShortcutListRows) {
        if (!*row.Name) {
            AddShortcutRow({}, {}, {});
            continue;
        }
        // Key names stay as they are, except the bare "Delete", which is a word.
        const wxString keys = row.TranslateKeys ? wxGetTranslation(row.Keys, wxString(), kKeyNameContext)
                                                 : wxString(row.Keys);
        AddShortcutRow(wxGetTranslation(row.Name), keys, wxGetTranslation(row.Description));
    }
}

void KeyboardShortcutsDialog::AddShortcutRow(const wxString& name, const wxString& shortcut,
                                             const wxString& description)
{
    wxVector<wxVariant> cells;
    cells.push_back(wxVariant(name));
    cells.push_back(wxVariant(shortcut));
    cells.push_back(wxVariant(description));
    m_ShortcutList->AppendItem(cells);
}

void KeyboardShortcutsDialog::OnClose(wxCommandEvent&)
{
    EndModal(wxID_OK);
}
