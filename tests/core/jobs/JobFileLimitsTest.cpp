#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/common/xml/XmlLoader.h"
#include "core/foundation/QueuedGuiDispatcher.h"
#include "core/jobs/JobBundle.h"
#include "core/jobs/JobManager.h"
#include "core/settings/DamagedFiles.h"
#include "core/settings/SettingsFileParser.h"
#include "platform/fake/FakeSecretProtector.h"
#include "tests/core/jobs/JobsTestSupport.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"

namespace {

class JobFileLimitsTest : public ::testing::Test {
protected:
    JobFileLimitsTest()
    {
        SetDamagedFileReceiver([this](const DamagedFile& file) { m_damaged.push_back(file); });
        m_damaged.clear();  // reports of earlier tests
    }
    ~JobFileLimitsTest() override
    {
        SetDamagedFileReceiver({});
    }

    SandboxHome m_home;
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
    std::vector<DamagedFile> m_damaged;
    FreshManagers<JobManager> m_managers;
};

std::string JobWithDescription(const std::string& title, std::size_t length)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job><Basics><Title option=\"" + title +
           "\"/><Description option=\"" + std::string(length, 'd') +
           "\"/><JobDataType option=\"1\"/><FileComparisonMode option=\"0\"/></Basics></Job>\n";
}

std::string BundleOf(const std::string& jobs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HarbellJobs><Jobs>" + jobs + "</Jobs></HarbellJobs>\n";
}

// A job file too deep or too large to be one is renamed aside, whole, and the user is
// told where it went; the next start reads it no more. A long description below the
// limit still reads.
TEST_F(JobFileLimitsTest, DeepOrHugeJobFilesAreSetAside)
{
    struct Case {
        const char* name;
        std::string content;
        JobLoadOutcome outcome;
        const char* reason;  // in the report; null: nothing set aside
    };
    const Case kCases[] = {
        {"300,000 levels", NestedXml("Job", 300000), JobLoadOutcome::SetAside, "levels"},
        {"a description past the limit", JobWithDescription("Huge", kJobFileLimit), JobLoadOutcome::SetAside, "32 MiB"},
        {"an 8 MiB description", JobWithDescription("Long", 8 << 20), JobLoadOutcome::Added, nullptr},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_damaged.clear();
        const fs::path file = m_home.Home() / "jobs" / (std::to_string(n++) + ".harbelljob");
        WriteFile(file, c.content);
        EXPECT_EQ(SettingsFileParser::LoadJobFromFile(FromFsPath(file)), c.outcome);
        if (!c.reason) {
            EXPECT_TRUE(fs::exists(file));
            EXPECT_TRUE(m_damaged.empty());
            continue;
        }
        EXPECT_FALSE(fs::exists(file));
        const fs::path aside = file.string() + ".damaged-1";
        EXPECT_TRUE(ReadFile(aside) == c.content);
        ASSERT_EQ(m_damaged.size(), 1u);
        EXPECT_EQ(ToFsPath(m_damaged[0].Path), file);
        EXPECT_EQ(ToFsPath(m_damaged[0].SetAsideAs), aside);
        EXPECT_NE(m_damaged[0].Reason.Find(c.reason), wxNOT_FOUND);
    }
    EXPECT_EQ(JobManager::Get().GetJobTitles(), std::vector<wxString>{"Long"});
    EXPECT_EQ(JobManager::Get().GetJob("Long").Description.length(), std::size_t(8) << 20);
}

// A bundle too deep or too large is refused before anything is offered, with the reason
// in the message, and stays where the user has it.
TEST_F(JobFileLimitsTest, DeepOrHugeBundlesAreRefusedWithTheReason)
{
    const std::string job = "<Job><Basics><Title option=\"Big\"/><Description option=\"" +
                            std::string(kJobBundleLimit, 'd') +
                            "\"/><JobDataType option=\"2\"/><FileComparisonMode option=\"0\"/></Basics></Job>";
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    const Case kCases[] = {
        {"300,000 levels", NestedXml("HarbellJobs", 300000), "levels"},
        {"past the limit", BundleOf(job), "64 MiB"},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path bundle = m_home.Home() / (std::to_string(n++) + ".harbelljobs");
        WriteFile(bundle, c.content);
        const BundleImportResult result = SettingsFileParser::ImportJobsFromFile(FromFsPath(bundle));
        EXPECT_EQ(result.Outcome, BundleOutcome::Failed);
        EXPECT_NE(result.Error.Find(c.reason), wxNOT_FOUND);
        EXPECT_FALSE(m_prompts.OfferedMode);

        m_prompts.Messages.clear();
        JobManager::Get().ImportJobsFromPath(FromFsPath(bundle));
        ASSERT_EQ(m_prompts.Messages.size(), 1u);
        EXPECT_EQ(m_prompts.Messages[0].Kind, MessageKind::Error);
        EXPECT_NE(m_prompts.Messages[0].Extended.find(c.reason), std::string::npos);
        EXPECT_TRUE(fs::exists(bundle));
        EXPECT_TRUE(m_damaged.empty());
    }
    EXPECT_TRUE(JobManager::Get().GetJobTitles().empty());
}

