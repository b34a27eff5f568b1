#include <gtest/gtest.h>

#include <cstdlib>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobBundle.h"
#include "core/jobs/JobManager.h"
#include "core/settings/SettingsFileParser.h"
#include "platform/fake/FakeSecretProtector.h"
#include "tests/core/jobs/JobsTestSupport.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

class JobBundleTest : public ::testing::Test {
protected:
    void AddJobs(std::initializer_list<Job> jobs)
    {
        for (const Job& job : jobs)
            ASSERT_TRUE(JobManager::Get().AddJob(job));
    }
    std::string Bundle(const std::string& name) const { return (m_home.Home() / name).string(); }

    SandboxHome m_home;
    ScopedTimeZone m_zone{"Europe/Berlin"};
    FakeClock m_clock{At(2024, 3, 5, 9, 15, 30)};
    ScopedInstance<Clock> m_useClock{m_clock};
    FakeSecretProtector m_secrets{"alice"};
    ScopedInstance<SecretProtector> m_useSecrets{m_secrets};
    ScriptedPrompts m_prompts;
    ScopedInstance<JobPrompts> m_usePrompts{m_prompts};
    RecordingListView m_view;
    ScopedInstance<JobListView> m_useView{m_view};
    RecordingEngine m_engine{m_clock};
    ScopedInstance<EngineServices> m_useEngine{m_engine};
    FreshManagers<JobManager> m_managers;
};

Job Simple(const wxString& title)
{
    return MakeDailyJob(title, At(2024, 3, 1, 2, 0, 0));
}

std::string BundleWith(const std::string& jobs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HarbellJobs><Jobs>" + jobs + "</Jobs></HarbellJobs>\n";
}

std::string JobElement(const std::string& title, const std::string& extra = {})
{
    return "<Job><Basics><Title option=\"" + title +
           "\"/><JobDataType option=\"2\"/><FileComparisonMode option=\"0\"/></Basics>" + extra + "</Job>";
}

TEST_F(JobBundleTest, ExportWritesTheChosenJobsInListOrder)
{
    AddJobs({RichJob(), Simple("Second"), Simple("Third")});
    m_prompts.Choose = [](const std::vector<wxString>&) {
        return std::vector<size_t>{2, 0};  // "Third", then the first job
    };
    m_prompts.ExportPath = wxString::FromUTF8(Bundle("out.harbelljobs"));
    JobManager::Get().ExportJobs();
    EXPECT_EQ(m_prompts.OfferedMode, BundleMode::Export);
    EXPECT_EQ(m_prompts.OfferedTitles, (std::vector<wxString>{RichJob().Title, "Second", "Third"}));
    ASSERT_EQ(m_prompts.Messages.size(), 1u);
    EXPECT_EQ(m_prompts.Messages[0].Text, "Job export successful!");
    EXPECT_NE(m_prompts.Messages[0].Extended.find("Jobs exported: 2."), std::string::npos);

    const std::string bytes = ReadFile(Bundle("out.harbelljobs"));
    const fs::path golden = fs::path(ProjectSourceDir()) / "tests/core/jobs/golden/Two.harbelljobs";
    if (const char* update = std::getenv("HARBELL_UPDATE_GOLDEN"); update && std::string(update) == "1")
        WriteFile(golden, bytes);
    EXPECT_EQ(bytes, ReadFile(golden));

    const ToolResult python = RunTool({Python(), "-c",
                                       "import sys, xml.etree.ElementTree as ET\n"
                                       "r = ET.parse(sys.argv[1]).getroot()\n"
                                       "print(r.tag, [c.tag for c in r], [j.find('Basics').find('Title').get('option') for j in r.find('Jobs')])\n",
                                       Bundle("out.harbelljobs")});
    ASSERT_EQ(python.exitCode, 0) << python.output;
    EXPECT_EQ(python.output, "HarbellJobs ['Jobs'] ['Third', '" + RichJob().Title.utf8_string() + "']\n")
        << "the dialog's order";
}

