#include "interface/pages/TestsPage.h"

#include <algorithm>

#include <wx/aui/auibar.h>
#include <wx/dataview.h>
#include <wx/listbook.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "core/common/DateRange.h"
#include "core/common/DetachedThread.h"
#include "core/common/Formatting.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/ListHints.h"
#include "core/jobs/JobManager.h"
#include "core/restore/TestManager.h"
#include "interface/app/KeyboardShortcuts.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/common/MessageBoxes.h"
#include "interface/common/PathRenderer.h"
#include "interface/common/ListParts.h"
#include "interface/common/ReportOpening.h"
#include "interface/frame/HarbellFrame.h"

namespace {

constexpr int kTypeColumn = 0;
constexpr int kReportColumn = 2;


// The row when exactly one row of the list is selected; wxNOT_FOUND otherwise.
int OnlySelectedRow(wxDataViewListCtrl* list)
{
    return list->GetSelectedItemsCount() == 1 ? list->GetSelectedRow() : wxNOT_FOUND;
}

}  // namespace

wxString TestsPage::RangeText()
{
    const TestManager& manager = TestManager::Get();
    const wxDateTime start = manager.GetRangeStart();
    const wxDateTime end = manager.GetRangeEnd();
    if (!start.IsValid() || !end.IsValid())
        return _("ALL TIME");
    return ShownDateRange(start, end);
}

namespace {

struct MenuEntry {
    int Id;               // 0: a separator
    const char* Text;
    const char* Picture;  // null: none
};

constexpr MenuEntry kSeparator{0, nullptr, nullptr};

}  // namespace

TestsPage::TestsPage(HarbellFrame& frame) : m_Frame(frame)
{
    for (wxWindow* list : {static_cast<wxWindow*>(m_Frame.m_TestList), static_cast<wxWindow*>(m_Frame.m_TestsLeftPaneList)})
        list->Bind(wxEVT_MENU, &TestsPage::OnMenu, this, kOpen, kTestSelectedAgain);
    // The keyboard shortcuts of these commands reach the frame, which holds the accelerators.
    for (int id : {kOpen, kTestAgain, kDelete, kDeleteAll})
        m_Frame.Bind(wxEVT_MENU, &TestsPage::OnMenu, this, id);
}

bool TestsPage::Usable(const Job& job)
{
    return job.IsValid();
}

wxString TestsPage::GetSelectedJobTitle() const
{
    const int row = OnlySelectedRow(m_Frame.m_TestsLeftPaneList);
    return row == wxNOT_FOUND ? wxString() : CellText(m_Frame.m_TestsLeftPaneList, row, 0).Mid(kTitlePrefix.length());
}

Job TestsPage::GetSelectedJob() const
{
    const wxString title = GetSelectedJobTitle();
    return title.empty() ? Job() : JobManager::Get().GetJob(title);
}

int TestsPage::PageNumber() const
{
    long page = 0;
    return m_Frame.m_TestsCurrentPageText->GetLabel().ToLong(&page) ? static_cast<int>(page) : 0;
}

void TestsPage::SetPageNumber(int page)
{
    m_Frame.m_TestsCurrentPageText->SetLabel(wxString::Format("%d", page));
}

int TestsPage::SelectedTestRow() const
{
    return OnlySelectedRow(m_Frame.m_TestList);
}

std::vector<int> TestsPage::SelectedTestRows() const
{
    std::vector<int> rows;
    wxDataViewListCtrl* list = m_Frame.m_TestList;
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->IsRowSelected(row))
            rows.push_back(row);
    return rows;
}

// ---- Refills

