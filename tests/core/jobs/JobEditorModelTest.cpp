#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <wx/translation.h>

#include "core/jobs/JobEditorModel.h"
#include "tests/support/TestSupport.h"

namespace {

BackupSchedule Daily(const wxString& title, int type, int hour, bool enabled)
{
    BackupSchedule schedule;
    schedule.Title = title;
    schedule.ScheduleType = type;
    schedule.DailyBackupOption = true;
    schedule.OnceFrequency = true;
    schedule.Enabled = enabled;
    schedule.StartDateTime = wxDateTime(1, wxDateTime::Jan, 2026, static_cast<wxDateTime::wxDateTime_t>(hour));
    return schedule;
}

TestSchedule DailyTest(const wxString& title, int hour, bool enabled)
{
    TestSchedule schedule;
    schedule.Title = title;
    schedule.DailyBackupOption = true;
    schedule.OnceFrequency = true;
    schedule.Enabled = enabled;
    schedule.StartDateTime = wxDateTime(1, wxDateTime::Jan, 2026, static_cast<wxDateTime::wxDateTime_t>(hour));
    return schedule;
}

Job StoredJob()
{
    Job job;
    job.Title = "Photos";
    job.Description = "Holiday pictures";
    job.JobDataType = 0;
    job.BackupSources.push_back({SourceKind::Folder, "/home/u/Pictures/"});
    job.BackupSources.push_back({SourceKind::File, "/home/u/a.txt"});
    job.BackupSources.push_back({SourceKind::File, "/home/u/b.txt"});
    job.BackupLocation = "/media/backups";
    return job;
}

JobEditorFields Fields(const JobEditorModel& model)
{
    return model.LoadFields();
}

}  // namespace

TEST(JobEditorModel, TitleAndTypeChecksOfNextAndSaveInOrder)
{
    struct Case {
        const char* name;
        wxString title;
        int type;
        bool editing;
        wxString message;   // empty: accepted
        wxString tipTitle;
        EditorTarget target;
        wxString saveMessage;  // Save's text when it differs from Next's
    };
    const wxString unique = "Please provide a unique title for this job.";
    const wxString invalid = "A job title can't contain these characters: /:?*\"<>| .";
    const wxString taken = "This title already belongs to another job.";
    const std::vector<Case> cases = {
        {"empty", "", 0, false, unique, "", EditorTarget::Title, ""},
        {"empty before type", "", 5, false, unique, "", EditorTarget::Title, ""},
        {"colon", "Photos: 2", 0, false, invalid, "Invalid characters used", EditorTarget::Title, ""},
        {"pipe", "a|b", 0, false, invalid, "Invalid characters used", EditorTarget::Title, ""},
        {"slash", "a/b", 0, false, invalid, "Invalid characters used", EditorTarget::Title, ""},
        {"backslash", "a\\b", 0, false, "A job title can't contain the characters / or \\.", "Invalid characters used",
         EditorTarget::Title, ""},
        {"dot dot", "..", 0, false, "A job title can't be \".\" or \"..\".", "Invalid characters used",
         EditorTarget::Title, ""},
        {"only spaces", "   ", 0, false, "A job title can't begin or end with a blank.", "Invalid characters used",
         EditorTarget::Title, ""},
        {"control", "a\tb", 0, false, "A job title can't contain control characters.", "Invalid characters used",
         EditorTarget::Title, ""},
        {"taken by a stored job", "Music", 0, false, taken, "", EditorTarget::Title, ""},
        {"edited job cannot take another's title", "Music", 0, true, taken, "", EditorTarget::Title, ""},
        {"edited job keeps its own title", "Photos", 0, true, "", "", EditorTarget::Title, ""},
        {"new job with a stored title", "Photos", 0, false, taken, "", EditorTarget::Title, ""},
        {"other letter case is another title", "music", 0, false, "", "", EditorTarget::Title, ""},
        {"full stop allowed", "Photos 2.1", 3, false, "", "", EditorTarget::Title, ""},
        {"no type", "Videos", 5, false, "Please select the files you'd like to backup.", "", EditorTarget::JobType,
         "Select the type of files you're backing up."},
    };
    const std::vector<wxString> stored = {"Photos", "Music"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobEditorModel model;
        model.Open(StoredJob(), c.editing);
        const auto next = model.CheckBasics(c.title, c.type, stored);
        JobEditorFields fields = Fields(model);
        fields.Text("Title") = c.title;
        fields.Number("JobDataType") = c.type;
        const auto save = model.Save(fields, stored);
        if (c.message.empty()) {
            EXPECT_FALSE(next.has_value());
            EXPECT_FALSE(save.has_value());
            EXPECT_EQ(c.title, model.GetJob().Title);
            continue;
        }
        ASSERT_TRUE(next.has_value());
        ASSERT_TRUE(save.has_value());
        EXPECT_EQ(c.message, next->Message);
        EXPECT_EQ(c.saveMessage.empty() ? c.message : c.saveMessage, save->Message);
        EXPECT_EQ(c.tipTitle, next->TipTitle);
        EXPECT_EQ(c.target, next->Target);
        EXPECT_EQ(EditorPage::Basics, save->Page);
        EXPECT_EQ("Photos", model.GetJob().Title);  // a refused save writes no title
    }
}

