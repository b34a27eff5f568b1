// The full backup worker end to end: entry point, worker thread, archive, catalogue, run log.

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/BackupObserver.h"
#include "core/common/Paths.h"
#include "core/common/zip/ZipReader.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/foundation/RecentLogs.h"
#include "tests/core/backup/ArchiveTestSupport.h"
#include "tests/core/backup/EngineTestSupport.h"
#include "tests/support/Holding.h"

namespace {

const TestTree kTree = {{"a.txt", "alpha"},
                        {"empty", ""},
                        {"Sub/b.txt", "bravo"},
                        {"Sub/Deeper/c.bin", RandomBytes(1500000, 11)},
                        {"Ünï/日本.txt", "kana"}};

class FullBackupTest : public EngineFixture {
protected:
    // A listed single-folder job over kTree.
    Job TreeJob(const wxString& title = "My Docs")
    {
        WriteTree(SourceOf(title), kTree);
        Job job;
        job.Title = title;
        job.AddSource(SourceKind::Folder, WxFolder(SourceOf(title)));
        job.BackupLocation = WxFolder(m_home.Home() / "destination");
        return job;
    }
    fs::path SourceOf(const wxString& title) const { return m_home.Home() / "sources" / title.utf8_string(); }
    fs::path BackupFolder(const wxString& title) const
    {
        return m_home.Home() / "destination" / "Harbell" / title.utf8_string();
    }

    BackupOutcome Run(Job job)
    {
        job = ListJob(job);
        const std::shared_future<BackupOutcome> result = BackupEngine::Get().CreateFullBackup(job);
        WaitForEngine();
        return result.get();
    }

    std::vector<std::string> Summary(const wxString& title) const
    {
        return Texts(RunLog::Get().Copy(RunKind::Backup, title).Summary);
    }

    // The summary texts of one kind, in their order.
    std::vector<std::string> Summary(const wxString& title, SummaryKind kind) const
    {
        std::vector<std::string> texts;
        for (const SummaryLine& line : RunLog::Get().Copy(RunKind::Backup, title).Summary)
            if (line.Kind == kind)
                texts.push_back(line.Text.utf8_string());
        return texts;
    }

    std::vector<fs::path> FilesIn(const fs::path& folder) const
    {
        std::vector<fs::path> files;
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        return files;
    }

    // Every scratch folder of the run is gone (the temp folder may itself remain).
    void ExpectNoWorkFolders() const
    {
        EXPECT_TRUE(FilesIn(m_home.Home() / "tmp").empty()) << "left in the temp folder";
    }