void TestsPage::StartTestListRefresh(const Job& job)
{
    if (GetSelectedJobTitle() != job.Title || job.Title.empty())
        return;
    const unsigned ticket = ++m_Requested;
    const int page = PageNumber();
    TestManager::Get().m_IsRefreshing = true;
    Job copy = job;
    StartDetachedThread("Test list refill", [this, ticket, page, copy = std::move(copy)] {
        TestManager& manager = TestManager::Get();
        manager.SetCurrentJob(copy);
        const int pageCount = manager.GetPageCount(copy);
        std::vector<Row> rows;
        for (const auto& [began, record] : manager.GetTestPage(copy, page > pageCount ? 1 : page)) {
            const wxString date = began.IsValid() ? FormatDateTime(began) : wxString();
            if (date.empty() || record.Execution.empty() || record.Duration.empty() || record.Status.empty() ||
                record.File.empty())
                continue;
            rows.push_back({TestManager::ShownTestText(record.Execution), date, record.File, ShownStoredDuration(record.Duration),
                            TestManager::ShownTestText(record.Status)});
        }
        const wxString title = copy.Title;
        // `this` is used on the GUI thread only, after checking that the frame still has it.
        GuiDispatcher::Get().Post([this, ticket, title, pageCount, rows = std::move(rows)]() mutable {
            auto* frame = dynamic_cast<HarbellFrame*>(InterfaceManager::Get().FindMainFrame());
            if (frame && frame->GetTestsPage() == this)
                Deliver(ticket, title, pageCount, std::move(rows));
        });
    });
}

void TestsPage::Deliver(unsigned ticket, const wxString& title, int pageCount, std::vector<Row> rows)
{
    if (ticket < m_Delivered)
        return;
    m_Delivered = ticket;
    if (ticket == m_Requested)
        TestManager::Get().m_IsRefreshing = false;
    if (GetSelectedJobTitle() != title)
        return;  // another job was selected meanwhile
    m_Frame.m_TestsPageCountText->SetLabel(wxString::Format("%d", pageCount));
    if (pageCount < PageNumber())
        SetPageNumber(1);
    wxDataViewListCtrl* list = m_Frame.m_TestList;
    list->Freeze();
    list->DeleteAllItems();
    wxIcon icon;
    icon.CopyFromBitmap(LoadAppFrameBitmap("ZipBackup"));
    for (const Row& row : rows) {
        wxVector<wxVariant> cells;
        wxVariant type;
        type << wxDataViewIconText(kTitlePrefix + row.Execution, icon);
        cells.push_back(type);
        cells.push_back(wxVariant(row.Began));
        cells.push_back(wxVariant(row.File));
        cells.push_back(wxVariant(row.Duration));
        cells.push_back(wxVariant(row.Status));
        list->AppendItem(cells);
    }
    list->Thaw();
    m_Frame.FitToRows(list);
    UpdatePager();
}

void TestsPage::UpdatePager()
{
    HarbellFrame::EnablePager(m_Frame.m_TestsPrevButton, m_Frame.m_TestsNextButton, m_Frame.m_TestsCurrentPageText,
                              m_Frame.m_TestsPageSeparatorText, m_Frame.m_TestsPageCountText, true);
}

// ---- Control events

void TestsPage::OnJobSelectionChanged()
{
    if (m_Frame.m_TestsLeftPaneList->GetSelectedItemsCount() > 0) {
        const wxString title = GetSelectedJobTitle();
        if (!title.empty()) {
            const Job job = JobManager::Get().GetJob(title);
            SetPageNumber(1);
            m_Frame.m_TestsPageCountText->SetLabel(wxString::Format("%d", TestManager::Get().GetPageCount(job)));
            if (const std::optional<Job> shown = TestManager::Get().ApplyDateFilter(job))
                StartTestListRefresh(*shown);
        }
    } else {
        m_Frame.m_TestList->DeleteAllItems();
        m_Frame.FitToRows(m_Frame.m_TestList);
        SetPageNumber(1);
        m_Frame.m_TestsPageCountText->SetLabel("1");
    }
    UpdatePager();
    m_Frame.m_TestsDateRangeToolbar->Refresh();
}

