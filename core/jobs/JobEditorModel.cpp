#include "core/jobs/JobEditorModel.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <wx/intl.h>

#include "core/jobs/JobTimer.h"
#include "core/jobs/JobTitle.h"

namespace {

const wxString kRefusedTitleCharacters = wxT("/:?*\"<>|");

EditorPrompt Prompt(EditorPage page, EditorTarget target, const wxString& tipTitle, const wxString& message)
{
    return EditorPrompt{page, target, tipTitle.empty() ? wxString() : wxGetTranslation(tipTitle),
                        wxGetTranslation(message), wxString(), false};
}

EditorPrompt DuplicateSchedule()
{
    return Prompt(EditorPage::Activities, EditorTarget::ScheduleList, {},
                  wxTRANSLATE("A schedule with the same timing already exists."));
}

bool ShowsActive(const Schedule& schedule)
{
    return schedule.Enabled && (schedule.OneTimeBackupOption || schedule.DailyBackupOption ||
                                schedule.WeeklyBackupOption || schedule.MonthlyBackupOption);
}

// Equal timing and kind; whether a schedule is switched on does not make it another one.
template <class S>
bool SameTiming(const S& stored, const S& candidate)
{
    S probe = candidate;
    probe.Enabled = stored.Enabled;
    return stored.IsEqual(probe);
}

wxString WithSlash(const wxString& path)
{
    if (path.empty() || path.EndsWith("/"))
        return path;
    return path + "/";
}

void StoreFields(const JobEditorFields& fields, Job& job, bool afterSources)
{
    for (const JobField& field : JobFieldTable())
        if (field.Control && field.AfterSources == afterSources)
            if (const EditorValue* value = fields.Find(field.Name))
                field.Store(*value, job);
}

// A field's value as Save would store it: the editor's, else the job's.
template <class T>
T Entered(const JobEditorFields& fields, std::string_view name, const T& kept)
{
    const EditorValue* value = fields.Find(name);
    return value ? std::get<T>(*value) : kept;
}

}  // namespace

wxString ScheduleTypeWord(int scheduleType)
{
    switch (scheduleType) {
    case 0:
        return "Full";
    case 1:
        return "Differential";
    case 2:
        return "Incremental";
    case 3:
        return "Mirror";
    default:
        return {};
    }
}

void JobEditorModel::Open(const Job& job, bool editing)
{
    m_Job = job;
    m_Editing = editing;
    m_OriginalTitle = job.Title;
    m_RowActive.clear();
    m_SwitchedOff.clear();
    for (const BackupSchedule& schedule : m_Job.BackupSchedules)
        m_RowActive.push_back(ShowsActive(schedule));
    for (const TestSchedule& schedule : m_Job.TestSchedules)
        m_RowActive.push_back(ShowsActive(schedule));
}

const EditorValue* JobEditorFields::Find(std::string_view name) const
{
    const auto found = Values.find(name);
    return found == Values.end() ? nullptr : &found->second;
}

EditorValue& JobEditorFields::At(std::string_view name)
{
    const auto found = Values.find(name);
    if (found == Values.end())
        throw std::out_of_range("no editor field " + std::string(name));
    return found->second;
}

JobEditorFields JobEditorModel::LoadFields() const
{
    JobEditorFields fields;
    for (const JobField& field : JobFieldTable())
        if (field.Control)
            fields.Values.emplace(field.Name, field.Show(m_Job));
    return fields;
}

std::optional<EditorPrompt> JobEditorModel::CheckTitle(const wxString& title,
                                                       const std::vector<wxString>& storedTitles) const
{
    if (title.empty())
        return Prompt(EditorPage::Basics, EditorTarget::Title, {}, "Please provide a unique title for this job.");
    for (wxUniChar c : title) {
        if (kRefusedTitleCharacters.Find(c) != wxNOT_FOUND)
            return Prompt(EditorPage::Basics, EditorTarget::Title, "Invalid characters used",
                          "A job title can't contain these characters: /:?*\"<>| .");
    }
    const JobTitleProblem problem = CheckJobTitle(title);
    if (problem != JobTitleProblem::None)
        return EditorPrompt{EditorPage::Basics, EditorTarget::Title, wxGetTranslation("Invalid characters used"),
                            JobTitleProblemText(problem), wxString(), false};
    // An edited job may keep its own title but not take another job's.
    const bool ownTitle = m_Editing && title == m_OriginalTitle;
    if (!ownTitle && std::find(storedTitles.begin(), storedTitles.end(), title) != storedTitles.end())
        return Prompt(EditorPage::Basics, EditorTarget::Title, {}, "This title already belongs to another job.");
    return std::nullopt;
}