TEST(JobEditorModel, LoadShowsTheJobAndSaveWritesEveryField)
{
    Job job = StoredJob();
    job.Description = "No description";
    job.ArchiveCompressionLevel = 7;
    job.EncryptBackups = true;
    JobEditorModel model;
    model.Open(job, true);
    JobEditorFields fields = model.LoadFields();
    EXPECT_EQ("", fields.Text("Description"));
    EXPECT_EQ(0, fields.Number("JobDataType"));
    EXPECT_EQ(7, fields.Number("ArchiveCompressionLevel"));
    EXPECT_EQ("/media/backups/", fields.Text("BackupLocation"));
    EXPECT_TRUE(fields.Flag("EncryptBackups"));

    fields.Text("Description") = "";
    fields.Number("JobDataType") = 3;
    fields.Number("ExcludeFilesLessThanFilter") = 2;
    fields.Number("ExcludeFilesGreaterThanFilter") = 500;
    fields.Text("IncludedFileFilter") = "*.pdf, *.doc";
    fields.Text("ExcludedFileFilter") = "*.tmp";
    fields.Number("ArchiveCompressionLevel") = 12;
    fields.Text("BackupLocation") = "/srv/b";
    fields.Values.erase("EncryptBackups");  // the box is greyed: the password could not be read
    ASSERT_FALSE(model.Save(fields, {"Photos"}).has_value());
    const Job& saved = model.GetJob();
    EXPECT_EQ("No description", saved.Description);
    EXPECT_EQ(3, saved.JobDataType);
    EXPECT_EQ(2u, saved.ExcludeFilesLessThanFilter);
    EXPECT_EQ(500u, saved.ExcludeFilesGreaterThanFilter);
    EXPECT_EQ("*.pdf, *.doc", saved.IncludedFileFilter);
    EXPECT_EQ("*.tmp", saved.ExcludedFileFilter);
    EXPECT_EQ(5, saved.ArchiveCompressionLevel);
    EXPECT_EQ(0, saved.FileComparisonMode);
    EXPECT_FALSE(saved.UseVss);
    EXPECT_EQ("/srv/b/", saved.BackupLocation);
    EXPECT_TRUE(saved.EncryptBackups);  // kept while encryption is unavailable
    EXPECT_EQ(JobStatus::Manual, saved.Status);

    fields.Values["EncryptBackups"] = false;
    fields.Text("BackupLocation") = "";
    ASSERT_FALSE(model.Save(fields, {"Photos"}).has_value());
    EXPECT_FALSE(model.GetJob().EncryptBackups);
    EXPECT_EQ("", model.GetJob().BackupLocation);
}

TEST(JobEditorModel, SaveWithoutSourcesPointsAtAddFilesAfterWritingFilters)
{
    Job job = StoredJob();
    job.BackupSources.clear();
    JobEditorModel model;
    model.Open(job, false);
    JobEditorFields fields = model.LoadFields();
    fields.Text("Title") = "New";
    fields.Number("ArchiveCompressionLevel") = 9;
    const auto prompt = model.Save(fields, {"Photos"});
    ASSERT_TRUE(prompt.has_value());
    EXPECT_EQ(EditorPage::Locations, prompt->Page);
    EXPECT_EQ(EditorTarget::ManageSources, prompt->Target);
    EXPECT_EQ("No files added", prompt->TipTitle);
    EXPECT_EQ("Click here to add files/folders to backup.", prompt->Message);
    EXPECT_EQ(9, model.GetJob().ArchiveCompressionLevel);
}

