// What a backup run tells its caller, and what it leaves out of its own sources.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/ArchiveNames.h"
#include "tests/core/backup/ArchiveTestSupport.h"
#include "tests/core/backup/EngineTestSupport.h"

namespace {

// Sixteen files of 4 KiB that do not compress, so that a backup that held an earlier
// archive or a partial file would be about twice as large.
TestTree SourceTree()
{
    TestTree tree;
    for (int i = 0; i < 16; ++i)
        tree.emplace("docs/file" + std::to_string(i) + ".bin", RandomBytes(4096, 100 + i));
    tree.emplace("notes.txt", "notes");
    return tree;
}

class BackupOutcomeTest : public EngineFixture {
protected:
    BackupOutcomeTest()
    {
        RunLog::Get().SetListener([this](RunKind, const wxString&, const wxString& text, bool show) {
            if (!show)
                return;
            std::lock_guard<std::mutex> guard(m_shownLock);
            m_shown.push_back(text.utf8_string());
        });
    }
    ~BackupOutcomeTest() override
    {
        BackupEngine::Get().ResetForTesting();
        RunLog::Get().SetListener(nullptr);
    }

    fs::path Home() const { return m_home.Home(); }

    // Lists a job over `source` writing into `destination` (none when empty); `edit`
    // changes it before it is listed.
    Job ListedJob(const fs::path& source, const fs::path& destination, const wxString& title = "Docs",
                  const std::function<void(Job&)>& edit = {})
    {
        Job job;
        job.Title = title;
        job.FileComparisonMode = 0;
        job.AddSource(SourceKind::Folder, WxFolder(source));
        if (!destination.empty())
            job.BackupLocation = WxFolder(destination);
        if (edit)
            edit(job);
        return ListJob(job);
    }

    // One run through the entry point; the run log is cleared first and the clock moves
    // on a minute, so that archive names differ.
    BackupOutcome Run(ActivityType type, const wxString& title = "Docs")
    {
        m_clock.Advance(wxTimeSpan::Minutes(1));
        RunLog::Get().Clear();
        {
            std::lock_guard<std::mutex> guard(m_shownLock);
            m_shown.clear();
        }
        Job job = JobManager::Get().GetJob(title);
        BackupEngine& engine = BackupEngine::Get();
        std::shared_future<BackupOutcome> result;
        switch (type) {
        case ActivityType::Differential:
            result = engine.CreateDifferentialBackup(job);
            break;
        case ActivityType::Incremental:
            result = engine.CreateIncrementalBackup(job);
            break;
        case ActivityType::Mirror:
            result = engine.CreateMirrorBackup(job);
            break;
        default:
            result = engine.CreateFullBackup(job);
            break;
        }
        const BackupOutcome outcome = result.get();
        WaitForEngine();
        return outcome;
    }

    std::vector<std::string> Shown()
    {
        std::lock_guard<std::mutex> guard(m_shownLock);
        return m_shown;
    }

    std::vector<std::string> Summary(const wxString& title = "Docs") const
    {
        return Texts(RunLog::Get().Copy(RunKind::Backup, title).Summary);
    }

    // Entries of the archive that are files (not folders), as Python lists them.
    static std::vector<std::string> FileEntries(const fs::path& archive)
    {
        std::vector<std::string> files;
        for (const std::string& name : EntryNames(archive))
            if (!name.ends_with("/"))
                files.push_back(name);
        return files;
    }

