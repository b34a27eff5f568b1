#include <gtest/gtest.h>

#include <wx/regex.h>

#include "core/common/Utf8.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/Operation.h"
#include "platform/fake/FakeRandom.h"
#include "tests/core/foundation/FoundationFakes.h"
#include "tests/core/jobs/JobsTestSupport.h"

using Calls = std::vector<std::string>;

namespace {

// A task kind as the engines write one: ends with the base steps, reports, then
// saves its recent-logs entry and leaves the background list.
class SampleOperation final : public Operation {
public:
    SampleOperation(const wxString& kind, const Job& job) : Operation(kind, job)
    {
        m_Name = kind + " Creation";
        BackgroundOperation::Get().Add(m_Job.Title + ": " + m_Name);
    }
    void EndOperation(OperationStatus status) override
    {
        FinishRun(status);
        statusWhenEnded = JobManager::Get().GetJob(m_Job.Title).Status;
        RecentLogs::AppendBackupEntry(GetRecentLogEntry("/logs/run.pdf"));
        BackgroundOperation::Get().Remove(m_Job.Title + ": " + m_Name);
    }
    JobStatus statusWhenEnded = JobStatus::Enabled;
};

class OperationTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        JobManager::Get().Reset();
        Job job;
        job.Title = "Photos";
        job.Status = JobStatus::Manual;
        ASSERT_TRUE(JobManager::Get().AddToJobsList(job));
    }
    void TearDown() override
    {
        JobManager::Get().Reset();
        UiFixture::TearDown();
    }
    JobStatus ListedStatus() const { return JobManager::Get().GetJob("Photos").Status; }
    Job Listed() const { return JobManager::Get().GetJob("Photos"); }

    FakeRandom random{7};
    ScopedInstance<RandomSource> useRandom{random};
    RecordingListView rows;
    ScopedInstance<JobListView> useRows{rows};
};

}  // namespace

TEST_F(OperationTest, ConstructionMarksTheJobRunningAndRecordsTheRun)
{
    SampleOperation op("Full Backup", Listed());

    EXPECT_TRUE(wxRegEx("^[a-z]{10}$", wxRE_EXTENDED).Matches(op.GetId())) << op.GetId();
    EXPECT_EQ(op.GetName(), "Full Backup Creation");
    EXPECT_EQ(op.GetStartTime(), "2024-03-05-14:07:09");
    EXPECT_EQ(op.GetDuration(), 0);
    EXPECT_TRUE(op.GetStatusText().empty());
    EXPECT_EQ(op.GetThread(), nullptr);
    EXPECT_EQ(op.GetJob().Status, JobStatus::Manual);  // the job as it was handed over
    EXPECT_EQ(ListedStatus(), JobStatus::Running);
    EXPECT_EQ(rows.Statuses, (std::vector<std::pair<std::string, JobStatus>>{{"Photos", JobStatus::Running}}));
    EXPECT_TRUE(statusBar.pulsing);
}

TEST_F(OperationTest, EqualityIsByIdAndCopiesAreTheSameRun)
{
    SampleOperation a("Full Backup", Listed());
    SampleOperation b("Full Backup", Listed());
    EXPECT_EQ(a.GetStartTime(), b.GetStartTime());  // same second
    EXPECT_FALSE(a == b);

    const SampleOperation copy(a);
    EXPECT_TRUE(copy == a);
    std::thread worker([] {});
    a.SetThread(&worker);
    SampleOperation assigned = b;
    assigned = a;
    EXPECT_TRUE(assigned == a);
    EXPECT_EQ(assigned.GetThread(), &worker);
    worker.join();
    a.EndOperation(OperationStatus::Successful);
    b.EndOperation(OperationStatus::Successful);
}

TEST_F(OperationTest, EndingRestoresTheEarlierStatusWhateverTheOutcome)
{
    struct Case {
        OperationStatus status;
        const char* text;
    };
    const Case cases[] = {{OperationStatus::Successful, "Completed Successfully"},
                          {OperationStatus::Failed, "Failed"},
                          {OperationStatus::Canceled, "Canceled"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SampleOperation op("Full Backup", Listed());
        EXPECT_EQ(ListedStatus(), JobStatus::Running);
        statusBar.rec.Clear();
        op.EndOperation(c.status);
        EXPECT_EQ(op.statusWhenEnded, JobStatus::Manual);  // published before the kind's reporting
        EXPECT_EQ(ListedStatus(), JobStatus::Manual);
        EXPECT_EQ(op.GetStatusText(), c.text);
        EXPECT_EQ(statusBar.rec.Calls().front(), "SetGaugeValue 0");
        EXPECT_EQ(BackgroundOperation::Get().GetCount(), 0u);
    }
}

TEST_F(OperationTest, DurationIsWholeSecondsOfTheRunAndReachesTheRecentLogs)
{
    struct Case {
        wxTimeSpan run;
        std::int32_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {wxTimeSpan::Milliseconds(999), 0, "00:00:00"},
        {wxTimeSpan(0, 2, 5, 500), 125, "00:02:05"},
        {wxTimeSpan(125, 3, 4), 450184, "125:03:04"},
    };
    const wxDateTime start = clock.Now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clock.Set(start);
        SampleOperation op("Full Backup", Listed());
        clock.Advance(c.run);
        op.EndOperation(OperationStatus::Successful);
        EXPECT_EQ(op.GetDuration(), c.seconds);
        const RecentLogEntry entry = op.GetRecentLogEntry("/logs/run.pdf");
        EXPECT_EQ(entry.Duration, c.text);
    }
    const auto entries = RecentLogs::Load(RecentLogs::GetBackupsFilePath("Photos"));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), std::size(cases));
    const RecentLogEntry& last = entries->back();
    EXPECT_EQ(last.JobTitle, "Photos");
    EXPECT_EQ(last.Began, "2024-03-05-14:07:09");
    EXPECT_EQ(last.Execution, "Full Backup Creation");
    EXPECT_EQ(last.Duration, "125:03:04");
    EXPECT_EQ(last.Status, "Completed Successfully");
    EXPECT_EQ(last.File, "/logs/run.pdf");
}