void TestsPage::UpdateHints()
{
    const bool present = m_Frame.m_MainListbook->FindPage(m_Frame.m_TestsPanel) != wxNOT_FOUND;
    HintState pane;
    pane.pagePresent = present;
    pane.rowCount = m_Frame.m_TestsLeftPaneList->GetItemCount();
    m_Frame.ApplyListHint(m_Frame.m_TestsLeftPaneList, HintList::TestJobPane, pane);
    HintState list;
    list.pagePresent = present;
    list.rowCount = m_Frame.m_TestList->GetItemCount();
    list.paneRowCount = pane.rowCount;
    list.paneRowSelected = !GetSelectedJobTitle().empty();
    list.busy = TestManager::Get().m_IsRefreshing;
    m_Frame.ApplyListHint(m_Frame.m_TestList, HintList::TestList, list);
}

void TestsPage::OnJobContextMenu(const wxPoint& at)
{
    if (m_Frame.m_TestsLeftPaneList->GetSelectedItemsCount() == 1 && Usable(GetSelectedJob()))
        RunMenu(CreateMenu(-1), at);
}

void TestsPage::OnTestContextMenu(const wxPoint& at)
{
    RunMenu(CreateMenu(m_Frame.m_TestList->GetSelectedItemsCount()), at);
}

void TestsPage::RunMenu(wxMenu* menu, const wxPoint& at)
{
    wxWindow* owner = m_Frame.m_TestList;
    owner->PopupMenu(menu, owner->ScreenToClient(at));
    delete menu;
}

wxMenu* TestsPage::CreateMenu(int selectedTests) const
{
    static const MenuEntry kOneTest[] = {{kOpen, wxTRANSLATE("Open"), "OpenBackupTestRecord"},
                                         {kTestAgain, wxTRANSLATE("Test again"), "RerunTest"},
                                         kSeparator,
                                         {kRefresh, wxTRANSLATE("Refresh"), "RefreshBackupTests"},
                                         kSeparator,
                                         {kDelete, "Delete", "DeleteTest"},
                                         // One slip from Delete never reaches every test.
                                         kSeparator,
                                         {kDeleteAll, "Delete all", "DeleteAllTests"}};
    static const MenuEntry kNoTest[] = {{kRefresh, wxTRANSLATE("Refresh"), "RefreshBackupTests"},
                                        kSeparator,
                                        {kDeleteAll, "Delete all", "DeleteAllTests"}};
    static const MenuEntry kSeveral[] = {
        {kTestSelectedAgain, wxTRANSLATE("Test again"), "Rerun"},
        kSeparator,
        {kDeleteSelected, wxTRANSLATE("Delete selected tests"), "DeleteSelectedTests"}};
    static const MenuEntry kJobPane[] = {{kViewDetails, wxTRANSLATE("View details"), nullptr},
                                         {kViewBackups, wxTRANSLATE("View backups"), "CreateBackup"},
                                         {kViewReports, wxTRANSLATE("View reports"), "Reports"}};
    const MenuEntry* first = kJobPane;
    const MenuEntry* last = std::end(kJobPane);
    if (selectedTests == 0) {
        first = kNoTest;
        last = std::end(kNoTest);
    } else if (selectedTests == 1) {
        first = kOneTest;
        last = std::end(kOneTest);
    } else if (selectedTests > 1) {
        first = kSeveral;
        last = std::end(kSeveral);
    }
    auto* menu = new wxMenu;
    for (const MenuEntry* entry = first; entry != last; ++entry) {
        if (entry->Id == 0) {
            menu->AppendSeparator();
            continue;
        }
        auto* item = new wxMenuItem(menu, entry->Id, LabelWithShortcut(wxGetTranslation(entry->Text), entry->Id));
        if (entry->Picture)
            item->SetBitmap(LoadAppFrameBitmap(entry->Picture));
        menu->Append(item);
    }
    ShowMenuAsLists(menu);
    return menu;
}

