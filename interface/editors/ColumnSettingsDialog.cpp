#include "interface/editors/ColumnSettingsDialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/JobListColumns.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

namespace {

// Where the list's last row ends in its client area; 0 while its rows are not laid out or
// run past its foot.
int LastRowBottom(wxListBox* list)
{
    const int last = static_cast<int>(list->GetCount()) - 1;
    const int height = list->GetClientSize().y;
    const int x = list->FromDIP(8);
    int y = 0;
    while (y < height && list->HitTest(wxPoint(x, y)) != last)
        ++y;
    while (y < height && list->HitTest(wxPoint(x, y)) == last)
        ++y;
    return y < height ? y : 0;
}

}  // namespace

ColumnSettingsDialog::ColumnSettingsDialog()
    : ColumnSettingsDialogBase(nullptr, wxID_ANY, wxGetTranslation("Manage Columns"), wxDefaultPosition,
                               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    ApplySchemeBackground(this);
    for (wxButton* button : {m_Show, m_Hide, m_Reset, m_Ok, m_Cancel})
        ApplyAccentBackground(button);
    Refresh(true);
    for (unsigned item = 0; item < kJobListColumns.size(); ++item)
        m_Columns->Check(item, ConfigManager::Get().GetBoolSetting(kJobListColumns[item].VisibleKey,
                                                                   kJobListColumns[item].VisibleByDefault));
    // The list as tall as its rows, once the toolkit has laid them out: every column is in
    // it, and an empty tail under them reads as rows missing.
    // The rows have their heights once the toolkit has drawn them: tried when idle, until
    // then, a few times.
    Bind(wxEVT_IDLE, &ColumnSettingsDialog::OnIdleFit, this);
}

void ColumnSettingsDialog::OnIdleFit(wxIdleEvent& event)
{
    event.Skip();
    if (!IsShownOnScreen())
        return;
    if (FitListToRows() || ++m_FitTries >= 100)
        Unbind(wxEVT_IDLE, &ColumnSettingsDialog::OnIdleFit, this);
}

bool ColumnSettingsDialog::FitListToRows()
{
    const int bottom = LastRowBottom(m_Columns);
    if (bottom == 0)
        return false;
    const int spare = m_Columns->GetClientSize().y - bottom - FromDIP(4);
    if (spare <= 0)
        return true;
    m_Columns->SetMinSize(wxSize(m_Columns->GetMinSize().x, m_Columns->GetSize().y - spare));
    const wxSize need = GetSizer()->ComputeFittingWindowSize(this);
    SetMinSize(need);
    SetSize(wxSize(GetSize().x, need.y));
    Layout();
    return true;
}

void ColumnSettingsDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    bool any = false;
    for (unsigned item = 0; item < m_Columns->GetCount(); ++item)
        any = any || m_Columns->IsChecked(item);
    m_Ok->Enable(any);
    const int selected = m_Columns->GetSelection();
    if (selected != wxNOT_FOUND) {
        const bool checked = m_Columns->IsChecked(selected);
        m_Hide->Enable(checked);
        m_Show->Enable(!checked);
    }
}

void ColumnSettingsDialog::OnShowColumn(wxCommandEvent& event)
{
    if (const int selected = m_Columns->GetSelection(); selected != wxNOT_FOUND)
        m_Columns->Check(selected, true);
}

void ColumnSettingsDialog::OnHideColumn(wxCommandEvent& event)
{
    if (const int selected = m_Columns->GetSelection(); selected != wxNOT_FOUND)
        m_Columns->Check(selected, false);
}

void ColumnSettingsDialog::OnResetColumns(wxCommandEvent& event)
{
    for (unsigned item = 0; item < m_Columns->GetCount(); ++item)
        m_Columns->Check(item, true);
}

void ColumnSettingsDialog::OnSave(wxCommandEvent& event)
{
    bool any = false;
    for (unsigned item = 0; item < m_Columns->GetCount(); ++item)
        any = any || m_Columns->IsChecked(item);
    if (!any)
        return;  // a list without any column cannot be stored
    for (unsigned item = 0; item < kJobListColumns.size(); ++item)
        ConfigManager::Get().SetSetting(kJobListColumns[item].VisibleKey, m_Columns->IsChecked(item));
    EndModal(wxID_OK);
}

void ColumnSettingsDialog::OnCancel(wxCommandEvent& event)
{
    EndModal(wxID_CANCEL);
}
