#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/jobs/EngineServices.h"
#include "core/jobs/Job.h"
#include "core/jobs/Run.h"
#include "core/jobs/RunWindowSeam.h"
#include "tests/core/jobs/JobsTestSupport.h"

namespace {

// Writes down every call as one text, and notes a call that arrives while another runs.
class RecordingListener final : public RunListener {
public:
    void OnLine(const Run&, const wxString& text, bool shown, LineMark mark) override
    {
        const char* marks[] = {"", "passed ", "failed "};
        Note((shown ? "row " : "line ") + std::string(marks[static_cast<int>(mark)]) + text.utf8_string());
    }
    void OnSummaryText(const Run&, const wxString& text) override { Note("summary " + text.utf8_string()); }
    void OnCounts(const Run&, const RunCounts& counts) override
    {
        Note("counts " + std::to_string(counts.Files) + " " + std::to_string(counts.Bytes) + " " +
             std::to_string(counts.Value) + "/" + std::to_string(counts.Range));
    }
    void OnCue(const Run&, RunCue cue) override { Note("cue " + std::to_string(static_cast<int>(cue))); }
    void OnEnd(const Run&, const RunResult& outcome) override
    {
        Note("end " + std::to_string(static_cast<int>(outcome.End.Status)) + (outcome.End.Warnings ? " warnings" : "") +
             " " + outcome.Message.utf8_string());
    }

    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Calls;
    }
    bool Overlapped() const { return m_Overlapped.load(); }

private:
    void Note(const std::string& call)
    {
        if (m_Inside.exchange(true))
            m_Overlapped = true;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Calls.push_back(call);
        }
        m_Inside = false;
    }

    mutable std::mutex m_Lock;
    std::vector<std::string> m_Calls;
    std::atomic<bool> m_Inside{false};
    std::atomic<bool> m_Overlapped{false};
};

std::string EndCall(OperationStatus status, const std::string& message = {}, bool warnings = false)
{
    return "end " + std::to_string(static_cast<int>(status)) + (warnings ? " warnings" : "") + " " + message;
}

}  // namespace

// What a worker reports reaches a listener in the order reported, and the run's record
// (what the task log will hold) says the same: the kept texts, the last shown line and
// the counts as numbers.
TEST(RunTest, ListenerAndRecordSeeTheReportsInOrder)
{
    ::Run run(RunKind::Backup, "Docs");
    auto listener = std::make_shared<RecordingListener>();
    run.AddListener(listener);

    std::thread worker([&run] {
        run.SetRange(3);
        run.AddLine("Scanning", true);
        run.Cue(RunCue::Pulse);
        run.SetValue(1);
        run.SetFiles(1);
        run.SetBytes(4096);
        run.AddLine("a.txt", false);
        run.AddSummaryText("Files: 1.", SummaryKind::Count);
        run.SetGauge(3, 3);
        run.End(OperationStatus::Successful, true, "Done.");
        run.AddLine("Log Saved.", true);
    });
    worker.join();

    const std::vector<std::string> expected = {
        "counts 0 0 0/3", "row Scanning", "cue 0", "counts 0 0 1/3",  "counts 1 0 1/3",
        "counts 1 4096 1/3", "line a.txt",   "summary Files: 1.", "counts 1 4096 3/3",
        EndCall(OperationStatus::Successful, "Done.", true), "row Log Saved."};
    EXPECT_EQ(listener->Calls(), expected);

    const ::Run::Record record = run.Copy();
    EXPECT_EQ(record.Lines.ToVector(), (std::vector<wxString>{"Scanning", "a.txt", "Log Saved."}));
    EXPECT_EQ(record.Summary, (std::vector<SummaryLine>{{"Files: 1.", SummaryKind::Count}}));
    EXPECT_EQ(record.LastShown, "Log Saved.");
    EXPECT_EQ(record.Counts, (RunCounts{1, 4096, 3, 3}));
    ASSERT_TRUE(record.Outcome.has_value());
    EXPECT_EQ(record.Outcome->End.Status, OperationStatus::Successful);
    EXPECT_TRUE(record.Outcome->End.Warnings);
}

// A line naming a file with a control character is kept and passed on escaped, the
// same text for the record and every listener, so the task log holds what was shown.
TEST(RunTest, LinesAreKeptAndPassedOnAsShown)
{
    ::Run run(RunKind::Restore, "Docs");
    auto listener = std::make_shared<RecordingListener>();
    run.AddListener(listener);
    const wxString kept = run.AddLine(wxString::FromUTF8("bad\x01name"), true);
    EXPECT_NE(kept, wxString::FromUTF8("bad\x01name"));
    EXPECT_EQ(listener->Calls(), std::vector<std::string>{"row " + kept.utf8_string()});
    EXPECT_EQ(run.Copy().Lines.ToVector(), std::vector<wxString>{kept});
    EXPECT_EQ(run.LastShownLine(), kept);
}

