#include <algorithm>
#include <gtest/gtest.h>

#include "core/backup/patch/PatchFormat.h"
#include "core/common/Paths.h"
#include "core/common/zip/ZipReader.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/RunWindowSeam.h"
#include "core/restore/TestEngine.h"
#include "core/restore/TestEngineServices.h"
#include "tests/core/restore/ChainTestSupport.h"
#include "tests/support/Holding.h"
#include "tests/support/TestPaths.h"

using namespace chain_tests;

namespace {

void Damage(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{Python(), ProjectSourceDir() + "/tests/core/restore/damage_backup.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ToolResult result = RunTool(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

// Text that deflate shrinks, so a byte in the middle of the stored data is compressed data.
std::string Text(std::size_t size, int seed)
{
    std::string text;
    while (text.size() < size)
        text += "line " + std::to_string(seed) + " of the backup test, number " + std::to_string(text.size()) + "\n";
    return text;
}

class TestEngineTest : public ChainFixture {
protected:
    void MakeSources()
    {
        ListJob({"Docs"});
        WriteFile(Sources() / "Docs" / "a.txt", "alpha");
        WriteFile(Sources() / "Docs" / "big.txt", Text(300000, 1));
        WriteFile(Sources() / "Docs" / "sub" / "b.txt", Text(5000, 2));
    }

    // A copy of the backup in the backup folder, damaged by the script.
    wxString Damaged(const wxString& backup, const std::string& name, const std::vector<std::string>& damage)
    {
        const fs::path copy = BackupFolder() / (name + ".zip");
        fs::copy_file(ToFsPath(backup), copy, fs::copy_options::overwrite_existing);
        std::vector<std::string> arguments{damage.front(), copy.string()};
        arguments.insert(arguments.end(), damage.begin() + 1, damage.end());
        Damage(arguments);
        return Wx(copy);
    }
};

// Holds the test's worker at its first progress report until the test lets it go;
// passes every call on to the test run log's observer.
class HoldingTestObserver final : public HoldingAtProgress<TestObserver> {
public:
    void OnLine(const Job& job, const TestLine& line) override { Default().OnLine(job, line); }
    void OnFinished(const Job& job, const BackupTestResult& result) override { Default().OnFinished(job, result); }

private:
    ScopedInstance<TestObserver> m_use{*this};
};

// A job renamed while a test of its backup runs: the test's log, history entry and record
// go to the job under its new title.
TEST_F(TestEngineTest, ATestOfAJobRenamedWhileItRunsIsRecordedUnderTheNewTitle)
{
    MakeSources();
    const wxString backup = Backup(ActivityType::Full);
    std::shared_future<BackupTestResult> result;
    {
        HoldingTestObserver observer;
        result = TestEngine::Get().TestFullBackup(TheJob(), backup, wxString());
        observer.WaitUntilHeld();
        ASSERT_EQ(JobManager::Get().RenameJob("Docs", "Papers"), JobManager::RenameResult::Renamed);
        observer.Release();
        TestEngine::Get().ResetForTesting();
    }
    EXPECT_EQ(result.get().status, OperationStatus::Successful);
    const TestRunLog::Lists lists = TestRunLog::Get().Copy("Papers");
    ASSERT_TRUE(lists.End.has_value()) << "the test is found by the new title";
    EXPECT_EQ(lists.End->Status, OperationStatus::Successful);

    std::vector<RecordingReports::Pdf> pdfs = m_reports.Pdfs();
    ASSERT_FALSE(pdfs.empty());
    const RecordingReports::Pdf& pdf = pdfs.back();
    EXPECT_EQ(Utf8(pdf.heading), "Job: \"Papers\" Full Backup Test.");
    const wxString list = RecentLogs::GetTestsFilePath("Papers");
    EXPECT_EQ(pdf.path, GetFolderOfFile(list) + "Papers_Full_Backup_Test_2026-12-15-19_54_13.pdf");
    EXPECT_EQ(lists.TaskLog, pdf.path) << "the window opens the log that was written";
    const auto history = RecentLogs::Load(list);
    ASSERT_TRUE(history && history->size() == 1);
    EXPECT_EQ(history->front().JobTitle, "Papers");
    EXPECT_EQ(history->front().File, pdf.path);
    const BackupTestMap tests = JobManager::Get().GetJob("Papers").BackupTests;
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests.begin()->second.File, pdf.path);
    EXPECT_FALSE(fs::exists(ToFsPath(GetFolderOfFile(RecentLogs::GetTestsFilePath("Docs")))));
}

namespace {

// Records the runs whose windows their makers asked for.
class AskedRunWindows final : public RunWindowSeam {
public:
    void ShowWhenStarted(const std::shared_ptr<::Run>& run) override { asked.push_back(run); }
    std::vector<std::shared_ptr<::Run>> asked;

private:
    ScopedInstance<RunWindowSeam> m_use{*this};
};

}  // namespace

// A test reports into the run its caller made, which the caller asked windows for once
// (MakeRun); the engine makes none of its own. The title-taking factory makes a new run
// the same way, and that run takes the job's place: the first keeps what it showed.
TEST_F(TestEngineTest, ATestReportsIntoTheRunItsCallerMade)
{
    MakeSources();
    const wxString backup = Backup(ActivityType::Full);
    AskedRunWindows windows;
    const Job job = TheJob();
    const std::shared_ptr<::Run> run = TestEngine::MakeRun(job);
    ASSERT_EQ(windows.asked, (std::vector<std::shared_ptr<::Run>>{run}));
    EXPECT_EQ(run->Kind(), RunKind::Test);

    const BackupTestResult result = TestEngine::Get().TestFullBackup(job, backup, wxString(), run).get();
    TestEngine::Get().ResetForTesting();
    EXPECT_EQ(result.status, OperationStatus::Successful);
    EXPECT_EQ(windows.asked.size(), 1u) << "the engine asked for no windows of its own";
    EXPECT_EQ(TestRunLog::Get().Find("Docs"), run);
    EXPECT_EQ(run->BackupFile(), backup);
    ASSERT_TRUE(run->Outcome().has_value());
    EXPECT_EQ(run->Outcome()->End.Status, OperationStatus::Successful);
    const TestRunLog::Lists first = TestRunLog::Get().Copy(*run);
    ASSERT_TRUE(first.End.has_value());
    EXPECT_FALSE(first.TaskLog.empty());
    EXPECT_FALSE(first.Lines.empty());
    EXPECT_EQ(first.Lines.size(), run->Copy().Lines.size()) << "every line of the run has its kind";

    TestEngine::Get().TestFullBackup(job, backup, wxString()).get();
    TestEngine::Get().ResetForTesting();
    ASSERT_EQ(windows.asked.size(), 2u);
    const std::shared_ptr<::Run> next = windows.asked.back();
    EXPECT_NE(next, run);
    EXPECT_EQ(TestRunLog::Get().Find("Docs"), next);
    EXPECT_TRUE(TestRunLog::Get().Copy(*run).Lines.empty()) << "the job's next test took the first's place";
    EXPECT_FALSE(TestRunLog::Get().Copy(*next).Lines.empty());
}

TEST_F(TestEngineTest, SoundFullBackupPassesAndIsRecorded)
{
    MakeSources();
    const wxString backup = Backup(ActivityType::Full);
    Logger::Get().ClearNotifications();
    const TestOutcome outcome = Test("Full", backup);

    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
    EXPECT_TRUE(Logger::Get().GetNotifications().empty()) << "a passed test shows only in its window";
    for (const char* name : {"a.txt", "big.txt", "sub/b.txt"})
        EXPECT_TRUE(outcome.HasGood(std::string("File: \"") + name + "\" valid.")) << outcome.Text();
    EXPECT_EQ(outcome.Count(TestLineKind::Bad), 0) << outcome.Text();
    EXPECT_TRUE(outcome.HasHeader("Full backup test completed successfully."));
    const std::vector<std::string>& summary = outcome.summary;
    EXPECT_NE(std::find(summary.begin(), summary.end(), "Number of files tested and integrity verified: 3."),
              summary.end());
    EXPECT_NE(std::find(summary.begin(), summary.end(), "Completion Status: Successful."), summary.end());
    // Every line of the test, its operation's and its log saver's too, came through the
    // observer, with its kind.
    const std::vector<TestLine> heard = m_testObserver.Lines();
    ASSERT_EQ(heard.size(), outcome.lines.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].Kind, outcome.lines[i].Kind) << i;
        EXPECT_EQ(heard[i].Text, outcome.lines[i].Text) << i;
    }
    for (const char* text : {"Saving log.", "Log Saved."})
        EXPECT_TRUE(outcome.HasGood(text)) << text;
    // The typed end came after the completion text and before the operation began to save
    // its log, so the window knows how the test went when the saver says it is over.
    const std::vector<std::size_t> ends = m_testObserver.LinesAtEnd();
    ASSERT_EQ(ends.size(), 1u);
    const auto saving = std::find_if(heard.begin(), heard.end(),
                                     [](const TestLine& line) { return line.Text == "Saving log."; });
    ASSERT_NE(saving, heard.end());
    EXPECT_LE(ends[0], static_cast<std::size_t>(saving - heard.begin()));
    EXPECT_EQ(TestRunLog::Get().Copy("Docs").End->Status, OperationStatus::Successful);

