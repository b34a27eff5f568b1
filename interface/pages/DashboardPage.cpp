#include "interface/pages/DashboardPage.h"

#include <algorithm>
#include <map>
#include <optional>

#include <wx/dataview.h>
#include <wx/sizer.h>

#include "core/common/DetachedThread.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/ListHints.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"
#include "interface/common/ListParts.h"
#include "interface/common/WrappedTextRenderer.h"
#include "interface/frame/HarbellFrame.h"

namespace {

constexpr int kHintRows = 3;  // the least room of a card's list, in rows: its empty hint's

// From one row's top to the next's (the rule between them included); 0 with fewer than two rows.
int RowPitch(wxDataViewListCtrl* list)
{
    if (list->GetItemCount() < 2)
        return 0;
    const wxRect first = list->GetItemRect(list->RowToItem(0));
    const wxRect second = list->GetItemRect(list->RowToItem(1));
    return second.y > first.y ? second.y - first.y : 0;
}

// What decides where a list of a row of cards may end: its top and the bottom of the room
// its card gives it, in its parent's coordinates.
struct CardList {
    wxDataViewListCtrl* List = nullptr;
    int Top = 0;
    int RoomBottom = 0;
    int Chrome = 0;  // the frame's height about the client area
    int Header = 0;  // the first row's top in the client area
    int Pitch = 0;
    int Rows = 0;

    // Whether the list, ending at `bottom`, shows no row cut: its rows all fit, or its view
    // holds a whole number of them.
    bool WholeAt(int bottom) const
    {
        const int view = bottom - Top - Chrome - Header;
        return Pitch <= 0 || view < Pitch || Rows * Pitch <= view || view % Pitch == 0;
    }
};

std::optional<CardList> Measured(wxDataViewListCtrl* list, std::map<wxDataViewListCtrl*, int>& pitches)
{
    const wxSizer* card = list->GetContainingSizer();
    if (!card)
        return std::nullopt;
    CardList measured;
    measured.List = list;
    measured.Top = list->GetPosition().y;
    measured.RoomBottom = card->GetPosition().y + card->GetSize().y;
    measured.Chrome = list->GetSize().y - list->GetClientSize().y;
    measured.Rows = static_cast<int>(list->GetItemCount());
    // Rows just filled have no place until the toolkit has laid them out: the pitch they had.
    if (const int pitch = RowPitch(list); pitch > 0)
        pitches[list] = pitch;
    measured.Pitch = measured.Rows < 2 ? 0 : pitches[list];
    if (measured.Rows > 1 && measured.Pitch <= 0)
        return std::nullopt;
    if (measured.Rows > 0) {
        const wxRect first = list->GetItemRect(list->RowToItem(0));
        if (first.y <= 0 || first.height <= 0)
            return std::nullopt;  // scrolled, or not laid out: the header's height is not known
        measured.Header = first.y;
    }
    return measured;
}

}  // namespace

DashboardPage::DashboardPage(HarbellFrame& frame)
    : m_Frame(frame), m_UpcomingBackups(frame.m_UpcomingBackupsList), m_UpcomingTests(frame.m_UpcomingTestsList),
      m_History(frame.m_BackupHistoryList), m_Notifications(frame.m_NotificationsList)
{
    // A list held short of its card's room may not be resized when the window is: the page's
    // size tells.
    m_Remeasure.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { KeepRowsWhole(); });
    m_Frame.m_DashboardPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        m_Frame.CallAfter([this] { KeepRowsWhole(); });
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
    m_NotificationRows = rows.Notifications;
    m_Frame.CallAfter([this] { KeepRowsWhole(); });
}

bool DashboardPage::MatchNotificationPitch(int pitch)
{
    auto* messages = dynamic_cast<WrappedTextRenderer*>(m_Notifications->GetColumn(1)->GetRenderer());
    const int now = RowPitch(m_Notifications);
    if (!messages || now <= 0 || now == pitch)
        return false;
    // The row is its tallest cell and the toolkit's padding about it.
    const int cell = messages->GetSize().y;
    messages->SetLeastHeight(std::max(1, cell + pitch - now));
    Fill(m_Notifications, m_NotificationRows, true);
    return true;
}