// The time a run waits for the user is not its own: a wait before its work starts moves
// its start, a wait in the middle (a save chooser) is left out of its duration.
TEST_F(OperationTest, TimeSpentWaitingForTheUserIsNotTheRunsTime)
{
    const wxDateTime opened = clock.Now();
    SampleOperation op("Snapshot", Listed());
    clock.Advance(wxTimeSpan::Minutes(99));  // a chooser open before the work
    op.StartWork();
    EXPECT_EQ(op.GetStartDateTime(), opened + wxTimeSpan::Minutes(99));
    clock.Advance(wxTimeSpan::Seconds(5));
    op.PauseWork();
    clock.Advance(wxTimeSpan::Hours(1));  // a save chooser in the middle
    op.PauseWork();                       // asked twice, still one pause
    clock.Advance(wxTimeSpan::Hours(1));
    op.ResumeWork();
    clock.Advance(wxTimeSpan::Seconds(2));
    op.ResumeWork();  // not paused: nothing changes
    op.EndOperation(OperationStatus::Successful);
    EXPECT_EQ(op.GetDuration(), 7);
    EXPECT_EQ(op.GetRecentLogEntry("/logs/run.pdf").Began, (opened + wxTimeSpan::Minutes(99)).Format("%Y-%m-%d-%H:%M:%S"));
}

TEST_F(OperationTest, OverlappingRunsOfOneJobKeepItRunningUntilTheLastEnds)
{
    for (bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "first ends first" : "second ends first");
        SampleOperation backup("Full Backup", Listed());
        // The second run starts from a copy that already shows Running.
        SampleOperation test("Backup Test", Listed());
        ASSERT_EQ(Listed().Status, JobStatus::Running);

        SampleOperation& early = firstEndsFirst ? backup : test;
        SampleOperation& late = firstEndsFirst ? test : backup;
        early.EndOperation(OperationStatus::Successful);
        EXPECT_EQ(ListedStatus(), JobStatus::Running);
        late.EndOperation(OperationStatus::Failed);
        EXPECT_EQ(ListedStatus(), JobStatus::Manual);
    }
}

TEST_F(OperationTest, RunsOfAnotherJobDoNotHoldThisOneRunning)
{
    Job music;
    music.Title = "Music";
    music.Status = JobStatus::Scheduled;
    ASSERT_TRUE(JobManager::Get().AddToJobsList(music));

    SampleOperation photos("Full Backup", Listed());
    SampleOperation other("Full Backup", JobManager::Get().GetJob("Music"));
    photos.EndOperation(OperationStatus::Successful);
    EXPECT_EQ(ListedStatus(), JobStatus::Manual);
    EXPECT_EQ(JobManager::Get().GetJob("Music").Status, JobStatus::Running);
    other.EndOperation(OperationStatus::Successful);
    EXPECT_EQ(JobManager::Get().GetJob("Music").Status, JobStatus::Scheduled);
}

TEST_F(OperationTest, ARunDestroyedWithoutEndingDoesNotHoldTheJobRunning)
{
    {
        SampleOperation abandoned("Full Backup", Listed());
        SampleOperation copy = abandoned;  // the engine's list holds a copy
    }
    SampleOperation next("Full Backup", Listed());
    next.EndOperation(OperationStatus::Successful);
    // The abandoned run recorded Manual as the status before it; the next run started
    // from a copy showing Running, which is what it gives back.
    EXPECT_EQ(ListedStatus(), JobStatus::Running);

    Job listed = Listed();
    JobManager::Get().SetJobStatus(listed, JobStatus::Manual);
    SampleOperation after("Full Backup", Listed());
    after.EndOperation(OperationStatus::Successful);
    EXPECT_EQ(ListedStatus(), JobStatus::Manual);
}

TEST_F(OperationTest, AJobThatIsNotListedIsLeftAlone)
{
    Job unlisted;
    unlisted.Title = "Gone";
    unlisted.Status = JobStatus::Scheduled;
    SampleOperation op("Full Backup", unlisted);
    op.EndOperation(OperationStatus::Successful);
    EXPECT_FALSE(JobManager::Get().HasJob("Gone"));
    EXPECT_TRUE(rows.Statuses.empty());
    EXPECT_EQ(ListedStatus(), JobStatus::Manual);
}

