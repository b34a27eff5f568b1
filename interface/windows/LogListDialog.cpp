#include "interface/windows/LogListDialog.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/translation.h>

#include "core/common/Formatting.h"
#include "core/jobs/Operation.h"
#include "interface/app/PersistentWindows.h"
#include "interface/common/MessageBoxes.h"
#include "interface/common/PathRenderer.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"
#include "interface/common/ReportOpening.h"
#include "platform/Clock.h"

namespace {

constexpr int kLogFileColumn = 4;

}  // namespace

LogListDialog::LogListDialog(wxWindow* parent, const Job& job, RangeChooser chooseRange)
    : LogListDialogBase(parent, wxString::Format(_("History: \"%s\""), job.Title)),
      m_Job(job),
      m_History(job.Title),
      m_ChooseRange(std::move(chooseRange))
{
    ApplySchemeBackground(this);
    ApplySchemeBackground(m_ToolBar);
    ApplyAccentBackground(m_CloseButton);
    m_RangeField->SetBackgroundColour(GetBackgroundColour());
    ShowPathTips(m_List);
    UseReadableListHeaders();
    // Opens on today, the range the selector opens on, with its rows.
    const DateRange today = DateRange::FromPreset(DateRange::Preset::Today, Clock::Get().Now());
    ShowDays(today.GetFirstDay(), today.GetLastDay());
    Refresh();
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this] { WidenForPaths(); });
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenSelectedLog(); }, kOpenCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { DeleteSelectedLog(); }, kDeleteCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { DeleteAllLogs(); }, kDeleteAllCommand);
}

void LogListDialog::FillWithLogs()
{
    m_History.Fill();
    ShowRows();
}

void LogListDialog::ShowRows()
{
    m_List->Freeze();
    m_List->DeleteAllItems();
    for (const LogHistoryRow& row : m_History.Rows()) {
        wxVector<wxVariant> cells;
        cells.push_back(wxVariant(FormatDateTime(row.Began)));
        // The record keeps the words of the language it was written in.
        cells.push_back(wxVariant(Operation::ShownName(row.Entry.Execution)));
        cells.push_back(wxVariant(ShownStoredDuration(row.Entry.Duration)));
        cells.push_back(wxVariant(Operation::ShownCompletionText(row.Entry.Status)));
        cells.push_back(wxVariant(row.Entry.File));
        m_List->AppendItem(cells);
    }
    m_List->Thaw();
    RefitListToRows(m_List, kLogColumnFits);
    // The toolkit reports the fitted widths once it has laid the list out again.
    CallAfter([this] { WidenForPaths(); });
}

void LogListDialog::WidenForPaths()
{
    wxDataViewColumn* column = m_List->GetColumn(kLogFileColumn);
    if (!column || !IsShown())
        return;
    // Wide enough for each shown name whole: the cells show no folders (the tooltip does).
    int widest = 0;
    for (int row = 0; row < m_List->GetItemCount(); ++row) {
        wxVariant value;
        m_List->GetValue(value, static_cast<unsigned>(row), kLogFileColumn);
        widest = std::max(widest, m_List->GetTextExtent(ShownOfCell(value)).x);
    }
    // Beside the other columns (whole, at their fitted widths, and the wider gutters the fit
    // gives them in a roomier list), with room for the cell's own padding, the list's frame
    // and the scroll bar the list's fit keeps room for: measured against the list, not the
    // column, so that a second call widens no further.
    int others = 0;
    for (unsigned index = 0; index < m_List->GetColumnCount(); ++index)
        if (index != kLogFileColumn && !m_List->GetColumn(index)->IsHidden())
            others += m_List->GetColumn(index)->GetWidth() + FromDIP(12);
    const int missing = others + widest + FromDIP(16) + FromDIP(4) +
                        wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_List) - m_List->GetClientSize().x;
    if (missing <= 0)
        return;
    DialogParts::WidenWithinScreen(this, missing);
}

void LogListDialog::ShowDays(const wxDateTime& first, const wxDateTime& last)
{
    m_Range = DateRange::Days(first, last);
    m_History.SetRange(m_Range.GetStart(), m_Range.GetEnd());
    FillWithLogs();
    ShowRangeText();
}

void LogListDialog::ShowRangeText()
{
    m_RangeField->SetValue(m_Range.Describe());
    // As wide as its text, so the range stands between its label and the tool that changes it.
    m_RangeField->SetMinSize(wxSize(m_RangeField->GetTextExtent(m_RangeField->GetValue()).x + FromDIP(24), -1));
    Layout();
    m_ToolBar->Refresh();
}

void LogListDialog::OnDateRange(wxCommandEvent& event)
{
    // The selector always opens on its first preset.
    wxDateTime first, last;
    if (m_ChooseRange && m_ChooseRange(first, last)) {
        ShowDays(first, last);
        return;
    }
    ShowRangeText();
}

wxString LogListDialog::SelectedLogFile() const
{
    const int row = m_List->GetSelectedRow();
    return row == wxNOT_FOUND ? wxString() : m_List->GetTextValue(row, kLogFileColumn);
}

void LogListDialog::OpenSelectedLog()
{
    OpenReportFile(SelectedLogFile());
}

void LogListDialog::OnItemContextMenu(wxDataViewEvent& event)
{
    if (!event.GetItem().IsOk())
        return;
    wxMenu menu;
    const struct {
        int id;
        const char* text;
        const char* picture;
    } items[] = {{kOpenCommand, wxTRANSLATE("Open"), "Notifications"},
                 {kDeleteCommand, "Delete", "DeleteLog"},
                 {kDeleteAllCommand, "Delete all", "DeleteAllLogs"}};
    for (const auto& item : items) {
        auto* entry = new wxMenuItem(&menu, item.id, wxGetTranslation(item.text));
        entry->SetBitmap(LoadAppFrameBitmap(item.picture));
        menu.Append(entry);
    }
    PopupMenu(&menu);
}

bool LogListDialog::Confirm(const wxString& question) const
{
    TranslatedMessageDialog dialog(nullptr, _("Confirm Action:"), " ", wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    dialog.SetExtendedMessage(question);
    return dialog.ShowModal() != wxID_NO;
}

void LogListDialog::DeleteSelectedLog()
{
    const wxString file = SelectedLogFile();
    if (file.empty() || !Confirm(_("Permanently delete selected log file?")))
        return;
    if (!m_History.DeleteLog(file))
        wxLogSysError(_("can't remove file '%s'"), file);
    ShowRows();
}

void LogListDialog::DeleteAllLogs()
{
    if (!Confirm(_("Permanently delete all log files?")))
        return;
    m_History.DeleteAll();
    m_List->DeleteAllItems();
}