    // The ended test: its task log, its history entry and its record on the stored job.
    std::vector<RecordingReports::Pdf> pdfs = m_reports.Pdfs();
    pdfs.erase(std::remove_if(pdfs.begin(), pdfs.end(),
                              [](const RecordingReports::Pdf& pdf) { return !pdf.heading.Contains("Test"); }),
               pdfs.end());
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(Utf8(pdfs[0].heading), "Job: \"Docs\" Full Backup Test.");
    EXPECT_TRUE(Utf8(pdfs[0].path).find("/BackupTests/Docs/Docs_Full_Backup_Test_2026-12-15-19_54_13.pdf") !=
                std::string::npos)
        << pdfs[0].path;
    const auto history = RecentLogs::Load(RecentLogs::GetTestsFilePath("Docs"));
    ASSERT_TRUE(history && history->size() == 1);
    EXPECT_EQ(history->front().BackupFile, backup);
    EXPECT_EQ(Utf8(history->front().Status), "Completed Successfully");
    const BackupTestMap tests = TheJob().BackupTests;
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests.begin()->second.File, pdfs[0].path);
    EXPECT_FALSE(TestEngine::Get().HasOperations());
}

TEST_F(TestEngineTest, DamagedFullBackupsFailEachWithItsOwnLine)
{
    MakeSources();
    const wxString backup = Backup(ActivityType::Full);
    struct Case {
        const char* name;
        std::vector<std::string> damage;
        std::string badLine;  // "%s" stands for the damaged archive's path
    };
    const Case cases[] = {
        {"flipped", {"flip", "big.txt"}, "Error: File: \"big.txt\" invalid."},
        {"dropped", {"drop", "sub/b.txt"}, "Error: File: \"sub/b.txt\" is missing from the backup."},
        {"garbled", {"garble-info"}, "Error: Failed to load backup info: \"%s\"."},
        {"truncated", {"truncate"}, "Error: Backup archive invalid."},
        {"rerecorded", {"set-checksum", "a.txt", "0badc0de"}, "Error: File: \"a.txt\" invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString damaged = Damaged(backup, c.name, c.damage);
        std::string bad = c.badLine;
        if (const auto at = bad.find("%s"); at != std::string::npos)
            bad.replace(at, 2, Utf8(damaged));
        Logger::Get().ClearNotifications();
        const TestOutcome outcome = Test("Full", damaged);
        EXPECT_EQ(outcome.status, OperationStatus::Failed) << outcome.Text();
        EXPECT_TRUE(outcome.HasBad(bad)) << outcome.Text();
        EXPECT_FALSE(outcome.HasHeader("Full backup test completed successfully.")) << outcome.Text();
        // A failed test is told as an error notification, like a failed backup.
        const auto notes = Logger::Get().GetNotifications();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].Kind, NotificationType::Error);
        EXPECT_TRUE(notes[0].Message.Contains("Docs")) << notes[0].Message;
    }
}

