#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>

#include "core/backup/BackupEngine.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/settings/AccountFiles.h"
#include "tests/core/restore/RestoreTestSupport.h"
#include "tests/core/restore/SlowRestorePrompts.h"

namespace {

const TestTree kTree{
    {"a.txt", "alpha"},
    {"empty.bin", ""},
    {".hidden", "dot file"},
    {"nested/deeper/deepest/random.dat", RandomBytes(3 << 20, 7)},
    {"nested/sibling.txt", "beside"},
    {"Ünïcødé/日本語 ファイル.txt", "non-ASCII names"},
    {"sp ace/x y.txt", "blanks"},
};

// Flips one byte of the archive at the first occurrence of `marker` plus `offset`.
void FlipByte(const fs::path& archive, const std::string& marker, std::size_t offset)
{
    std::string bytes = ReadFile(archive);
    const std::size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    bytes[at + offset] ^= 0x5a;
    WriteFile(archive, bytes);
}

void Truncate(const fs::path& archive)
{
    fs::resize_file(archive, fs::file_size(archive) / 2);
}

}  // namespace

TEST_F(RestoreTest, FullBackupRestoresAByteIdenticalTree)
{
    const fs::path archive = MakeArchive(kTree);
    const RestoreOutcome outcome = Restore(archive);

    EXPECT_EQ(outcome.status, OperationStatus::Successful);
    ExpectTree(Restored(), kTree);  // the information file is gone as well
    EXPECT_EQ(StrayPaths(), std::vector<std::string>());
    EXPECT_EQ(ScratchLeftovers(), std::vector<std::string>());

    const std::vector<std::string> expectedShown{
        "Full backup restore starting.", "Retrieving full backup.", "Restoring full backup.",
        "Verifying restored backup.", "Full backup restore completed successfully.", "Saving log.", "Log Saved."};
    EXPECT_EQ(outcome.shown, expectedShown);
    EXPECT_TRUE(outcome.HasSummary("Number of files restored and integrity verified: 7."));
    EXPECT_TRUE(outcome.HasSummary("Number of files restored but integrity not verified ( possibly corrupt ): 0."));
    EXPECT_TRUE(outcome.HasSummary("Number of recorded files missing from the restored backup: 0."));
    const std::string verifiedLine = "File: \"" + (Restored() / "nested/sibling.txt").string() +
                                     "\" restored successfully. File integrity verified.";
    EXPECT_NE(std::find(outcome.lines.begin(), outcome.lines.end(), verifiedLine), outcome.lines.end());
}

TEST_F(RestoreTest, BackupsMadeByTheEngineRestoreByteIdentical)
{
    struct Case {
        const char* title;
        bool encrypted;
        bool singleFolder;
    };
    const Case kCases[] = {
        {"single folder", false, true},
        {"several sources", false, false},
        {"encrypted single folder", true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        const fs::path in = Inputs() / c.title;
        WriteTree(in / "docs", kTree);
        WriteTree(in / "pics", {{"p/1.raw", RandomBytes(70000, 21)}});
        WriteFile(in / "notes.txt", "loose file");
        Job job = m_job;
        job.FileComparisonMode = 0;
        job.JobDataType = 4;
        job.AddSource(SourceKind::Folder, WithTrailingSeparator(FromFsPath(in / "docs")));
        TestTree expected = kTree;
        if (!c.singleFolder) {
            job.AddSource(SourceKind::Folder, WithTrailingSeparator(FromFsPath(in / "pics")));
            job.AddSource(SourceKind::File, FromFsPath(in / "notes.txt"));
            expected.clear();
            for (const auto& [name, content] : kTree)
                expected["docs/" + name] = content;
            expected["pics/p/1.raw"] = RandomBytes(70000, 21);
            expected["notes.txt"] = "loose file";
        }
        job.BackupLocation = WithTrailingSeparator(FromFsPath(in / "dest"));
        job.EncryptBackups = c.encrypted;
        ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, c.encrypted ? "pass word" : "");

        BackupEngine::Get().CreateFullBackup(job);
        BackupEngine::Get().GetThreadFactory().WaitForAll();
        BackupOperation::WaitForLogThreads();
        std::vector<fs::path> archives;
        for (const auto& entry : fs::recursive_directory_iterator(in / "dest"))
            if (entry.is_regular_file())
                archives.push_back(entry.path());
        ASSERT_EQ(archives.size(), 1u);
        EXPECT_EQ(archives[0].extension() == ".aes", c.encrypted);

        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        const RestoreOutcome outcome = Restore(archives[0]);
        EXPECT_EQ(outcome.status, OperationStatus::Successful);
        ExpectTree(Restored(), expected);
        EXPECT_TRUE(outcome.HasSummary("Number of recorded files missing from the restored backup: 0."));
        EXPECT_EQ(ScratchLeftovers(), std::vector<std::string>());
    }
}