std::optional<EditorPrompt> JobEditorModel::CheckBasics(const wxString& title, int jobType,
                                                        const std::vector<wxString>& storedTitles) const
{
    if (auto prompt = CheckTitle(title, storedTitles))
        return prompt;
    if (jobType < 0 || jobType > 4)
        return Prompt(EditorPage::Basics, EditorTarget::JobType, {},
                      wxTRANSLATE("Please select the files you'd like to backup."));
    return std::nullopt;
}

std::optional<EditorPrompt> JobEditorModel::Save(const JobEditorFields& fields,
                                                 const std::vector<wxString>& storedTitles)
{
    if (auto prompt = CheckTitle(Entered<wxString>(fields, "Title", m_Job.Title), storedTitles))
        return prompt;
    if (const long type = Entered<long>(fields, "JobDataType", m_Job.JobDataType); type < 0 || type > 4)
        return Prompt(EditorPage::Basics, EditorTarget::JobType, {},
                      wxTRANSLATE("Select the type of files you're backing up."));
    StoreFields(fields, m_Job, false);
    m_Job.FileComparisonMode = 0;
    m_Job.UseVss = false;
    StoreActivities();

    if (m_Job.BackupSources.empty())
        return Prompt(EditorPage::Locations, EditorTarget::ManageSources, wxTRANSLATE("No files added"),
                      wxTRANSLATE("Click here to add files/folders to backup."));
    StoreFields(fields, m_Job, true);
    return std::nullopt;
}

void JobEditorModel::StoreActivities()
{
    bool anyActive = false;
    const std::size_t backups = m_Job.BackupSchedules.size();
    for (std::size_t row = 0; row < m_RowActive.size(); ++row) {
        if (!m_RowActive[row])
            continue;
        if (row < backups)
            m_Job.BackupSchedules[row].Enabled = true;
        else
            m_Job.TestSchedules[row - backups].Enabled = true;
        anyActive = true;
    }
    // Trigger events run beside an active schedule, which keeps running.
    if (anyActive) {
        m_Job.Status = JobStatus::Scheduled;
        return;
    }
    if (m_Job.Timer)
        m_Job.Timer->Stop();
    m_Job.Status = m_Job.HasEventTrigger() ? JobStatus::EventBased : JobStatus::Manual;
}

std::vector<ScheduleRow> JobEditorModel::GetScheduleRows() const
{
    std::vector<ScheduleRow> rows;
    std::size_t row = 0;
    for (const BackupSchedule& schedule : m_Job.BackupSchedules)
        rows.push_back({m_RowActive[row++], schedule.Title, ScheduleTypeWord(schedule.ScheduleType), schedule.Description});
    for (const TestSchedule& schedule : m_Job.TestSchedules)
        rows.push_back({m_RowActive[row++], schedule.Title, "Test", schedule.Description});
    return rows;
}

void JobEditorModel::SetRowActive(std::size_t row, bool active)
{
    m_SwitchedOff.clear();
    Activate(row, active);
}

wxString JobEditorModel::SwitchedOffNote(const std::vector<wxString>& titles)
{
    wxString names;
    for (const wxString& title : titles)
        names += (names.empty() ? "\"" : ", \"") + title + "\"";
    return wxString::Format(wxGetTranslation("Only one schedule is active at a time: %s is no longer active."), names);
}

void JobEditorModel::Activate(std::size_t row, bool active)
{
    if (row >= m_RowActive.size())
        return;
    const std::size_t backups = m_Job.BackupSchedules.size();
    auto disable = [&](std::size_t index) {
        if (index < backups)
            m_Job.BackupSchedules[index].Enabled = false;
        else
            m_Job.TestSchedules[index - backups].Enabled = false;
        m_RowActive[index] = false;
    };
    if (!active) {
        disable(row);
        return;
    }
    const std::vector<ScheduleRow> rows = GetScheduleRows();
    for (std::size_t other = 0; other < m_RowActive.size(); ++other) {
        if (other == row)
            continue;
        if (m_RowActive[other])
            m_SwitchedOff.push_back(rows[other].Title);
        disable(other);
    }
    m_RowActive[row] = true;
}

