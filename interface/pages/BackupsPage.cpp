#include "interface/pages/BackupsPage.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/filename.h>
#include <wx/listbook.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/richtooltip.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "core/app/AnalyticsManager.h"
#include "core/common/Formatting.h"
#include "core/common/ShownWords.h"
#include "core/foundation/ListHints.h"
#include "core/jobs/JobManager.h"
#include "core/remote/ServicesManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/common/MessageBoxes.h"
#include "interface/common/PathRenderer.h"
#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/pages/TestsPage.h"
#include "interface/windows/BackupChoosers.h"

namespace {


// Menu, toolbar, ribbon and shortcut ids of the page's commands, by what they do.
enum Command {
    kEditNotes = 7034, kUploadAll = 7035, kUploadDropbox = 7036, kUploadPCloud = 7037, kUploadGoogleDrive = 7038,
    kUploadOneDrive = 7039, kUploadFtp = 7040, kRestore = 7042, kTest = 7043, kTestSelected = 7044,
    kLocate = 7045, kRefresh = 7046, kDelete = 7047, kDeleteSelected = 7048, kDeleteAll = 7049,
    kViewDetails = 7051, kViewTests = 7052, kViewReports = 7053,
};

const int kMenuIds[] = {kEditNotes, kUploadAll, kUploadDropbox, kUploadPCloud, kUploadGoogleDrive, kUploadOneDrive, kUploadFtp,
                        kRestore, kTest, kTestSelected, kLocate, kRefresh, kDelete, kDeleteSelected, kDeleteAll,
                        kViewDetails, kViewTests, kViewReports,
                        ID_BACKUPS_TOOL_EDIT_NOTES, ID_BACKUPS_TOOL_TEST, ID_BACKUPS_TOOL_LOCATE,
                        ID_BACKUPS_TOOL_DELETE, ID_BACKUPS_TOOL_DELETE_ALL, ID_BACKUPS_DATE_RANGE};

// Ribbon buttons, the command each runs and the usage event it sends first.
struct RibbonCommand {
    int Id;
    int Command;
    const char* Usage;
};
const RibbonCommand kRibbonIds[] = {
    {ID_RIBBON_EDIT_BACKUP_NOTES, kEditNotes, "Ribbon Edit Backup Notes"},
    {ID_RIBBON_REFRESH_BACKUPS, kRefresh, "Ribbon Refresh Backups"},
    {ID_RIBBON_LOCATE_BACKUP, kLocate, "Ribbon Locate Backup"},
    {ID_RIBBON_DELETE_BACKUP, kDelete, "Ribbon Delete Backup"},
    {ID_RIBBON_DELETE_ALL_BACKUPS, kDeleteAll, "Ribbon Delete All Backups"},
    {ID_RIBBON_RESTORE_BACKUP, kRestore, "Ribbon Restore Backup"},
    {ID_RIBBON_TEST_BACKUP, kTest, "Ribbon Test Backup"}};

const char* TypePicture(const BackupEntry& entry)
{
    return entry.Type == "Mirror" ? "BackupTypeMirror" : entry.Type == "Full" ? "BackupTypeFull" : "BackupTypeChange";
}

}  // namespace

BackupsPage::BackupsPage(HarbellFrame& frame) : m_Frame(frame)
{
    Connect(true);
    BackupManager::Get().SetView(this);
    UpdateTools();
}

BackupsPage::~BackupsPage()
{
    // Deliveries still on their way find no page, and the frame's controls, destroyed
    // after the page, send it nothing more.
    BackupManager::Get().SetView(nullptr);
    BackupManager::Get().Clear();
    Connect(false);
}

