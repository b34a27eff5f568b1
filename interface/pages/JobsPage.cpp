#include "interface/pages/JobsPage.h"

#include <algorithm>
#include <memory>

#include <wx/dataview.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/listbook.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "core/backup/BackupEngine.h"
#include "core/foundation/ListHints.h"
#include "core/foundation/RunWindows.h"
#include "core/jobs/EngineServices.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobTitle.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/app/RunningActivity.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/common/DialogParts.h"
#include "interface/common/FittedText.h"
#include "interface/common/HarbTextEntryDialog.h"
#include "interface/common/JobListColumns.h"
#include "interface/common/ListParts.h"
#include "interface/common/MessageBoxes.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/BackupChoosers.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"

namespace {

// Whether rushing the job starts anything (what StartActivity starts): a manual job has
// no next activity.
bool HasActivityToRush(const Job& job)
{
    switch (job.GetNextActivityType()) {
    case ActivityType::Full:
    case ActivityType::Differential:
    case ActivityType::Incremental:
    case ActivityType::Mirror:
    case ActivityType::Test: return true;
    default: return false;
    }
}

// The type of a job's next activity; a job with none coming (its Status says it runs by
// hand) shows a dash rather than the same word twice.
wxString ShownActivityType(const wxString& name)
{
    if (name.empty() || name == ActivityTypeName(ActivityType::Manual) ||
        name == wxGetTranslation(ActivityTypeName(ActivityType::Manual)))
        return wxString::FromUTF8("\u2014");
    return wxGetTranslation(name);
}

// A job's picture in the job list: a running job keeps its own, with a badge that it runs.
wxBitmap JobRowBitmap(int jobDataType, bool running)
{
    const wxBitmap own = JobBitmap(jobDataType);
    if (!running)
        return own;
    const wxBitmap badge = ListBitmap("RunningBadge");
    if (!own.IsOk() || !badge.IsOk())
        return ListBitmap("RunningJobs");
    wxImage picture = own.ConvertToImage();
    if (!picture.HasAlpha())
        picture.InitAlpha();
    const wxImage mark = badge.ConvertToImage();
    picture.Paste(mark, picture.GetWidth() - mark.GetWidth(), picture.GetHeight() - mark.GetHeight(),
                  wxIMAGE_ALPHA_BLEND_COMPOSE);
    return wxBitmap(picture);
}

}  // namespace

JobsPage::JobsPage(HarbellFrame& frame)
    : m_Frame(frame), m_CategoryPane(frame.m_JobsLeftPaneList), m_List(frame.m_JobList),
      m_SummaryText(frame.m_JobSummaryText)
{
    m_SummaryText->GetParent()->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        ShowSummary(m_Summary);
        event.Skip();
    });
}

// ---- Filling

void JobsPage::FillCategoryPane()
{
    m_CategoryPane->DeleteAllItems();
    int widest = 0;
    for (const JobCategoryRow& category : JobCategoryRows()) {
        const wxString label = wxGetTranslation(category.Label);
        const wxBitmap bitmap = LoadAppFrameBitmap(category.Bitmap);
        wxVector<wxVariant> row;
        row.push_back(IconText(label, bitmap));
        m_CategoryPane->AppendItem(row);
        widest = std::max(widest, m_CategoryPane->GetTextExtent(label).x + (bitmap.IsOk() ? bitmap.GetWidth() : 0));
    }
    m_CategoryPane->SetRowHeight(HarbellFrame::kRowHeight);
    m_CategoryPane->SelectRow(0);
    m_CategoryPane->Refresh();
    KeepCategoriesWhole(widest);
}

void JobsPage::KeepCategoriesWhole(int widest)
{
    // The cell's padding and the gap after its picture, the list's frame and the pane's
    // borders: the pane never cuts a category's name, in any language, nor scrolls sideways.
    const int least = widest + m_CategoryPane->FromDIP(40);
    wxSplitterWindow* splitter = m_Frame.m_JobsSplitter;
    splitter->SetMinimumPaneSize(std::max(splitter->GetMinimumPaneSize(), least));
    if (splitter->IsSplit() && splitter->GetSashPosition() < least)
        splitter->SetSashPosition(least);
}

void JobsPage::ListJobs(JobCategory category)
{
    m_List->Freeze();
    m_List->DeleteAllItems();
    for (const Job& job : JobsInCategory(JobManager::Get().GetJobs(), category))
        AddRow(job);
    m_List->Thaw();
    m_Frame.UpdateJobListHint();
}