    std::mutex m_shownLock;
    std::vector<std::string> m_shown;
};

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(BackupOutcomeTest, EachKindReportsTheArchiveItMadeAndWhatItHolds)
{
    // Filters leave out the .tmp files and the cache folder; the counts must not include them.
    const fs::path source = Home() / "src";
    WriteTree(source, {{"a.txt", "alpha"},
                       {"b.tmp", "scratch"},
                       {"sub/c.txt", "charlie"},
                       {"sub/d.tmp", "scratch"},
                       {"cache/e.txt", "echo"}});
    ListedJob(source, Home() / "dest", "Docs", [&](Job& job) {
        job.ExcludedFileFilter = "*.tmp";
        job.ExcludedFolders.push_back(FromFsPath(source / "cache"));
    });

    const BackupOutcome full = Run(ActivityType::Full);
    ASSERT_EQ(full.status, OperationStatus::Successful) << full.message;
    EXPECT_TRUE(full.started);
    ASSERT_TRUE(fs::is_regular_file(ToFsPath(full.archive))) << full.archive;
    std::vector<std::string> fullFiles = FileEntries(ToFsPath(full.archive));
    std::sort(fullFiles.begin(), fullFiles.end());
    EXPECT_EQ(fullFiles, (std::vector<std::string>{".harbellinfo", "a.txt", "sub/c.txt"}));
    EXPECT_EQ(full.filesStored, 2u);
    EXPECT_EQ(full.filesFailed, 0u);
    // The summary (and with it the task log) counts the user's files the archive holds, not
    // its information file.
    const std::string counted = "Number of files backed up: " + std::to_string(fullFiles.size() - 1) + ".";
    EXPECT_TRUE(Contains(Summary(), counted)) << counted;
    const std::vector<RecordingReports::Pdf> pdfs = m_reports.Pdfs();
    ASSERT_FALSE(pdfs.empty());
    EXPECT_TRUE(Contains(Texts(pdfs.back().summary), counted));
    EXPECT_NE(full.message.Find("Job: \"Docs\""), wxNOT_FOUND) << full.message;

    // A change backup after one new file, one filtered new file and one in the left-out folder.
    WriteFile(source / "new.txt", "new");
    WriteFile(source / "new.tmp", "scratch");
    WriteFile(source / "cache/f.txt", "foxtrot");
    const BackupOutcome differential = Run(ActivityType::Differential);
    ASSERT_EQ(differential.status, OperationStatus::Successful) << differential.message;
    ASSERT_NE(differential.archive, full.archive);
    EXPECT_EQ(differential.filesStored, 1u);
    EXPECT_TRUE(Contains(Summary(), "Number of new files added: 1."));
    std::vector<std::string> added;
    for (const std::string& name : FileEntries(ToFsPath(differential.archive)))
        if (name != ".harbellinfo")
            added.push_back(name);
    EXPECT_EQ(added.size(), 1u) << ::testing::PrintToString(added);

    const BackupOutcome mirror = Run(ActivityType::Mirror);
    ASSERT_EQ(mirror.status, OperationStatus::Successful) << mirror.message;
    ASSERT_TRUE(fs::is_directory(ToFsPath(mirror.archive))) << mirror.archive;
    EXPECT_EQ(mirror.filesStored, 3u);  // a.txt, sub/c.txt, new.txt
    EXPECT_TRUE(Contains(Summary(), "Number of files mirrored: 3."));  // not the information file

    // Each report names the catalogue's record of that run, not merely the newest one.
    std::vector<wxString> recorded;
    for (const auto& [date, entry] : JobManager::Get().GetJob("Docs").Backups)
        recorded.push_back(entry.Path);
    EXPECT_EQ(recorded, (std::vector<wxString>{full.archive, differential.archive, mirror.archive}));
}

TEST_F(BackupOutcomeTest, EveryFilterKeepsTheCountsToWhatTheArchiveHolds)
{
    const fs::path source = Home() / "src";
    WriteTree(source, {{"small.txt", "s"},
                       {"big.bin", RandomBytes((2 << 20) + 1, 3)},
                       {"keep.doc", RandomBytes(2048, 4)},
                       {"drop.doc", RandomBytes(2048, 5)},
                       {"sub/mid.txt", RandomBytes(4096, 6)}});
    struct Case {
        const char* title;
        std::function<void(Job&)> filter;
        std::vector<std::string> stored;  // sorted, the information file included
    };
    const Case kCases[] = {
        {"Smaller", [](Job& job) { job.ExcludeFilesLessThanFilter = 1; },
         {".harbellinfo", "big.bin"}},
        {"Larger", [](Job& job) { job.ExcludeFilesGreaterThanFilter = 1; },
         {".harbellinfo", "drop.doc", "keep.doc", "small.txt", "sub/mid.txt"}},
        {"Included", [](Job& job) { job.IncludedFileFilter = "*.doc"; },
         {".harbellinfo", "drop.doc", "keep.doc"}},
        {"Excluded", [](Job& job) { job.ExcludedFileFilter = "*.doc,*.bin"; },
         {".harbellinfo", "small.txt", "sub/mid.txt"}},
        {"One file", [&](Job& job) { job.ExcludedFiles.push_back(FromFsPath(source / "drop.doc")); },
         {".harbellinfo", "big.bin", "keep.doc", "small.txt", "sub/mid.txt"}},
        {"Folder", [&](Job& job) { job.ExcludedFolders.push_back(FromFsPath(source / "sub")); },
         {".harbellinfo", "big.bin", "drop.doc", "keep.doc", "small.txt"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        ListedJob(source, Home() / "dest", c.title, c.filter);
        const BackupOutcome outcome = Run(ActivityType::Full, c.title);
        ASSERT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
        std::vector<std::string> files = FileEntries(ToFsPath(outcome.archive));
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.stored);
        EXPECT_EQ(outcome.filesStored, c.stored.size() - 1);
        const std::string counted = "Number of files backed up: " + std::to_string(c.stored.size() - 1) + ".";
        EXPECT_TRUE(Contains(Summary(c.title), counted)) << ::testing::PrintToString(Summary(c.title));
        const std::string found = "Backup complete. Found " + std::to_string(c.stored.size() - 1) + " files.";
        EXPECT_TRUE(Contains(Shown(), found)) << ::testing::PrintToString(Shown());
    }
}

TEST_F(BackupOutcomeTest, RunsThatCannotStartSayWhy)
{
    const fs::path source = Home() / "src";
    WriteTree(source, {{"a.txt", "alpha"}});

    // No destination, and the prompt is answered with none.
    ScriptedPrompts prompts;
    ScopedInstance<BackupPrompts> usePrompts(prompts);
    ListedJob(source, fs::path(), "Unplaced");
    const BackupOutcome noDestination = Run(ActivityType::Full, "Unplaced");
    EXPECT_EQ(noDestination.status, OperationStatus::Canceled);
    EXPECT_FALSE(noDestination.started);
    EXPECT_TRUE(noDestination.archive.empty());
    EXPECT_FALSE(noDestination.message.empty());

    // The sources are gone.
    ListedJob(Home() / "missing", Home() / "dest", "Gone");
    const BackupOutcome gone = Run(ActivityType::Full, "Gone");
    EXPECT_EQ(gone.status, OperationStatus::Failed);
    EXPECT_FALSE(gone.started);
    EXPECT_TRUE(gone.message.StartsWith("Full backup canceled: Could not access a job source. The source \"" +
                                        FromFsPath(Home() / "missing") + "\" cannot be found"))
        << gone.message;

    // A second run of a job that is running is refused; the first one still reports its own end.
    ScriptedWorkers workers;
    ScopedInstance<BackupWorkers> useWorkers(workers);
    Gate gate;
    workers.SetBody([&gate](BackupEngine&, ActivityType, Job& job) {
        gate.Wait();
        job.LastBackupFile = "/made/by/the/first.zip";
        return OperationStatus::Successful;
    });
    Job busy = ListedJob(source, Home() / "dest", "Busy");
    const std::shared_future<BackupOutcome> first = BackupEngine::Get().CreateFullBackup(busy);
    const BackupOutcome second = BackupEngine::Get().CreateFullBackup(busy).get();
    EXPECT_EQ(second.status, OperationStatus::Failed);
    EXPECT_FALSE(second.started);
    EXPECT_EQ(second.message, "A backup of \"Busy\" is already running.");
    gate.Open();
    EXPECT_EQ(first.get().status, OperationStatus::Successful);
    EXPECT_EQ(first.get().archive, "/made/by/the/first.zip");
    EXPECT_TRUE(first.get().started);

    // Canceled while its worker ran: the worker's end is the outcome, without an archive.
    workers.SetBody([](BackupEngine& engine, ActivityType, Job& job) {
        engine.CancelOperation(job);
        job.LastBackupFile = "/not/recorded.zip";
        return OperationStatus::Canceled;
    });
    const BackupOutcome canceled = BackupEngine::Get().CreateFullBackup(busy).get();
    EXPECT_EQ(canceled.status, OperationStatus::Canceled);
    EXPECT_TRUE(canceled.started);
    EXPECT_TRUE(canceled.archive.empty());
    EXPECT_EQ(canceled.message, "The backup was canceled.");
}

TEST_F(BackupOutcomeTest, FailedRunGivesItsReason)
{
    const fs::path source = Home() / "src";
    WriteTree(source, {{"a.txt", "alpha"}});
    ListedJob(source, Home() / "dest", "Docs", [](Job& job) { job.EncryptBackups = true; });  // no password saved
    const BackupOutcome outcome = Run(ActivityType::Full);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.archive.empty());
    EXPECT_NE(outcome.message.Find("Error: No password set for encrypted backups."), wxNOT_FOUND) << outcome.message;
}

// A destination inside the sources: no run stores an earlier backup, its own unfinished
// archive, a partial file left by a killed run, or Harbell's temp folder.
TEST_F(BackupOutcomeTest, HarbellsOwnFoldersAreLeftOutOfTheSources)
{
    struct Case {
        const char* name;
        const char* destination;  // below the source folder; "" is the source folder itself
        ActivityType kind;
    };
    const Case kCases[] = {{"backups folder in the home", "Backups", ActivityType::Full},
                           {"destination is the source", "", ActivityType::Full},
                           {"change backups", "Backups", ActivityType::Differential}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const wxString title = wxString::FromUTF8(c.name).Left(6).Trim();
        const fs::path source = Home() / ("home-" + std::string(c.name).substr(0, 6));
        WriteTree(source, SourceTree());
        const fs::path destination = std::string(c.destination).empty() ? source : source / c.destination;
        ListedJob(source, destination, title);
        // Harbell's temp folder and another job's archive folder inside the sources too.
        ConfigManager::Get().SetSetting(SettingKey::TempFolder, FromFsPath(source / "cache" / "HarbellTemp"));
        WriteFile(source / "cache" / "HarbellTemp" / "abcdefghijklmnopqrst" / "left.zip", RandomBytes(8192, 5));
        const std::string other = "Other " + title.utf8_string();
        ListedJob(Home() / "elsewhere", source / "Other", wxString::FromUTF8(other));
        WriteFile(source / "Other" / "Harbell" / other / "_fOther_old.zip", RandomBytes(8192, 6));
        // A killed run's partial archive in this job's own folder.
        const fs::path ownFolder = destination / "Harbell" / title.utf8_string();
        WriteFile(ownFolder / NewPartialArchiveName().utf8_string(), RandomBytes(8192, 7));

        if (c.kind != ActivityType::Full) {
            const BackupOutcome parent = Run(ActivityType::Full, title);
            ASSERT_EQ(parent.status, OperationStatus::Successful) << parent.message;
        }
        std::vector<std::uintmax_t> sizes;
        for (int run = 0; run < 3; ++run) {
            const BackupOutcome outcome = Run(c.kind, title);
            ASSERT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
            const fs::path archive = ToFsPath(outcome.archive);
            sizes.push_back(fs::file_size(archive));
            for (const std::string& name : EntryNames(archive)) {
                EXPECT_FALSE(name.ends_with(".zip")) << name;
                EXPECT_EQ(name.find("HarbellTemp"), std::string::npos) << name;
                EXPECT_EQ(name.find("Harbell/" + title.utf8_string() + "/"), std::string::npos) << name;
                EXPECT_EQ(name.find("Harbell/" + other + "/"), std::string::npos) << name;
            }
            const std::vector<std::string> shown = Shown();
            EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                                    [](const std::string& line) {
                                        return line.starts_with("Harbell's own backup and temporary folders are "
                                                                "left out of the backup: ");
                                    }),
                      1);
        }
        for (const std::uintmax_t size : sizes)
            EXPECT_NEAR(static_cast<double>(size), static_cast<double>(sizes.front()), sizes.front() * 0.01)
                << ::testing::PrintToString(sizes);
        if (c.kind == ActivityType::Full) {
            EXPECT_GT(sizes.front(), 16u * 4096u);  // the sources themselves are there
        }
    }
}

}  // namespace