// Entries are matched a stretch at a time: damage on both sides of a stretch's end and a
// checksum recorded wrong further on are each told at their entry, in archive order.
TEST_F(TestEngineTest, ManyEntriesAreReportedInArchiveOrderAcrossStretches)
{
    ListJob({"Docs"});
    for (int i = 0; i < 8400; ++i)
        WriteFile(Sources() / "Docs" / ("d" + std::to_string(i % 4)) / ("f" + std::to_string(i) + ".txt"),
                  Text(40 + i % 50, i));
    const wxString backup = Backup(ActivityType::Full);
    std::vector<std::string> names;  // by entry, empty for a folder
    {
        ZipReader reader;
        ASSERT_TRUE(reader.Open(backup).Ok());
        for (const ZipEntry& entry : reader.Entries())
            names.push_back(entry.isFolder || entry.name == ".harbellinfo" ? std::string() : Utf8(entry.name));
    }
    ASSERT_GT(names.size(), 8300u);
    const auto fileAtOrAfter = [&](std::size_t index) {
        while (names[index].empty())
            ++index;
        return index;
    };
    const std::size_t flippedBefore = fileAtOrAfter(8190);
    const std::size_t flippedAfter = fileAtOrAfter(flippedBefore + 2);
    const std::size_t rerecorded = fileAtOrAfter(8300);
    ASSERT_LT(flippedBefore, 8192u);
    ASSERT_GE(flippedAfter, 8192u);
    // The record first: the script rewrites the archive through its entries' data.
    std::string stored = names[rerecorded];
    std::replace(stored.begin(), stored.end(), '/', '\\');
    const wxString damaged = Damaged(backup, "many", {"set-checksum", stored, "0badc0de"});
    Damage({"flip", Utf8(damaged), names[flippedBefore]});
    Damage({"flip", Utf8(damaged), names[flippedAfter]});

    const TestOutcome outcome = Test("Full", damaged);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    std::vector<std::string> expected;
    int valid = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            continue;
        const bool bad = i == flippedBefore || i == flippedAfter || i == rerecorded;
        valid += bad ? 0 : 1;
        expected.push_back(bad ? "- Error: File: \"" + names[i] + "\" invalid." : "+ File: \"" + names[i] + "\" valid.");
    }
    std::vector<std::string> fileLines;
    for (const TestLine& line : outcome.lines) {
        const std::string text = Utf8(line.Text);
        if (text.rfind("File: ", 0) == 0 || text.rfind("Error: File: ", 0) == 0)
            fileLines.push_back((line.Kind == TestLineKind::Good ? "+ " : "- ") + text);
    }
    ASSERT_EQ(fileLines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(fileLines[i], expected[i]) << i;
    EXPECT_TRUE(outcome.Has(TestLineKind::Log, "The file's checksum differs from the recorded checksum.")) << outcome.Text();
    const std::vector<std::string>& summary = outcome.summary;
    EXPECT_NE(std::find(summary.begin(), summary.end(),
                        "Number of files tested and integrity verified: " + std::to_string(valid) + "."),
              summary.end());
    EXPECT_NE(std::find(summary.begin(), summary.end(),
                        "Number of files tested but integrity not verified ( possibly corrupt ): 3."),
              summary.end());
}