bool JobEditorModel::ScheduleTaken(const BackupSchedule& schedule, std::optional<std::size_t> except) const
{
    for (std::size_t i = 0; i < m_Job.BackupSchedules.size(); ++i)
        if ((!except || *except != i) && SameTiming(m_Job.BackupSchedules[i], schedule))
            return true;
    return false;
}

bool JobEditorModel::ScheduleTaken(const TestSchedule& schedule, std::optional<std::size_t> except) const
{
    const std::size_t backups = m_Job.BackupSchedules.size();
    for (std::size_t i = 0; i < m_Job.TestSchedules.size(); ++i)
        if ((!except || *except != backups + i) && SameTiming(m_Job.TestSchedules[i], schedule))
            return true;
    return false;
}

std::optional<EditorPrompt> JobEditorModel::AddBackupSchedule(const BackupSchedule& schedule)
{
    m_SwitchedOff.clear();
    if (ScheduleTaken(schedule, std::nullopt))
        return DuplicateSchedule();
    const std::size_t row = m_Job.BackupSchedules.size();
    m_Job.BackupSchedules.push_back(schedule);
    m_RowActive.insert(m_RowActive.begin() + static_cast<std::ptrdiff_t>(row), false);
    if (ShowsActive(schedule))
        Activate(row, true);
    return std::nullopt;
}

std::optional<EditorPrompt> JobEditorModel::AddTestSchedule(const TestSchedule& schedule)
{
    m_SwitchedOff.clear();
    if (ScheduleTaken(schedule, std::nullopt))
        return DuplicateSchedule();
    m_Job.TestSchedules.push_back(schedule);
    m_RowActive.push_back(false);
    if (ShowsActive(schedule))
        Activate(m_RowActive.size() - 1, true);
    return std::nullopt;
}

std::optional<EditorPrompt> JobEditorModel::ReplaceSchedule(std::size_t row, const BackupSchedule* backup,
                                                            const TestSchedule* test)
{
    m_SwitchedOff.clear();
    if (row >= m_RowActive.size() || (!backup && !test))
        return std::nullopt;
    if ((backup && ScheduleTaken(*backup, row)) || (!backup && ScheduleTaken(*test, row)))
        return DuplicateSchedule();
    const bool wasActive = m_RowActive[row];
    DeleteSchedule(row);
    if (backup) {
        BackupSchedule edited = *backup;
        if (!wasActive)
            edited.Enabled = false;
        return AddBackupSchedule(edited);
    }
    TestSchedule edited = *test;
    if (!wasActive)
        edited.Enabled = false;
    return AddTestSchedule(edited);
}

bool JobEditorModel::DeleteSchedule(std::size_t row)
{
    m_SwitchedOff.clear();
    if (row >= m_RowActive.size())
        return false;
    const std::size_t backups = m_Job.BackupSchedules.size();
    if (row < backups)
        m_Job.BackupSchedules.erase(m_Job.BackupSchedules.begin() + static_cast<std::ptrdiff_t>(row));
    else
        m_Job.TestSchedules.erase(m_Job.TestSchedules.begin() + static_cast<std::ptrdiff_t>(row - backups));
    m_RowActive.erase(m_RowActive.begin() + static_cast<std::ptrdiff_t>(row));
    return true;
}

namespace {

std::optional<EditorPrompt> RefusedPreCommand(bool post, const BackupAction& action)
{
    if (post || !action.CommandText.Contains("-hbfile"))
        return std::nullopt;
    EditorPrompt prompt;
    prompt.Page = EditorPage::Actions;
    prompt.Target = EditorTarget::PreActions;
    prompt.MessageBox = true;
    prompt.Message = wxGetTranslation("The switch \"-hbfile\" is not valid for pre backup actions.");
    prompt.Extended = wxGetTranslation("A pre backup action is run before a backup occurs and so Harbell can't "
                                       "provide the backup name before it is complete.");
    return prompt;
}

}  // namespace

bool JobEditorModel::ExcludeFile(const wxString& path)
{
    auto& files = m_Job.ExcludedFiles;
    if (path.empty() || std::find(files.begin(), files.end(), path) != files.end())
        return false;
    files.push_back(path);
    return true;
}

bool JobEditorModel::ExcludeFolder(const wxString& path)
{
    const wxString folder = WithSlash(path);
    auto& folders = m_Job.ExcludedFolders;
    if (folder.empty() || std::find(folders.begin(), folders.end(), folder) != folders.end())
        return false;
    folders.push_back(folder);
    return true;
}

