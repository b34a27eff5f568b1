#include "core/restore/TestRunLog.h"

#include "core/common/NameEscape.h"
#include "core/foundation/Logger.h"
#include "platform/Service.h"

template <>
TestRunLog& Service<TestRunLog>::Default()
{
    // Never destroyed: log threads may still read it while the program exits.
    static TestRunLog* instance = new TestRunLog();
    return *instance;
}

TestRunLog& TestRunLog::Get()
{
    return Service<TestRunLog>::Get();
}

void TestRunLog::Begin(const wxString& jobTitle)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[jobTitle] = Lists{};
}

void TestRunLog::Add(const wxString& jobTitle, const TestLine& line)
{
    Listener listener;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Runs[jobTitle].Lines.push_back(line);
        listener = m_Listener;
    }
    if (listener)
        listener(jobTitle, line);
}

void TestRunLog::AddHeaderLine(const wxString& jobTitle, const wxString& line, bool asRow)
{
    const wxString text = DisplayText(line);
    Add(jobTitle, {asRow ? TestLineKind::Header : TestLineKind::Log, text});
    Logger::Get().AddTestHeaderLine(text, jobTitle, asRow);
}

void TestRunLog::AddResultLine(const wxString& jobTitle, const wxString& line, bool success)
{
    const wxString text = DisplayText(line);
    Add(jobTitle, {success ? TestLineKind::Good : TestLineKind::Bad, text});
    Logger::Get().AddTestResultLine(text, jobTitle, success);
}

void TestRunLog::AddResultLines(const wxString& jobTitle, std::vector<wxString> texts, bool success)
{
    const TestLineKind kind = success ? TestLineKind::Good : TestLineKind::Bad;
    for (wxString& text : texts)
        text = DisplayText(text);
    Listener listener;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        TestLineList& lines = m_Runs[jobTitle].Lines;
        for (const wxString& text : texts)
            lines.push_back(kind, text);
        listener = m_Listener;
    }
    if (listener)
        for (const wxString& text : texts)
            listener(jobTitle, {kind, text});
    Logger::Get().AddTestResultLines(std::move(texts), jobTitle, success);
}

void TestRunLog::QueueText(const wxString& jobTitle, const wxString& summary)
{
    const wxString text = DisplayText(summary);
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Runs[jobTitle].Summary.push_back(text);
    }
    Logger::Get().QueueTestText(text, jobTitle);
}

void TestRunLog::SetEnd(const wxString& jobTitle, RunEnd end)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[jobTitle].End = end;
}

void TestRunLog::SetFinished(const wxString& jobTitle, const wxString& taskLogPath)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[jobTitle].TaskLog = taskLogPath;
}

TestRunLog::Lists TestRunLog::Copy(const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto it = m_Runs.find(jobTitle);
    return it == m_Runs.end() ? Lists{} : it->second;
}

void TestRunLog::SetListener(Listener listener)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Listener = std::move(listener);
}

void TestRunLog::Clear()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs.clear();
}
