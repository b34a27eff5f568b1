// Full restores of backups made by the engine whose archive was damaged on disk, restores
// racing for one folder, and the mode of files while they are being written.

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "core/backup/BackupEngine.h"
#include "core/common/Paths.h"
#include "tests/core/restore/DamageEntry.h"
#include "tests/core/restore/RestoreTestSupport.h"

namespace {

class DamagedRestoreTest : public RestoreTest {
protected:
    void TearDown() override
    {
        RestoreEngine::SetAfterFirstWriteForTesting({});
        RestoreTest::TearDown();
    }

    // A full backup of `tree` (then `prepare`d) made by the backup engine; the archive's path.
    fs::path EngineBackup(const TestTree& tree, const std::string& name,
                          const std::function<void(const fs::path&)>& prepare = {})
    {
        const fs::path source = Inputs() / name / "docs";
        WriteTree(source, tree);
        if (prepare)
            prepare(source);
        Job job = m_job;
        job.FileComparisonMode = 0;
        job.AddSource(SourceKind::Folder, WithTrailingSeparator(FromFsPath(source)));
        job.BackupLocation = WithTrailingSeparator(FromFsPath(Inputs() / name / "dest"));
        BackupEngine::Get().CreateFullBackup(job);
        BackupEngine::Get().GetThreadFactory().WaitForAll();
        BackupOperation::WaitForLogThreads();
        std::vector<fs::path> archives;
        for (const auto& entry : fs::recursive_directory_iterator(Inputs() / name / "dest"))
            if (entry.is_regular_file())
                archives.push_back(entry.path());
        EXPECT_EQ(archives.size(), 1u);
        return archives.empty() ? fs::path() : archives[0];
    }

    // Every path below `root` whose name is `name` or a temporary name of the extraction.
    static std::vector<std::string> Traces(const fs::path& root, const std::string& name)
    {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
            const std::string file = entry.path().filename().string();
            if (file == name || file.rfind(".hbzip-", 0) == 0)
                found.push_back(entry.path().string());
        }
        return found;
    }
};

// 40 sound files in folders and one large file whose data gets damaged.
TestTree FortyOneFiles()
{
    TestTree tree;
    for (int i = 0; i < 40; ++i)
        tree["folder " + std::to_string(i % 4) + "/file " + std::to_string(i) + ".txt"] =
            RandomBytes(100 + 37 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(i));
    tree["folder 2/victim.bin"] = RandomBytes(200000, 99);
    return tree;
}

TEST_F(DamagedRestoreTest, ADamagedEntryCostsOnlyItsFile)
{
    const TestTree tree = FortyOneFiles();
    const fs::path archive = EngineBackup(tree, "b");
    ASSERT_FALSE(HasFailure());
    const std::string damaged = DamageEntryData(archive, "victim.bin");
    ASSERT_FALSE(damaged.empty());
    TestTree sound = tree;
    sound.erase("folder 2/victim.bin");

    struct Case {
        const char* title;
        bool folderExists;  // the user's folder is there and the answer is Overwrite
    };
    const Case kCases[] = {{"into a new folder", false}, {"over an existing folder", true}};
    const TestTree mine{{"mine.txt", "the user's"}, {"folder 2/victim.bin", "the user's older copy"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        if (c.folderExists)
            WriteTree(Restored(), mine);
        SetAnswers(FromFsPath(Chosen()), true, false);

        const RestoreOutcome outcome = Restore(archive);
        EXPECT_EQ(outcome.status, OperationStatus::Failed);
        // The user's folder is never replaced by a tree that lacks files: what the backup
        // still holds goes beside it.
        const fs::path folder = c.folderExists ? Chosen() / "My Docs_2" : Restored();
        if (c.folderExists)
            ExpectTree(Restored(), mine);
        ExpectTree(folder, sound);
        EXPECT_EQ(Traces(folder, "victim.bin"), std::vector<std::string>());
        EXPECT_EQ(StrayPaths(), std::vector<std::string>());
        EXPECT_EQ(ScratchLeftovers(), std::vector<std::string>());

        const bool named = std::any_of(outcome.shown.begin(), outcome.shown.end(), [&](const std::string& line) {
            return line.rfind("Entry \"" + damaged + "\" was not restored: ", 0) == 0;
        });
        EXPECT_TRUE(named) << damaged;
        const std::string counts = "40 of 41 files were restored into \"" + folder.string() +
                                   "\"; 1 could not be restored because the backup is damaged.";
        EXPECT_TRUE(outcome.HasShown(counts));
        EXPECT_TRUE(outcome.HasShown("Full backup restore failed."));
        EXPECT_TRUE(outcome.HasSummary("Number of recorded files missing from the restored backup: 1."));

        const std::optional<RestoreResult>& result = outcome.result;
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->status, OperationStatus::Failed);
        EXPECT_EQ(result->filesRestored, 40);
        EXPECT_EQ(result->filesFailed, 1);
        EXPECT_EQ(result->message.utf8_string(), counts);
    }
}