void TestsPage::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kOpen: OpenTestRecord(); break;
    case kTestAgain: RerunTest(); break;
    case kTestSelectedAgain: RerunSelectedTests(); break;
    case kRefresh: Refresh(); break;
    case kDelete: DeleteTestRecord(); break;
    case kDeleteSelected: DeleteSelectedTestRecords(); break;
    case kDeleteAll: DeleteAllTestRecords(); break;
    case kViewDetails:
    case kViewBackups:
    case kViewReports: ViewJobElsewhere(event.GetId()); break;
    default: event.Skip();
    }
}

void TestsPage::OnDateRange()
{
    SetPageNumber(1);
    const Job job = GetSelectedJob();
    TestManager& manager = TestManager::Get();
    wxDateTime first = manager.GetRangeStart(), last = manager.GetRangeEnd();
    if (m_Frame.m_pJobWindows->ChooseDateRange(first, last) && Usable(job)) {
        // Whole days: the last chosen day is shown to its end.
        const DateRange days = DateRange::Days(first, last);
        const wxDateTime end = days.IsAllTime() ? wxDateTime() : days.GetEnd() - wxTimeSpan::Milliseconds(1);
        StartTestListRefresh(manager.ShowTestsInRange(job, days.GetStart(), end));
    }
    m_Frame.m_TestsDateRangeText->SetValue(RangeText());
    m_Frame.m_TestsDateRangeToolbar->Refresh();
}

void TestsPage::OnPreviousPage()
{
    TestManager& manager = TestManager::Get();
    const Job job = manager.GetCurrentJob();
    if (!Usable(job) || manager.m_IsRefreshing)
        return;
    const int page = PageNumber();
    if (page <= 1)
        return;
    SetPageNumber(page - 1);
    StartTestListRefresh(job);
}

void TestsPage::OnNextPage()
{
    TestManager& manager = TestManager::Get();
    const Job job = manager.GetCurrentJob();
    if (!Usable(job) || manager.m_IsRefreshing)
        return;
    const int page = PageNumber();
    if (page >= manager.GetPageCount(job))
        return;
    SetPageNumber(page + 1);
    StartTestListRefresh(job);
}

// ---- Commands

void TestsPage::PromptNoSelection(const char* message)
{
    const int page = m_Frame.m_MainListbook->FindPage(m_Frame.m_TestsPanel);
    // A job picked here stays picked: only the test is missing, and the tip says so at the tests.
    if (!GetSelectedJobTitle().empty() && page != wxNOT_FOUND && m_Frame.m_MainListbook->GetSelection() == page) {
        m_Frame.ShowTipOver(m_Frame.m_TestList, _("No Selection:"), wxGetTranslation(message));
        return;
    }
    m_Frame.ShowTestManagerPage();
    if (page != wxNOT_FOUND)
        m_Frame.m_MainListbook->SetSelection(page);
    m_Frame.ShowTipOver(m_Frame.m_TestsLeftPaneList, _("No Selection:"), wxGetTranslation(message));
}

