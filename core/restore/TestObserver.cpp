#include "core/restore/TestObserver.h"

#include "core/jobs/Job.h"

namespace {

// The test run log keeps what the task log will hold and passes it on to the job's window.
class RunLogTestObserver final : public TestObserver {
public:
    void OnLine(const Job& job, const TestLine& line) override
    {
        TestRunLog& log = TestRunLog::Get();
        switch (line.Kind) {
        case TestLineKind::Header: log.AddHeaderLine(job.Title, line.Text, true); break;
        case TestLineKind::Log: log.AddHeaderLine(job.Title, line.Text, false); break;
        case TestLineKind::Good: log.AddResultLine(job.Title, line.Text, true); break;
        case TestLineKind::Bad: log.AddResultLine(job.Title, line.Text, false); break;
        }
    }
    void OnLines(const Job& job, TestLineKind kind, std::vector<wxString> texts) override
    {
        if (kind != TestLineKind::Good && kind != TestLineKind::Bad) {
            TestObserver::OnLines(job, kind, std::move(texts));
            return;
        }
        TestRunLog::Get().AddResultLines(job.Title, std::move(texts), kind == TestLineKind::Good);
    }
    void OnSummaryText(const Job& job, const wxString& text, SummaryKind kind) override
    {
        TestRunLog::Get().QueueText(job.Title, text, kind);
    }
    void OnRange(const Job& job, int range) override { TestRunLog::Get().SetRange(job.Title, range); }
    void OnProgress(const Job& job, int value) override { TestRunLog::Get().SetProgress(job.Title, value); }
    void OnFinished(const Job& job, const BackupTestResult& result) override
    {
        TestRunLog::Get().SetEnd(job.Title, {result.status, false});
    }
};

}  // namespace

template <>
TestObserver& Service<TestObserver>::Default()
{
    // Never destroyed: log threads may still report while the program exits.
    static RunLogTestObserver* observer = new RunLogTestObserver();
    return *observer;
}

TestObserver& TestObserver::Get()
{
    return Service<TestObserver>::Get();
}

TestObserver& TestObserver::Default()
{
    return Service<TestObserver>::Default();
}

void TestHeaderLine(const Job& job, const wxString& text, bool asRow)
{
    TestObserver::Get().OnLine(job, {asRow ? TestLineKind::Header : TestLineKind::Log, text});
}

void TestResultLine(const Job& job, const wxString& text, bool success)
{
    TestObserver::Get().OnLine(job, {success ? TestLineKind::Good : TestLineKind::Bad, text});
}

void TestResultLines(const Job& job, std::vector<wxString> texts, bool success)
{
    if (!texts.empty())
        TestObserver::Get().OnLines(job, success ? TestLineKind::Good : TestLineKind::Bad, std::move(texts));
}
