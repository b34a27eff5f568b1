#include <gtest/gtest.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/CommandText.h"
#include "core/jobs/Job.h"
#include "platform/fake/FakeLauncher.h"
#include "platform/fake/FakeNetworkStatus.h"
#include "tests/core/jobs/JobsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using Call = FakeLauncher::Call;
using Kind = FakeLauncher::Kind;

class JobActionsTest : public ::testing::Test {
protected:
    JobActionsTest() { BackupRequestQueues::Get().Clear(); }
    ~JobActionsTest() override { BackupRequestQueues::Get().Clear(); }

    SandboxHome m_home;
    FakeClock m_clock;
    ScopedInstance<Clock> m_useClock{m_clock};
    FakeLauncher m_launcher;
    ScopedInstance<Launcher> m_useLauncher{m_launcher};
    FakeNetworkStatus m_network{true};
    ScopedInstance<NetworkStatus> m_useNetwork{m_network};
    RecordingEngine m_engine{m_clock};
    ScopedInstance<EngineServices> m_useEngine{m_engine};
};

BackupAction Command(const wxString& text, const wxString& name = "cmd")
{
    return {BackupActionType::RunCommand, name, text, ""};
}

template <class T>
std::vector<T> Drain(LockedQueue<T>& queue)
{
    std::vector<T> items;
    while (auto item = queue.TryPop())
        items.push_back(*item);
    return items;
}

TEST_F(JobActionsTest, PowerAndRushActionsGoToTheirQueues)
{
    Job job;
    job.PreBackupActions = {{BackupActionType::Logoff, "a", "", ""},
                            {BackupActionType::RushJob, "b", "", ""},
                            {BackupActionType::RushJob, "c", "", "Other job"},
                            {static_cast<BackupActionType>(9), "d", "", ""},
                            {BackupActionType::None, "e", "/bin/echo", ""}};
    job.PostBackupActions = {{BackupActionType::Suspend, "f", "", ""}, {BackupActionType::Shutdown, "g", "", ""}};
    job.RunPreBackupActions();
    job.RunPostBackupActions();
    BackupRequestQueues& queues = BackupRequestQueues::Get();
    EXPECT_EQ(Drain(queues.m_LogoffQueue), std::vector<PowerRequest>{PowerRequest::Logoff});
    EXPECT_EQ(Drain(queues.m_RushJobQueue), std::vector<wxString>{"Other job"});
    EXPECT_EQ(Drain(queues.m_SuspendQueue), std::vector<PowerRequest>{PowerRequest::Suspend});
    EXPECT_EQ(Drain(queues.m_ShutdownQueue), std::vector<PowerRequest>{PowerRequest::Shutdown});
    EXPECT_TRUE(m_launcher.Calls().empty());
}

// Each kind of power request lands in its own queue and nowhere else, whichever way it is asked for.
TEST_F(JobActionsTest, EachPowerRequestGoesToItsOwnQueueOnly)
{
    BackupRequestQueues& queues = BackupRequestQueues::Get();
    const struct {
        BackupActionType action;
        PowerRequest request;
        LockedQueue<PowerRequest>* queue;
    } cases[] = {
        {BackupActionType::Shutdown, PowerRequest::Shutdown, &queues.m_ShutdownQueue},
        {BackupActionType::Suspend, PowerRequest::Suspend, &queues.m_SuspendQueue},
        {BackupActionType::Logoff, PowerRequest::Logoff, &queues.m_LogoffQueue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.request));
        EXPECT_EQ(&queues.PowerQueue(c.request), c.queue);
        Job job;
        job.PostBackupActions = {{c.action, "p", "", ""}};
        job.RunPostBackupActions();
        queues.Push(c.request);
        for (const auto& other : cases) {
            const std::vector<PowerRequest> expected =
                other.queue == c.queue ? std::vector<PowerRequest>(2, c.request) : std::vector<PowerRequest>();
            EXPECT_EQ(Drain(*other.queue), expected);
        }
    }
}

