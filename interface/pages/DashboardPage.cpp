#include "interface/pages/DashboardPage.h"

#include <algorithm>
#include <map>

#include <wx/dataview.h>

#include "core/common/DetachedThread.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/ListHints.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"
#include "interface/common/ListParts.h"
#include "interface/frame/HarbellFrame.h"

DashboardPage::DashboardPage(HarbellFrame& frame)
    : m_Frame(frame), m_UpcomingBackups(frame.m_UpcomingBackupsList), m_UpcomingTests(frame.m_UpcomingTestsList),
      m_History(frame.m_BackupHistoryList), m_Notifications(frame.m_NotificationsList)
{
}

void DashboardPage::Refresh()
{
    m_Frame.m_ApplicationSettingsButtonBar->ToggleButton(ID_RIBBON_LEFT_PANE, false);
    // Snapshots on the GUI thread; the rows are built on a worker and delivered back.
    const unsigned generation = ++m_Generation;
    std::vector<Job> jobs = JobManager::Get().GetJobs();
    const auto history = Logger::Get().GetNotifications();
    std::vector<Notification> notifications(history.begin(), history.end());
    const wxDateTime now = wxDateTime::Now();
    StartDetachedThread("Dashboard rows", [this, jobs = std::move(jobs), notifications = std::move(notifications),
                                           now, generation] {
        DashboardRows rows = BuildDashboardRows(jobs, notifications, now);
        // `this` is used on the GUI thread only, after checking that the frame still has it.
        GuiDispatcher::Get().Post([this, rows = std::move(rows), generation] {
            auto* frame = dynamic_cast<HarbellFrame*>(InterfaceManager::Get().FindMainFrame());
            if (frame && frame->GetDashboardPage() == this)
                Deliver(generation, rows);
        });
    });
}

void DashboardPage::Deliver(unsigned generation, const DashboardRows& rows)
{
    if (generation < m_DeliveredGeneration)
        return;
    m_DeliveredGeneration = generation;
    const struct {
        wxDataViewListCtrl* list;
        const std::vector<DashboardRow>& rows;
        bool lastIsText;
    } lists[] = {
        {m_UpcomingBackups, rows.UpcomingBackups, false},
        {m_UpcomingTests, rows.UpcomingTests, false},
        {m_History, rows.BackupHistory, false},
        {m_Notifications, rows.Notifications, true},
    };
    for (const auto& shown : lists) {
        Fill(shown.list, shown.rows, shown.lastIsText);
        FitColumns(shown.list, shown.rows);
        UpdateHint(shown.list);
    }
}

void DashboardPage::Fill(wxDataViewListCtrl* list, const std::vector<DashboardRow>& rows, bool lastIsText)
{
    list->Freeze();
    list->DeleteAllItems();
    for (const DashboardRow& cells : rows) {
        wxVector<wxVariant> row;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (lastIsText && c + 1 == cells.size())
                row.push_back(wxVariant(cells[c].Text));
            else
                row.push_back(IconText(cells[c].Text, ListBitmap(cells[c].Icon)));
        }
        list->AppendItem(row);
    }
    list->Thaw();
}

void DashboardPage::FitColumns(wxDataViewListCtrl* list, const std::vector<DashboardRow>& rows)
{
    // An empty list's columns are fitted too: to their headings, over the list's width.
    std::vector<ColumnContent> contents(list->GetColumnCount());
    std::map<wxString, int> iconWidths;
    for (const DashboardRow& cells : rows)
        for (size_t c = 0; c < cells.size() && c < contents.size(); ++c) {
            contents[c].Texts.push_back(cells[c].Text);
            auto [icon, added] = iconWidths.try_emplace(cells[c].Icon, 0);
            if (added && !cells[c].Icon.empty())
                icon->second = ListBitmap(cells[c].Icon).GetWidth();
            contents[c].IconWidth = std::max(contents[c].IconWidth, icon->second);
        }
    m_Frame.FitToContents(list, std::move(contents));
}

void DashboardPage::UpdateHint(wxDataViewListCtrl* list)
{
    const std::pair<wxDataViewListCtrl*, HintList> hints[] = {
        {m_UpcomingBackups, HintList::DashboardUpcomingBackups},
        {m_UpcomingTests, HintList::DashboardUpcomingTests},
        {m_History, HintList::DashboardBackupHistory},
        {m_Notifications, HintList::DashboardNotifications}};
    for (const auto& [shown, which] : hints)
        if (shown == list)
            m_Frame.UpdateEmptyListHint(list, which);
}