void BackupsPage::Connect(bool bind)
{
    auto link = [bind, this](wxEvtHandler* source, const auto& type, auto handler, int id = wxID_ANY) {
        if (bind)
            source->Bind(type, handler, this, id);
        else
            source->Unbind(type, handler, this, id);
    };
    for (int id : kMenuIds)
        link(&m_Frame, wxEVT_MENU, &BackupsPage::OnMenu, id);
    for (const RibbonCommand& ribbon : kRibbonIds)
        link(&m_Frame, wxEVT_RIBBONBUTTONBAR_CLICKED, &BackupsPage::OnRibbon, ribbon.Id);
    link(m_Frame.m_BackupList, wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &BackupsPage::OnListContextMenu);
    link(m_Frame.m_BackupList, wxEVT_DATAVIEW_SELECTION_CHANGED, &BackupsPage::OnSelectionChanged);
    link(m_Frame.m_BackupList, wxEVT_SIZE, &BackupsPage::OnListSize);
    link(m_Frame.m_BackupList, wxEVT_UPDATE_UI, &BackupsPage::OnListUpdateUI);
    link(m_Frame.m_BackupList, wxEVT_DATAVIEW_ITEM_ACTIVATED, &BackupsPage::OnItemActivated);
    link(m_Frame.m_BackupsLeftPaneList, wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &BackupsPage::OnJobPaneContextMenu);
    link(m_Frame.m_BackupsLeftPaneList, wxEVT_UPDATE_UI, &BackupsPage::OnJobPaneUpdateUI);
    link(m_Frame.m_BackupsPrevButton, wxEVT_BUTTON, &BackupsPage::OnPrevious);
    link(m_Frame.m_BackupsNextButton, wxEVT_BUTTON, &BackupsPage::OnNext);
}

// ---- Filling

void BackupsPage::ShowBackupPage(const BackupListPage& page)
{
    wxDataViewListCtrl* list = m_Frame.m_BackupList;
    if (page.JobTitle != GetSelectedJobTitle()) {
        list->DeleteAllItems();  // never the rows of a job no longer selected
        return;
    }
    list->Freeze();
    list->DeleteAllItems();
    for (const BackupRow& row : page.Rows) {
        wxVector<wxVariant> cells;
        cells.push_back(IconText(kTitlePrefix + ShownBackupKind(row.Entry.Type), LoadAppFrameBitmap(TypePicture(row.Entry))));
        cells.push_back(wxVariant(FormatDateTime(row.Created)));
        cells.push_back(wxVariant(row.Entry.Path));
        cells.push_back(wxVariant(row.Note.empty() ? _("No Notes Saved") : row.Note));
        cells.push_back(IconText(kTitlePrefix + wxGetTranslation(row.Entry.SyncStatus),
                                 LoadAppFrameBitmap(row.Entry.SyncStatus == "Local" ? "BackupLocal" : "BackupRemote")));
        list->AppendItem(cells);
    }
    list->Thaw();
    m_Frame.FitToRows(list);
    m_Frame.m_BackupsCurrentPageText->SetLabel(wxString::Format("%d", page.Page));
    m_Frame.m_BackupsPageCountText->SetLabel(wxString::Format("%d", page.PageCount));
    m_Frame.m_BackupsDateRangeText->SetValue(BackupManager::Get().GetDateRange().Describe());
    m_Frame.m_BackupSummaryText->SetLabel(wxString());
    UpdateTools();
    UpdateHint();
}

void BackupsPage::Reset()
{
    BackupManager::Get().Clear();
    m_Frame.m_BackupList->DeleteAllItems();
    m_Frame.FitToRows(m_Frame.m_BackupList);  // emptied: its headers share its width again
    m_Frame.m_BackupsCurrentPageText->SetLabel("1");
    m_Frame.m_BackupsPageCountText->SetLabel("1");
    m_Frame.m_BackupsDateRangeText->SetValue(BackupManager::Get().GetDateRange().Describe());
    m_Frame.m_BackupSummaryText->SetLabel(wxString());
    m_Frame.m_BackupsDateRangeToolbar->Refresh();
    UpdateTools();
}

