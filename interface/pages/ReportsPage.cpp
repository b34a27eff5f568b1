#include "interface/pages/ReportsPage.h"

#include <vector>

#include <wx/aui/auibar.h>
#include <wx/busyinfo.h>
#include <wx/dataview.h>
#include <wx/filename.h>
#include <wx/listbook.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "core/foundation/ListHints.h"
#include "core/jobs/JobManager.h"
#include "core/reports/ReportManager.h"
#include "core/reports/ReportRequest.h"
#include "interface/common/ListParts.h"
#include "interface/frame/HarbellFrame.h"

namespace {

// The page the report browser shows until the first report is built.
const wxString kBlankReportPage = "<html><head></head><body></body></html>";

}  // namespace

ReportsPage::ReportsPage(HarbellFrame& frame)
    : m_Frame(frame), m_KindList(frame.m_ReportsList), m_JobList(frame.m_ReportJobsList),
      m_DateRangeText(frame.m_ReportsDateRangeText), m_DateRangeToolbar(frame.m_ReportsDateRangeToolbar),
      m_RightPane(frame.m_ReportsRightPane), m_View(frame.m_ReportView)
{
}

void ReportsPage::Init()
{
    ReportManager::Get().SetView(&m_Frame);
    ShowPage(kBlankReportPage);
    for (const ReportKindInfo& kind : ReportKinds()) {
        wxVector<wxVariant> row;
        row.push_back(IconText(wxGetTranslation(kind.Text), ListBitmap(kind.Picture)));
        m_KindList->AppendItem(row);
    }
    m_KindList->SetRowHeight(HarbellFrame::kRowHeight);
    m_KindList->Refresh();
}

void ReportsPage::Show()
{
    m_Frame.FillJobPane(m_JobList, true);
    m_Frame.ApplyViewLeftPane(m_Frame.m_ReportsPanel, false);
    m_DateRangeText->SetValue(
        ReportDateRangeText(ReportManager::Get().GetRangeStart(), ReportManager::Get().GetRangeEnd()));
    m_DateRangeToolbar->Refresh();
}

void ReportsPage::SelectJob(const wxString& title)
{
    const int page = m_Frame.m_MainListbook->FindPage(m_Frame.m_ReportsPanel);
    if (page == wxNOT_FOUND)
        return;
    m_Frame.m_MainListbook->SetSelection(page);
    int found = wxNOT_FOUND;
    for (int row = 0; row < m_JobList->GetItemCount(); ++row) {
        if (RowTitle(CellText(m_JobList, row, 1)) == title) {
            if (found == wxNOT_FOUND)
                found = row;
        } else {
            m_JobList->SetToggleValue(false, row, 0);
        }
    }
    if (found != wxNOT_FOUND)
        m_JobList->SelectRow(found);
    else if (m_JobList->GetItemCount() > 0)
        m_JobList->SelectRow(0);
}

void ReportsPage::ShowPage(const wxString& page)
{
    m_BlankShown = page == kBlankReportPage;
    ReportManager::Get().ShowReport(page);
    UpdateViewHint();
}

void ReportsPage::LoadFile(const wxString& path)
{
    if (m_View)
        m_View->LoadURL(wxFileName::FileNameToURL(wxFileName(path)));
}

void ReportsPage::LoadHtml(const wxString& html)
{
    if (m_View)
        m_View->SetPage(html, "");
}

void ReportsPage::Build()
{
    const int row = m_KindList->GetSelectedRow();
    if (row == wxNOT_FOUND) {
        ShowPage(wxString());
        return;
    }
    std::vector<Job> jobs;
    std::vector<wxString> titles;
    for (int r = 0; r < m_JobList->GetItemCount(); ++r) {
        if (!m_JobList->GetToggleValue(r, 0))
            continue;
        const wxString title = RowTitle(CellText(m_JobList, r, 1));
        if (!JobManager::Get().HasJob(title))
            continue;
        Job job = JobManager::Get().GetJob(title);
        if (!IsReportableJob(job))
            continue;
        titles.push_back(title);
        jobs.push_back(std::move(job));
    }
    if (jobs.empty())
        return;
    const wxString reportName = RowTitle(CellText(m_KindList, row, 0));
    if (m_View)
        m_View->Disable();
    wxString page;
    {
        wxWindowDisabler disableAll;
        wxBusyInfo busy(wxBusyInfoFlags()
                            .Parent(m_RightPane)
                            .Title(_("Building Report"))
                            .Text(_("Please wait, building your report."))
                            .Foreground(*wxWHITE)
                            .Background(*wxBLACK)
                            .Transparency(204));
        page = BuildReportPage(row, jobs, ReportTitle(titles, reportName));
    }
    if (m_View)
        m_View->Enable();
    ShowPage(page);
}

void ReportsPage::UpdateViewHint()
{
    if (!m_View)
        return;
    HintState state;
    state.paneRowCount = m_JobList->GetItemCount();
    state.reportSelected = m_KindList->GetSelectedRow() != wxNOT_FOUND;
    state.pagePresent = m_Frame.m_MainListbook->FindPage(m_Frame.m_ReportsPanel) != wxNOT_FOUND;
    // Over the empty report browser, where the longer translations have room; over the
    // list of reports it would cover a report's name.
    if (!m_BlankShown) {
        m_Frame.ApplyListHint(m_View, HintList::ReportView, HintState{false});
        return;
    }
    m_Frame.ApplyListHint(m_View, HintList::ReportView, state);
}

void ReportsPage::UpdateJobPaneHint()
{
    m_Frame.UpdateEmptyListHint(m_JobList, HintList::ReportsJobList);
}

void ReportsPage::OnDateRange()
{
    ReportManager& reports = ReportManager::Get();
    wxDateTime from = reports.GetRangeStart(), to = reports.GetRangeEnd();
    if (m_Frame.GetJobWindows().ChooseDateRange(from, to))
        reports.SetDateRange(from, to);
    m_DateRangeText->SetValue(ReportDateRangeText(reports.GetRangeStart(), reports.GetRangeEnd()));
    m_DateRangeToolbar->Refresh();
    Build();
}