TEST_F(DamagedRestoreTest, TheTypedResultOfASoundRestore)
{
    const fs::path archive = EngineBackup({{"a.txt", "alpha"}, {"b/c.txt", "see"}}, "b");
    ASSERT_FALSE(HasFailure());
    const RestoreOutcome outcome = Restore(archive);
    EXPECT_EQ(outcome.status, OperationStatus::Successful);
    const std::optional<RestoreResult>& result = outcome.result;
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, OperationStatus::Successful);
    EXPECT_EQ(result->filesRestored, 2);
    EXPECT_EQ(result->filesFailed, 0);
    EXPECT_EQ(result->message.utf8_string(), "Full backup restore completed successfully.");
}

TEST_F(DamagedRestoreTest, ASecondRestoreIntoTheFolderAnotherIsWritingFails)
{
    const TestTree first{{"a.txt", "first a"}, {"only first.txt", RandomBytes(5000, 1)}};
    const TestTree second{{"a.txt", "second a"}, {"only second.txt", RandomBytes(7000, 2)}};
    const fs::path firstArchive = EngineBackup(first, "one");
    const fs::path secondArchive = EngineBackup(second, "two");
    ASSERT_FALSE(HasFailure());

    // The first restore is held at its first file until the second one has ended.
    std::atomic<bool> held{false};
    const Job job = m_job;
    RestoreEngine::SetAfterFirstWriteForTesting([&](const wxString&) {
        if (held.exchange(true))
            return;
        RestoreEngine::Get().RestoreFullBackup(job, FromFsPath(secondArchive));
        // Ended and unlisted: only the held restore is left in the list.
        while (RestoreEngine::Get().GetOperations().size() > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const RestoreOutcome outcome = Restore(firstArchive);
    RestoreEngine::SetAfterFirstWriteForTesting({});

    ASSERT_TRUE(held);
    ExpectTree(Restored(), first);
    EXPECT_EQ(ChosenNames(), std::vector<std::string>{"My Docs"});
    EXPECT_TRUE(outcome.HasShown("Another restore is writing into \"" + Restored().string() + "\". Restore failed."));
    // The second restore ends first, refused; then the held one ends whole.
    EXPECT_EQ(outcome.finishes, (std::vector<OperationStatus>{OperationStatus::Failed, OperationStatus::Successful}));
    EXPECT_EQ(ScratchLeftovers(), std::vector<std::string>());

    // Once the first has ended the folder is free again.
    SetAnswers(FromFsPath(Chosen()), true, false);
    EXPECT_EQ(Restore(secondArchive).status, OperationStatus::Successful);
    ExpectTree(Restored(), second);
}

TEST_F(DamagedRestoreTest, APrivateFileIsNeverOpenToOthersWhileItIsWritten)
{
    mode_t publicMode = 0;
    const fs::path archive =
        EngineBackup({{"private.txt", RandomBytes(300000, 5)}, {"public.txt", "for all"}}, "modes",
                     [&](const fs::path& source) {
                         fs::permissions(source / "private.txt", fs::perms::owner_read | fs::perms::owner_write);
                         publicMode = static_cast<mode_t>(fs::status(source / "public.txt").permissions());
                     });
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(publicMode & 077, 0u);

    // Nothing for the umask to take away: the bits seen are the ones the file was made with.
    const mode_t savedMask = ::umask(0);
    std::mutex lock;
    std::multiset<mode_t> seen;
    RestoreEngine::SetAfterFirstWriteForTesting([&](const wxString& path) {
        struct stat info {};
        ASSERT_EQ(::lstat(ToFsBytes(path).c_str(), &info), 0) << path;
        EXPECT_EQ(ToFsPath(path).filename().string().rfind(".hbzip-", 0), 0u) << path;
        std::lock_guard<std::mutex> guard(lock);
        seen.insert(info.st_mode & 07777);
    });
    const RestoreOutcome outcome = Restore(archive);
    RestoreEngine::SetAfterFirstWriteForTesting({});
    ::umask(savedMask);

    EXPECT_EQ(outcome.status, OperationStatus::Successful);
    // The two files and the backup's information file; the private one was never more open.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.count(0600), 1u);
    EXPECT_GE(seen.count(publicMode), 1u);
    struct stat info {};
    ASSERT_EQ(::lstat((Restored() / "private.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