    // The job's catalogue entries as "Type Path".
    std::vector<std::string> Catalogue(const Job& job) const
    {
        const ToolResult python = RunTool({Python(), "-c",
                                           "import sys, xml.etree.ElementTree as ET\n"
                                           "for b in ET.parse(sys.argv[1]).getroot().iter('Backup'):\n"
                                           "    print(b.get('Type') + ' ' + b.get('Path') + ' ' + b.get('Size'))\n",
                                           BackupEngine::GetBackupsFilePath(job).utf8_string()});
        EXPECT_EQ(python.exitCode, 0) << python.output;
        std::vector<std::string> lines;
        std::istringstream stream(python.output);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(FullBackupTest, PlainBackupIsNamedRecordedAndRestoresByteForByte)
{
    const Job job = TreeJob();
    const BackupOutcome outcome = Run(job);

    const fs::path archive = BackupFolder("My Docs") / "_fMy Docs_15-12-2026-19-53-13.zip";
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
    EXPECT_EQ(outcome.warnings, 0);
    EXPECT_EQ(outcome.archive, Wx(archive));
    ASSERT_TRUE(fs::exists(archive));
    ExpectToolsAccept(archive);
    const fs::path out = m_home.Home() / "out";
    const ToolResult unzip = RunTool({"unzip", "-q", archive.string(), "-d", out.string()});
    ASSERT_EQ(unzip.exitCode, 0) << unzip.output;
    fs::remove(out / ".harbellinfo");
    ExpectTree(out, kTree);

    const std::vector<std::string> info = InfoLines(ReadInfoEntry(archive), archive);
    EXPECT_EQ(std::count_if(info.begin(), info.end(), [](const std::string& l) { return l.ends_with("crc=ok"); }), 5);
    EXPECT_TRUE(HasLine(info, "BackupType Type=Full"));

    const std::vector<std::string> lines = RunLines("My Docs");
    for (const char* line : {"Full backup starting.", "Performing backup source analysis.", "Adding files to backup.",
                             "Full backup completed successfully.", "Backup complete. Found 5 files."})
        EXPECT_TRUE(HasLine(lines, line)) << line;
    const std::vector<std::string> summary = Summary("My Docs");
    EXPECT_TRUE(HasLine(summary, "Number of files backed up: 5."));  // the information file is not the user's

    const uint64_t size = fs::file_size(archive);
    EXPECT_EQ(Catalogue(job), std::vector<std::string>{"Full " + archive.string() + " " + std::to_string(size)});
    const Job stored = JobManager::Get().GetJob("My Docs");
    ASSERT_EQ(stored.Backups.size(), 1u);
    EXPECT_EQ(stored.Backups.begin()->second.Path, Wx(archive));
    EXPECT_EQ(stored.Backups.begin()->second.Type, "Full");
    bool created = false;
    for (const Notification& n : Notifications())
        created |= n.Kind == NotificationType::Success &&
                   n.Message == "Full backup created: \"" + Wx(archive) + "\".";
    EXPECT_TRUE(created);

    // Nothing written into the sources, no work folder left.
    ExpectTree(SourceOf("My Docs"), kTree);
    ExpectNoWorkFolders();
}

TEST_F(FullBackupTest, TwoBackupsInOneSecondKeepBothArchivesAndRecords)
{
    const Job job = TreeJob();
    Run(job);
    Run(JobManager::Get().GetJob("My Docs"));

    const fs::path first = BackupFolder("My Docs") / "_fMy Docs_15-12-2026-19-53-13.zip";
    const fs::path second = BackupFolder("My Docs") / "_fMy Docs_15-12-2026-19-53-14.zip";
    ASSERT_TRUE(fs::exists(first));
    ASSERT_TRUE(fs::exists(second));
    ExpectToolsAccept(first);
    ExpectToolsAccept(second);
    EXPECT_EQ(Catalogue(job).size(), 2u);
    EXPECT_EQ(JobManager::Get().GetJob("My Docs").Backups.size(), 2u);
}

TEST_F(FullBackupTest, EncryptedBackupDecryptsToTheSameTreeAndLeavesNoPlainCopy)
{
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, wxString::FromUTF8("pässwörd"));
    Job job = TreeJob("Secret");
    job.EncryptBackups = true;
    Run(job);

    const std::vector<fs::path> files = FilesIn(BackupFolder("Secret"));
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("[a-z]{20}\\.zip\\.aes"))) << name;
    ExpectNoWorkFolders();

    const fs::path plain = m_home.Home() / "decrypted.zip";
    const AesCryptStatus decrypted =
        AESCryptWorkerThreads::DecryptFile(Wx(files[0]), Wx(plain), wxString::FromUTF8("pässwörd"));
    ASSERT_TRUE(decrypted.Ok()) << decrypted.detail.utf8_string();
    ExpectToolsAccept(plain);
    ZipReader reader;
    ASSERT_TRUE(reader.Open(Wx(plain)).Ok());
    const fs::path out = m_home.Home() / "out";
    ASSERT_TRUE(reader.ExtractAll(WxFolder(out)).status.Ok());
    fs::remove(out / ".harbellinfo");
    ExpectTree(out, kTree);

    EXPECT_EQ(Catalogue(job), std::vector<std::string>{"Full " + files[0].string() + " " +
                                                       std::to_string(fs::file_size(files[0]))});
    for (const Notification& n : Notifications())
        EXPECT_FALSE(n.Message.StartsWith("Full backup created")) << n.Message;
    const std::vector<std::string> lines = RunLines("Secret");
    EXPECT_TRUE(HasLine(lines, "Encrypting backup."));
    EXPECT_TRUE(HasLine(lines, "Encryption successful."));
}

TEST_F(FullBackupTest, EncryptionWithoutAPasswordFails)
{
    Job job = TreeJob("Secret");
    job.EncryptBackups = true;
    EXPECT_EQ(Run(job).status, OperationStatus::Failed);
    EXPECT_TRUE(FilesIn(BackupFolder("Secret")).empty());
    EXPECT_TRUE(HasLine(RunLines("Secret"), "Error: No password set for encrypted backups."));
    bool error = false;
    for (const Notification& n : Notifications())
        error |= n.Kind == NotificationType::Error && n.Message == "Error: No password set for encrypted backups.";
    EXPECT_TRUE(error);
}