TEST_F(RestoreTest, HostileOrDamagedArchivesRestoreNothingOutsideAndFail)
{
    const fs::path escape = Outside() / "escape.txt";
    struct Case {
        const char* title;
        std::vector<SpecLine> spec;
        bool unpacked = true;  // false: the archive was refused before anything was written
        void (*damage)(const fs::path&) = nullptr;
        TestTree salvaged = {};  // what a damaged archive still gave back
    };
    const Case kCases[] = {
        {"climbing entry",
         {{"entry", "ok.txt", "ok"}, {"entry", "../../escape.txt", "evil"}, {"record", "ok.txt", "ok"}, {"info", "", ""}}},
        {"absolute entry", {{"entry", escape.string(), "evil"}, {"entry", "ok.txt", "ok"}, {"record", "ok.txt", "ok"},
                            {"info", "", ""}}},
        {"backslash climb", {{"fat-entry", "..\\..\\escape.txt", "evil"}, {"info", "", ""}}},
        {"duplicate names", {{"entry", "a.txt", "first"}, {"entry", "a.txt", "second"}, {"record", "a.txt", "first"},
                             {"info", "", ""}}},
        {"recorded file missing", {{"entry", "a.txt", "a"}, {"record", "a.txt", "a"}, {"record", "b\\c.txt", "c"},
                                   {"info", "", ""}}},
        {"record climbing out", {{"entry", "a.txt", "a"}, {"record", "a.txt", "a"}, {"record", "..\\..\\escape.txt", "x"},
                                 {"info", "", ""}}},
        {"content differs from its record", {{"entry", "a.txt", "a"}, {"record", "a.txt", "not a"}, {"info", "", ""}}},
        {"flipped byte", {{"stored", "data.bin", "MARKER-" + RandomBytes(4096, 3)}, {"entry", "ok.txt", "ok"},
                          {"record", "ok.txt", "ok"}, {"info", "", ""}},
         true, [](const fs::path& a) { FlipByte(a, "MARKER-", 3); }, {{"ok.txt", "ok"}}},
        {"truncated", {{"entry", "a.txt", RandomBytes(100000, 4)}, {"record", "a.txt", "x"}, {"info", "", ""}}, false,
         Truncate},
        {"not a zip at all", {}, false, [](const fs::path& a) { WriteFile(a, RandomBytes(5000, 9)); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        const fs::path archive = MakeSpecArchive(c.spec);
        if (c.damage)
            c.damage(archive);

        const RestoreOutcome outcome = Restore(archive);
        EXPECT_EQ(outcome.status, OperationStatus::Failed);
        EXPECT_FALSE(fs::exists(escape));
        EXPECT_EQ(StrayPaths(), std::vector<std::string>());
        EXPECT_EQ(ScratchLeftovers(), std::vector<std::string>());
        if (!c.salvaged.empty()) {
            // Damaged data costs only the file it held.
            ExpectTree(Restored(), c.salvaged);
            EXPECT_TRUE(outcome.HasShown("1 of 2 files were restored into \"" + Restored().string() +
                                         "\"; 1 could not be restored because the backup is damaged."));
        } else {
            // Any other failed restore into a new folder takes away what it wrote, and says so.
            EXPECT_FALSE(fs::exists(Restored()));
            EXPECT_EQ(ChosenNames(), std::vector<std::string>());
            EXPECT_EQ(outcome.HasShown("The files restored so far were removed; \"" + Restored().string() +
                                       "\" was not created."),
                      c.unpacked);
        }
        ASSERT_FALSE(outcome.notifications.empty());
        EXPECT_EQ(outcome.notifications.back().Kind, NotificationType::Error);
    }
}

TEST_F(RestoreTest, MissingRecordsAreCountedAndShown)
{
    const fs::path archive = MakeSpecArchive({{"entry", "a.txt", "a"},
                                              {"record", "a.txt", "a"},
                                              {"record", "gone\\b.txt", "b"},
                                              {"record", "gone\\c.txt", "c"},
                                              {"info", "", ""}});
    const RestoreOutcome outcome = Restore(archive);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasSummary("Number of files restored and integrity verified: 1."));
    EXPECT_TRUE(outcome.HasSummary("Number of recorded files missing from the restored backup: 2."));
    EXPECT_TRUE(outcome.HasShown("File: \"" + (Restored() / "gone/b.txt").string() +
                                 "\" is missing from the restored backup."));
    EXPECT_TRUE(outcome.HasShown("Full backup restore failed."));
}

// Records are checked several batches at a time: each record keeps its own outcome, and
// the lines follow the records' order across the batches.
TEST_F(RestoreTest, ManyRecordsAreReportedInTheirOrderWithEachOutcome)
{
    constexpr int kFiles = 5000;
    const std::set<int> rerecorded{0, 2047, 2048, 4999};
    const int missingAfter = 4200;  // a record without an entry follows this file's
    std::vector<SpecLine> spec;
    for (int i = 0; i < kFiles; ++i)
        spec.push_back({"entry", "d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt",
                        "file " + std::to_string(i)});
    std::vector<std::string> expected;
    const auto line = [&](const std::string& name, const char* text) {
        expected.push_back("File: \"" + (Restored() / name).string() + "\" " + text);
    };
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt";
        const bool wrong = rerecorded.count(i) != 0;
        spec.push_back({"record", "d" + std::to_string(i % 3) + "\\f" + std::to_string(i) + ".txt",
                        wrong ? "other" : "file " + std::to_string(i)});
        line(name, wrong ? "restored successfully but its integrity couldn't be verified."
                         : "restored successfully. File integrity verified.");
        if (i == missingAfter) {
            spec.push_back({"record", "gone\\x.txt", "x"});
            line("gone/x.txt", "is missing from the restored backup.");
        }
    }
    spec.push_back({"info", "", ""});
    const RestoreOutcome outcome = Restore(MakeSpecArchive(spec));

    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    std::vector<std::string> fileLines;
    for (const std::string& text : outcome.lines)
        if (text.rfind("File: ", 0) == 0)
            fileLines.push_back(text);
    ASSERT_EQ(fileLines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(fileLines[i], expected[i]) << i;
    EXPECT_TRUE(outcome.HasSummary("Number of files restored and integrity verified: 4996."));
    EXPECT_TRUE(outcome.HasSummary("Number of files restored but integrity not verified ( possibly corrupt ): 4."));
    EXPECT_TRUE(outcome.HasSummary("Number of recorded files missing from the restored backup: 1."));
}

TEST_F(RestoreTest, OverwriteKeepsTheUsersFolderUntilTheRestoreIsKnownToWork)
{
    const TestTree mine{{"mine.txt", "only mine"}, {"a.txt", "my old alpha"}, {"sub/keep.bin", RandomBytes(2000, 5)}};
    struct Case {
        const char* title;
        std::string archiveKind;  // good, flipped, truncated, missing
        OperationStatus status;
    };
    const Case kCases[] = {
        {"damaged content", "flipped", OperationStatus::Failed},
        {"truncated archive", "truncated", OperationStatus::Failed},
        {"archive deleted from disk", "missing", OperationStatus::Failed},
        {"good archive", "good", OperationStatus::Successful},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Chosen());
        WriteTree(Restored(), mine);
        fs::path archive = MakeSpecArchive({{"stored", "a.txt", "MARKER-new alpha"},
                                            {"entry", "n/b.txt", "bee"},
                                            {"record", "a.txt", "MARKER-new alpha"},
                                            {"record", "n\\b.txt", "bee"},
                                            {"info", "", ""}});
        if (c.archiveKind == "flipped")
            FlipByte(archive, "MARKER-", 9);
        else if (c.archiveKind == "truncated")
            Truncate(archive);
        else if (c.archiveKind == "missing")
            fs::remove(archive);
        SetAnswers(FromFsPath(Chosen()), true, true);

        const RestoreOutcome outcome = Restore(archive);
        EXPECT_EQ(outcome.status, c.status);
        if (c.status == OperationStatus::Successful)
            ExpectTree(Restored(), {{"a.txt", "MARKER-new alpha"}, {"n/b.txt", "bee"}});
        else
            ExpectTree(Restored(), mine);
        if (c.archiveKind == "flipped") {
            // What the damaged archive still holds goes beside the user's folder.
            ExpectTree(Chosen() / "My Docs_2", {{"n/b.txt", "bee"}});
            EXPECT_EQ(ChosenNames(), (std::vector<std::string>{"My Docs", "My Docs_2"}));
        } else {
            EXPECT_EQ(ChosenNames(), std::vector<std::string>{"My Docs"});  // no work folders beside it
        }
        EXPECT_EQ(m_prompts.GetQuestions().back(), "overwrite " + FromFsPath(Restored()) + "/");
    }
}