TEST_F(JobActionsTest, RunCommandStartsAnArgumentVectorWithPlaceholdersAsSingleArguments)
{
    const fs::path script = m_home.Home() / "my scripts" / "after backup.sh";
    WriteFile(script, "#!/bin/sh\n");
    Job job;
    job.Title = "Docs";
    job.BackupLocation = "/mnt/backup disk; rm -rf ~";
    job.LastBackupFile = "/mnt/backup disk; rm -rf ~/Harbell/Docs/\"full\" 1.zip";
    job.PreBackupActions = {Command("/usr/bin/notify -hbdestination -hbfile", "pre")};
    job.PostBackupActions = {
        Command("/usr/bin/notify --to=-hbdestination -hbfile -hbdestination", "post"),
        Command("\"" + wxString::FromUTF8(script.string()) + "\" -hbfile", "quoted program"),
        Command(wxString::FromUTF8(script.string()), "whole path with blanks"),
        Command("-hbdestination", "open the destination"),
        Command("   ", "blank"),
    };
    job.RunPreBackupActions();
    job.RunPostBackupActions();

    const std::string dest = "/mnt/backup disk; rm -rf ~";
    const std::string file = "/mnt/backup disk; rm -rf ~/Harbell/Docs/\"full\" 1.zip";
    const std::vector<Call> expected = {
        {Kind::Start, "/usr/bin/notify", {dest, "-hbfile"}, "", {}},
        {Kind::Start, "/usr/bin/notify", {"--to=" + dest, file, dest}, "", {}},
        {Kind::Start, script.string(), {file}, "", {}},
        {Kind::Open, "", {}, script.string(), {}},
        {Kind::Open, "", {}, dest, {}},
    };
    EXPECT_EQ(m_launcher.Calls(), expected);
    ASSERT_EQ(m_engine.Calls.size(), 1u);
    EXPECT_EQ(m_engine.Calls[0].What, "upload " + file);
    EXPECT_EQ(m_engine.Calls[0].Title, "Docs");
}

TEST_F(JobActionsTest, OfflineUploadIsHandedOnButNoneWithoutFileAndActionsStillRun)
{
    Job job;
    job.Title = "Docs";
    job.LastBackupFile = "/b/1.zip";
    job.PostBackupActions = {{BackupActionType::Logoff, "off", "", ""}};
    m_network.Set(false);
    job.RunPostBackupActions();  // the upload service queues it until online
    ASSERT_EQ(m_engine.Calls.size(), 1u);
    EXPECT_EQ(m_engine.Calls[0].What, "upload /b/1.zip");
    m_network.Set(true);
    job.LastBackupFile.clear();
    job.RunPostBackupActions();
    EXPECT_EQ(m_engine.Calls.size(), 1u);
    EXPECT_EQ(Drain(BackupRequestQueues::Get().m_LogoffQueue).size(), 2u);
}

TEST(CommandText, WordsAndPlaceholders)
{
    EXPECT_EQ(SplitCommandWords("  a  \"b c\" d\"e f\"g \"\" "), (std::vector<wxString>{"a", "b c", "de fg", ""}));
    EXPECT_EQ(ReplacePlaceholders("-hbdestination-hbfile", "X-hbfile", wxString("F")), "X-hbfileF")
        << "a replaced value is not scanned again";
    EXPECT_EQ(ReplacePlaceholders("-HBFILE -hbfile", "D", std::nullopt), "-HBFILE -hbfile");
    EXPECT_FALSE(BuildCommandLine("", "D", std::nullopt));
}

TEST_F(JobActionsTest, FoldersAndDestination)
{
    Job job;
    job.Title = "Docs";
    EXPECT_EQ(job.GetBackupLocation(), "");
    job.TemporaryBackupLocation = (m_home.Home() / "once").string();
    EXPECT_EQ(job.GetBackupLocation(), job.TemporaryBackupLocation + "/");
    job.BackupLocation = (m_home.Home() / "dest").string();
    EXPECT_EQ(job.GetBackupLocation(), job.BackupLocation + "/");
    EXPECT_EQ(job.GetBackupFolder(), job.BackupLocation + "/Harbell/Docs/");
    EXPECT_TRUE(fs::is_directory(m_home.Home() / "dest" / "Harbell" / "Docs"));
    EXPECT_EQ(job.GetNotesFolder(), GetNotesFolder() + "Docs/");
    EXPECT_TRUE(fs::is_directory(ToFsPath(job.GetBackupsDataFolder())));
    EXPECT_TRUE(fs::is_directory(ToFsPath(job.GetFailedBackupsFolder())));

    job.Title = "..";
    EXPECT_EQ(job.GetNotesFolder(), "") << "a title that is not one plain name never becomes a folder";
    EXPECT_EQ(job.GetBackupFolder(), "");
}

