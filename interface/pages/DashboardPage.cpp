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
    m_History->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        m_History->CallAfter([this] { EndHistoryOnWholeRow(); });
    });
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
    m_History->CallAfter([this] { EndHistoryOnWholeRow(); });
}

void DashboardPage::EndHistoryOnWholeRow()
{
    // The lower row of cards gives up, below both its lists, the part of a row the history
    // would show of its first row out of view: the cards keep one bottom edge.
    wxSizer* page = m_History->GetParent()->GetSizer();
    wxSizerItem* lower = page && page->GetItemCount() > 1 ? page->GetItem(size_t{1}) : nullptr;
    if (!lower || !m_History->IsShownOnScreen())
        return;
    int cut = 0;
    if (m_History->GetItemCount() > 0) {
        const wxRect first = m_History->GetItemRect(m_History->RowToItem(0));
        int row = first.height;
#ifdef __WXGTK__
        row = std::max(row, m_History->GTKGetUniformRowHeight());
#endif
        // The rows' room as it was before any of it was given up; the first row's top is the
        // header's height.
        const int rows = m_History->GetClientSize().y + lower->GetBorder() - first.y;
        if (row > 0 && first.y >= 0 && rows > 0 && m_History->GetItemCount() * row > rows)
            cut = rows % row;
    }
    if (cut == lower->GetBorder())
        return;
    lower->SetBorder(cut);
    lower->SetFlag(cut > 0 ? (lower->GetFlag() | wxBOTTOM) : (lower->GetFlag() & ~wxBOTTOM));
    m_History->GetParent()->Layout();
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
    if (rows.empty())
        return;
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