void DashboardPage::KeepRowsWhole()
{
    if (m_KeepingRowsWhole || !m_Frame.m_DashboardPanel->IsShownOnScreen())
        return;
    m_KeepingRowsWhole = true;
    // The three lists of one-line rows share their pitch; a notification's row takes two.
    int pitch = 0;
    for (wxDataViewListCtrl* list : {m_History, m_UpcomingBackups, m_UpcomingTests})
        if (pitch == 0)
            pitch = RowPitch(list);
    if (pitch > 0 && MatchNotificationPitch(2 * pitch)) {
        m_KeepingRowsWhole = false;
        m_Frame.CallAfter([this] { KeepRowsWhole(); });  // measured again once the rows are drawn
        return;
    }
    bool changed = false;
    bool unknown = false;
    const std::pair<wxDataViewListCtrl*, wxDataViewListCtrl*> cardRows[] = {{m_UpcomingBackups, m_UpcomingTests},
                                                                          {m_History, m_Notifications}};
    // The page's two rows of cards split its height evenly; what the lower row's lists leave
    // under their last whole row goes to the upper row instead of standing blank at the foot.
    wxSizer* page = m_History->GetParent()->GetSizer();
    wxSizerItem* const rowItems[] = {page ? page->GetItem(size_t{0}) : nullptr,
                                     page ? page->GetItem(size_t{1}) : nullptr};
    if (!rowItems[0] || !rowItems[1] || !rowItems[1]->IsSizer()) {
        m_KeepingRowsWhole = false;
        return;
    }
    // The rows share the page's height by what their lists hold: each gets the height that
    // shows all its rows (an empty list's hint, kHintRows rows' room) and the rest is shared
    // evenly; where that is more than the page, the lower row (the history and the messages,
    // which grow) takes what the upper one leaves once it shows its rows, at least its share
    // of what they want, and neither row less than a quarter of the page.
    const int total = rowItems[0]->GetSize().y + rowItems[1]->GetSize().y;
    int evenHeight = total / 2;
    // The one-line rows' pitch; with none shown yet, the rows' height the lists are given.
    const int hintPitch = pitch > 0 ? pitch : HarbellFrame::kRowHeight;
    const auto wanted = [&](size_t row) -> std::optional<int> {
        const int rowTop = rowItems[row]->GetPosition().y;
        const int rowBottom = rowTop + rowItems[row]->GetSize().y;
        int most = 0;
        for (wxDataViewListCtrl* list : {cardRows[row].first, cardRows[row].second}) {
            const std::optional<CardList> card = Measured(list, m_Pitches);
            if (!card)
                return std::nullopt;
            int rows = card->Rows * card->Pitch;
            if (card->Rows == 1)
                rows = list->GetItemRect(list->RowToItem(0)).height;
            // An empty list's header is not measured: a row's room stands for it.
            rows = std::max(rows, (card->Rows == 0 ? kHintRows + 1 : kHintRows) * hintPitch);
            most = std::max(most, card->Top - rowTop + card->Chrome + card->Header + rows + rowBottom - card->RoomBottom);
        }
        return most;
    };
    if (const std::optional<int> upper = wanted(0), lower = wanted(1); upper && lower) {
        const int spare = total - *upper - *lower;
        const int proportional = static_cast<int>(static_cast<long long>(total) * *lower / (*upper + *lower));
        const int share = spare >= 0 ? *lower + spare / 2 : std::max(proportional, total - *upper);
        evenHeight = std::clamp(share, total / 4, total - total / 4);
    }
    // The lower row first: the upper row's room is what the lower one leaves.
    for (const size_t row : {size_t{1}, size_t{0}}) {
        if (row == 0 && changed)
            m_History->GetParent()->Layout();
        const auto& [left, right] = cardRows[row];
        std::optional<CardList> lists[] = {Measured(left, m_Pitches), Measured(right, m_Pitches)};
        if (!lists[0] || !lists[1]) {
            unknown = true;
            continue;
        }
        const bool lower = row == 1;
        if (lower)
            for (std::optional<CardList>& list : lists)
                list->RoomBottom += evenHeight - rowItems[1]->GetSize().y;
        // The lowest common bottom within the room at which neither list shows a row cut;
        // failing one, each list ends on its own rows.
        const int room = std::min(lists[0]->RoomBottom, lists[1]->RoomBottom);
        const int reach = 2 * std::max({lists[0]->Pitch, lists[1]->Pitch, 1});
        std::optional<int> common;
        for (int bottom = room; bottom > room - reach && !common; --bottom)
            if (lists[0]->WholeAt(bottom) && lists[1]->WholeAt(bottom))
                common = bottom;
        for (const std::optional<CardList>& list : lists) {
            int bottom = list->RoomBottom;
            if (common) {
                bottom = *common;
            } else {
                while (bottom > list->RoomBottom - reach && !list->WholeAt(bottom))
                    --bottom;
            }
            const int height = bottom - list->Top;
            if (list->List->GetMaxSize().y != height) {
                list->List->SetMaxSize(wxSize(-1, height));
                changed = true;
            }
        }
        if (lower) {
            const int rowHeight = evenHeight - (common ? room - *common : 0);
            if (rowItems[1]->GetProportion() != 0 || m_LowerRowHeight != rowHeight) {
                rowItems[1]->SetProportion(0);
                rowItems[1]->GetSizer()->SetMinSize(wxSize(-1, rowHeight));
                m_LowerRowHeight = rowHeight;
                changed = true;
            }
        }
    }
    if (changed)
        m_History->GetParent()->Layout();
    m_KeepingRowsWhole = false;
    // Measured again once the toolkit has placed the rows (in its own idle time, after
    // ours), a few times at most.
    if (unknown && ++m_Remeasures < kMostRemeasures)
        m_Remeasure.StartOnce(kRemeasureMs);
    else if (!unknown)
        m_Remeasures = 0;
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
