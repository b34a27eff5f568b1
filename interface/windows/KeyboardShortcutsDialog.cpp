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

}  // namespace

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