TEST_F(TestEngineTest, EveryKindOfNameIsMatchedWithItsRecord)
{
    // Printable ASCII names are matched on their bytes, the others through their decoded
    // text and stored form: each kind once sound and once with a wrong recorded checksum.
    struct Case {
        const char* name;
        bool rerecorded;
    };
    const Case kCases[] = {
        {"plain.txt", false},
        {"sub/plain.txt", true},
        {"with space, sign#.txt", false},
        {"sub/with space, sign#.txt", true},
        {"r\xc3\xa9sum\xc3\xa9.txt", false},
        {"sub/r\xc3\xa9sum\xc3\xa9.txt", true},
        {"100%.txt", false},
        {"sub/100%.txt", true},
        {"back\\slash.txt", false},
        {"sub/back\\slash.txt", true},
    };
    ListJob({"Docs"});
    int seed = 0;
    for (const Case& c : kCases)
        WriteFile(Sources() / "Docs" / c.name, Text(200, ++seed));
    const wxString backup = Backup(ActivityType::Full);
    wxString damaged;
    for (const Case& c : kCases) {
        if (!c.rerecorded)
            continue;
        const std::string stored = Utf8(ToStoredPath(wxString::FromUTF8(c.name)));
        if (damaged.empty())
            damaged = Damaged(backup, "names", {"set-checksum", stored, "0badc0de"});
        else
            Damage({"set-checksum", Utf8(damaged), stored, "0badc0de"});
    }

    const TestOutcome outcome = Test("Full", damaged);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.rerecorded)
            EXPECT_TRUE(outcome.HasBad(std::string("Error: File: \"") + c.name + "\" invalid.")) << outcome.Text();
        else
            EXPECT_TRUE(outcome.HasGood(std::string("File: \"") + c.name + "\" valid.")) << outcome.Text();
    }
    const std::vector<std::string>& summary = outcome.summary;
    EXPECT_NE(std::find(summary.begin(), summary.end(), "Number of files tested and integrity verified: 5."),
              summary.end());
    EXPECT_NE(std::find(summary.begin(), summary.end(),
                        "Number of files tested but integrity not verified ( possibly corrupt ): 5."),
              summary.end());
}

TEST_F(TestEngineTest, EncryptedFullBackupNeedsTheRightPassword)
{
    ListJob({"Docs"}, true);
    WriteFile(Sources() / "Docs" / "a.txt", "alpha");
    const wxString backup = Backup(ActivityType::Full);
    ASSERT_TRUE(backup.EndsWith(".aes")) << backup;

    TestOutcome outcome = Test("Full", backup);
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
    EXPECT_TRUE(outcome.HasGood("Decryption successful."));
    EXPECT_TRUE(outcome.HasGood("File: \"a.txt\" valid."));

    UsePassword("");
    outcome = Test("Full", backup);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasBad("Decryption failed.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("Error: No password set for encrypted backups.")) << outcome.Text();
    EXPECT_FALSE(outcome.HasGood("Decryption successful."));

    UsePassword("wrong horse");
    outcome = Test("Full", backup);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasBad("Decryption failed.")) << outcome.Text();
    EXPECT_FALSE(outcome.HasBad("Error: No password set for encrypted backups.")) << outcome.Text();
    EXPECT_EQ(outcome.Count(TestLineKind::Bad), 2) << outcome.Text();
}

