#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/ShadowCopyHelper.h"
#include "core/common/Utf8.h"
#include "core/foundation/RecentLogs.h"
#include "platform/Launcher.h"
#include "platform/fake/FakeLauncher.h"
#include "tests/core/backup/EngineTestSupport.h"

namespace {

// What the fake helper does is read from "<helper>.mode"; it appends its arguments to
// "<helper>.calls" and waits for "<helper>.go" when that mode says so.
constexpr const char* kFakeHelper = R"(#!/bin/sh
echo "$@" >> "$0.calls"
mode=$(cat "$0.mode" 2>/dev/null)
case "$mode" in
  wait) while [ ! -e "$0.go" ]; do sleep 0.02; done; echo "CREATED volume ID-$$" ;;
  created) echo "Preparing shadow copy"; printf 'CREATED\tvolume ID-42\n' ;;
  lower) echo "created volume ID-42" ;;
  nothing) echo "working" ;;
  error) echo "CREATED volume ID-7"; echo "access denied" >&2; exit 3 ;;
  hang) exec sleep 60 ;;
esac
)";

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(ShadowCopyProtocolTest, StatusLinesAndCommandLines)
{
    struct Case {
        const char* line;
        const char* status;
        const char* second;
        const char* id;
    };
    const Case cases[] = {
        {"CREATED volume {abc}", "CREATED", "volume", "{abc}"},
        {"CREATED\t x \t id extra", "CREATED", "x", "id"},
        {"CREATED one", "CREATED", "one", ""},
        {"  created a b", "created", "a", "b"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ShadowCopyHelper::ShadowCopyStatusLine parsed = ShadowCopyHelper::ParseStatusLine(c.line);
        EXPECT_EQ(parsed.Status, c.status);
        EXPECT_EQ(parsed.Second, c.second);
        EXPECT_EQ(parsed.Id, c.id);
    }
    EXPECT_EQ(ShadowCopyHelper::CreateArguments("/"), (std::vector<std::string>{"-c", "/"}));
    EXPECT_EQ(ShadowCopyHelper::DeleteArguments("{id}"), (std::vector<std::string>{"-d", "{id}"}));
    EXPECT_TRUE(ShadowCopyHelper::HelperPath().StartsWith("/"));
    EXPECT_TRUE(ShadowCopyHelper::ShadowCopyCreateCommand("/").EndsWith("hbVss_64 -c /"));
}

TEST(ShadowCopyProtocolTest, CreateOutcomes)
{
    struct Case {
        const char* name;
        ProcessResult result;
        bool created;
        const char* id;
    };
    const Case cases[] = {
        {"reported", {true, false, 0, "log line\nCREATED v ID1\n"}, true, "ID1"},
        {"no identifier", {true, false, 0, "CREATED v\n"}, true, ""},
        {"lower case", {true, false, 0, "created v ID1\n"}, false, ""},
        {"silent", {true, false, 0, ""}, false, ""},
        {"error exit", {true, false, 2, "CREATED v ID2\nfailed\n"}, false, "ID2"},
        {"time limit", {true, true, -1, "CREATED v ID3\n"}, false, "ID3"},
        {"not started", {false, false, -1, ""}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShadowCopyHelper::CreateOutcome outcome = ShadowCopyHelper::ReadCreateOutput(c.result);
        EXPECT_EQ(outcome.Created, c.created);
        EXPECT_EQ(outcome.Id, c.id);
        EXPECT_EQ(outcome.Problem.empty(), c.created);
    }
}

class ShadowCopyTest : public EngineFixture {
protected:
    ShadowCopyTest()
        : m_program(m_home.Home() / "program"), m_useProgram("HARBELL_PROGRAM_DIR", m_program.string()),
          m_useWorkers(m_workers)
    {
        m_helper = m_program / ShadowCopyHelper::HelperFileName().utf8_string();
        WriteFile(m_helper, kFakeHelper);
        fs::permissions(m_helper, fs::perms::owner_all);
    }
    void SetMode(const std::string& mode) { WriteFile(m_helper.string() + ".mode", mode); }
    std::string Calls() const
    {
        const fs::path calls = m_helper.string() + ".calls";
        return fs::exists(calls) ? ReadFile(calls) : std::string();
    }
    Job VssJob(const wxString& title)
    {
        Job job = MakeJob(title);
        job.UseVss = true;
        return ListJob(job);
    }
    std::vector<std::string> Lines(const wxString& title) const
    {
        return Texts(RunLog::Get().Copy(RunKind::Backup, title).Lines);
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    fs::path m_program;
    ScopedEnv m_useProgram;
    fs::path m_helper;
    ScriptedWorkers m_workers;
    ScopedInstance<BackupWorkers> m_useWorkers;
};

TEST_F(ShadowCopyTest, ACreatedShadowCopyStartsTheWorkerAndIsDeletedWhenTheRunEnds)
{
    SetMode("created");
    Job job = VssJob("Vss");
    BackupEngine& engine = BackupEngine::Get();
    engine.CreateFullBackup(job);
    WaitForEngine();

    EXPECT_EQ(Calls(), "-c /\n");
    ASSERT_EQ(m_workers.Runs().size(), 1u);
    EXPECT_EQ(m_workers.Runs()[0].type, ActivityType::Full);
    EXPECT_TRUE(Contains(Lines("Vss"), "Creating shadow copy."));
    EXPECT_EQ(RecentLogs::Load(RecentLogs::GetBackupsFilePath("Vss"))->at(0).Status, "Completed Successfully");

    ASSERT_EQ(engine.m_ShadowCopyDeleteQueue.Size(), 1u);
    FakeLauncher launcher;
    ScopedInstance<Launcher> useLauncher(launcher);
    engine.DeletePendingShadowCopy();
    engine.DeletePendingShadowCopy();  // one attempt per identifier
    const auto calls = launcher.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, FakeLauncher::Kind::Start);
    EXPECT_EQ(calls[0].program, m_helper.string());
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"-d", "ID-42"}));
    EXPECT_TRUE(engine.m_ShadowCopyDeleteQueue.Empty());
}

