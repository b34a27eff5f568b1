#include "interface/windows/ImportExportDialog.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "interface/app/PersistentWindows.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

ImportExportDialog::ImportExportDialog(const std::vector<wxString>& titles, bool import)
    : ImportExportDialogBase(nullptr, wxID_ANY, wxGetTranslation("Job Manager"), wxDefaultPosition, wxDefaultSize,
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_Titles(titles)
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_Ok);
    ApplyAccentBackground(m_Cancel);
    Refresh();
    SetTitle(wxGetTranslation(import ? "Job Import" : wxTRANSLATE("Job Export")));
    m_Ok->SetLabel(wxGetTranslation(import ? "Import" : "Export"));
    m_Header->SetLabel(
        wxGetTranslation(import ? "Select which jobs to import:" : wxTRANSLATE("Select which jobs to export:")));
    for (const wxString& title : m_Titles) {
        wxVector<wxVariant> row;
        row.push_back(wxVariant(true));
        row.push_back(wxVariant(title));
        m_Jobs->AppendItem(row);
    }
    DialogParts::GrowToContentWhenShown(this);
    // The ticks are the choice: a list that takes the focus first would also select its
    // first row, a second kind of choice beside them.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this] {
                m_Ok->SetFocus();
                m_Jobs->UnselectAll();
            });
    });
}

size_t ImportExportDialog::CountChecked() const
{
    size_t count = 0;
    for (int row = 0; row < m_Jobs->GetItemCount(); ++row)
        count += m_Jobs->GetToggleValue(row, 0) ? 1 : 0;
    return count;
}

void ImportExportDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    m_Ok->Enable(CountChecked() >= 1);
}

void ImportExportDialog::OnOk(wxCommandEvent& event)
{
    if (CountChecked() == 0)
        return;
    m_Titles.clear();
    m_CheckedRows.clear();
    for (int row = 0; row < m_Jobs->GetItemCount(); ++row) {
        if (!m_Jobs->GetToggleValue(row, 0))
            continue;
        m_Titles.push_back(m_Jobs->GetTextValue(row, 1));
        m_CheckedRows.push_back(static_cast<size_t>(row));
    }
    EndModal(wxID_OK);
}

void ImportExportDialog::OnCancel(wxCommandEvent& event)
{
    EndModal(wxID_CANCEL);
}