TEST_F(RestoreTest, AnsweringNoRestoresIntoTheSecondFolderAndKeepsWhatItHolds)
{
    const TestTree mine{{"mine.txt", "only mine"}};
    WriteTree(Restored(), mine);
    SetAnswers(FromFsPath(Chosen()), false, false);

    const fs::path first = MakeArchive({{"a.txt", "one"}, {"b.txt", "bee"}});
    EXPECT_EQ(Restore(first).status, OperationStatus::Successful);
    WriteFile(Chosen() / "My Docs_2" / "extra.txt", "added by the user");

    const fs::path second = MakeArchive({{"a.txt", "two"}});
    EXPECT_EQ(Restore(second).status, OperationStatus::Successful);

    ExpectTree(Restored(), mine);
    ExpectTree(Chosen() / "My Docs_2", {{"a.txt", "two"}, {"b.txt", "bee"}, {"extra.txt", "added by the user"}});
}

TEST_F(RestoreTest, EncryptedArchivesAreDecryptedInARemovedWorkFolder)
{
    const fs::path plain = MakeArchive(kTree);
    const fs::path encrypted = Inputs() / "secret.zip.aes";
    ASSERT_TRUE(AESCryptWorkerThreads::EncryptFile(FromFsPath(plain), FromFsPath(encrypted), "right horse").Ok());
    fs::remove(plain);

    struct Case {
        const char* title;
        const char* savedPassword;
        OperationStatus status;
        std::vector<std::string> shownBeforeEnd;
    };
    const Case kCases[] = {
        {"wrong password", "wrong horse", OperationStatus::Failed, {"Backup is encrypted. Decrypting.", "Decryption failed."}},
        {"no saved password", "", OperationStatus::Failed,
         {"Backup is encrypted. Decrypting.", "Decryption failed.", "No backup encryption password is saved."}},
        {"right password", "right horse", OperationStatus::Successful,
         {"Backup is encrypted. Decrypting.", "Decryption successful.", "Restoring full backup."}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, c.savedPassword);

        const RestoreOutcome outcome = Restore(encrypted);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_TRUE(outcome.HasSummary("Backup encryption status: Encrypted."));
        // The encryption is told in the summary but is not a count of the window's.
        const std::vector<std::string> counts =
            c.status == OperationStatus::Successful
                ? std::vector<std::string>{"Number of files restored and integrity verified: 7.",
                                           "Number of files restored but integrity not verified ( possibly corrupt ): 0.",
                                           "Number of recorded files missing from the restored backup: 0."}
                : std::vector<std::string>{};
        EXPECT_EQ(outcome.counts, counts);
        auto at = std::search(outcome.shown.begin(), outcome.shown.end(), c.shownBeforeEnd.begin(),
                              c.shownBeforeEnd.end());
        EXPECT_NE(at, outcome.shown.end());
        EXPECT_EQ(ScratchLeftovers(), std::vector<std::string>());  // the decrypted copy is gone
        EXPECT_TRUE(fs::exists(encrypted));
        if (c.status == OperationStatus::Successful) {
            ExpectTree(Restored(), kTree);
        } else {
            EXPECT_FALSE(fs::exists(Restored()));
        }
        const bool wrongPasswordNotice =
            std::any_of(outcome.notifications.begin(), outcome.notifications.end(), [](const Notification& n) {
                return n.Kind == NotificationType::Error && n.Message == "Error: Your encryption password is incorrect.";
            });
        EXPECT_EQ(wrongPasswordNotice, std::string(c.title) == "wrong password");
    }
}