void BackupsPage::OnJobSelected()
{
    const wxString title = GetSelectedJobTitle();
    if (title.empty()) {
        Reset();
        return;
    }
    m_Frame.m_BackupList->DeleteAllItems();
    BackupManager::Get().ShowJobBackups(JobManager::Get().GetJob(title));
    UpdateTools();
}

void BackupsPage::RefreshJob(const wxString& jobTitle)
{
    if (jobTitle.empty() || jobTitle != GetSelectedJobTitle())
        return;
    const BackupListPage& shown = BackupManager::Get().GetShownPage();
    BackupManager::Get().ShowJobBackups(JobManager::Get().GetJob(jobTitle),
                                        shown.JobTitle == jobTitle ? shown.Page : 1);
}

void BackupsPage::ShowJobNow(const Job& job)
{
    BackupManager::Get().ShowJobBackupsNow(job);
}

// ---- Selection

wxString BackupsPage::GetSelectedJobTitle() const
{
    wxDataViewListCtrl* pane = m_Frame.m_BackupsLeftPaneList;
    const int row = pane->GetSelectedRow();
    return row == wxNOT_FOUND ? wxString() : CellText(pane, row, 0).Mid(kTitlePrefix.length());
}

Job BackupsPage::SelectedJob() const
{
    const wxString title = GetSelectedJobTitle();
    return title.empty() ? Job() : JobManager::Get().GetJob(title);
}

std::vector<int> BackupsPage::SelectedListRows() const
{
    std::vector<int> rows;
    const BackupListPage& shown = BackupManager::Get().GetShownPage();
    wxDataViewListCtrl* list = m_Frame.m_BackupList;
    if (shown.JobTitle != GetSelectedJobTitle())
        return rows;
    for (int row = 0; row < list->GetItemCount() && row < static_cast<int>(shown.Rows.size()); ++row)
        if (list->IsRowSelected(row))
            rows.push_back(row);
    return rows;
}

std::vector<BackupRow> BackupsPage::GetSelectedRows() const
{
    std::vector<BackupRow> rows;
    const BackupListPage& shown = BackupManager::Get().GetShownPage();
    for (int row : SelectedListRows())
        rows.push_back(shown.Rows[row]);
    return rows;
}

wxString BackupsPage::GetSelectedBackupPath() const
{
    const std::vector<BackupRow> rows = GetSelectedRows();
    return rows.size() == 1 ? rows.front().Entry.Path : wxString();
}

bool BackupsPage::SingleSelection(BackupRow& row, Job& job) const
{
    const std::vector<BackupRow> rows = GetSelectedRows();
    if (rows.size() != 1)
        return false;
    row = rows.front();
    job = SelectedJob();
    return !job.Title.empty();
}

void BackupsPage::Prompt(bool onJobPane, const wxString& message)
{
    const int page = m_Frame.m_MainListbook->FindPage(m_Frame.m_BackupsPanel);
    if (page != wxNOT_FOUND && m_Frame.m_MainListbook->GetSelection() != page)
        m_Frame.m_MainListbook->ChangeSelection(page);
    DialogParts::ShowTip(_("No Selection:"), message,
                         onJobPane ? static_cast<wxWindow*>(m_Frame.m_BackupsLeftPaneList)
                                   : static_cast<wxWindow*>(m_Frame.m_BackupList));
}

// ---- Commands