void JobsPage::AddRow(const Job& job)
{
    wxVector<wxVariant> row;
    row.push_back(IconText(kTitlePrefix + job.Title, JobRowBitmap(job.JobDataType, job.Status == JobStatus::Running)));
    row.push_back(wxVariant(job.Description));
    const wxDateTime now = Clock::Get().Now();
    row.push_back(wxVariant(job.GetNextActivityText(now)));
    row.push_back(wxVariant(ShownActivityType(ActivityTypeName(job.GetUpcomingActivityType(now)))));
    row.push_back(wxVariant(job.GetActiveScheduleTitle(now)));
    row.push_back(wxVariant(GetJobStatusText(static_cast<int>(job.Status))));
    m_List->AppendItem(row);
    m_Frame.FitToRows(m_List);
    ShowSummary(wxString::Format(_("Total Jobs: %d"), m_List->GetItemCount()));
    m_Frame.UpdateJobListHint();
}

void JobsPage::SetCellText(const wxString& text, const wxString& jobTitle, int column)
{
    const int row = m_Frame.FindJobRow(m_List, jobTitle, 0);
    if (row == wxNOT_FOUND || column < 0 || column >= static_cast<int>(m_List->GetColumnCount()))
        return;
    if (column == 0)
        m_List->SetValue(IconText(text, wxNullBitmap), row, column);
    else if (column == kNextActivityTypeColumn)
        m_List->SetTextValue(ShownActivityType(text), row, column);
    else
        m_List->SetTextValue(text, row, column);
    if (column == kJobStatusColumn) {
        // The title's picture follows the state, so a running job stands out from idle ones.
        wxVariant value;
        m_List->GetValue(value, row, 0);
        wxDataViewIconText title;
        title << value;
        const bool running = text == GetJobStatusText(static_cast<int>(JobStatus::Running));
        const Job job = JobManager::Get().GetJob(jobTitle);
        title.SetBitmapBundle(wxBitmapBundle(JobRowBitmap(job.JobDataType, running)));
        wxVariant updated;
        updated << title;
        m_List->SetValue(updated, row, 0);
        // A run that ends has changed what the job's summary counts (its backups).
        if (m_List->IsRowSelected(row))
            UpdateSummary();
    }
}

void JobsPage::ShowJobSourceInfo(const wxString& title)
{
    const int row = m_Frame.FindJobRow(m_List, title, 0);
    if (row != wxNOT_FOUND && m_List->IsRowSelected(row))
        UpdateSummary();
}

void JobsPage::RemoveRow(const wxString& title)
{
    const int row = m_Frame.FindJobRow(m_List, title, 0);
    if (row != wxNOT_FOUND)
        m_List->DeleteItem(row);
    m_Frame.UpdateJobListHint();
}

void JobsPage::Reload()
{
    JobManager::Get().RestartTimers();
    for (const Job& job : JobManager::Get().GetJobs())
        JobManager::Get().LoadJobInfo(job);
    ListJobs(GetSelectedCategory());
}

void JobsPage::UpdateSummary()
{
    if (m_List->GetSelectedItemsCount() > 0) {
        std::vector<Job> jobs = GetSelectedJobs();
        std::erase_if(jobs, [](const Job& job) { return !job.IsValid(); });
        if (!jobs.empty())
            ShowSummary(SelectionSummaryText(jobs));
        return;
    }
    ShowSummary(wxString::Format(_("Total Jobs: %d"), m_List->GetItemCount()));
}

void JobsPage::ShowSummary(const wxString& text)
{
    // The summary stands in its row with 5 pixels on either side; what does not fit on one
    // line goes on a second, so no size in it is dropped.
    m_Summary = text;
    const int width = m_SummaryText->GetParent()->GetClientSize().x - 2 * m_SummaryText->FromDIP(5);
    if (width <= 0) {
        m_SummaryText->SetLabelText(text);  // not laid out yet: fitted on the first size
        return;
    }
    const int lines = m_SummaryText->GetLabelText().Freq('\n');
    FittedText::ShowWrapped(m_SummaryText, text, width, 2);
    if (m_SummaryText->GetLabelText().Freq('\n') != lines)
        m_SummaryText->GetParent()->Layout();
}