// Whatever order ends and cancels come in, the run ends once: the first end stays,
// every listener hears of it exactly once (one added after the end too), and a cancel
// reaches the engine's handler once, whether the handler was set before or after it.
TEST(RunTest, EndsExactlyOnceAndCancelReachesItsHandlerOnce)
{
    struct Case {
        const char* name;
        bool cancelFirst;       // the cancel comes before the engine's handler is set
        bool handlerEnds;       // the handler ends the run as canceled, as the engines do
        OperationStatus later;  // what the worker reports afterwards
        OperationStatus kept;
    };
    const Case cases[] = {
        {"handler set, then canceled", false, true, OperationStatus::Successful, OperationStatus::Canceled},
        {"canceled before the engine listened", true, true, OperationStatus::Failed, OperationStatus::Canceled},
        {"a cancel that ends nothing", false, false, OperationStatus::Failed, OperationStatus::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::Run run(RunKind::Backup, "Docs");
        auto listener = std::make_shared<RecordingListener>();
        run.AddListener(listener);
        int handled = 0;
        auto handler = [&] {
            ++handled;
            if (c.handlerEnds)
                run.End(OperationStatus::Canceled);
        };
        if (c.cancelFirst) {
            run.Cancel();
            run.SetCancelHandler(handler);
        } else {
            run.SetCancelHandler(handler);
            run.Cancel();
        }
        run.Cancel();
        EXPECT_TRUE(run.IsCanceled());
        EXPECT_EQ(handled, 1);

        EXPECT_EQ(run.End(c.later), !c.handlerEnds);
        EXPECT_FALSE(run.End(OperationStatus::Successful));
        ASSERT_TRUE(run.Outcome().has_value());
        EXPECT_EQ(run.Outcome()->End.Status, c.kept);
        EXPECT_EQ(listener->Calls(), std::vector<std::string>{EndCall(c.kept)});

        auto late = std::make_shared<RecordingListener>();
        run.AddListener(late);
        EXPECT_EQ(late->Calls(), std::vector<std::string>{EndCall(c.kept)});
    }
}

// Several threads report at once (a worker and a cancel, a log saver): a listener never
// has two calls at a time, and it sees the lines in the order the record keeps them.
TEST(RunTest, ConcurrentReportsReachListenersOneAtATimeInRecordOrder)
{
    ::Run run(RunKind::Backup, "Docs");
    auto listener = std::make_shared<RecordingListener>();
    run.AddListener(listener);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&run, t] {
            for (int i = 0; i < 200; ++i) {
                run.AddLine(wxString::Format("%d-%d", t, i), false);
                run.SetValue(i);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    run.End(OperationStatus::Successful);

    EXPECT_FALSE(listener->Overlapped());
    std::vector<wxString> heard;
    for (const std::string& call : listener->Calls())
        if (call.rfind("line ", 0) == 0)
            heard.push_back(wxString::FromUTF8(call.substr(5)));
    EXPECT_EQ(heard, run.Copy().Lines.ToVector());
    EXPECT_EQ(heard.size(), 800u);
    EXPECT_EQ(listener->Calls().back(), EndCall(OperationStatus::Successful));
}

// A removed listener hears nothing more; the others go on.
TEST(RunTest, RemovedListenerHearsNothingMore)
{
    ::Run run(RunKind::Test, "Docs");
    auto kept = std::make_shared<RecordingListener>();
    auto removed = std::make_shared<RecordingListener>();
    run.AddListener(kept);
    run.AddListener(removed);
    run.AddLine("one", true);
    run.RemoveListener(removed.get());
    run.AddLine("two", true);
    EXPECT_EQ(kept->Calls(), (std::vector<std::string>{"row one", "row two"}));
    EXPECT_EQ(removed->Calls(), std::vector<std::string>{"row one"});
}

// A run starts once: its caption and backup file are the first start's, its listeners hear
// the start before its maker's handler runs, and the handler runs once, whether it was set
// before the start or after. A run that never starts (a refused one) never calls it.
TEST(RunTest, StartsOnceWithItsCaptionAndCallsItsMakersHandlerOnce)
{
    struct Case {
        const char* name;
        bool handlerFirst;
        int starts;
    };
    for (const Case& c : {Case{"handler, then start", true, 1}, Case{"start, then handler", false, 1},
                          Case{"started twice", true, 2}, Case{"never started", true, 0}}) {
        SCOPED_TRACE(c.name);
        ::Run run(RunKind::Test, "Photos");
        auto listener = std::make_shared<RecordingListener>();
        run.AddListener(listener);
        int handled = 0;
        std::vector<std::string> heardBefore;
        const auto handler = [&] {
            ++handled;
            heardBefore = listener->Calls();
        };
        if (c.handlerFirst)
            run.SetStartHandler(handler);
        for (int i = 0; i < c.starts; ++i)
            std::thread([&run, i] { run.Start(i == 0 ? "Photos: Backup Test" : "again", i == 0 ? "/b/1.zip" : "/b/2.zip"); })
                .join();
        if (!c.handlerFirst)
            run.SetStartHandler(handler);

        const std::string started = "cue " + std::to_string(static_cast<int>(RunCue::Started));
        EXPECT_EQ(handled, c.starts > 0 ? 1 : 0);
        EXPECT_EQ(listener->Calls(), c.starts > 0 ? std::vector<std::string>{started} : std::vector<std::string>{});
        if (c.starts > 0) {
            EXPECT_EQ(heardBefore, std::vector<std::string>{started});
        }
        EXPECT_EQ(run.Caption(), c.starts > 0 ? "Photos: Backup Test" : "");
        EXPECT_EQ(run.BackupFile(), c.starts > 0 ? "/b/1.zip" : "");
    }
}

// Without an installed engine a backup's run, made by its caller, still ends: failed and
// never started (no window asks to open), so its maker reads that nothing ran.
TEST(RunTest, ABackupRunHandedToNoEngineEndsFailedWithoutStarting)
{
    using Entry = void (EngineServices::*)(const Job&, std::shared_ptr<::Run>);
    const struct {
        const char* what;
        Entry entry;
    } kEntries[] = {
        {"full", &EngineServices::CreateFullBackup},
        {"differential", &EngineServices::CreateDifferentialBackup},
        {"incremental", &EngineServices::CreateIncrementalBackup},
        {"mirror", &EngineServices::CreateMirrorBackup},
    };
    Job job;
    job.Title = "Nowhere";
    for (const auto& c : kEntries) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<::Run> run = MakeBackupRun(job);
        bool started = false;
        run->SetStartHandler([&started] { started = true; });
        (EngineServices::Get().*c.entry)(job, run);
        ASSERT_TRUE(run->Outcome());
        EXPECT_EQ(run->Outcome()->End.Status, OperationStatus::Failed);
        EXPECT_FALSE(run->Outcome()->Message.empty());
        EXPECT_FALSE(started);
        EXPECT_EQ(run->Kind(), RunKind::Backup);
        EXPECT_EQ(run->JobTitle(), "Nowhere");
    }
}

namespace {

// Notes the runs whose windows are asked for, and whether each had started by then.
class RecordingRunWindows final : public RunWindowSeam {
public:
    void ShowWhenStarted(const std::shared_ptr<::Run>& run) override
    {
        asked.push_back(run);
        startedWhenAsked.push_back(!run->Caption().empty());
    }
    std::vector<std::shared_ptr<::Run>> asked;
    std::vector<bool> startedWhenAsked;
};

}  // namespace

// The backups StartActivity starts hand the engines the very run whose windows their maker
// asked for, once and before it started; what makes no run here asks for no window.
TEST(RunTest, AStartedActivityAsksForTheWindowsOfTheRunItHandsTheEngines)
{
    const struct {
        ActivityType type;
        const char* entry;  // null: no backup run made
        bool started;
    } kCases[] = {
        {ActivityType::Full, "full", true},
        {ActivityType::Differential, "differential", true},
        {ActivityType::Incremental, "incremental", true},
        {ActivityType::Mirror, "mirror", true},
        {ActivityType::Test, nullptr, true},
        {ActivityType::Manual, nullptr, false},
        {ActivityType::None, nullptr, false},
    };
    FakeClock clock(wxDateTime(15, wxDateTime::Dec, 2026, 19, 53, 13));
    Job job;
    job.Title = "Photos";
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        RecordingRunWindows windows;
        ScopedInstance<RunWindowSeam> useWindows(windows);
        RecordingEngine engines(clock);
        ScopedInstance<EngineServices> useEngines(engines);
        EXPECT_EQ(StartActivity(c.type, job), c.started);
        if (!c.entry) {
            EXPECT_TRUE(windows.asked.empty());
            continue;
        }
        ASSERT_EQ(engines.Calls.size(), 1u);
        EXPECT_EQ(engines.Calls[0].What, c.entry);
        EXPECT_EQ(engines.Calls[0].Run, "fresh backup run of Photos");
        ASSERT_EQ(windows.asked.size(), 1u);
        EXPECT_EQ(windows.asked[0].get(), engines.Calls[0].Handed);
        EXPECT_FALSE(windows.startedWhenAsked[0]);
    }
}