TEST_F(FullBackupTest, UnreadableFileEndsTheRunWithWarnings)
{
    Job job = TreeJob();
    WriteUnreadableFile(SourceOf("My Docs") / "Sub" / "lost.txt");
    BackupOutcome outcome;
    {
        ScopedNoPermissionOverride asAnyUser;
        outcome = Run(job);
    }
    // Completed with warnings: the archive is made and recorded, one file left out.
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
    EXPECT_EQ(outcome.warnings, 1);
    EXPECT_EQ(outcome.filesFailed, 1u);

    const fs::path archive = BackupFolder("My Docs") / "_fMy Docs_15-12-2026-19-53-13.zip";
    ASSERT_TRUE(fs::exists(archive));
    const std::vector<std::string> names = EntryNames(archive);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Sub/lost.txt"), 0);
    EXPECT_TRUE(HasLine(RunLines("My Docs"), "Warning: File not backed up: \"Sub/lost.txt\". The file cannot be opened."));
    const std::vector<std::string> summary = Summary("My Docs");
    EXPECT_TRUE(HasLine(summary, "Files that could not be backed up: 1."));
    EXPECT_EQ(Catalogue(job).size(), 1u);

    // The window lists the count texts under its headline; the completion text and the
    // times are told apart by their kind, not their words.
    const std::vector<std::string> counts = Summary("My Docs", SummaryKind::Count);
    ASSERT_EQ(counts.size(), 3u) << ::testing::PrintToString(summary);
    EXPECT_EQ(counts[0], "Number of files backed up: 5.");
    EXPECT_EQ(counts[1], "Files that could not be backed up: 1.");
    EXPECT_TRUE(counts[2].starts_with("Backup size: ")) << counts[2];
    EXPECT_EQ(Summary("My Docs", SummaryKind::Completion),
              std::vector<std::string>{"Completion Status: Completed with Warnings."});
    const std::vector<std::string> times = Summary("My Docs", SummaryKind::Time);
    ASSERT_EQ(times.size(), 2u) << ::testing::PrintToString(summary);
    EXPECT_TRUE(times[0].starts_with("Start Time: ")) << times[0];
    EXPECT_TRUE(times[1].starts_with("Time Taken: ")) << times[1];
    EXPECT_TRUE(Summary("My Docs", SummaryKind::Detail).empty()) << ::testing::PrintToString(summary);
}

TEST_F(FullBackupTest, NothingReadableFailsAndRecordsNothing)
{
    Job job;
    job.Title = "Broken";
    fs::create_directories(m_home.Home() / "src");
    WriteUnreadableFile(m_home.Home() / "src" / "only");
    job.AddSource(SourceKind::Folder, WxFolder(m_home.Home() / "src"));
    job.BackupLocation = WxFolder(m_home.Home() / "destination");
    BackupOutcome outcome;
    {
        ScopedNoPermissionOverride asAnyUser;
        outcome = Run(job);
    }
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.archive.empty());
    EXPECT_TRUE(FilesIn(BackupFolder("Broken")).empty());
    EXPECT_TRUE(JobManager::Get().GetJob("Broken").Backups.empty());
    ExpectNoWorkFolders();
}

TEST_F(FullBackupTest, JobWithoutAFolderSourceFails)
{
    Job job;
    job.Title = "Empty";
    job.BackupLocation = WxFolder(m_home.Home() / "destination");
    EXPECT_EQ(Run(job).status, OperationStatus::Failed);
    EXPECT_TRUE(HasLine(RunLines("Empty"), "Error: No files to backup."));
    EXPECT_TRUE(FilesIn(BackupFolder("Empty")).empty());
}

TEST_F(FullBackupTest, SeveralSourcesAreArchivedBelowTheirNames)
{
    WriteTree(m_home.Home() / "Photos", {{"a.jpg", "jpeg"}});
    WriteTree(m_home.Home() / "Music", {{"b.mp3", "mp3"}});
    WriteFile(m_home.Home() / "notes.txt", "notes");
    Job job;
    job.Title = "Mixed";
    job.AddSource(SourceKind::Folder, WxFolder(m_home.Home() / "Photos"));
    job.AddSource(SourceKind::Folder, WxFolder(m_home.Home() / "Music"));
    job.AddSource(SourceKind::File, Wx(m_home.Home() / "notes.txt"));
    job.BackupLocation = WxFolder(m_home.Home() / "destination");
    Run(job);
    const fs::path archive = BackupFolder("Mixed") / "_fMixed_15-12-2026-19-53-13.zip";
    std::vector<std::string> names = EntryNames(archive);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".harbellinfo", "Music/", "Music/b.mp3", "Photos/", "Photos/a.jpg",
                                        "notes.txt"}));
    ExpectNoWorkFolders();
}