TEST_F(JobBundleTest, ExportCancelledOrFailedOrEmpty)
{
    JobManager::Get().ExportJobs();
    ASSERT_EQ(m_prompts.Messages.size(), 1u);
    EXPECT_EQ(m_prompts.Messages[0].Text, "No jobs available to export.");
    EXPECT_FALSE(m_prompts.OfferedMode) << "no selection without jobs";

    AddJobs({Simple("One")});
    WriteFile(Bundle("existing.harbelljobs"), "keep me");
    m_prompts.ExportPath = wxString::FromUTF8(Bundle("existing.harbelljobs"));
    m_prompts.Choose = [](const std::vector<wxString>&) { return std::nullopt; };
    JobManager::Get().ExportJobs();
    EXPECT_EQ(ReadFile(Bundle("existing.harbelljobs")), "keep me");
    EXPECT_EQ(m_prompts.Messages.size(), 1u) << "a cancelled selection shows nothing";

    m_prompts.Choose = nullptr;
    m_prompts.ExportPath = wxString::FromUTF8(Bundle("no/such/folder/x.harbelljobs"));
    JobManager::Get().ExportJobs();
    ASSERT_EQ(m_prompts.Messages.size(), 2u);
    EXPECT_EQ(m_prompts.Messages[1].Kind, MessageKind::Error);
    EXPECT_EQ(m_prompts.Messages[1].Text, "Job export failed.");

    const BundleExportResult result = SettingsFileParser::ExportJobs(wxString::FromUTF8(Bundle("no/such/x")));
    EXPECT_EQ(result.Outcome, BundleOutcome::Failed);
}

TEST_F(JobBundleTest, ImportOfAnExportGivesTheSameJobsAndRewritesEveryJobFile)
{
    const Job rich = RichJob();
    AddJobs({rich, Simple("Second")});
    ASSERT_EQ(SettingsFileParser::ExportJobs(wxString::FromUTF8(Bundle("all.harbelljobs"))).Outcome, BundleOutcome::Done);
    JobManager::Get().Reset();
    AddJobs({Simple("Already here")});

    m_prompts.AllowCommands = true;
    JobManager::Get().ImportJobsFromPath(wxString::FromUTF8(Bundle("all.harbelljobs")));
    EXPECT_EQ(m_prompts.OfferedMode, BundleMode::Import);
    EXPECT_EQ(JobManager::Get().GetJobTitles(), (std::vector<wxString>{"Already here", rich.Title, "Second"}));
    const Job back = JobManager::Get().GetJob(rich.Title);
    EXPECT_EQ(back.FTP.RemotePass, "s3cret pass");
    EXPECT_EQ(back.Dropbox.AccessToken, "dropbox-token");
    EXPECT_EQ(back.BackupSchedules.size(), rich.BackupSchedules.size());
    EXPECT_EQ(back.Status, JobStatus::Scheduled);
    ASSERT_EQ(m_prompts.CommandsShown.size(), 1u);
    EXPECT_EQ(m_prompts.CommandsShown[0].CommandText, "/usr/local/bin/mount-backup -hbdestination");
    EXPECT_EQ(back.PreBackupActions[0].Type, BackupActionType::RunCommand) << "the user let it run";

    for (const wxString& title : JobManager::Get().GetJobTitles())
        EXPECT_TRUE(fs::exists(ToFsPath(SettingsFileParser::GetJobFilePath(title)))) << title;
    ASSERT_EQ(m_prompts.Messages.size(), 1u);
    EXPECT_EQ(m_prompts.Messages[0].Text, "Job import successful!");
    EXPECT_NE(m_prompts.Messages[0].Extended.find("Jobs imported: 2."), std::string::npos);
    EXPECT_EQ(m_view.Refreshes, 1);
    ASSERT_EQ(m_engine.Calls.size(), 2u);
    EXPECT_EQ(m_engine.Calls[0].What, "load backups");
    EXPECT_EQ(m_engine.Calls[1].What, "load tests");
}