TEST_F(RestoreTest, AnArchiveNamedInCapitalAesIsNotDecrypted)
{
    const fs::path archive = MakeArchive({{"a.txt", "alpha"}});
    const fs::path renamed = Inputs() / "backup.zip.AES";
    fs::rename(archive, renamed);
    const RestoreOutcome outcome = Restore(renamed);
    EXPECT_EQ(outcome.status, OperationStatus::Successful);
    EXPECT_FALSE(outcome.HasSummary("Backup encryption status: Encrypted."));
    ExpectTree(Restored(), {{"a.txt", "alpha"}});
}

// Cancels the restore at the overwrite question, so the worker notices it right after unpacking.
class CancellingPrompts final : public RestorePrompts {
public:
    CancellingPrompts(const Job& job, bool deletePartial) : m_job(job), m_delete(deletePartial) {}
    std::optional<wxString> ChooseRestoreDestination(const Job&) override { return m_destination; }
    bool AskOverwriteFolder(const wxString&) override
    {
        RestoreEngine::Get().CancelOperation(m_job);
        return m_overwrite;
    }
    bool AskDeletePartialFiles(const wxString& folder) override
    {
        m_deleteAsked.push_back(folder);
        return m_delete;
    }

    wxString m_destination;
    bool m_overwrite = false;
    std::vector<wxString> m_deleteAsked;

private:
    Job m_job;
    bool m_delete;
};

