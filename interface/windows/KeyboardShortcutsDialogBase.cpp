#include "interface/windows/KeyboardShortcutsDialogBase.h"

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
    m_CloseButton->SetDefault();
    buttons->Add(m_CloseButton, 0, wxALL, border);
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