TEST_F(JobBundleTest, ImportCountsDuplicatesAndUnrepairedJobs)
{
    AddJobs({Simple("Listed")});
    const std::string bundle = BundleWith(JobElement("Twice", "<Basics><Description option=\"first\"/></Basics>") +
                                          JobElement("Twice", "<Basics><Description option=\"second\"/></Basics>") +
                                          JobElement("Listed") + JobElement("../escape") + JobElement("Broken") +
                                          "<Job/><Other/>" + JobElement("Not chosen"));
    m_prompts.RepairInvalid = true;
    m_prompts.Choose = [](const std::vector<wxString>&) {
        return std::vector<size_t>{0, 1, 2, 3, 4};  // all but "Not chosen"
    };
    // "Broken" is invalid only by its missing data type.
    std::string broken = bundle;
    broken.replace(broken.find("<Title option=\"Broken\"/><JobDataType option=\"2\"/>"),
                   std::string("<Title option=\"Broken\"/><JobDataType option=\"2\"/>").size(),
                   "<Title option=\"Broken\"/>");
    WriteFile(Bundle("b.harbelljobs"), broken);
    m_prompts.Editor = [](Job& job) {
        if (job.Title != "Broken")
            return false;
        job.Title = "Repaired";
        job.JobDataType = 1;
        return true;
    };

    const BundleImportResult result = SettingsFileParser::ImportJobsFromFile(wxString::FromUTF8(Bundle("b.harbelljobs")));
    EXPECT_EQ(result.Outcome, BundleOutcome::Done);
    EXPECT_EQ(result.Read, 6) << "a Job without children is not listed";
    EXPECT_EQ(m_prompts.OfferedTitles.size(), 6u);
    EXPECT_EQ(result.Imported, 2);
    EXPECT_EQ(result.Duplicates, 2) << "the second \"Twice\" and \"Listed\"";
    EXPECT_EQ(result.Unrepaired, 1) << "\"../escape\" breaks the title rule";
    EXPECT_EQ(m_prompts.InvalidAsked, (std::vector<std::string>{"../escape", "Broken"}));
    EXPECT_EQ(JobManager::Get().GetJobTitles(), (std::vector<wxString>{"Listed", "Twice", "Repaired"}));
    EXPECT_EQ(JobManager::Get().GetJob("Twice").Description, "first");
    EXPECT_EQ(JobManager::Get().GetJob("Listed").Description, "daily") << "the listed job stays as it was";
    EXPECT_FALSE(fs::exists(m_home.Home() / "escape.harbelljob"));
}

// A bundle with one title on two rows: only the ticked row's job comes in, once.
TEST_F(JobBundleTest, ImportTakesTheTickedRowOfARepeatedTitle)
{
    WriteFile(Bundle("twice.harbelljobs"),
              BundleWith(JobElement("Twice", "<Basics><Description option=\"first\"/></Basics>") +
                         JobElement("Twice", "<Basics><Description option=\"second\"/></Basics>") +
                         JobElement("Other")));
    struct Case { const char* name; std::vector<size_t> rows; std::vector<wxString> titles; const char* description; };
    const Case cases[] = {
        {"second row only", {1}, {"Twice"}, "second"},
        {"first row only", {0, 2}, {"Twice", "Other"}, "first"},
        {"a row named twice", {1, 1}, {"Twice"}, "second"},
        {"out of range", {7}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const wxString& title : JobManager::Get().GetJobTitles())
            JobManager::Get().DeleteJob(title);
        m_prompts.Choose = [&](const std::vector<wxString>&) { return c.rows; };
        const BundleImportResult result =
            SettingsFileParser::ImportJobsFromFile(wxString::FromUTF8(Bundle("twice.harbelljobs")));
        EXPECT_EQ(result.Imported, static_cast<int>(c.titles.size()));
        EXPECT_EQ(result.Duplicates, 0);
        EXPECT_EQ(JobManager::Get().GetJobTitles(), c.titles);
        if (c.description) {
            EXPECT_EQ(JobManager::Get().GetJob("Twice").Description, c.description);
        }
    }
}