TEST(JobEditorModel, StatusFollowsActiveRowAndEvents)
{
    struct Case {
        const char* name;
        bool activeRow;
        bool powerResumed;
        JobStatus status;
    };
    const std::vector<Case> cases = {
        {"nothing", false, false, JobStatus::Manual},
        {"event only", false, true, JobStatus::EventBased},
        {"schedule only", true, false, JobStatus::Scheduled},
        {"schedule keeps running beside an event", true, true, JobStatus::Scheduled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job = StoredJob();
        job.BackupSchedules.push_back(Daily("Nightly", 0, 2, false));
        JobEditorModel model;
        model.Open(job, true);
        if (c.activeRow)
            model.SetRowActive(0, true);
        JobEditorFields fields = model.LoadFields();
        fields.Flag("RunOnPowerResumed") = c.powerResumed;
        ASSERT_FALSE(model.Save(fields, {"Photos"}).has_value());
        EXPECT_EQ(c.status, model.GetJob().Status);
        EXPECT_EQ(c.activeRow, model.GetJob().BackupSchedules[0].Enabled);
        EXPECT_EQ(c.powerResumed, model.GetJob().RunOnPowerResumed);
    }
}

TEST(JobEditorModel, OneActiveRowAndSchedulesKeptInStepWithRows)
{
    Job job = StoredJob();
    job.BackupSchedules.push_back(Daily("Nightly", 0, 2, true));
    job.BackupSchedules.push_back(Daily("Nightly", 2, 3, false));  // same title, another kind
    job.TestSchedules.push_back(DailyTest("Check", 4, false));
    JobEditorModel model;
    model.Open(job, true);
    auto rows = model.GetScheduleRows();
    ASSERT_EQ(3u, rows.size());
    EXPECT_TRUE(rows[0].Active);
    EXPECT_EQ("Full", rows[0].TypeWord);
    EXPECT_EQ("Incremental", rows[1].TypeWord);
    EXPECT_EQ("Test", rows[2].TypeWord);

    model.SetRowActive(2, true);
    rows = model.GetScheduleRows();
    EXPECT_FALSE(rows[0].Active);
    EXPECT_TRUE(rows[2].Active);
    EXPECT_FALSE(model.GetJob().BackupSchedules[0].Enabled);

    // Same timing and kind as a stored schedule: refused before anything changes.
    const auto duplicate = model.AddBackupSchedule(Daily("Other title", 0, 2, true));
    ASSERT_TRUE(duplicate.has_value());
    EXPECT_EQ(EditorTarget::ScheduleList, duplicate->Target);
    EXPECT_EQ(3u, model.GetScheduleRows().size());
    // Same timing, another kind: a different schedule.
    EXPECT_FALSE(model.AddBackupSchedule(Daily("Diff", 1, 2, false)).has_value());
    rows = model.GetScheduleRows();
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("Diff", rows[2].Title);
    EXPECT_TRUE(rows[3].Active);  // the test row kept its state

    // Deleting the second "Nightly" row removes exactly that schedule.
    ASSERT_TRUE(model.DeleteSchedule(1));
    ASSERT_EQ(2u, model.GetJob().BackupSchedules.size());
    EXPECT_EQ(0, model.GetJob().BackupSchedules[0].ScheduleType);
    EXPECT_EQ(1, model.GetJob().BackupSchedules[1].ScheduleType);
    EXPECT_EQ(3u, model.GetScheduleRows().size());
}

// One schedule is active at a time; a change that switches another off names it, so the
// editor can say so instead of unticking it unseen.
TEST(JobEditorModel, SchedulesSwitchedOffByAnotherAreNamed)
{
    Job job = StoredJob();
    job.BackupSchedules.push_back(Daily("Daily Full Backup", 0, 2, true));
    JobEditorModel model;
    model.Open(job, true);
    EXPECT_TRUE(model.GetSwitchedOff().empty());

    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<wxString> switchedOff;
    };
    const Step kSteps[] = {
        {"an inactive schedule added", [&] { model.AddBackupSchedule(Daily("Spare", 1, 4, false)); }, {}},
        {"an active schedule added",
         [&] { model.AddBackupSchedule(Daily("Weekly", 2, 6, true)); },
         {"Daily Full Backup"}},
        {"an active test schedule added", [&] { model.AddTestSchedule(DailyTest("Check", 8, true)); }, {"Weekly"}},
        {"the active row switched off", [&] { model.SetRowActive(3, false); }, {}},
        {"a row switched on with none active", [&] { model.SetRowActive(0, true); }, {}},
        {"another row switched on", [&] { model.SetRowActive(1, true); }, {"Daily Full Backup"}},
        {"a row deleted", [&] { model.DeleteSchedule(2); }, {}},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(model.GetSwitchedOff(), step.switchedOff);
        int active = 0;
        for (const ScheduleRow& row : model.GetScheduleRows())
            active += row.Active ? 1 : 0;
        EXPECT_LE(active, 1) << "one active schedule at a time";
    }
    EXPECT_EQ(JobEditorModel::SwitchedOffNote({"Daily Full Backup"}),
              "Only one schedule is active at a time: \"Daily Full Backup\" is no longer active.");
}

