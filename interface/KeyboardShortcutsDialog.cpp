#include "interface/KeyboardShortcutsDialog.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "interface/KeyboardShortcuts.h"
#include "interface/UiFonts.h"

KeyboardShortcutsDialog::KeyboardShortcutsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxGetTranslation("Keyboard Shortcuts"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "KeyboardShortcutsDialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_List = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES, wxDefaultValidator, "Shortcuts");
    m_List->SetFont(UiFont(10));
    m_List->InsertColumn(0, wxGetTranslation("Keys"));
    m_List->InsertColumn(1, wxGetTranslation("Command"));
    long row = 0;
    for (const KeyboardShortcut& shortcut : kKeyboardShortcuts) {
        const wxAcceleratorEntry entry(shortcut.Flags, shortcut.Key, shortcut.Id);
        m_List->InsertItem(row, entry.ToString());
        m_List->SetItem(row, 1, wxGetTranslation(shortcut.Command));
        ++row;
    }
    m_List->SetColumnWidth(0, wxLIST_AUTOSIZE);
    m_List->SetColumnWidth(0, std::max(m_List->GetColumnWidth(0), FromDIP(120)));
    m_List->SetColumnWidth(1, wxLIST_AUTOSIZE);
    top->Add(m_List, 1, wxEXPAND | wxALL, FromDIP(10));

    auto* close = new wxButton(this, wxID_OK, wxGetTranslation("Close"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "Close");
    top->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10));
    SetSizer(top);
    SetSize(FromDIP(wxSize(520, 560)));
    SetEscapeId(wxID_OK);
    CentreOnParent();
}