// "/import" while the program runs: the bundle is read off the GUI thread, which is
// asked nothing until the read is handed back; one bundle is read at a time.
TEST_F(JobFileLimitsTest, ARunningImportReadsTheBundleOffTheGuiThread)
{
    QueuedGuiDispatcher gui;
    ScopedInstance<GuiDispatcher> useGui{gui};
    const fs::path good = m_home.Home() / "good.harbelljobs";
    const fs::path deep = m_home.Home() / "deep.harbelljobs";
    WriteFile(good, BundleOf("<Job><Basics><Title option=\"Imported\"/><Description option=\"" +
                             std::string(8 << 20, 'd') +
                             "\"/><JobDataType option=\"2\"/><FileComparisonMode option=\"0\"/></Basics></Job>"));
    WriteFile(deep, NestedXml("HarbellJobs", 300000));
    // Waits for the read to be handed back (no timing is asserted).
    auto handedBack = [&] {
        while (gui.PendingCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        gui.RunPending();
    };

    JobManager& jobs = JobManager::Get();
    ASSERT_TRUE(jobs.StartImportFromPath(FromFsPath(good)));
    EXPECT_TRUE(jobs.IsImportReading());
    EXPECT_FALSE(jobs.StartImportFromPath(FromFsPath(deep))) << "one bundle at a time";
    EXPECT_FALSE(m_prompts.OfferedMode) << "nothing is asked before the GUI thread has the jobs";
    handedBack();
    EXPECT_FALSE(jobs.IsImportReading());
    EXPECT_EQ(m_prompts.OfferedTitles, std::vector<wxString>{"Imported"});
    EXPECT_EQ(jobs.GetJobTitles(), std::vector<wxString>{"Imported"});
    ASSERT_EQ(m_prompts.Messages.size(), 1u);
    EXPECT_EQ(m_prompts.Messages[0].Text, "Job import successful!");

    ASSERT_TRUE(jobs.StartImportFromPath(FromFsPath(deep)));
    handedBack();
    ASSERT_EQ(m_prompts.Messages.size(), 2u);
    EXPECT_EQ(m_prompts.Messages[1].Kind, MessageKind::Error);
    EXPECT_NE(m_prompts.Messages[1].Extended.find("levels"), std::string::npos);
}

// The window's Import reads the chosen bundle off the GUI thread as well; an Import while
// a bundle is being read is told so and reads nothing.
TEST_F(JobFileLimitsTest, TheWindowsImportReadsTheBundleOffTheGuiThread)
{
    QueuedGuiDispatcher gui;
    ScopedInstance<GuiDispatcher> useGui{gui};
    const fs::path bundle = m_home.Home() / "chosen.harbelljobs";
    WriteFile(bundle, BundleOf("<Job><Basics><Title option=\"Chosen\"/><Description option=\"" +
                               std::string(8 << 20, 'd') +
                               "\"/><JobDataType option=\"2\"/><FileComparisonMode option=\"0\"/></Basics></Job>"));
    m_prompts.ImportPath = FromFsPath(bundle);

    JobManager& jobs = JobManager::Get();
    jobs.ImportJobs();
    EXPECT_TRUE(jobs.IsImportReading());
    EXPECT_FALSE(m_prompts.OfferedMode) << "nothing is asked before the GUI thread has the jobs";
    EXPECT_TRUE(m_prompts.Messages.empty());

    jobs.ImportJobs();
    ASSERT_EQ(m_prompts.Messages.size(), 1u);
    EXPECT_EQ(m_prompts.Messages[0].Kind, MessageKind::Warning);
    EXPECT_EQ(m_prompts.Messages[0].Text, "Another jobs bundle is still being read.");
    EXPECT_NE(m_prompts.Messages[0].Extended.find(bundle.string()), std::string::npos);

    while (gui.PendingCount() == 0)  // waits for the read to be handed back (no timing is asserted)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    gui.RunPending();
    EXPECT_FALSE(jobs.IsImportReading());
    EXPECT_EQ(m_prompts.OfferedTitles, std::vector<wxString>{"Chosen"});
    EXPECT_EQ(jobs.GetJobTitles(), std::vector<wxString>{"Chosen"}) << "read once";
    ASSERT_EQ(m_prompts.Messages.size(), 2u);
    EXPECT_EQ(m_prompts.Messages[1].Text, "Job import successful!");
}

}  // namespace