TEST(JobEditorModel, EditingAScheduleKeepsItsStateAndNeverLosesIt)
{
    Job job = StoredJob();
    job.BackupSchedules.push_back(Daily("A", 0, 2, false));
    job.BackupSchedules.push_back(Daily("B", 0, 5, false));
    JobEditorModel model;
    model.Open(job, true);

    // An edit that would duplicate B is refused and A stays.
    const BackupSchedule likeB = Daily("A", 0, 5, true);
    ASSERT_TRUE(model.ReplaceSchedule(0, &likeB, nullptr).has_value());
    ASSERT_EQ(2u, model.GetJob().BackupSchedules.size());
    EXPECT_EQ("A", model.GetJob().BackupSchedules[0].Title);
    EXPECT_EQ(2, model.GetJob().BackupSchedules[0].StartDateTime.GetHour());

    // Editing an inactive schedule keeps it disabled and moves it to the end.
    const BackupSchedule edited = Daily("A2", 0, 7, true);
    ASSERT_FALSE(model.ReplaceSchedule(0, &edited, nullptr).has_value());
    auto rows = model.GetScheduleRows();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("B", rows[0].Title);
    EXPECT_EQ("A2", rows[1].Title);
    EXPECT_FALSE(rows[1].Active);
    EXPECT_FALSE(model.GetJob().BackupSchedules[1].Enabled);

    // An edit may turn a backup schedule into a test schedule.
    model.SetRowActive(0, true);
    const TestSchedule test = DailyTest("T", 9, true);
    ASSERT_FALSE(model.ReplaceSchedule(0, nullptr, &test).has_value());
    rows = model.GetScheduleRows();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("A2", rows[0].Title);
    EXPECT_EQ("Test", rows[1].TypeWord);
    EXPECT_TRUE(rows[1].Active);
    EXPECT_FALSE(rows[0].Active);
}

TEST(JobEditorModel, ActionEditedIntoADuplicateKeepsTheOldOne)
{
    Job job = StoredJob();
    job.PreBackupActions.push_back({BackupActionType::RunCommand, "Mount", "/bin/mount", ""});
    job.PreBackupActions.push_back({BackupActionType::RunCommand, "Sync", "/bin/sync", ""});
    JobEditorModel model;
    model.Open(job, true);
    const auto refused = model.ReplaceAction(false, 1, {BackupActionType::Shutdown, "Mount", "", ""});
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(EditorTarget::PreActions, refused->Target);
    ASSERT_EQ(2u, model.GetJob().PreBackupActions.size());
    EXPECT_EQ("Sync", model.GetJob().PreBackupActions[1].DisplayText);

    ASSERT_FALSE(model.ReplaceAction(false, 0, {BackupActionType::RunCommand, "Mount", "/bin/mount -a", ""}));
    EXPECT_EQ("/bin/mount -a", model.GetJob().PreBackupActions[1].CommandText);
    EXPECT_TRUE(model.AddAction(true, {BackupActionType::Suspend, "Sleep", "", ""}) == std::nullopt);
    EXPECT_TRUE(model.AddAction(true, {BackupActionType::Shutdown, "Sleep", "", ""}).has_value());
    EXPECT_TRUE(model.DeleteAction(false, 0));
    EXPECT_EQ(1u, model.GetJob().PreBackupActions.size());
}

TEST(JobEditorModel, LiveDisplays)
{
    EXPECT_EQ("/b/Harbell/Photos/", JobEditorModel::DestinationPreview("/b", "Photos"));
    EXPECT_EQ("/b/Harbell/", JobEditorModel::DestinationPreview("/b/", ""));
    EXPECT_EQ("", JobEditorModel::DestinationPreview("", "Photos"));
    EXPECT_EQ("Editing job: \"Photos\"", JobEditorModel::WindowTitle(true, "Photos"));
    EXPECT_EQ("New job: \"\"", JobEditorModel::WindowTitle(false, ""));
    JobEditorModel model;
    model.Open(StoredJob(), true);
    EXPECT_EQ("2 files and 1 folder", model.SourcesSummary());
    // The working copy is a copy: the stored job is untouched by edits.
    Job stored = StoredJob();
    model.Open(stored, true);
    model.GetJob().Title = "Changed";
    EXPECT_EQ("Photos", stored.Title);
}