void JobsPage::UpdateHint()
{
    HintState state;
    state.storedJobCount = static_cast<int>(JobManager::Get().GetJobCount());
    state.rowCount = m_List->GetItemCount();
    state.category = m_CategoryPane->GetSelectedItemsCount() == 1 ? GetSelectedCategory() : JobCategory::None;
    m_Frame.ApplyListHint(m_List, HintList::JobList, state);
}

// ---- Selection

int JobsPage::GetSelectedRow() const
{
    return m_List->GetSelectedItemsCount() == 1 ? m_List->GetSelectedRow() : wxNOT_FOUND;
}

Job JobsPage::GetSelectedJob() const
{
    const int row = GetSelectedRow();
    if (row == wxNOT_FOUND)
        return Job();
    return JobManager::Get().GetJob(RowTitle(CellText(m_List, row, 0)));
}

std::vector<Job> JobsPage::GetSelectedJobs() const
{
    std::vector<Job> jobs;
    for (int row = 0; row < m_List->GetItemCount(); ++row)
        if (m_List->IsRowSelected(row))
            jobs.push_back(JobManager::Get().GetJob(RowTitle(CellText(m_List, row, 0))));
    return jobs;
}

JobCategory JobsPage::GetSelectedCategory() const
{
    if (m_CategoryPane->GetSelectedItemsCount() != 1)
        return JobCategory::AllJobs;
    return JobCategoryOfRow(m_CategoryPane->GetSelectedRow());
}

void JobsPage::SelectJob(const wxString& title)
{
    wxListbook* book = m_Frame.m_MainListbook;
    const int page = book->FindPage(m_Frame.m_JobsPanel);
    if (page == wxNOT_FOUND)
        return;
    book->SetSelection(page);
    const int row = m_Frame.FindJobRow(m_List, title, 0);
    if (row != wxNOT_FOUND)
        m_List->SelectRow(row);
    else if (m_List->GetItemCount() > 0)
        m_List->SelectRow(0);
}

void JobsPage::SelectOnly(const wxString& title)
{
    const int row = m_Frame.FindJobRow(m_List, title, 0);
    m_List->UnselectAll();
    if (row != wxNOT_FOUND) {
        m_List->SelectRow(row);
        m_List->EnsureVisible(m_List->RowToItem(row));
    }
    UpdateSummary();
}

Job JobsPage::SelectedValidJobOrPrompt(const char* message)
{
    const Job job = GetSelectedJob();
    if (!job.IsValid())
        PromptNoSelection(wxGetTranslation(message));
    return job;
}

void JobsPage::PromptNoSelection(const wxString& message)
{
    m_Frame.ShowJobManagerPage();
    const int page = m_Frame.m_MainListbook->FindPage(m_Frame.m_JobsPanel);
    if (page != wxNOT_FOUND)
        m_Frame.m_MainListbook->SetSelection(page);
    DialogParts::ShowTip(_("No Selection:"), message, m_List);
}

// ---- Menus and events

wxMenu* JobsPage::CreateMenu(JobMenuKind kind)
{
    std::vector<JobMenuItem> items;
    switch (kind) {
    case JobMenuKind::None: return nullptr;
    case JobMenuKind::JobList: items = JobListContextMenu(); break;
    case JobMenuKind::Job: {
        const Job job = GetSelectedJob();
        items = JobContextMenu(job, BackupEngine::Get().IsOperationRunning(job));
        break;
    }
    case JobMenuKind::Selection: items = SelectionContextMenu(GetSelectedJobs()); break;
    }
    auto* menu = new wxMenu;
    AppendMenuItems(menu, items);
    return menu;
}

void JobsPage::OnCategorySelected()
{
    if (m_CategoryPane->GetSelectedItemsCount() == 0) {
        ListJobs(JobCategory::AllJobs);
        m_CategoryPane->SelectRow(0);
        m_CategoryPane->Refresh();
    } else {
        ListJobs(GetSelectedCategory());
    }
    UpdateSummary();
}

void JobsPage::OnContextMenu()
{
    const int selected = m_List->GetSelectedItemsCount();
    const JobMenuKind kind = ChooseJobMenu(selected, selected == 1 && GetSelectedJob().IsValid());
    std::unique_ptr<wxMenu> menu(CreateMenu(kind));
    if (menu)
        m_Frame.PopupMenu(menu.get(), m_Frame.ScreenToClient(wxGetMousePosition()));
}

void JobsPage::OnItemActivated(int column)
{
    switch (ActivationCommandForCell(JobListCellOfColumn(column))) {
    case ActivationCommand::Rename: Rename(); break;
    case ActivationCommand::EditDescription: EditDescription(); break;
    case ActivationCommand::Edit: Edit(false); break;
    }
}