TEST_F(TestEngineTest, MissingDestinationFailsTheTest)
{
    MakeSources();
    const wxString backup = Backup(ActivityType::Full);
    Job job = TheJob();
    job.BackupLocation = WxFolder(m_home.Home() / "unplugged");
    JobManager::Get().EraseJob(job.Title);
    JobManager::Get().AddToJobsList(job);
    const TestOutcome outcome = Test("Full", backup);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasBad("Error: Backup destination invalid.")) << outcome.Text();
    EXPECT_FALSE(fs::exists(m_home.Home() / "unplugged")) << "the check must not create the folder";
}

// A chain full <- differential <- incremental 1 <- incremental 2 with a file changed,
// added and left alone along the way.
class ChainTestEngineTest : public TestEngineTest {
protected:
    void SetUp() override
    {
        MakeSources();
        m_full = Backup(ActivityType::Full);
        WriteFile(Sources() / "Docs" / "big.txt", Text(300000, 3));
        m_differential = Backup(ActivityType::Differential);
        WriteFile(Sources() / "Docs" / "sub" / "new.txt", "added in the first incremental");
        m_incremental1 = Backup(ActivityType::Incremental);
        WriteFile(Sources() / "Docs" / "a.txt", "alpha, edited");
        m_incremental2 = Backup(ActivityType::Incremental);
    }

    wxString m_full, m_differential, m_incremental1, m_incremental2;
};