TEST_F(JobBundleTest, ImportedCommandsRunOnlyWhenTheUserAgrees)
{
    const std::string actions =
        "<PreBackupActions><Action Type=\"4\" DisplayText=\"Wipe\" CommandText=\"/bin/rm -rf -hbdestination\"/>"
        "<Action Type=\"2\" DisplayText=\"Sleep\"/></PreBackupActions>"
        "<PostBackupActions><Action Type=\"4\" DisplayText=\"Mail\" CommandText=\"/usr/bin/mail -hbfile\"/></PostBackupActions>";
    WriteFile(Bundle("cmd.harbelljobs"), BundleWith(JobElement("Commands", actions)));
    m_prompts.AllowCommands = false;
    const BundleImportResult result = SettingsFileParser::ImportJobsFromFile(wxString::FromUTF8(Bundle("cmd.harbelljobs")));
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.CommandsSwitchedOff, 2);
    ASSERT_EQ(m_prompts.CommandsShown.size(), 2u);
    EXPECT_EQ(m_prompts.CommandsShown[0].JobTitle, "Commands");
    EXPECT_EQ(m_prompts.CommandsShown[0].CommandText, "/bin/rm -rf -hbdestination");
    EXPECT_FALSE(m_prompts.CommandsShown[0].PostBackup);
    EXPECT_TRUE(m_prompts.CommandsShown[1].PostBackup);

    const Job job = JobManager::Get().GetJob("Commands");
    ASSERT_EQ(job.PreBackupActions.size(), 2u);
    EXPECT_EQ(job.PreBackupActions[0].Type, BackupActionType::None);
    EXPECT_EQ(job.PreBackupActions[0].CommandText, "/bin/rm -rf -hbdestination") << "kept, switched off";
    EXPECT_EQ(job.PreBackupActions[1].Type, BackupActionType::Suspend);
    EXPECT_EQ(job.PostBackupActions[0].Type, BackupActionType::None);
    // Switched off stays switched off in the job file.
    const std::string file = ReadFile(ToFsPath(SettingsFileParser::GetJobFilePath("Commands")));
    EXPECT_NE(file.find("<Action Type=\"5\" DisplayText=\"Wipe\""), std::string::npos);
}

TEST_F(JobBundleTest, UnreadableOrEmptyBundles)
{
    WriteFile(Bundle("bad.harbelljobs"), "<HarbellJobs><Jobs>");
    JobManager::Get().ImportJobsFromPath(wxString::FromUTF8(Bundle("bad.harbelljobs")));
    ASSERT_EQ(m_prompts.Messages.size(), 1u);
    EXPECT_EQ(m_prompts.Messages[0].Kind, MessageKind::Error);
    EXPECT_EQ(m_prompts.Messages[0].Text, "Job import failed.");
    EXPECT_TRUE(m_engine.Calls.empty());
    EXPECT_FALSE(m_prompts.OfferedMode) << "no selection for an unreadable bundle";

    // A single job file is no bundle: nothing to choose, nothing imported, no success claimed.
    WriteFile(Bundle("job.harbelljobs"), "<Job><Basics><Title option=\"x\"/></Basics></Job>");
    JobManager::Get().ImportJobsFromPath(wxString::FromUTF8(Bundle("job.harbelljobs")));
    ASSERT_EQ(m_prompts.Messages.size(), 2u);
    EXPECT_EQ(m_prompts.Messages[1].Kind, MessageKind::Warning);
    EXPECT_EQ(m_prompts.Messages[1].Text, "No jobs were imported.");
    EXPECT_TRUE(m_prompts.OfferedTitles.empty());

    // Another root name is accepted; the queue hands one path per pump tick.
    WriteFile(Bundle("other.harbelljobs"), "<Whatever><Jobs>" + JobElement("From queue") + "</Jobs></Whatever>");
    JobManager::Get().QueueImport({wxString::FromUTF8(Bundle("other.harbelljobs")), nullptr});
    JobManager::Get().QueueImport({wxString::FromUTF8(Bundle("bad.harbelljobs")), nullptr});
    JobManager::Get().ServeImportQueue();
    EXPECT_TRUE(JobManager::Get().HasJob("From queue"));
    EXPECT_EQ(JobManager::Get().m_ImportQueue.Size(), 1u);
    JobManager::Get().ServeImportQueue();
    EXPECT_TRUE(JobManager::Get().m_ImportQueue.Empty());

    m_prompts.Choose = [](const std::vector<wxString>&) { return std::nullopt; };
    const size_t before = m_prompts.Messages.size();
    JobManager::Get().ImportJobsFromPath(wxString::FromUTF8(Bundle("other.harbelljobs")));
    EXPECT_EQ(m_prompts.Messages.size(), before) << "a cancelled selection shows nothing";
}

}  // namespace