namespace {

// A destination that cannot be written is named as read-only by every kind of backup,
// in the run's outcome and in its error notification, not merely as "not available".
TEST_F(BackupOutcomeTest, AReadOnlyDestinationIsReportedAsReadOnly)
{
    const fs::path source = Home() / "src";
    const fs::path destination = Home() / "dest";
    WriteTree(source, {{"a.txt", "alpha"}, {"sub/c.txt", "charlie"}});
    ListedJob(source, destination);
    ASSERT_EQ(Run(ActivityType::Full).status, OperationStatus::Successful);
    WriteFile(source / "b.txt", "bravo");
    ReadOnlyFolder locked(destination);
    if (!locked.Ready())
        GTEST_SKIP() << "no folder could be made read-only here";

    const wxString said = "Error: The backup destination \"" + WxFolder(destination) + "\" is read-only";
    for (const ActivityType type :
         {ActivityType::Full, ActivityType::Differential, ActivityType::Incremental, ActivityType::Mirror}) {
        SCOPED_TRACE(static_cast<int>(type));
        Logger::Get().ClearNotifications();
        const BackupOutcome outcome = Run(type);
        EXPECT_EQ(outcome.status, OperationStatus::Failed);
        EXPECT_NE(outcome.message.Find(said), wxNOT_FOUND) << outcome.message;
        const auto notes = Logger::Get().GetNotifications();
        EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const Notification& note) {
            return note.Kind == NotificationType::Error && note.Message.StartsWith(said);
        }));
    }
}

}  // namespace