TEST_F(ChainTestEngineTest, SoundChainPassesAtEveryLink)
{
    const std::set<std::string> scratch = ScratchFolders();
    TestOutcome outcome = Test("Differential", m_differential);
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
    EXPECT_TRUE(outcome.HasGood("Backup chain integrity valid."));
    EXPECT_TRUE(outcome.HasGood("File: \"big.txt\" valid.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasHeader("Differential backup test completed successfully."));

    outcome = Test("Incremental", m_incremental2);
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
    EXPECT_TRUE(outcome.HasGood("Backup chain integrity. Chain level: 1 valid."));
    EXPECT_TRUE(outcome.HasGood("Backup chain integrity. Chain level: 2 valid."));
    EXPECT_TRUE(outcome.HasGood("Backup chain integrity. Chain level: 3 valid."));
    EXPECT_FALSE(outcome.HasGood("Backup chain integrity. Chain level: 4 valid."));
    EXPECT_TRUE(outcome.HasHeader("Testing immediate parent. Parent type is incremental backup."));
    // The incremental's own tree is checked too: the file only it changed is there.
    EXPECT_TRUE(outcome.HasHeader("Testing the backup's own files.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasGood("File: \"sub/new.txt\" valid.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasHeader("Incremental backup test completed successfully."));
    EXPECT_EQ(outcome.Count(TestLineKind::Bad), 0) << outcome.Text();
    EXPECT_EQ(ScratchFolders(), scratch) << "the tests left scratch folders behind";
}

// The caller is told how the test ended and what it counted, without reading log lines.
TEST_F(ChainTestEngineTest, EachTestGivesItsCallerItsOwnResultAndCounts)
{
    struct Expected {
        const char* name;
        const char* type;
        const wxString* path;
        OperationStatus status;
        int verified, invalid, missing;
    };
    const TestOutcome sound = Test("Incremental", m_incremental2);
    ASSERT_EQ(sound.status, OperationStatus::Successful) << sound.Text();
    const int files = sound.result.filesVerified;
    EXPECT_GT(files, 0);

    Damage({"set-checksum", m_incremental2.utf8_string(), "sub\\b.txt", "12345678"});
    const Expected kCases[] = {
        {"sound differential", "Differential", &m_differential, OperationStatus::Successful, -1, 0, 0},
        {"incremental with a wrong record", "Incremental", &m_incremental2, OperationStatus::Failed, files - 1, 1, 0},
    };
    for (const Expected& c : kCases) {
        SCOPED_TRACE(c.name);
        const TestOutcome outcome = Test(c.type, *c.path);
        const BackupTestResult& result = outcome.result;
        EXPECT_EQ(result.status, c.status) << outcome.Text();
        // The observer hears the end once, with what the caller got.
        ASSERT_EQ(outcome.finishes.size(), 1u);
        EXPECT_EQ(outcome.finishes[0].status, result.status);
        EXPECT_EQ(outcome.finishes[0].archive, result.archive);
        EXPECT_EQ(outcome.finishes[0].message, result.message);
        EXPECT_EQ(outcome.finishes[0].filesVerified, result.filesVerified);
        EXPECT_EQ(outcome.finishes[0].filesInvalid, result.filesInvalid);
        EXPECT_EQ(result.archive, *c.path);
        const char* word = c.status == OperationStatus::Successful ? "Successful" : "Failed";
        EXPECT_EQ(Utf8(result.message), std::string("Completion Status: ") + word + ".");
        if (c.verified >= 0)
            EXPECT_EQ(result.filesVerified, c.verified);
        else
            EXPECT_GT(result.filesVerified, 0);
        EXPECT_EQ(result.filesInvalid, c.invalid);
        EXPECT_EQ(result.filesMissing, c.missing);
        // The counts are those the task log's summary states.
        const std::string counted =
            "Number of files tested and integrity verified: " + std::to_string(result.filesVerified) + ".";
        EXPECT_NE(std::find(outcome.summary.begin(), outcome.summary.end(), counted), outcome.summary.end())
            << outcome.Text();
    }
}

// A test started on its own worker hands its caller the result its observer heard, for
// every kind of link, a damaged one too.
TEST_F(ChainTestEngineTest, EachStartedTestHandsItsCallerTheResultItEndedWith)
{
    Damage({"set-checksum", m_incremental1.utf8_string(), "a.txt", "12345678"});
    using Start = std::shared_future<BackupTestResult> (TestEngine::*)(const Job&, const wxString&, const wxString&);
    struct Case {
        const char* name;
        Start start;
        const wxString* path;
        OperationStatus status;
    };
    const Case kCases[] = {
        {"full", &TestEngine::TestFullBackup, &m_full, OperationStatus::Successful},
        {"differential", &TestEngine::TestDifferentialBackup, &m_differential, OperationStatus::Successful},
        {"damaged incremental", &TestEngine::TestIncrementalBackup, &m_incremental1, OperationStatus::Failed},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_testObserver.Clear();
        TestEngine& engine = TestEngine::Get();
        const std::shared_future<BackupTestResult> future = (engine.*c.start)(TheJob(), *c.path, wxString());
        const BackupTestResult result = future.get();
        engine.ResetForTesting();
        EXPECT_EQ(result.status, c.status) << Utf8(result.message);
        EXPECT_EQ(result.archive, *c.path);
        const auto finishes = m_testObserver.Finished();
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0].status, result.status);
        EXPECT_EQ(finishes[0].message, result.message);
        EXPECT_EQ(finishes[0].filesVerified, result.filesVerified);
        EXPECT_EQ(finishes[0].filesInvalid, result.filesInvalid);
    }
}

TEST_F(ChainTestEngineTest, IncrementalChecksItsOwnRecords)
{
    // A record of the newest incremental that its chain does not bear out: its ancestors
    // are sound, its own tree is not what it records.
    Damage({"set-checksum", m_incremental2.utf8_string(), "sub\\b.txt", "12345678"});
    const TestOutcome outcome = Test("Incremental", m_incremental2);
    EXPECT_EQ(outcome.status, OperationStatus::Failed) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("Error: File: \"sub/b.txt\" invalid.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasHeader("Incremental backup test failed."));
}

TEST_F(ChainTestEngineTest, BrokenChainsFailWithTheirOwnLines)
{
    // A missing parent, at each distance from the tested backup.
    const fs::path moved = m_home.Home() / "moved.zip";
    fs::rename(ToFsPath(m_differential), moved);
    TestOutcome outcome = Test("Incremental", m_incremental1);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasBad("Backup chain integrity error: Immediate parent failure.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("Parent backup: \"" + Utf8(m_differential) + "\" missing.")) << outcome.Text();

    outcome = Test("Incremental", m_incremental2);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasGood("Backup chain integrity. Chain level: 1 valid."));
    EXPECT_TRUE(outcome.HasBad("Error: Backup chain integrity: Chain failure at level: 1.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("Backup that is invalid: " + Utf8(m_differential) + ".")) << outcome.Text();
    fs::rename(moved, ToFsPath(m_differential));

    fs::rename(ToFsPath(m_full), moved);
    outcome = Test("Differential", m_differential);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasBad("Error: Backup chain integrity failed.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("Parent backup: \"" + Utf8(m_full) + "\" missing.")) << outcome.Text();
    fs::rename(moved, ToFsPath(m_full));

    // Damaged data inside a link: the rebuild fails and so does the test.
    const wxString copy = Damaged(m_differential, "damaged_d", {"flip", ".patchdata/big.txt.hbpinf"});
    outcome = Test("Differential", copy);
    EXPECT_EQ(outcome.status, OperationStatus::Failed) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("Error: The backup could not be rebuilt from its chain of backups.")) << outcome.Text();

    // Damaged data in an incremental's own entry: the entry is named, and the summary says
    // that none of the backup's own files could be verified.
    const wxString incremental = Damaged(m_incremental1, "damaged_i", {"flip", ".newfiles/sub/new.txt"});
    outcome = Test("Incremental", incremental);
    EXPECT_EQ(outcome.status, OperationStatus::Failed) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("The backup \"" + Utf8(incremental) + "\" could not be unpacked at \".newfiles/sub/new.txt\"."
                               " The archive is damaged: an entry's data does not match its checksum."))
        << outcome.Text();
    EXPECT_EQ(outcome.result.filesVerified, 0);
    EXPECT_EQ(outcome.result.filesInvalid, Test("Incremental", m_incremental1).result.filesVerified);
    EXPECT_GT(outcome.result.filesInvalid, 0);
}