TEST_F(OperationTest, BaseOperationsDoNothing)
{
    Operation op("Plain", Listed());  // never ended: its run drops out with its last copy
    EXPECT_TRUE(op.SaveLog().empty());
    op.EndOperation(OperationStatus::Successful);
    EXPECT_EQ(ListedStatus(), JobStatus::Running);  // the base does not end the run
    op.TakeOperation(op, 1);
    EXPECT_EQ(Operation::GetCompletionText(static_cast<OperationStatus>(3)), "");

    {
        SampleOperation next("Full Backup", Listed());
        next.EndOperation(OperationStatus::Successful);
        EXPECT_EQ(ListedStatus(), JobStatus::Running);  // the plain run still goes
    }

    const fs::path file = home.Home() / "recent.hbr";
    EXPECT_TRUE(Operation::CreateRecentLogsFile(FromFsPath(file)));
    const auto entries = RecentLogs::Load(FromFsPath(file));
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

// A recorded run's name and completion text as lists show them, whichever language wrote
// the record: ours in the interface language, anything else as stored.
TEST(OperationShownTextTest, RecordsOfEitherLanguageShowInTheInterfaceLanguage)
{
    ScopedTranslations german({{"%s Creation", "%s-Erstellung"},
                               {"%s Restore", "%s-Wiederherstellung"},
                               {"Full Backup", "Vollsicherung"},
                               {"Completed Successfully", "Erfolgreich"}});
    const struct {
        const char* stored;
        const char* name;
    } names[] = {
        {"Full Backup Creation", "Vollsicherung-Erstellung"},       // written in English
        {"Full Backup-Erstellung", "Vollsicherung-Erstellung"},     // in German, the kind in English
        {"Vollsicherung-Erstellung", "Vollsicherung-Erstellung"},   // all German
        {"Full Backup Restore", "Vollsicherung-Wiederherstellung"},
        {"Mirror Backup Creation", "Mirror Backup-Erstellung"},     // no translation of the kind: as it is
        {"photo.jpg Restore", "photo.jpg-Wiederherstellung"},       // a snapshot's file name stays
        {"Cr\xC3\xA9" "ation de la sauvegarde", "Cr\xC3\xA9" "ation de la sauvegarde"},  // another language's
        {"Creation", "Creation"},
        {"", ""},
    };
    for (const auto& [stored, name] : names)
        EXPECT_EQ(Operation::ShownName(wxString::FromUTF8(stored)).utf8_string(), name) << stored;
    const struct {
        const char* stored;
        const char* shown;
    } results[] = {{"Completed Successfully", "Erfolgreich"}, {"Erfolgreich", "Erfolgreich"}, {"Failed", "Failed"},
                   {"Termin\xC3\xA9", "Termin\xC3\xA9"}};
    for (const auto& [stored, shown] : results)
        EXPECT_EQ(Operation::ShownCompletionText(wxString::FromUTF8(stored)).utf8_string(), shown) << stored;
}

// A task log's file name holds the run's name in English whichever language named the run,
// so one job's logs follow one pattern, and never two underscores in a row.
TEST(OperationShownTextTest, TaskLogFileNamesAreInEnglishWithSingleUnderscores)
{
    ScopedTranslations german({{"%s Creation", "Erstellung: %s"},
                               {"%s Restore", "Wiederherstellung: %s"},
                               {"Full Backup", "Vollsicherung"},
                               {"Full Backup Test", "Test der Vollsicherung"}});
    const struct {
        const char* title;
        const char* name;
        const char* file;
    } cases[] = {
        {"My Docs", "Full Backup Creation", "My_Docs_Full_Backup_Creation_2026-12-15-19_53_13.pdf"},
        {"Family Photos", "Erstellung: Full Backup", "Family_Photos_Full_Backup_Creation_2026-12-15-19_53_13.pdf"},
        {"Family Photos", "Erstellung: Vollsicherung", "Family_Photos_Full_Backup_Creation_2026-12-15-19_53_13.pdf"},
        {"Music", "Wiederherstellung: Mirror Backup", "Music_Mirror_Backup_Restore_2026-12-15-19_53_13.pdf"},
        {"Papers", "Test der Vollsicherung", "Papers_Full_Backup_Test_2026-12-15-19_53_13.pdf"},
        {"Papers", "Differential Backup Test", "Papers_Differential_Backup_Test_2026-12-15-19_53_13.pdf"},
        {"Papers", "photo.jpg Restore", "Papers_photo.jpg_Restore_2026-12-15-19_53_13.pdf"},  // a snapshot's
        {"Work: Docs  old ", "Full Backup Creation", "Work_Docs_old_Full_Backup_Creation_2026-12-15-19_53_13.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Operation::TaskLogFileName(c.title, wxString::FromUTF8(c.name), "2026-12-15-19:53:13").utf8_string(),
                  c.file)
            << c.name;
}