void BackupsPage::RunCommand(int id)
{
    switch (id) {
    case kEditNotes:
    case ID_BACKUPS_TOOL_EDIT_NOTES: EditNotes(); break;
    case kUploadAll: UploadToAll(); break;
    case kUploadDropbox: Upload(StorageService::Dropbox); break;
    case kUploadPCloud: Upload(StorageService::PCloud); break;
    case kUploadGoogleDrive: Upload(StorageService::GoogleDrive); break;
    case kUploadOneDrive: Upload(StorageService::OneDrive); break;
    case kUploadFtp: Upload(StorageService::FTP); break;
    case kRestore: Restore(); break;
    case kTest:
    case ID_BACKUPS_TOOL_TEST: Test(); break;
    case kTestSelected: TestSelected(); break;
    case kLocate:
    case ID_BACKUPS_TOOL_LOCATE: Locate(); break;
    case kRefresh: Refresh(); break;
    case kDelete:
    case ID_BACKUPS_TOOL_DELETE: DeleteSelected(); break;
    case kDeleteSelected: Delete(GetSelectedRows(), _("Delete selected backups?")); break;
    case kDeleteAll:
    case ID_BACKUPS_TOOL_DELETE_ALL: DeleteAll(); break;
    case ID_BACKUPS_DATE_RANGE: ChooseDateRange(); break;
    case kViewDetails:
    case kViewTests:
    case kViewReports: ViewJobIn(id); break;
    default: break;
    }
}

void BackupsPage::OnMenu(wxCommandEvent& event)
{
    RunCommand(event.GetId());
}

void BackupsPage::OnRibbon(wxRibbonButtonBarEvent& event)
{
    for (const RibbonCommand& ribbon : kRibbonIds) {
        if (ribbon.Id != event.GetId())
            continue;
        AnalyticsManager::Get().SendEvent(ribbon.Usage, "Usage");
        RunCommand(ribbon.Command);
    }
}

void BackupsPage::EditNotes()
{
    const std::vector<int> listRows = SelectedListRows();
    if (listRows.size() != 1)
        return;
    if (GetSelectedJobTitle().empty()) {
        Prompt(true, _("Please select a job to add/edit backup notes."));
        return;
    }
    const Job job = SelectedJob();
    const BackupRow row = BackupManager::Get().GetShownPage().Rows[listRows.front()];
    BackupNotesDialog dialog(job.Title, BackupManager::StoredNoteOf(job, row.Entry.Path));
    if (dialog.ShowModal() != wxID_OK)
        return;
    BackupManager::Get().SaveNote(job, row.Entry.Path, row.Created, dialog.m_NoteText);
    // The row is found again by its file: a refill may have come while the dialog was open.
    const std::vector<BackupRow>& shown = BackupManager::Get().GetShownPage().Rows;
    const int count = std::min(static_cast<int>(shown.size()), m_Frame.m_BackupList->GetItemCount());
    for (int listRow = 0; listRow < count; ++listRow)
        if (shown[listRow].Entry.Path == row.Entry.Path)
            m_Frame.m_BackupList->SetTextValue(dialog.m_NoteText.empty() ? _("No Notes Saved") : dialog.m_NoteText,
                                               listRow, 3);
    RefreshJob(job.Title);
}

void BackupsPage::Upload(StorageService service)
{
    BackupRow row;
    Job job;
    if (!SingleSelection(row, job) || row.Entry.Type == "Mirror" || !job.IsValid())
        return;
    const wxString note = BackupManager::MissingAccountNote(job, service);
    if (!note.empty()) {
        TranslatedMessageDialog dialog(nullptr, note, _("Note:"), wxOK | wxCENTRE | wxICON_INFORMATION);
        dialog.ShowModal();
        return;
    }
    if (service != StorageService::FTP && !ServicesManager::Get().FindSession(service, job.Title)) {
        // No session yet: the upload has to wait for a sign-in the user agrees to.
        const wxString account = service == StorageService::OneDrive     ? job.OneDrive.DisplayName
                                 : service == StorageService::Dropbox    ? job.Dropbox.Email
                                 : service == StorageService::PCloud     ? job.pCloud.Email
                                                                         : job.GoogleDrive.Email;
        TranslatedMessageDialog question(nullptr,
                                 wxString::Format(_("Harbell needs to sign in to this account before you can upload "
                                                    "any backups.\n\nAccount:\n\n%s\n\nDo you want to sign in?"),
                                                  account),
                                 _("Confirm Action:"), wxYES_NO | wxICON_INFORMATION | wxCENTRE);
        if (question.ShowModal() == wxID_NO)
            return;
    }
    BackupManager::Get().Upload(job, row.Entry, service);
}