TEST_F(RestoreTest, CancelWhileUnpackingAsksWhetherToDeleteThePartialFiles)
{
    const fs::path archive = MakeArchive({{"a.txt", "alpha"}, {"b/c.txt", "see"}});
    struct Case {
        const char* title;
        bool overwrite;
        bool deletePartial;
        bool secondFolderHeld;  // "My Docs_2" held a file of the user's before
        bool linkInSecondFolder = false;  // ... and "b", a link to a folder elsewhere
    };
    const Case kCases[] = {
        {"keep partial files", false, false, false},
        {"delete partial files of a new folder", false, true, false},
        {"an existing folder is left as it was", false, true, true},
        {"a link in the existing folder leads the deletion nowhere", false, true, true, true},
        {"overwrite: the user's folder stays, nothing is asked", true, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Chosen());
        WriteTree(Restored(), {{"mine.txt", "mine"}});
        if (c.secondFolderHeld)
            WriteTree(Chosen() / "My Docs_2", {{"own.txt", "own"}});
        const fs::path elsewhere = Inputs() / "elsewhere";
        fs::remove_all(elsewhere);
        if (c.linkInSecondFolder) {
            WriteTree(elsewhere, {{"c.txt", "not the backup's"}});
            fs::create_directory_symlink(elsewhere, Chosen() / "My Docs_2" / "b");
        }
        CancellingPrompts prompts(m_job, c.deletePartial);
        prompts.m_destination = FromFsPath(Chosen());
        prompts.m_overwrite = c.overwrite;
        ScopedInstance<RestorePrompts> use{prompts};

        const RestoreOutcome outcome = Restore(archive);
        EXPECT_EQ(outcome.status, OperationStatus::Canceled);
        ExpectTree(Restored(), {{"mine.txt", "mine"}});
        const fs::path second = Chosen() / "My Docs_2";
        if (c.overwrite) {
            EXPECT_TRUE(prompts.m_deleteAsked.empty());
            EXPECT_EQ(ChosenNames(), std::vector<std::string>{"My Docs"});
        } else if (!c.deletePartial) {
            ExpectTree(second, {{"a.txt", "alpha"}, {"b/c.txt", "see"}, {".harbellinfo", ReadFile(second / ".harbellinfo")}});
        } else if (c.linkInSecondFolder) {
            ExpectTree(elsewhere, {{"c.txt", "not the backup's"}});
            EXPECT_TRUE(fs::is_symlink(second / "b"));
            EXPECT_TRUE(fs::exists(second / "own.txt"));
            EXPECT_FALSE(fs::exists(second / "a.txt"));
        } else if (c.secondFolderHeld) {
            ExpectTree(second, {{"own.txt", "own"}});
        } else {
            EXPECT_FALSE(fs::exists(second));
        }
        EXPECT_TRUE(std::any_of(outcome.notifications.begin(), outcome.notifications.end(), [](const Notification& n) {
            return n.Kind == NotificationType::Warning && n.Message == "My Docs: Full Backup Restore canceled.";
        }));
    }
}

TEST_F(RestoreTest, ACancelledChooserCreatesNothing)
{
    const fs::path archive = MakeArchive({{"a.txt", "alpha"}});
    SetAnswers(std::nullopt, true, true);
    const RestoreOutcome outcome = Restore(archive);
    EXPECT_EQ(outcome.status, OperationStatus::Canceled);
    EXPECT_EQ(ChosenNames(), std::vector<std::string>());
    EXPECT_EQ(m_prompts.GetQuestions(), std::vector<wxString>{"destination"});
    ASSERT_FALSE(outcome.notifications.empty());
    EXPECT_EQ(outcome.notifications.back().Kind, NotificationType::Warning);
}

