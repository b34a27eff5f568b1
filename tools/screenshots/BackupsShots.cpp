#include "tools/screenshots/BackupsShots.h"

#include <wx/dataview.h>
#include <wx/listbook.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "core/app/BackupManager.h"
#include "core/jobs/JobManager.h"
#include "interface/common/ListParts.h"
#include "interface/editors/DateRangeSelectorDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "platform/Clock.h"

namespace {

void SelectJob(HarbellFrame* frame, const wxString& title)
{
    frame->ShowBackupManagerPage();
    frame->SelectJobInBackupManagerLeftPane(title);
    wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
    wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
    jobs->ProcessWindowEvent(changed);
}

}  // namespace

int SaveBackupsPage(HarbellFrame* frame, const std::filesystem::path& out, const ScreenshotSteps& steps,
                    bool (*saveScreen)(const std::filesystem::path& file))
{
    int failures = 0;
    wxListbook* book = frame->GetMainListbook();
    book->SetSelection(2);
    const wxString title = "Family Photos";
    SelectJob(frame, title);
    steps.Pump(std::chrono::milliseconds(1200));
    wxDataViewListCtrl* list = frame->GetBackupList();
    failures += !steps.Save(frame, out / "backups-data.png");

    // The three menus of the list, each opened where a right click gives it: a backup's on
    // its row, the list's on the empty space below the rows, the selection's on its rows.
    const auto rowPoint = [list](int row) {
        const wxRect rect = list->GetItemRect(list->RowToItem(row));
        return list->GetMainWindow()->ClientToScreen(wxPoint(rect.x + 260, rect.y + rect.height / 2));
    };
    const auto belowRows = [list] {
        const int rows = list->GetItemCount();
        const wxRect last = rows > 0 ? list->GetItemRect(list->RowToItem(rows - 1)) : wxRect();
        return list->GetMainWindow()->ClientToScreen(wxPoint(260, last.GetBottom() + 40));
    };
    auto saveMenu = [&](const std::vector<JobMenuItem>& items, const char* name, const wxPoint& at) {
        wxMenu menu;
        AppendMenuItems(&menu, items);
        bool saved = false;
        frame->CallAfter([&] {
            steps.Pump(std::chrono::milliseconds(700));
            saved = saveScreen(out / name);
            wxUIActionSimulator keys;
            keys.Char(WXK_ESCAPE);
        });
        frame->PopupMenu(&menu, frame->ScreenToClient(at));
        steps.Pump(std::chrono::milliseconds(300));
        failures += !saved;
    };
    const BackupListPage& shown = BackupManager::Get().GetShownPage();
    if (!shown.Rows.empty()) {
        list->SelectRow(0);
        saveMenu(BackupManager::BackupMenu(shown.Rows.front().Entry), "backups-menu-backup.png", rowPoint(0));
    }
    list->UnselectAll();
    saveMenu(BackupManager::BackupListMenu(), "backups-menu-list.png", belowRows());
    list->SelectAll();
    saveMenu(BackupManager::MultipleSelectionMenu(), "backups-menu-several.png",
             rowPoint(list->GetItemCount() > 1 ? 1 : 0));
    list->UnselectAll();

    // A one-day range on a day without backups: the hint says why the list is empty.
    const wxDateTime longAgo(1, wxDateTime::Jan, 2020);
    BackupManager::Get().SetDateRange(JobManager::Get().GetJob(title), DateRange::Days(longAgo, longAgo));
    steps.Pump(std::chrono::milliseconds(1200));
    failures += !steps.Save(frame, out / "backups-empty-range.png");
    BackupManager::Get().SetDateRange(JobManager::Get().GetJob(title), DateRange());
    steps.Pump(std::chrono::milliseconds(600));

    auto* chooser = new DateRangeSelectorDialog(frame, wxDateTime(), wxDateTime());
    chooser->Move(80, 140);
    chooser->Show();
    steps.Pump(std::chrono::milliseconds(800));
    failures += !steps.Save(chooser, out / "date-range-selector.png");
    chooser->ApplyPreset(2);
    steps.Pump(std::chrono::milliseconds(400));
    failures += !steps.Save(chooser, out / "date-range-selector-30-days.png");
    chooser->Destroy();
    steps.Pump(std::chrono::milliseconds(200));
    return failures;
}