TEST(JobEditorModel, PreActionsCannotNameTheBackupFile)
{
    JobEditorModel model;
    model.Open(StoredJob(), true);
    const BackupAction copy{BackupActionType::RunCommand, "Copy", "/bin/cp -hbfile /mnt", ""};
    const auto refused = model.AddAction(false, copy);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->MessageBox);
    EXPECT_EQ("The switch \"-hbfile\" is not valid for pre backup actions.", refused->Message);
    EXPECT_EQ("A pre backup action is run before a backup occurs and so Harbell can't provide the backup name "
              "before it is complete.",
              refused->Extended);
    EXPECT_TRUE(model.GetJob().PreBackupActions.empty());
    EXPECT_FALSE(model.AddAction(true, copy).has_value());  // after the backup it names a file

    ASSERT_FALSE(model.AddAction(false, {BackupActionType::RunCommand, "Sync", "/bin/sync", ""}).has_value());
    ASSERT_TRUE(model.ReplaceAction(false, 0, copy).has_value());
    EXPECT_EQ("/bin/sync", model.GetJob().PreBackupActions[0].CommandText);
}

TEST(JobEditorModel, ExclusionsAreAddedOnce)
{
    JobEditorModel model;
    model.Open(StoredJob(), true);
    EXPECT_TRUE(model.ExcludeFolder("/home/u/cache"));
    EXPECT_FALSE(model.ExcludeFolder("/home/u/cache/"));
    EXPECT_TRUE(model.ExcludeFile("/home/u/a.iso"));
    EXPECT_FALSE(model.ExcludeFile("/home/u/a.iso"));
    EXPECT_TRUE(model.ExcludeFile("/home/u/b.iso"));
    ASSERT_EQ(1u, model.GetJob().ExcludedFolders.size());
    EXPECT_EQ("/home/u/cache/", model.GetJob().ExcludedFolders[0]);
    EXPECT_TRUE(model.RemoveExcluded(false, 1));
    ASSERT_EQ(1u, model.GetJob().ExcludedFiles.size());
    EXPECT_EQ("/home/u/a.iso", model.GetJob().ExcludedFiles[0]);
    EXPECT_FALSE(model.RemoveExcluded(false, 3));
    model.RemoveAllExcluded(true);
    EXPECT_TRUE(model.GetJob().ExcludedFolders.empty());
    EXPECT_EQ(1u, model.GetJob().ExcludedFiles.size());
}

// Each count of the sources summary takes its own plural form, in English and in a
// language with three of them.
TEST(JobEditorModel, SourcesSummaryTakesThePluralFormOfEachCount)
{
    const auto summary = [](int files, int folders) {
        Job job;
        for (int i = 0; i < files; ++i)
            job.BackupSources.push_back({SourceKind::File, wxString::Format("/f%d", i)});
        for (int i = 0; i < folders; ++i)
            job.BackupSources.push_back({SourceKind::Folder, wxString::Format("/d%d/", i)});
        JobEditorModel model;
        model.Open(job, false);
        return model.SourcesSummary();
    };
    const struct {
        int files, folders;
        const char* english;
        const char* russian;
    } cases[] = {
        {0, 0, "0 files and 0 folders", "0 файлов и 0 папок"},
        {1, 1, "1 file and 1 folder", "1 файл и 1 папка"},
        {0, 1, "0 files and 1 folder", "0 файлов и 1 папка"},
        {2, 3, "2 files and 3 folders", "2 файла и 3 папки"},
        {21, 5, "21 files and 5 folders", "21 файл и 5 папок"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(c.files, c.folders), wxString::FromUTF8(c.english)) << c.files << "/" << c.folders;

    TempDir temp;
    const std::filesystem::path catalogue = temp / "locales/ru/summary.mo";
    std::filesystem::create_directories(catalogue.parent_path());
    const ToolResult made = RunTool(
        {"msgfmt", "-o", catalogue.string(), "-"},
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
        "(n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n"
        "msgid \"%d folder\"\nmsgid_plural \"%d folders\"\n"
        "msgstr[0] \"%d папка\"\nmsgstr[1] \"%d папки\"\nmsgstr[2] \"%d папок\"\n"
        "msgid \"%d file and %s\"\nmsgid_plural \"%d files and %s\"\n"
        "msgstr[0] \"%d файл и %s\"\nmsgstr[1] \"%d файла и %s\"\nmsgstr[2] \"%d файлов и %s\"\n");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8((temp / "locales").string()));
    auto* translations = new wxTranslations;
    translations->SetLanguage("ru");
    ASSERT_TRUE(translations->AddCatalog("summary"));
    wxTranslations::Set(translations);
    std::vector<wxString> shown;
    for (const auto& c : cases)
        shown.push_back(summary(c.files, c.folders));
    wxTranslations::Set(nullptr);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], wxString::FromUTF8(cases[i].russian)) << cases[i].files << "/" << cases[i].folders;
}