// ---- Commands

bool JobsPage::RunCommand(JobCommand command)
{
    JobManager& jobs = JobManager::Get();
    switch (command) {
    case JobCommand::EditJob: Edit(false); break;
    case JobCommand::DeleteJob: Delete(); break;
    case JobCommand::RenameJob: Rename(); break;
    case JobCommand::OpenSource: OpenSource(); break;
    case JobCommand::RushActivity: Rush(); break;
    case JobCommand::OpenDestination: OpenDestination(); break;
    case JobCommand::ViewHistory: {
        const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to view it's history."));
        if (job.IsValid())
            m_Frame.GetJobWindows().ShowHistory(job);
        break;
    }
    case JobCommand::ViewProperties: m_Frame.GetJobWindows().ShowProperties(GetSelectedJob()); break;
    case JobCommand::Schedule: Schedule(); break;
    case JobCommand::MakeManual:
        if (jobs.MakeJobManual(GetSelectedJob().Title))
            m_Frame.RefreshJobList();
        break;
    case JobCommand::ViewProgress: RunWindows::Get().ShowBackupDialog(GetSelectedJob().Title); break;
    case JobCommand::Duplicate: {
        const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to duplicate."));
        if (job.IsValid())
            jobs.DuplicateJob(job);
        break;
    }
    case JobCommand::RefreshJobs: m_Frame.RefreshJobList(); break;
    case JobCommand::DeleteAllJobs: DeleteAll(); break;
    case JobCommand::CreateBackups: CreateBackups(); break;
    case JobCommand::MakeSelectedManual: MakeSelectedManual(); break;
    case JobCommand::RushSelected: RushSelected(); break;
    case JobCommand::DeleteSelected: DeleteSelected(); break;
    default: return false;
    }
    return true;
}

void JobsPage::Edit(bool onActivitiesPage)
{
    Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to edit."));
    if (!job.IsValid() || m_Frame.FindJobRow(m_List, job.Title, 0) == wxNOT_FOUND)
        return;
    JobManager& jobs = JobManager::Get();
    if (!jobs.OpenJobEditor(job, onActivitiesPage ? EditorStart::StoredActivities : EditorStart::Stored))
        return;
    // The saved job is listed anew at the end of the list; the selection goes with it.
    SelectOnly(job.Title);
    jobs.LoadJobInfo(job);
    SettingsFileParser::SaveJob(job);
}

void JobsPage::Rename()
{
    const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to rename."));
    if (!job.IsValid())
        return;
    HarbTextEntryDialog dialog(&m_Frame, _("Enter a new title: "), _("Edit title"), job.Title);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString title = dialog.GetValue();
    switch (JobManager::Get().RenameJob(job.Title, title)) {
    case JobManager::RenameResult::InvalidCharacters:
        ShowMessage(_("Invalid characters used"), _("A job title can't contain these characters: /:?*\"<>| ."),
                    wxOK | wxCANCEL | wxICON_ERROR);
        break;
    case JobManager::RenameResult::InvalidTitle:
        ShowMessage(_("Invalid title"), JobTitleProblemText(CheckJobTitle(title)), wxOK | wxICON_ERROR);
        break;
    case JobManager::RenameResult::Taken:
        ShowMessage(_("Invalid title"), _("This title already belongs to another job."), wxOK | wxICON_ERROR);
        break;
    case JobManager::RenameResult::Renamed:
    case JobManager::RenameResult::Unchanged:
    case JobManager::RenameResult::Gone: break;
    }
}

void JobsPage::EditDescription()
{
    const Job job = GetSelectedJob();
    if (!job.IsValid())
        return;
    HarbTextEntryDialog dialog(&m_Frame, _("Enter a new description: "), _("Edit description"), job.Description);
    if (dialog.ShowModal() == wxID_OK)
        JobManager::Get().SetJobDescription(job.Title, dialog.GetValue());
}

void JobsPage::Delete()
{
    const int row = GetSelectedRow();
    if (row == wxNOT_FOUND) {
        PromptNoSelection(_("Please select a job to delete."));
        return;
    }
    const wxString title = RowTitle(CellText(m_List, row, 0));
    if (ConfirmUnlessSilenced(nullptr, _("Delete selected job?"), SettingKey::AskJobDelete))
        JobManager::Get().DeleteJob(title);
}