void BackupsPage::UploadToAll()
{
    BackupRow row;
    Job job;
    if (SingleSelection(row, job))
        BackupManager::Get().UploadToAllServices(job, row.Entry);
}

void BackupsPage::Restore()
{
    if (GetSelectedRows().size() != 1) {
        Prompt(false, _("Please select a job to restore a backup."));
        return;
    }
    if (!ConfirmUnlessSilenced(&m_Frame, _("Restore selected backup?"), SettingKey::AskBackupRestore))
        return;
    BackupRow row;
    Job job;
    if (SingleSelection(row, job))
        BackupManager::Get().Restore(job, row.Entry);
}

void BackupsPage::Test()
{
    // From the Tests page, Test acts on the job and the tests picked there.
    if (m_Frame.m_MainListbook->GetCurrentPage() == m_Frame.m_TestsPanel && m_Frame.GetTestsPage() &&
        m_Frame.GetTestsPage()->TestPickedAgain())
        return;
    if (GetSelectedRows().size() != 1) {
        Prompt(false, _("Please select a job to run a backup test."));
        return;
    }
    BackupRow row;
    Job job;
    if (SingleSelection(row, job))
        BackupManager::Get().Test(job, row.Entry);
}

void BackupsPage::TestSelected()
{
    std::vector<BackupEntry> entries;
    for (const BackupRow& row : GetSelectedRows())
        entries.push_back(row.Entry);
    const Job job = SelectedJob();
    if (!job.Title.empty())
        BackupManager::Get().TestSeveral(job, entries);
}

void BackupsPage::Locate()
{
    const std::vector<BackupRow> rows = GetSelectedRows();
    if (rows.size() != 1) {
        Prompt(false, _("Please select a job to locate backup(s)."));
        return;
    }
    BackupManager::Get().Locate(rows.front().Entry.Path);
}

void BackupsPage::Refresh()
{
    const Job job = SelectedJob();
    if (!job.Title.empty())
        BackupManager::Get().ShowJobBackups(job);
}