// With both mail settings on and an account set up, neither a successful nor a failed
// restore sends mail (the fixture checks that when the test ends); and that check does
// flag a mail that was sent.
TEST_F(RestoreTest, RestoresSendNoMailEvenWhenBothMailSettingsAreOn)
{
    ConfigManager::Get().SetSetting(SettingKey::SendEmailForFailedJobs, true);
    ConfigManager::Get().SetSetting(SettingKey::SendEmailForSuccessfulJobs, true);
    ASSERT_TRUE(SaveEmailAccounts({{"smtp.a", 25, "a@example.test", "pa", true}}));

    const fs::path archive = MakeArchive(kTree);
    EXPECT_EQ(Restore(archive).status, OperationStatus::Successful);
    Truncate(archive);
    EXPECT_EQ(Restore(archive).status, OperationStatus::Failed);
    EXPECT_TRUE(m_reports.Mails().empty());

    EXPECT_NONFATAL_FAILURE(
        {
            RecordingReports sent;
            sent.SendMail({"smtp.a", 25, "a@example.test", "pa", true}, "Harbell Notification | Task Failed", "", {});
            ExpectNoMail(sent);
        },
        "a restore sends no mail");
}

// The time a restore reports is its work's: seven seconds pass while it writes, hours
// while the user answers the chooser and the overwrite question. A chooser closed without
// a folder took the user's time, not the run's. The run starts when the answers are in.
TEST_F(RestoreTest, TheReportedTimeLeavesOutTheTimeSpentAnswering)
{
    struct Case {
        const char* name;
        bool folderExists;  // the overwrite question is asked too
        bool chosen;        // the chooser is closed with a folder
        std::vector<std::string> questions;
    };
    const std::string restored = Restored().string() + "/";
    const Case kCases[] = {
        {"chooser only", false, true, {"destination"}},
        {"chooser and overwrite", true, true, {"destination", "overwrite " + restored}},
        {"chooser closed without a folder", false, false, {"destination"}},
    };
    const fs::path archive = MakeArchive({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    SlowRestorePrompts slow(m_prompts, m_clock);
    ScopedInstance<RestorePrompts> useSlow{slow};
    std::atomic<bool> wrote{false};  // the hook runs once per file written
    RestoreEngine::SetAfterFirstWriteForTesting([this, &wrote](const wxString&) {
        if (!wrote.exchange(true))
            m_clock.Advance(wxTimeSpan::Seconds(7));
    });
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Restored());
        if (c.folderExists)
            fs::create_directories(Restored());
        SetAnswers(c.chosen ? std::optional<wxString>(FromFsPath(Chosen())) : std::nullopt, true, false);
        const std::size_t asked = m_prompts.GetQuestions().size();
        wrote = false;

        const RestoreOutcome outcome = Restore(archive);
        EXPECT_EQ(outcome.status, c.chosen ? OperationStatus::Successful : OperationStatus::Canceled);
        std::vector<std::string> questions;
        for (const wxString& question : m_prompts.GetQuestions())
            questions.push_back(question.utf8_string());
        EXPECT_EQ(std::vector<std::string>(questions.begin() + asked, questions.end()), c.questions);
        const char* taken = c.chosen ? "7 s" : "under 1 s";
        EXPECT_TRUE(outcome.HasSummary(std::string("Time Taken: ") + taken + "."))
            << testing::PrintToString(outcome.summary);
        const wxDateTime started = m_clock.Now() - wxTimeSpan::Seconds(c.chosen ? 7 : 0);
        EXPECT_TRUE(outcome.HasSummary("Start Time: " + FormatDateTime(started).utf8_string() + "."))
            << testing::PrintToString(outcome.summary);
        ASSERT_FALSE(outcome.notifications.empty());
        EXPECT_EQ(outcome.notifications.back().Message.utf8_string(),
                  std::string("Job: \"My Docs\" Full Backup Restore ") +
                      (c.chosen ? "Completed Successfully" : "Canceled") + ". Time taken: " + taken + ".");
    }
    RestoreEngine::SetAfterFirstWriteForTesting({});
}