TEST_F(JobActionsTest, StoredBackupsOnDisk)
{
    const fs::path root = m_home.Home() / "dest";
    WriteTree(root, {{"full.zip", "12345"}, {"mirror/a.txt", "a"}, {"mirror/sub/b.txt", "b"}});
    Job job;
    job.SetBackupEntry(At(2024, 3, 1), FromFsPath(root / "full.zip"), "Full", 5, "Local", {});
    job.SetBackupEntry(At(2024, 3, 2), FromFsPath(root / "mirror"), "Mirror", 2, "Local", {});
    job.SetBackupEntry(At(2024, 3, 3), FromFsPath(root / "gone.zip"), "Full", 100, "Local", {});
    EXPECT_EQ(job.GetTotalBackupsSize(), 7u);
    EXPECT_EQ(job.GetBackupSize(FromFsPath(root / "gone.zip")), 0u);

    job.RenameBackup(FromFsPath(root / "full.zip"), FromFsPath(root / "full.zip.hbe"), 9);
    EXPECT_EQ(job.GetTotalBackupsSize(), 2u) << "the renamed file does not exist";

    job.DeleteBackup("/no/such/backup");
    EXPECT_EQ(job.Backups.size(), 3u);
    job.DeleteBackup(FromFsPath(root / "mirror"));
    EXPECT_FALSE(fs::exists(root / "mirror"));
    EXPECT_TRUE(fs::exists(root / "full.zip"));
    EXPECT_EQ(job.Backups.size(), 2u);

    job.SetBackupEntry(At(2024, 3, 4), FromFsPath(root / "full.zip"), "Full", 5, "Local", {});
    job.SetBackupEntry(At(2024, 3, 5), "/", "Mirror", 0, "Local", {});
    job.DeleteAllBackups();
    EXPECT_TRUE(job.Backups.empty());
    EXPECT_FALSE(fs::exists(root / "full.zip"));
    EXPECT_TRUE(fs::exists("/usr")) << "a catalogue entry naming the root is never deleted recursively";
}

TEST_F(JobActionsTest, SourcesOnDisk)
{
    const fs::path src = m_home.Home() / "src";
    WriteTree(src, {{"one/a.txt", "a"}, {"one/deep/b.txt", "bb"}, {"two/c.txt", "c"}, {"file.txt", "f"}});
    Job job;
    EXPECT_TRUE(job.SourcesExist());
    EXPECT_TRUE(job.IsSingleFolderJob());
    EXPECT_EQ(job.GetSingleFolderPath(), "");
    job.RemoveSourceInfoFiles();

    const wxString one = FromFsPath(src / "one");
    job.AddSource(SourceKind::Folder, one);
    EXPECT_TRUE(job.IsSingleFolderJob());
    EXPECT_EQ(job.GetSingleFolderPath(), one);
    EXPECT_EQ(job.GetSourceRoot(), "/");
    EXPECT_EQ(job.FindSourceFolder(one), one);
    EXPECT_EQ(job.FindSourceFolder(one + "/deep/b.txt"), one);
    EXPECT_EQ(job.FindSourceFolder(one.Upper() + "/x"), one.Upper() + "/x");

    WriteFile(src / "one" / ".harbellinfo", "info");
    job.RemoveSourceInfoFiles();
    EXPECT_FALSE(fs::exists(src / "one" / ".harbellinfo"));

    job.AddSource(SourceKind::File, FromFsPath(src / "file.txt"));
    job.AddSource(SourceKind::Folder, FromFsPath(src / "two"));
    EXPECT_FALSE(job.IsSingleFolderJob());
    EXPECT_TRUE(job.SourcesExist());
    EXPECT_TRUE(job.CopySourcesTo(FromFsPath(m_home.Home() / "stage")));
    ExpectTree(m_home.Home() / "stage",
               {{"one/a.txt", "a"}, {"one/deep/b.txt", "bb"}, {"two/c.txt", "c"}, {"file.txt", "f"}});

    fs::remove_all(src / "two");
    EXPECT_FALSE(job.SourcesExist());
    EXPECT_FALSE(job.CopySourcesTo(FromFsPath(m_home.Home() / "stage2"))) << "a failed copy is reported";
}

}  // namespace