// Holds the worker at its first progress report until the test lets it go; passes every
// call on to the run log's observer.
class HoldingObserver final : public HoldingAtProgress<BackupObserver, ::Run&> {
public:
    void OnLine(::Run& run, const wxString& text, bool shown) override { Default().OnLine(run, text, shown); }
    void OnFinished(const Job& job, const BackupOutcome& outcome) override { Default().OnFinished(job, outcome); }

private:
    ScopedInstance<BackupObserver> m_use{*this};
};

// A job renamed while its backup runs: the run started under "My Docs" is held mid-way, the
// job becomes "Papers", and the run goes on to its end.
class RenamedWhileRunningTest : public FullBackupTest {
protected:
    using Start = std::function<std::shared_future<BackupOutcome>(Job&, std::shared_ptr<::Run>)>;

    // Starts the run with `start`, renames the job while it is held, calls `meanwhile`, lets it end.
    BackupOutcome RunRenamed(const Start& start, const std::function<void()>& meanwhile = {})
    {
        Job job = JobManager::Get().GetJob("My Docs");
        m_run = std::make_shared<::Run>(RunKind::Backup, job.Title);
        std::shared_future<BackupOutcome> result;
        {
            HoldingObserver observer;
            result = start(job, m_run);
            observer.WaitUntilHeld();
            EXPECT_EQ(JobManager::Get().GetJob("My Docs").Status, JobStatus::Running);
            EXPECT_EQ(JobManager::Get().RenameJob("My Docs", "Papers"), JobManager::RenameResult::Renamed);
            if (meanwhile)
                meanwhile();
            observer.Release();
            WaitForEngine();
        }
        return result.get();
    }

    // The run the window follows ended as the outcome says and follows the job to its new title.
    void ExpectRunEnded(const BackupOutcome& outcome, OperationStatus status) const
    {
        EXPECT_EQ(outcome.status, status) << outcome.message;
        ASSERT_TRUE(m_run->Outcome().has_value());
        EXPECT_EQ(m_run->Outcome()->End.Status, status);
        EXPECT_EQ(m_run->JobTitle(), "Papers");
        // What the run reported after the rename, its log saver's lines too, reached it.
        const TextLines lines = m_run->Copy().Lines;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[lines.size() - 1], "Log Saved.");
        EXPECT_EQ(JobManager::Get().GetJobTitles(), std::vector<wxString>{"Papers"});
        EXPECT_NE(JobManager::Get().GetJob("Papers").Status, JobStatus::Running);
    }

    // The history of "Papers": its newest entry is this run's, with its task log written below
    // the job's logs folder; `entries` in all.
    void ExpectHistory(std::size_t entries, const wxString& status) const
    {
        const wxString list = RecentLogs::GetBackupsFilePath("Papers");
        const auto history = RecentLogs::Load(list);
        ASSERT_TRUE(history.has_value());
        ASSERT_EQ(history->size(), entries);
        const RecentLogEntry& last = history->back();
        EXPECT_EQ(last.JobTitle, "Papers");
        EXPECT_EQ(last.Status, status);
        EXPECT_TRUE(last.File.StartsWith(GetFolderOfFile(list) + "Papers_")) << last.File;
        EXPECT_TRUE(fs::exists(ToFsPath(last.File))) << last.File;
        EXPECT_EQ(m_run->Copy().TaskLog, last.File) << "the window opens the log that was written";
        const std::vector<RecordingReports::Pdf> pdfs = m_reports.Pdfs();
        ASSERT_FALSE(pdfs.empty());
        EXPECT_EQ(pdfs.back().path, last.File);
        EXPECT_TRUE(pdfs.back().heading.Contains("\"Papers\"")) << pdfs.back().heading;
    }

    // No per-job file or folder is left under the old title.
    void ExpectNothingUnderOldTitle() const
    {
        for (const wxString& folder : {GetBackupsFolder() + "My Docs", GetFailedBackupsFolder() + "My Docs",
                                       GetNotesFolder() + "My Docs",
                                       GetFolderOfFile(RecentLogs::GetBackupsFilePath("My Docs"))})
            EXPECT_FALSE(fs::exists(ToFsPath(folder))) << folder;
    }

    std::shared_ptr<::Run> m_run;
};