TEST_F(ShadowCopyTest, AHelperThatDoesNotReportACopyFailsTheRun)
{
    struct Case {
        const char* mode;
        const char* queuedForDeletion;  // a copy the failed helper did report
    };
    const Case cases[] = {{"nothing", nullptr}, {"lower", nullptr}, {"error", "ID-7"}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetMode(c.mode);
        Job job = VssJob(wxString::Format("Fail%d", index++));
        BackupEngine& engine = BackupEngine::Get();
        engine.CreateFullBackup(job);
        WaitForEngine();
        EXPECT_TRUE(m_workers.Runs().empty());
        EXPECT_FALSE(engine.IsOperationRunning(job));
        EXPECT_TRUE(Contains(Lines(job.Title), "Failed to create shadow copy. Backup failed."));
        EXPECT_EQ(RecentLogs::Load(RecentLogs::GetBackupsFilePath(job.Title))->at(0).Status, "Failed");
        if (c.queuedForDeletion) {
            EXPECT_EQ(engine.m_ShadowCopyDeleteQueue.TryPop().value_or(""), c.queuedForDeletion);
        }
        EXPECT_TRUE(engine.m_ShadowCopyDeleteQueue.Empty());
        EXPECT_TRUE(engine.GetShadowCopyRequests().empty());
    }
}

TEST_F(ShadowCopyTest, AHelperPastItsTimeLimitIsStoppedAndFails)
{
    SetMode("hang");
    Job job = MakeJob("Slow");
    const ShadowCopyCreateProcess process(job, "/", "Full Backup", std::chrono::milliseconds(300));
    const ShadowCopyHelper::CreateOutcome outcome = process.Run();
    EXPECT_FALSE(outcome.Created);
    EXPECT_NE(outcome.Problem.Find("time limit"), wxNOT_FOUND) << outcome.Problem;
}

TEST_F(ShadowCopyTest, HelpersRunOneAtATimeInRequestOrder)
{
    SetMode("wait");
    Job first = VssJob("First");
    Job second = VssJob("Second");
    BackupEngine& engine = BackupEngine::Get();
    engine.CreateIncrementalBackup(first);  // no parent: falls back to a full backup
    engine.CreateDifferentialBackup(second);
    const auto requests = engine.GetShadowCopyRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].JobTitle, "First");
    EXPECT_EQ(requests[0].ActivityName, "Full Backup");
    EXPECT_EQ(requests[1].JobTitle, "Second");
    EXPECT_EQ(requests[1].ActivityName, "Full Backup");
    EXPECT_TRUE(engine.IsOperationRunning(first));
    EXPECT_TRUE(engine.IsOperationRunning(second));

    WriteFile(m_helper.string() + ".go", "");
    WaitForEngine();
    EXPECT_EQ(Calls(), "-c /\n-c /\n");
    // Both workers start once their copies exist and run side by side, so they record in no fixed order.
    std::vector<std::string> titles;
    for (const auto& run : m_workers.Runs())
        titles.push_back(std::string(run.job.Title.utf8_str()));
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(engine.m_ShadowCopyDeleteQueue.Size(), 2u);
}

TEST_F(ShadowCopyTest, ARunCanceledWhileItsRequestWaitsMakesNoShadowCopy)
{
    SetMode("wait");
    Job first = VssJob("First");
    Job second = VssJob("Second");
    BackupEngine& engine = BackupEngine::Get();
    engine.CreateFullBackup(first);
    engine.CreateFullBackup(second);
    engine.CancelOperation(second);
    WriteFile(m_helper.string() + ".go", "");
    WaitForEngine();
    EXPECT_EQ(Calls(), "-c /\n");
    ASSERT_EQ(m_workers.Runs().size(), 1u);
    EXPECT_EQ(m_workers.Runs()[0].job.Title, "First");
    EXPECT_EQ(RecentLogs::Load(RecentLogs::GetBackupsFilePath("Second"))->at(0).Status, "Canceled");
}

TEST_F(ShadowCopyTest, WithoutAHelperTheSourcesAreReadDirectlyAndTheLogSaysSoOnce)
{
    fs::remove(m_helper);
    Job job = VssJob("Direct");
    BackupEngine::Get().CreateFullBackup(job);
    WaitForEngine();
    ASSERT_EQ(m_workers.Runs().size(), 1u);
    const auto lines = Lines("Direct");
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Shadow copies are not available on this system. The sources are read directly."),
              1);
    EXPECT_FALSE(Contains(lines, "Creating shadow copy."));
    EXPECT_TRUE(BackupEngine::Get().m_ShadowCopyDeleteQueue.Empty());
}

TEST_F(ShadowCopyTest, MirrorBackupsNeverAskForAShadowCopy)
{
    SetMode("created");
    Job job = VssJob("Mirror");
    BackupEngine::Get().CreateMirrorBackup(job);
    WaitForEngine();
    EXPECT_EQ(Calls(), "");
    ASSERT_EQ(m_workers.Runs().size(), 1u);
    EXPECT_EQ(m_workers.Runs()[0].type, ActivityType::Mirror);
    EXPECT_FALSE(Contains(Lines("Mirror"), "Creating shadow copy."));
}

}  // namespace