TEST_F(ChainTestEngineTest, AParentEncryptedAfterItsChildIsFoundBesideIt)
{
    UsePassword("correct horse");
    const wxString encrypted = m_differential + ".aes";
    ASSERT_TRUE(AESCryptWorkerThreads::EncryptFile(m_differential, encrypted, "correct horse").Ok());
    fs::remove(ToFsPath(m_differential));
    const TestOutcome outcome = Test("Incremental", m_incremental2);
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
    EXPECT_TRUE(outcome.HasGood("Backup chain integrity. Chain level: 2 valid.")) << outcome.Text();
    // The immediate parent is incremental and its own parent the encrypted differential.
    EXPECT_TRUE(outcome.HasHeader("The immediate parent is encrypted. Decrypting.")) << outcome.Text();
}

// Information files that cannot be read: the tested differential's leaves it without a
// parent (a chain failure); the type of an incremental's immediate parent that opens but
// cannot be read stops the file step.
TEST_F(ChainTestEngineTest, UnreadableInformationFilesFailAtTheirOwnStep)
{
    const wxString garbled = Damaged(m_differential, "garbled_d", {"garble-info"});
    TestOutcome outcome = Test("Differential", garbled);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasBad("Error: Backup chain integrity failed.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("Failed to load backup info: \"" + Utf8(garbled) + "\".")) << outcome.Text();
    EXPECT_FALSE(outcome.HasHeader("Testing files.")) << outcome.Text();

    Damage({"garble-info", m_incremental1.utf8_string()});
    outcome = Test("Incremental", m_incremental2);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_FALSE(outcome.HasBad("Backup chain integrity error: Immediate parent failure.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasHeader("Testing files.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("Files: Couldn't get the parent backup type to: \"" + Utf8(m_incremental2) + "\"."))
        << outcome.Text();
    EXPECT_FALSE(outcome.HasHeader("Incremental backup test completed successfully.")) << outcome.Text();
}

TEST_F(ChainTestEngineTest, ParentsThatLoopEndTheTest)
{
    const std::set<std::string> scratch = ScratchFolders();
    // incremental 1 names incremental 2, its own child, as its parent.
    Damage({"set-parent", m_incremental1.utf8_string(), m_incremental2.utf8_string()});
    const TestOutcome outcome = Test("Incremental", m_incremental2);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasBad("Error: Backup chain integrity: Chain failure at level: 1.")) << outcome.Text();
    EXPECT_TRUE(outcome.HasBad("The parent backups of \"" + Utf8(m_incremental2) + "\" lead back to \"" +
                               Utf8(m_incremental2) + "\"."))
        << outcome.Text();
    EXPECT_EQ(ScratchFolders(), scratch);
}