TEST_F(RenamedWhileRunningTest, FullBackupIsNamedRecordedAndLoggedUnderTheNewTitle)
{
    ListJob(TreeJob("My Docs"));
    const BackupOutcome outcome = RunRenamed(
        [](Job& job, std::shared_ptr<::Run> run) { return BackupEngine::Get().CreateFullBackup(job, std::move(run)); },
        [] {
            // The renamed job is still running: a second backup of it is refused.
            Job renamed = JobManager::Get().GetJob("Papers");
            const BackupOutcome second = BackupEngine::Get().CreateFullBackup(renamed).get();
            EXPECT_EQ(second.status, OperationStatus::Failed);
            EXPECT_EQ(second.message, "A backup of \"Papers\" is already running.");
        });
    ExpectRunEnded(outcome, OperationStatus::Successful);

    // The backup folder at the destination stays while the run writes into it.
    const fs::path archive = BackupFolder("My Docs") / "_fPapers_15-12-2026-19-53-13.zip";
    EXPECT_EQ(outcome.archive, Wx(archive));
    ASSERT_TRUE(fs::exists(archive));
    Job renamed = JobManager::Get().GetJob("Papers");
    ASSERT_EQ(renamed.Backups.size(), 1u);
    EXPECT_EQ(renamed.Backups.begin()->second.Path, Wx(archive));
    EXPECT_EQ(Catalogue(renamed), std::vector<std::string>{"Full " + archive.string() + " " +
                                                           std::to_string(fs::file_size(archive))});
    BackupEngine::Get().LoadBackupInfo(renamed);
    EXPECT_EQ(renamed.Backups.size(), 1u) << "the stored catalogue lists it";

    ExpectHistory(1, "Completed Successfully");
    ExpectNothingUnderOldTitle();
}

TEST_F(RenamedWhileRunningTest, IncrementalBackupJoinsTheRenamedJobsChain)
{
    ListJob(TreeJob("My Docs"));
    ASSERT_EQ(Run(JobManager::Get().GetJob("My Docs")).status, OperationStatus::Successful);
    WriteFile(SourceOf("My Docs") / "a.txt", "alpha, changed");
    const BackupOutcome outcome = RunRenamed([](Job& job, std::shared_ptr<::Run> run) {
        return BackupEngine::Get().CreateIncrementalBackup(job, std::move(run));
    });
    ExpectRunEnded(outcome, OperationStatus::Successful);

    Job renamed = JobManager::Get().GetJob("Papers");
    BackupEngine::Get().LoadBackupInfo(renamed);
    ASSERT_EQ(renamed.Backups.size(), 2u);
    const wxString added = renamed.Backups.rbegin()->second.Path;
    EXPECT_EQ(renamed.Backups.rbegin()->second.Type, "Incremental");
    EXPECT_EQ(outcome.archive, added);
    EXPECT_TRUE(ToFsPath(added).filename().string().starts_with("_iPapers_")) << added;
    EXPECT_TRUE(fs::exists(ToFsPath(added))) << added;
    EXPECT_EQ(Catalogue(renamed).size(), 2u);

    ExpectHistory(2, "Completed Successfully");
    ExpectNothingUnderOldTitle();
}

// The destination's folder goes away while the run writes: the failed run is recorded
// for the job under its new title.
TEST_F(RenamedWhileRunningTest, FailedRunIsRecordedUnderTheNewTitle)
{
    ListJob(TreeJob("My Docs"));
    const BackupOutcome outcome = RunRenamed(
        [](Job& job, std::shared_ptr<::Run> run) { return BackupEngine::Get().CreateFullBackup(job, std::move(run)); },
        [&] { fs::rename(BackupFolder("My Docs"), m_home.Home() / "elsewhere"); });
    ExpectRunEnded(outcome, OperationStatus::Failed);

    const Job renamed = JobManager::Get().GetJob("Papers");
    EXPECT_TRUE(renamed.Backups.empty());
    ASSERT_EQ(renamed.FailedBackups.size(), 1u);
    EXPECT_EQ(renamed.FailedBackups.front().first, "Full Backup Creation");
    EXPECT_TRUE(fs::exists(ToFsPath(BackupEngine::GetFailedBackupsFilePath(renamed))));

    ExpectHistory(1, "Failed");
    ExpectNothingUnderOldTitle();
}

// Cancelled before the worker starts its walk: nothing is written.
class CancellingWorkers final : public BackupWorkers {
public:
    void Run(BackupEngine& engine, ActivityType, Job job, ::Run& run) override
    {
        engine.CancelOperation(job);
        engine.CreateFullBackupImpl(job, run);
    }
};

TEST_F(FullBackupTest, CancelledRunWritesNothing)
{
    CancellingWorkers workers;
    ScopedInstance<BackupWorkers> useWorkers(workers);
    Run(TreeJob());
    EXPECT_TRUE(FilesIn(BackupFolder("My Docs")).empty());
    EXPECT_FALSE(HasLine(RunLines("My Docs"), "Full backup starting."));
    EXPECT_TRUE(JobManager::Get().GetJob("My Docs").Backups.empty());
}

}  // namespace