void JobsPage::DeleteSelected()
{
    if (!ConfirmUnlessSilenced(nullptr, _("Delete selected jobs?"), SettingKey::AskJobDelete))
        return;
    for (const Job& selected : GetSelectedJobs())
        if (!selected.Title.empty())
            JobManager::Get().DeleteJob(selected.Title);
}

void JobsPage::DeleteAll()
{
    if (const std::optional<RunningActivity> running = FindRunningActivity()) {
        TranslatedMessageDialog dialog(&m_Frame, _("Running Activities Present:"), " ", wxOK | wxICON_EXCLAMATION | wxCENTRE);
        dialog.SetExtendedMessage(wxString::Format(
            _("There's currently a %s operation(s) active. Please wait for it to complete."),
            RunningActivityWord(*running)));
        dialog.ShowModal();
        return;
    }
    // Asked under the backup deletion questions' setting; a user who silenced it under the
    // job questions' setting before is not asked either.
    if (ConfigManager::Get().GetBoolSetting(SettingKey::AskJobDelete, true) &&
        !ConfirmUnlessSilenced(nullptr, _("Delete all jobs?"), SettingKey::AskBackupDelete))
        return;
    m_List->DeleteAllItems();
    JobManager::Get().DeleteAllJobs();
    m_Frame.UpdateJobListHint();
}

void JobsPage::OpenDestination()
{
    const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to open its destination."));
    if (!job.IsValid())
        return;
    const wxString folder = job.GetBackupLocation().empty() ? wxString() : job.GetBackupFolder();
    if (folder.empty() || !wxDirExists(folder)) {
        ShowMessage(_("No Destination Set"), _("Harbell can't access the job destination."),
                    wxOK | wxCANCEL | wxICON_ERROR);
        return;
    }
    wxBusyCursor busy;
    Launcher::Get().Open(folder.utf8_string());
}

void JobsPage::OpenSource()
{
    const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to open its source."));
    if (!job.IsValid())
        return;
    wxBusyCursor busy;
    if (job.IsSingleFolderJob()) {
        Launcher::Get().Open(job.GetSingleFolderPath().utf8_string());
        return;
    }
    for (const SourceEntry& source : job.BackupSources) {
        if (source.Type == SourceKind::File)
            Launcher::Get().ShowInFolder(source.Path.utf8_string());
        else if (source.Type == SourceKind::Folder)
            Launcher::Get().Open(source.Path.utf8_string());
    }
}

void JobsPage::Rush()
{
    const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to rush."));
    if (!job.IsValid())
        return;
    m_Frame.FlashWindow();
    if (HasActivityToRush(job))
        JobManager::Get().RushJob(job);
    else
        m_Frame.ShowTipOver(m_List, _("Nothing to rush:"), _("This job has no scheduled activity to perform."));
}

void JobsPage::RushSelected()
{
    m_Frame.FlashWindow();
    JobManager& jobs = JobManager::Get();
    bool rushed = false;
    for (const Job& selected : GetSelectedJobs())
        if (!selected.Title.empty() && jobs.HasJob(selected.Title) && HasActivityToRush(selected)) {
            jobs.RushJob(selected);
            rushed = true;
        }
    if (!rushed)
        m_Frame.ShowTipOver(m_List, _("Nothing to rush:"), _("None of the selected jobs has a scheduled activity."));
}

void JobsPage::CreateBackups()
{
    m_Frame.FlashWindow();
    for (const Job& selected : GetSelectedJobs()) {
        Job listed = JobManager::Get().GetJob(selected.Title);
        if (!selected.Title.empty() && listed.Title == selected.Title)
            BackupEngine::Get().CreateFullBackup(listed, MakeBackupRun(listed));
    }
}

void JobsPage::Schedule()
{
    const Job job = GetSelectedJob();
    if (JobManager::Get().EnableOnlySchedule(job.Title))
        m_Frame.RefreshJobList();
    else
        Edit(true);
    SettingsFileParser::SaveAllJobs();
}

void JobsPage::MakeSelectedManual()
{
    for (const Job& selected : GetSelectedJobs())
        JobManager::Get().MakeJobManual(selected.Title);
    m_Frame.RefreshJobList();
}

void JobsPage::ShowMessage(const wxString& message, const wxString& extended, long style)
{
    TranslatedMessageDialog dialog(nullptr, message, " ", style | wxCENTRE);
    dialog.SetExtendedMessage(extended);
    dialog.ShowModal();
}