void BackupsPage::Delete(const std::vector<BackupRow>& rows, const wxString& question)
{
    const Job job = SelectedJob();
    if (job.Title.empty() || rows.empty())
        return;
    std::vector<wxString> paths;
    for (const BackupRow& row : rows)
        paths.push_back(row.Entry.Path);
    const std::vector<wxString> dependants = BackupManager::FindDependants(job, paths);
    if (!dependants.empty()) {
        // Asked whatever the silencing setting says: more goes than the user picked.
        wxString list;
        for (const wxString& path : dependants)
            list += "\n" + path;
        TranslatedMessageDialog ask(&m_Frame,
                            _("Other backups are built on the backups you are deleting and cannot be restored "
                              "without them:") + "\n" + list + "\n\n" + _("Delete them together?"),
                            _("Confirm Action:"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING | wxCENTRE);
        if (ask.ShowModal() != wxID_YES)
            return;
        paths.insert(paths.end(), dependants.begin(), dependants.end());
    } else if (!ConfirmUnlessSilenced(&m_Frame, question, SettingKey::AskBackupDelete)) {
        return;
    }
    const BackupDeletion outcome = BackupManager::Get().DeleteBackups(job.Title, paths);
    RefreshJob(job.Title);
    if (!outcome.Problems().empty()) {
        TranslatedMessageDialog failed(&m_Frame, _("Some backups could not be deleted:"), _("Delete Backups"),
                               wxOK | wxICON_ERROR | wxCENTRE);
        failed.SetExtendedMessage(outcome.Problems());
        failed.ShowModal();
    }
}

void BackupsPage::DeleteSelected()
{
    if (GetSelectedJobTitle().empty())
        return;
    const std::vector<BackupRow> rows = GetSelectedRows();
    if (rows.size() != 1) {
        Prompt(false, _("Please select a job to delete backups."));
        return;
    }
    Delete(rows, _("Delete selected backup?"));
}

void BackupsPage::DeleteAll()
{
    const Job job = SelectedJob();
    if (job.Title.empty()) {
        Prompt(true, _("Please select a job to delete all backups."));
        return;
    }
    std::vector<BackupRow> rows;
    for (const auto& [created, entry] : job.Backups)
        rows.push_back({created, entry, wxString()});
    if (rows.empty())
        return;
    Delete(rows, _("Delete all available backups?"));
}

void BackupsPage::ChooseDateRange()
{
    const DateRange current = BackupManager::Get().GetDateRange();
    wxDateTime from = current.GetFirstDay(), to = current.GetLastDay();
    if (m_Frame.m_pJobWindows->ChooseDateRange(from, to)) {
        const DateRange chosen = DateRange::Days(from, to);
        const Job job = SelectedJob();
        if (job.IsValid())
            BackupManager::Get().SetDateRange(job, chosen);
        else
            BackupManager::Get().SetDateRange(Job(), chosen);
    }
    m_Frame.m_BackupsDateRangeText->SetValue(BackupManager::Get().GetDateRange().Describe());
    m_Frame.m_BackupsDateRangeToolbar->Refresh();
}

void BackupsPage::ViewJobIn(int id)
{
    const Job job = SelectedJob();
    if (!job.IsValid())
        return;
    if (id == kViewDetails) {
        m_Frame.ShowJobManagerPage();
        m_Frame.SelectJobInJobManagerList(job.Title);
    } else if (id == kViewTests) {
        m_Frame.ShowTestManagerPage();
        m_Frame.SelectJobInTestManagerLeftPane(job.Title);
    } else {
        m_Frame.ShowReportManagerPage();
        m_Frame.SelectJobInReportsLeftPane(job.Title);
    }
}

// ---- Events

void BackupsPage::OnListContextMenu(wxDataViewEvent& event)
{
    const std::vector<BackupRow> rows = GetSelectedRows();
    const int selected = m_Frame.m_BackupList->GetSelectedItemsCount();
    std::vector<JobMenuItem> items;
    if (selected == 0)
        items = BackupManager::BackupListMenu();
    else if (selected > 1)
        items = BackupManager::MultipleSelectionMenu();
    else if (rows.size() == 1)
        items = BackupManager::BackupMenu(rows.front().Entry);
    if (items.empty())
        return;
    wxMenu menu;
    AppendMenuItems(&menu, items);
    m_Frame.PopupMenu(&menu, m_Frame.ScreenToClient(wxGetMousePosition()));
}

void BackupsPage::OnJobPaneContextMenu(wxDataViewEvent& event)
{
    if (m_Frame.m_BackupsLeftPaneList->GetSelectedItemsCount() != 1 || !SelectedJob().IsValid())
        return;
    wxMenu menu;
    AppendMenuItems(&menu, BackupManager::JobViewMenu());
    m_Frame.PopupMenu(&menu, m_Frame.ScreenToClient(wxGetMousePosition()));
}

void BackupsPage::OnSelectionChanged(wxDataViewEvent& event)
{
    event.Skip();
    UpdateTools();
    UpdateSummary();
}

void BackupsPage::OnListSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateHint();
}

void BackupsPage::OnListUpdateUI(wxUpdateUIEvent& event)
{
    event.Skip();
    UpdateHint();
    UpdateTools();  // also after a selection made without an event (by the program)
}

void BackupsPage::OnItemActivated(wxDataViewEvent& event)
{
    EditNotes();
}

void BackupsPage::OnJobPaneUpdateUI(wxUpdateUIEvent& event)
{
    event.Skip();
    UpdateJobPaneHint();
}

void BackupsPage::OnPrevious(wxCommandEvent& event)
{
    BackupManager::Get().PreviousPage();
}

