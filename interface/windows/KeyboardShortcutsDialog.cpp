#include "interface/windows/KeyboardShortcutsDialog.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/display.h>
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

// The groups of the table, in its order, each named by a heading row where the table parts
// the groups: what a "Delete" or a "Select all" acts on then shows above it.
constexpr const char* kGroupContext = "shortcut group";
constexpr const char* kGroupHeadings[] = {
    wxTRANSLATE_IN_CONTEXT("shortcut group", "Jobs"),    wxTRANSLATE_IN_CONTEXT("shortcut group", "Backups"),
    wxTRANSLATE_IN_CONTEXT("shortcut group", "Backup tests"), wxTRANSLATE_IN_CONTEXT("shortcut group", "Windows"),
    wxTRANSLATE_IN_CONTEXT("shortcut group", "Help"),    wxTRANSLATE_IN_CONTEXT("shortcut group", "Program")};

// `text` shown as it is in a cell that takes markup.
wxString Plain(wxString text)
{
    text.Replace("&", "&amp;");
    text.Replace("<", "&lt;");
    text.Replace(">", "&gt;");
    return text;
}

// The list's rows, a group's heading (a row without keys) on a band of its own, so that it
// reads as the title of the rows below it and not as one of them.
class ShortcutStore final : public wxDataViewListStore {
public:
    bool GetAttrByRow(unsigned row, unsigned column, wxDataViewItemAttr& attr) const override
    {
        wxVariant keys;
        GetValueByRow(keys, row, 1);
        if (!keys.GetString().empty())
            return wxDataViewListStore::GetAttrByRow(row, column, attr);
        const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        const wxColour accent = CurrentAccentColour();
        // A light tint of the accent colour, well apart from the alternate rows' grey.
        const auto mix = [](unsigned char a, unsigned char b) { return static_cast<unsigned char>((a * 5 + b) / 6); };
        attr.SetBackgroundColour(
            wxColour(mix(window.Red(), accent.Red()), mix(window.Green(), accent.Green()), mix(window.Blue(), accent.Blue())));
        return true;
    }
};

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
    {
        auto* store = new ShortcutStore;
        for (unsigned column = 0; column < m_ShortcutList->GetColumnCount(); ++column)
            store->AppendColumn("string");
        m_ShortcutList->AssociateModel(store);
        store->DecRef();
    }
    // The names take markup: the group headings are bold.
    if (auto* names = dynamic_cast<wxDataViewTextRenderer*>(m_ShortcutList->GetColumn(0)->GetRenderer()))
        names->EnableMarkup();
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
    // The headings only name the groups: they take no selection.
    m_ShortcutList->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent& event) {
        event.Skip();
        const int row = m_ShortcutList->GetSelectedRow();
        if (row != wxNOT_FOUND && m_ShortcutList->GetTextValue(row, 1).empty())
            m_ShortcutList->UnselectRow(row);
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this] {
                ShowAllRows();
                // The list is read, not chosen from: the focus on Close leaves every row unselected.
                m_CloseButton->SetFocus();
                m_ShortcutList->UnselectAll();
            });
    });
}

void KeyboardShortcutsDialog::ShowAllRows()
{
    // The rows' real pitch is known once they are on the screen, the header's height above
    // the first row.
    const wxRect first = m_ShortcutList->GetItemRect(m_ShortcutList->RowToItem(0));
    const int pitch = RowPitch();
    if (pitch <= 0 || first.y < 0)
        return;
    const int need = first.y + pitch * m_ShortcutList->GetItemCount() + FromDIP(4);
    const int missing = need - m_ShortcutList->GetClientSize().y;
    if (missing <= 0)
        return;
    // A reference window beside the main window: at most most of the screen's height, clear
    // of the desktop's panels, the list scrolling for the rest.
    wxRect area = DialogParts::ScreenRoom(this);
    const int capped = std::max(GetMinSize().y, area.height * 17 / 20);
    area.y += std::max(0, area.height - capped) / 2;
    area.height = std::min(area.height, capped);
    wxRect rect = GetRect();
    if (rect.height + missing > area.height) {
        // The screen holds only part of the list: its view ends below a whole row, and not
        // below a group's heading, which would stand there without its rows.
        const int view = m_ShortcutList->GetClientSize().y + area.height - rect.height - first.y;
        rect.height = area.height - view % pitch;
        const int shown = view / pitch;
        if (shown > 1 && shown < m_ShortcutList->GetItemCount() && m_ShortcutList->GetTextValue(shown - 1, 1).empty())
            rect.height -= pitch;
    } else {
        rect.height += missing;
    }
    rect.y = std::clamp(rect.y - missing / 2, area.y, area.GetBottom() + 1 - rect.height);
    SetSize(rect);
}

int KeyboardShortcutsDialog::RowPitch() const
{
    // From one row's top to the next's: a row's own rectangle leaves out the grid line
    // between the rows.
    const wxRect first = m_ShortcutList->GetItemRect(m_ShortcutList->RowToItem(0));
    const wxRect second = m_ShortcutList->GetItemRect(m_ShortcutList->RowToItem(1));
    return second.y > first.y ? second.y - first.y : first.height;
}

int KeyboardShortcutsDialog::WholeRowsShown() const
{
    const wxRect first = m_ShortcutList->GetItemRect(m_ShortcutList->RowToItem(0));
    const int pitch = RowPitch();
    return pitch > 0 ? (m_ShortcutList->GetClientSize().y - first.y) / pitch : 0;
}

namespace {

// "CTRL+SHIFT+D" with the modifier keys named as the desktop and the language's keyboards name
// them: "Ctrl+Shift+D", German "Strg+Umschalt+D".
wxString ShownKeys(const char* keys)
{
    static const struct {
        const char* stored;
        const char* name;
    } kModifiers[] = {{"CTRL", wxTRANSLATE_IN_CONTEXT("keyboard key", "Ctrl")},
                      {"SHIFT", wxTRANSLATE_IN_CONTEXT("keyboard key", "Shift")},
                      {"ALT", wxTRANSLATE_IN_CONTEXT("keyboard key", "Alt")}};
    wxString shown;
    for (const wxString& part : wxSplit(keys, '+', '\0')) {
        wxString name = part;
        for (const auto& modifier : kModifiers)
            if (part == modifier.stored)
                name = wxGetTranslation(modifier.name, wxString(), kKeyNameContext);
        shown += (shown.empty() ? "" : "+") + name;
    }
    return shown;
}

}  // namespace

void KeyboardShortcutsDialog::FillShortcutList()
{
    m_ShortcutList->DeleteAllItems();
    size_t group = 0;
    const auto heading = [this, &group] {
        if (group < std::size(kGroupHeadings))
            AddShortcutRow("<b>" + Plain(wxGetTranslation(kGroupHeadings[group++], wxString(),
                                                                          kGroupContext)) + "</b>",
                           {}, {});
    };
    heading();
    for (const ShortcutListRow& row : kShortcutListRows) {
        if (!*row.Name) {
            heading();  // in place of the table's empty row between two groups
            continue;
        }
        // Key names as the language's keyboards name them: the bare "Delete" and the modifiers.
        const wxString keys =
            row.TranslateKeys ? wxGetTranslation(row.Keys, wxString(), kKeyNameContext) : ShownKeys(row.Keys);
        AddShortcutRow(Plain(wxGetTranslation(row.Name)), keys, wxGetTranslation(row.Description));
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