TEST_F(ChainTestEngineTest, SeriesRunsOneTestAtATimeOldestFirst)
{
    TestWindowFactory windows;
    InterfaceManager::Get().SetWindowFactory(&windows);
    BackupMap selection = TheJob().Backups;
    std::vector<wxString> tested;  // oldest first
    for (const auto& [created, entry] : selection)
        tested.push_back(entry.Path);
    m_testObserver.Clear();
    // A mirror in the selection is counted but not tested.
    BackupEntry mirror;
    mirror.Path = Wx(BackupFolder() / "Basic");
    mirror.Type = "Mirror";
    selection[LocalTime(2026, 12, 15, 19, 55, 30)] = mirror;
    ASSERT_EQ(selection.size(), 5u);

    TestEngine& engine = TestEngine::Get();
    engine.PerformSelectedBackupsTest(selection, TheJob());
    EXPECT_EQ(engine.GetTestQueue().size(), 4u);
    // The pump: one run request per ended test while tests wait.
    for (int tick = 0; tick < 10; ++tick) {
        engine.GetThreadFactory().WaitForAll();
        if (engine.GetRunRequestCount() == 0)
            break;
        m_clock.Advance(wxTimeSpan::Seconds(5));  // test records are keyed by their start time
        engine.RunQueuedTests();
    }
    engine.ResetForTesting();

    const std::vector<wxString> titles = windows.Titles();
    const std::vector<std::string> expected{"Full Backup Test | Testing backup : 1/5",
                                            "Differential Backup Test | Testing backup : 2/5",
                                            "Incremental Backup Test | Testing backup : 4/5",
                                            "Incremental Backup Test | Testing backup : 5/5"};
    ASSERT_EQ(titles.size(), expected.size());
    for (std::size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(Utf8(titles[i]), expected[i]);
    const BackupTestMap tests = TheJob().BackupTests;
    ASSERT_EQ(tests.size(), 4u);
    for (const auto& [began, record] : tests)
        EXPECT_EQ(Utf8(record.Status), "Completed Successfully") << record.BackupFile;
    // Each test ended once, passed, in the series' order.
    std::vector<wxString> ended;
    for (const BackupTestResult& result : m_testObserver.Finished()) {
        EXPECT_EQ(result.status, OperationStatus::Successful) << result.archive;
        ended.push_back(result.archive);
    }
    EXPECT_EQ(ended, tested);
    EXPECT_TRUE(engine.GetTestQueue().empty());
}

// Each test of a series fills its window's bar: a range (the entries it tests), then values
// that only grow and end at that range, so the bar and its percentage move.
TEST_F(ChainTestEngineTest, EachTestOfASeriesFillsItsWindowsBar)
{
    TestWindowFactory windows;
    InterfaceManager::Get().SetWindowFactory(&windows);
    TestEngine& engine = TestEngine::Get();
    engine.PerformSelectedBackupsTest(TheJob().Backups, TheJob());
    for (int tick = 0; tick < 10; ++tick) {
        engine.GetThreadFactory().WaitForAll();
        if (engine.GetRunRequestCount() == 0)
            break;
        m_clock.Advance(wxTimeSpan::Seconds(5));
        engine.RunQueuedTests();
    }
    engine.ResetForTesting();

    const std::vector<BarCall> bar = windows.Bar();
    std::vector<std::vector<int>> tests;  // per range: the values that followed it
    std::vector<int> ranges;
    for (const BarCall& call : bar) {
        if (call.kind == 'r') {
            ranges.push_back(call.number);
            tests.emplace_back();
        } else {
            ASSERT_FALSE(tests.empty()) << "a value before any range";
            tests.back().push_back(call.number);
        }
    }
    ASSERT_EQ(ranges.size(), 4u) << "one range per tested backup";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(ranges[i], 1);
        ASSERT_FALSE(tests[i].empty());
        EXPECT_TRUE(std::is_sorted(tests[i].begin(), tests[i].end()));
        EXPECT_EQ(tests[i].front(), 0);
        EXPECT_EQ(tests[i].back(), ranges[i]);
        EXPECT_LE(tests[i].size(), 102u) << "at most one value a percent";
    }
}

TEST_F(TestEngineTest, ScheduledTestOfAnEncryptedNewestBackupRuns)
{
    ListJob({"Docs"}, true);
    WriteFile(Sources() / "Docs" / "a.txt", "alpha");
    const wxString backup = Backup(ActivityType::Full);
    TestEngineServices services;
    ScopedInstance<EngineServices> useServices(services);

    EngineServices::Get().PerformBackupTest(TheJob());
    TestEngine::Get().ResetForTesting();

    const BackupTestMap tests = TheJob().BackupTests;
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests.begin()->second.BackupFile, backup);
    EXPECT_EQ(Utf8(tests.begin()->second.Execution), "Full Backup Test");
    EXPECT_EQ(Utf8(tests.begin()->second.Status), "Completed Successfully");
}

TEST_F(TestEngineTest, HistoryLoadsOnceAndDeletesOneEntry)
{
    ListJob({"Docs"});
    const wxString file = RecentLogs::GetTestsFilePath("Docs");
    const RecentLogEntry entries[] = {
        {"Docs", "2026-01-02-03:04:05", "Full Backup Test", "00:00:01", "Completed Successfully", "/l/1.pdf", "/b/x.zip"},
        {"Docs", "2026-01-03-03:04:05", "Full Backup Test", "00:00:01", "Failed", "/l/2.pdf", "/b/x.zip"},
        {"Docs", "2026-01-04 03:04:05", "Full Backup Test", "00:00:01", "Failed", "/l/3.pdf", "/b/y.zip"},
    };
    for (const RecentLogEntry& entry : entries)
        ASSERT_TRUE(RecentLogs::AppendTestEntry(entry));

    Job job = TheJob();
    TestEngine::Get().LoadBackupTests(job);
    TestEngine::Get().LoadBackupTests(job);
    ASSERT_EQ(job.BackupTests.size(), 2u) << "the entry with a blank in its date is skipped; loads do not add twice";
    EXPECT_EQ(job.BackupTests.begin()->second.File, "/l/1.pdf");

    TestEngine::Get().DeleteBackupTestRecord(job, "/b/x.zip");
    const auto left = RecentLogs::Load(file);
    ASSERT_TRUE(left.has_value());
    ASSERT_EQ(left->size(), 2u);
    EXPECT_EQ(left->front().File, "/l/2.pdf");
}

}  // namespace