void BackupsPage::OnNext(wxCommandEvent& event)
{
    BackupManager::Get().NextPage();
}

void BackupsPage::UpdateTools()
{
    const bool one = m_Frame.m_BackupList->GetSelectedItemsCount() == 1;
    bool changed = false;
    for (int id : {ID_BACKUPS_TOOL_EDIT_NOTES, ID_BACKUPS_TOOL_TEST, ID_BACKUPS_TOOL_LOCATE, ID_BACKUPS_TOOL_DELETE,
                   ID_BACKUPS_TOOL_DELETE_ALL})
        if (m_Frame.m_BackupsToolbar->GetToolEnabled(id) != one) {
            m_Frame.m_BackupsToolbar->EnableTool(id, one);
            changed = true;
        }
    if (changed)
        m_Frame.m_BackupsToolbar->Refresh();
    const bool idle = !BackupManager::Get().IsRefilling();
    HarbellFrame::EnablePager(m_Frame.m_BackupsPrevButton, m_Frame.m_BackupsNextButton,
                              m_Frame.m_BackupsCurrentPageText, m_Frame.m_BackupsPageSeparatorText,
                              m_Frame.m_BackupsPageCountText, idle);
    ShowFooter();
}

void BackupsPage::ShowFooter()
{
    wxStaticText* summary = m_Frame.m_BackupSummaryText;
    const bool summed = !summary->GetLabel().empty();
    const bool shown = summed || m_Frame.m_BackupsPrevButton->IsShown();
    bool changed = summary->IsShown() != summed;
    summary->Show(summed);
    if (wxSizer* row = summary->GetContainingSizer())
        for (wxSizerItem* item : row->GetChildren())
            if (item->IsSpacer() && item->IsShown() != shown) {
                item->Show(shown);
                changed = true;
            }
    if (changed)
        m_Frame.m_BackupsRightPane->Layout();
}

void BackupsPage::UpdateSummary()
{
    const std::vector<BackupRow> rows = GetSelectedRows();
    if (rows.size() != 1)
        return;
    std::uint64_t size = rows.front().Entry.Size;
    if (size == UINT64_MAX) {
        const wxULongLong measured = wxFileName::GetSize(rows.front().Entry.Path);
        size = measured == wxInvalidSize ? 0 : measured.GetValue();
    }
    m_Frame.m_BackupSummaryText->SetLabel(wxString::Format(_("Backup Size: %s"), ShownSize(size)));
    ShowFooter();
}

void BackupsPage::UpdateJobPaneHint()
{
    HintState state;
    state.pagePresent = m_Frame.m_MainListbook->FindPage(m_Frame.m_BackupsPanel) != wxNOT_FOUND;
    state.rowCount = m_Frame.m_BackupsLeftPaneList->GetItemCount();
    m_Frame.ApplyListHint(m_Frame.m_BackupsLeftPaneList, HintList::BackupJobPane, state);
}

void BackupsPage::UpdateHint()
{
    wxDataViewListCtrl* list = m_Frame.m_BackupList;
    HintState state;
    state.pagePresent = m_Frame.m_MainListbook->FindPage(m_Frame.m_BackupsPanel) != wxNOT_FOUND;
    state.rowCount = list->GetItemCount();
    state.paneRowCount = m_Frame.m_BackupsLeftPaneList->GetItemCount();
    state.paneRowSelected = !GetSelectedJobTitle().empty();
    state.busy = BackupManager::Get().IsRefilling();
    HintDecision decision = DecideListHint(HintList::BackupList, state);
    const BackupListPage& shown = BackupManager::Get().GetShownPage();
    if (decision.action == HintDecision::Action::Show && state.paneRowSelected &&
        shown.JobTitle == GetSelectedJobTitle())
        decision.text = EmptyBackupListReason(shown);
    m_Frame.ShowListHint(list, HintList::BackupList, decision);
}