bool TestsPage::Confirm(const char* question) const
{
    TranslatedMessageDialog dialog(nullptr, wxGetTranslation(question), " ", wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    return dialog.ShowModal() != wxID_NO;
}

void TestsPage::OpenTestRecord()
{
    const int row = SelectedTestRow();
    if (row == wxNOT_FOUND) {
        PromptNoSelection(wxTRANSLATE("Please select a job to view a backup test record."));
        return;
    }
    OpenReportFile(CellText(m_Frame.m_TestList, row, kReportColumn));
}

void TestsPage::RerunTest()
{
    const int row = SelectedTestRow();
    if (row == wxNOT_FOUND) {
        PromptNoSelection(wxTRANSLATE("Please select a job to re-run a backup test."));
        return;
    }
    const wxString title = GetSelectedJobTitle();
    if (title.empty())
        return;
    TestManager::Get().RerunTest(JobManager::Get().GetJob(title), CellText(m_Frame.m_TestList, row, kReportColumn),
                                 CellText(m_Frame.m_TestList, row, kTypeColumn).Mid(kTitlePrefix.length()));
}

void TestsPage::RerunSelectedTests()
{
    const wxString title = GetSelectedJobTitle();
    if (title.empty())
        return;
    std::vector<std::pair<wxString, wxString>> rows;
    for (const int row : SelectedTestRows())
        rows.emplace_back(CellText(m_Frame.m_TestList, row, kReportColumn),
                          CellText(m_Frame.m_TestList, row, kTypeColumn).Mid(kTitlePrefix.length()));
    TestManager::Get().RerunSelectedTests(JobManager::Get().GetJob(title), rows);
}

bool TestsPage::TestPickedAgain()
{
    const wxString title = GetSelectedJobTitle();
    if (title.empty())
        return false;
    const std::vector<int> rows = SelectedTestRows();
    if (rows.size() == 1) {
        RerunTest();
        return true;
    }
    if (rows.size() > 1) {
        RerunSelectedTests();
        return true;
    }
    m_Frame.SelectJobInBackupManagerLeftPane(title);
    m_Frame.StartBackupListRefresh(title);
    return false;
}

void TestsPage::Refresh()
{
    const wxString title = GetSelectedJobTitle();
    if (title.empty())
        return;
    if (const std::optional<Job> shown = TestManager::Get().ApplyDateFilter(JobManager::Get().GetJob(title)))
        StartTestListRefresh(*shown);
}

void TestsPage::DeleteTestRecord()
{
    if (SelectedTestRow() == wxNOT_FOUND) {
        PromptNoSelection(wxTRANSLATE("Please select a job to delete a backup test record."));
        return;
    }
    if (!Confirm(wxTRANSLATE("Permanently delete test record?")))
        return;
    const wxString title = GetSelectedJobTitle();
    const int row = SelectedTestRow();
    if (title.empty() || row == wxNOT_FOUND)
        return;
    Job job = JobManager::Get().GetJob(title);
    JobManager::Get().DeleteBackupTest(job, CellText(m_Frame.m_TestList, row, kReportColumn));
    m_Frame.m_TestList->DeleteItem(row);
    StartTestListRefresh(job);
}

void TestsPage::DeleteSelectedTestRecords()
{
    if (SelectedTestRows().empty() || !Confirm(wxTRANSLATE("Delete selected test record(s)?")))
        return;
    const wxString title = GetSelectedJobTitle();
    if (title.empty())
        return;
    Job job = JobManager::Get().GetJob(title);
    std::vector<int> rows = SelectedTestRows();
    std::reverse(rows.begin(), rows.end());
    for (const int row : rows)
        JobManager::Get().DeleteBackupTest(job, CellText(m_Frame.m_TestList, row, kReportColumn));
    for (const int row : rows)
        m_Frame.m_TestList->DeleteItem(row);
    StartTestListRefresh(job);
}

void TestsPage::DeleteAllTestRecords()
{
    const wxString title = GetSelectedJobTitle();
    if (title.empty()) {
        PromptNoSelection(wxTRANSLATE("Please select a job to delete a backup test record."));
        return;
    }
    if (!Confirm(wxTRANSLATE("Delete all test records?")))
        return;
    m_Frame.m_TestList->DeleteAllItems();
    TestManager::Get().DeleteAllTestRecords(JobManager::Get().GetJob(title));
}

void TestsPage::ViewJobElsewhere(int command)
{
    const Job job = GetSelectedJob();
    if (!Usable(job))
        return;
    if (command == kViewDetails) {
        m_Frame.SelectJobInJobManagerList(job.Title);
    } else if (command == kViewBackups) {
        m_Frame.SelectJobInBackupManagerLeftPane(job.Title);
        m_Frame.StartBackupListRefresh(job.Title);
    } else if (command == kViewReports) {
        m_Frame.SelectJobInReportsLeftPane(job.Title);
    }
}