bool JobEditorModel::RemoveExcluded(bool folders, std::size_t index)
{
    auto& list = folders ? m_Job.ExcludedFolders : m_Job.ExcludedFiles;
    if (index >= list.size())
        return false;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void JobEditorModel::RemoveAllExcluded(bool folders)
{
    (folders ? m_Job.ExcludedFolders : m_Job.ExcludedFiles).clear();
}

std::optional<EditorPrompt> JobEditorModel::AddAction(bool post, const BackupAction& action)
{
    if (auto refused = RefusedPreCommand(post, action))
        return refused;
    const bool added = post ? m_Job.AddPostBackupAction(action) : m_Job.AddPreBackupAction(action);
    if (added)
        return std::nullopt;
    return Prompt(EditorPage::Actions, post ? EditorTarget::PostActions : EditorTarget::PreActions, {},
                  wxTRANSLATE("An action with this text already exists."));
}

std::optional<EditorPrompt> JobEditorModel::ReplaceAction(bool post, std::size_t index, const BackupAction& action)
{
    std::vector<BackupAction>& list = post ? m_Job.PostBackupActions : m_Job.PreBackupActions;
    if (index >= list.size())
        return std::nullopt;
    if (auto refused = RefusedPreCommand(post, action))
        return refused;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i != index && list[i].DisplayText == action.DisplayText)
            return Prompt(EditorPage::Actions, post ? EditorTarget::PostActions : EditorTarget::PreActions, {},
                          wxTRANSLATE("An action with this text already exists."));
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    list.push_back(action);
    return std::nullopt;
}

bool JobEditorModel::DeleteAction(bool post, std::size_t index)
{
    std::vector<BackupAction>& list = post ? m_Job.PostBackupActions : m_Job.PreBackupActions;
    if (index >= list.size())
        return false;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

wxString JobEditorModel::WindowTitle(bool editing, const wxString& title)
{
    return wxString::Format(editing ? wxGetTranslation("Editing job: \"%s\"") : wxGetTranslation("New job: \"%s\""),
                            title);
}

wxString JobEditorModel::DestinationPreview(const wxString& folder, const wxString& title)
{
    if (folder.empty())
        return {};
    return WithSlash(WithSlash(folder) + "Harbell/" + title);
}

wxString JobEditorModel::SourcesSummary() const
{
    int files = 0;
    int folders = 0;
    for (const SourceEntry& source : m_Job.BackupSources) {
        if (source.Type == SourceKind::File)
            ++files;
        else if (source.Type == SourceKind::Folder)
            ++folders;
    }
    // "%d files and %d folders", each count with the plural form it takes ("1 file").
    const wxString foldersText = wxString::Format(wxPLURAL("%d folder", "%d folders", folders), folders);
    return wxString::Format(wxPLURAL("%d file and %s", "%d files and %s", files), files, foldersText);
}

std::vector<wxString> JobEditorModel::SaveUsageTexts() const
{
    const auto yesNo = [](bool value) { return value ? wxGetTranslation("Yes") : wxGetTranslation("No"); };
    const auto count = [&](SourceKind kind) {
        return static_cast<int>(std::count_if(m_Job.BackupSources.begin(), m_Job.BackupSources.end(),
                                              [&](const SourceEntry& source) { return source.Type == kind; }));
    };
    return {
        wxString::Format("New Job Title Length: %d", static_cast<int>(m_Job.Title.length())),
        wxString::Format("New Job Description Length: %d", static_cast<int>(m_Job.Description.length())),
        wxString::Format("New Job Number of backup schedules: %d", static_cast<int>(m_Job.BackupSchedules.size())),
        wxString::Format("New Job Number of test schedules: %d", static_cast<int>(m_Job.TestSchedules.size())),
        wxString::Format("New Job Run on System Startup: %s", yesNo(m_Job.RunOnSystemStartup)),
        wxString::Format("New Job Run on Power Resumed: %s", yesNo(m_Job.RunOnPowerResumed)),
        wxString::Format("New Job Run on Storage Device Connected: %s", yesNo(m_Job.RunOnDeviceConnected)),
        wxString::Format("New Job Number of files as source: %d", count(SourceKind::File)),
        wxString::Format("New Job Number of folders as source: %d", count(SourceKind::Folder)),
        wxString::Format("New Job Encrypting Backups: %s", yesNo(m_Job.EncryptBackups)),
        wxString::Format("New Job Compression Level: %d", m_Job.ArchiveCompressionLevel),
    };
}
