#include <gtest/gtest.h>

#include "core/common/Paths.h"
#include "core/foundation/RecentLogs.h"
#include "core/restore/TestManager.h"
#include "tests/core/restore/ChainTestSupport.h"

using namespace chain_tests;

namespace {

class TestManagerTest : public ChainFixture {
protected:
    // A job with `count` test records a minute apart from 2026-01-01 10:00.
    static Job WithRecords(int count)
    {
        Job job;
        job.Title = "Docs";
        for (int i = 0; i < count; ++i) {
            BackupTestRecord record;
            record.Began = LocalTime(2026, 1, 1, 10, 0, 0) + wxTimeSpan::Minutes(i);
            record.Execution = "Full Backup Test";
            record.File = wxString::Format("/logs/%d.pdf", i);
            record.BackupFile = wxString::Format("/backups/%d.zip", i % 3);
            job.SetBackupTestRecord(record);
        }
        return job;
    }
    static std::vector<std::string> Files(const BackupTestMap& tests)
    {
        std::vector<std::string> files;
        for (const auto& [began, record] : tests)
            files.push_back(Utf8(record.File));
        return files;
    }
};

TEST_F(TestManagerTest, PagesHoldTenRecordsOldestFirst)
{
    const Job job = WithRecords(25);
    TestManager& manager = TestManager::Get();
    EXPECT_EQ(manager.GetPageCount(job), 3);
    EXPECT_EQ(manager.GetPageCount(WithRecords(0)), 1);
    const BackupTestMap first = manager.GetTestPage(job, 1);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(Files(first).front(), "/logs/0.pdf");
    EXPECT_EQ(Files(first).back(), "/logs/9.pdf");
    EXPECT_EQ(Files(manager.GetTestPage(job, 3)),
              (std::vector<std::string>{"/logs/20.pdf", "/logs/21.pdf", "/logs/22.pdf", "/logs/23.pdf", "/logs/24.pdf"}));
    EXPECT_TRUE(manager.GetTestPage(job, 4).empty());
    EXPECT_TRUE(manager.GetTestPage(job, 0).empty());
    EXPECT_TRUE(manager.GetTestPage(job, -1).empty());
}

TEST_F(TestManagerTest, RangesIncludeBothBoundsToTheMillisecond)
{
    const Job job = WithRecords(5);
    TestManager& manager = TestManager::Get();
    const wxDateTime start = LocalTime(2026, 1, 1, 10, 1, 0);
    const wxDateTime end = LocalTime(2026, 1, 1, 10, 3, 0);
    EXPECT_EQ(Files(manager.ShowTestsInRange(job, start, end).BackupTests),
              (std::vector<std::string>{"/logs/1.pdf", "/logs/2.pdf", "/logs/3.pdf"}));
    EXPECT_EQ(Files(manager.ApplyDateFilter(job)->BackupTests).size(), 3u);
    EXPECT_EQ(Files(manager.ShowTestsInRange(job, start + wxTimeSpan::Milliseconds(1),
                                             end - wxTimeSpan::Milliseconds(1))
                        .BackupTests),
              (std::vector<std::string>{"/logs/2.pdf"}));
    // Bounds in the wrong order: the refresh leaves the list alone, the range shows nothing.
    EXPECT_TRUE(manager.ShowTestsInRange(job, end, start).BackupTests.empty());
    EXPECT_FALSE(manager.ApplyDateFilter(job).has_value());
    // All time again.
    manager.ShowTestsInRange(job, wxDateTime(), wxDateTime());
    EXPECT_EQ(manager.ApplyDateFilter(job)->BackupTests.size(), 5u);
}

TEST_F(TestManagerTest, TestAgainAndDeleteAll)
{
    ListJob({"Docs"});
    WriteFile(Sources() / "Docs" / "a.txt", "alpha");
    const wxString backup = Backup(ActivityType::Full);
    // Two tests of the same backup.
    for (int i = 0; i < 2; ++i) {
        m_clock.Advance(wxTimeSpan::Seconds(10));
        TestEngine::Get().TestFullBackup(TheJob(), backup, wxString());
        TestEngine::Get().ResetForTesting();
    }
    Job job = TheJob();
    ASSERT_EQ(job.BackupTests.size(), 2u);
    std::vector<std::pair<wxString, wxString>> rows;
    for (const auto& [began, record] : job.BackupTests)
        rows.emplace_back(record.File, record.Execution);

    TestManager& manager = TestManager::Get();
    EXPECT_FALSE(manager.RerunTest(job, "/no/such/report.pdf", "Mirror Test"));
    m_clock.Advance(wxTimeSpan::Seconds(10));
    ASSERT_TRUE(manager.RerunSelectedTests(job, rows));
    TestEngine::Get().ResetForTesting();
    job = TheJob();
    EXPECT_EQ(job.BackupTests.size(), 3u) << "the backup is tested once";
    EXPECT_EQ(job.BackupTests.rbegin()->second.BackupFile, backup);

    const fs::path folder = ToFsPath(GetFolderOfFile(RecentLogs::GetTestsFilePath("Docs")));
    std::vector<fs::path> reports;
    for (const auto& [began, record] : job.BackupTests)
        reports.push_back(ToFsPath(record.File));
    ASSERT_TRUE(fs::exists(folder / "recent.hbr"));
    manager.DeleteAllTestRecords(job);
    EXPECT_TRUE(TheJob().BackupTests.empty());
    EXPECT_FALSE(fs::exists(folder));
    for (const fs::path& report : reports)
        EXPECT_FALSE(fs::exists(report)) << report;
}

TEST_F(TestManagerTest, TestAgainTakesTheStoredNameInEnglishOrTranslated)
{
    ListJob({"Docs"});
    WriteFile(Sources() / "Docs" / "a.txt", "alpha");
    const wxString backup = Backup(ActivityType::Full);
    const std::string translated = "Vollst\xC3\xA4ndiger Sicherungstest";
    ScopedTranslations german({{"Full Backup Test", translated}});
    TestEngine::Get().TestFullBackup(TheJob(), backup, wxString());
    TestEngine::Get().ResetForTesting();
    const Job job = TheJob();
    ASSERT_EQ(job.BackupTests.size(), 1u);
    const BackupTestRecord record = job.BackupTests.begin()->second;
    EXPECT_EQ(Utf8(record.Execution), translated);
    for (const wxString& name : {record.Execution, wxString("Full Backup Test")}) {
        m_clock.Advance(wxTimeSpan::Seconds(10));
        EXPECT_TRUE(TestManager::Get().RerunTest(job, record.File, name)) << Utf8(name);
        TestEngine::Get().ResetForTesting();
    }
    EXPECT_EQ(TheJob().BackupTests.size(), 3u);
    EXPECT_EQ(TheJob().BackupTests.rbegin()->second.BackupFile, backup);
}

// A language switch leaves records in the language they were made in: "Test again" still
// tests each backup by its kind, and the list shows our own texts in the new language.
TEST_F(TestManagerTest, RecordsFromAnotherLanguageAreTestedByTheirBackupsKind)
{
    ListJob({"Docs"});
    WriteFile(Sources() / "Docs" / "a.txt", "alpha");
    const wxString full = Backup(ActivityType::Full);
    WriteFile(Sources() / "Docs" / "b.txt", "beta");
    const wxString incremental = Backup(ActivityType::Incremental);
    ASSERT_FALSE(incremental.empty());
    {
        ScopedTranslations french({{"Full Backup Test", "Test de la sauvegarde compl\xC3\xA8te"},
                                   {"Incremental Backup Test", "Test de la sauvegarde incr\xC3\xA9mentielle"}});
        TestEngine::Get().TestFullBackup(TheJob(), full, wxString());
        TestEngine::Get().ResetForTesting();
        m_clock.Advance(wxTimeSpan::Seconds(10));
        TestEngine::Get().TestIncrementalBackup(TheJob(), incremental, wxString());
        TestEngine::Get().ResetForTesting();
    }
    const Job job = TheJob();
    ASSERT_EQ(job.BackupTests.size(), 2u);
    for (const auto& [began, record] : job.BackupTests) {
        m_clock.Advance(wxTimeSpan::Seconds(10));
        EXPECT_TRUE(TestManager::Get().RerunTest(job, record.File, record.Execution)) << Utf8(record.Execution);
        TestEngine::Get().ResetForTesting();
    }
    std::vector<std::pair<std::string, std::string>> again;
    for (const auto& [began, record] : TheJob().BackupTests)
        again.emplace_back(Utf8(record.Execution), Utf8(record.BackupFile));
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[2], std::make_pair(std::string("Full Backup Test"), Utf8(full)));
    EXPECT_EQ(again[3], std::make_pair(std::string("Incremental Backup Test"), Utf8(incremental)));
}

TEST_F(TestManagerTest, TheListShowsOurNamesAndResultsInTheInterfaceLanguage)
{
    ScopedTranslations german({{"Full Backup Test", "Test: Vollsicherung"}, {"Completed Successfully", "Erfolgreich"}});
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"Full Backup Test", "Test: Vollsicherung"},     // made in English
        {"Test: Vollsicherung", "Test: Vollsicherung"},  // made in this language
        {"Completed Successfully", "Erfolgreich"},
        {"Failed", "Failed"},  // no translation: as it is
        {"Test de la sauvegarde compl\xC3\xA8te", "Test de la sauvegarde compl\xC3\xA8te"},  // another language's
        {"", ""},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(Utf8(TestManager::ShownTestText(wxString::FromUTF8(stored))), shown) << stored;
}

}  // namespace
