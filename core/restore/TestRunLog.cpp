#include "core/restore/TestRunLog.h"

#include <utility>

#include "core/common/DebugLog.h"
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

std::shared_ptr<Run> TestRunLog::Adopt(std::shared_ptr<Run> run)
{
    if (!run)
        return run;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[run->JobTitle()] = std::make_shared<Entry>(Entry{run, {}, {}});
    return run;
}

void TestRunLog::FollowRenames() const
{
    const std::uint64_t renames = RunTitle::Renames();
    if (renames == m_SeenRenames)
        return;
    m_SeenRenames = renames;
    std::vector<std::pair<wxString, std::shared_ptr<Entry>>> moved;
    for (const auto& [key, entry] : m_Runs)
        if (entry && entry->Test)
            if (const wxString title = entry->Test->JobTitle(); title != key)
                moved.emplace_back(title, entry);
    // The old key stays: the test's reporters may know it by the title it started with.
    for (auto& [title, entry] : moved) {
        std::shared_ptr<Entry>& slot = m_Runs[title];
        if (!slot || !slot->Test || slot->Test->Title().Now().Since < entry->Test->Title().Now().Since)
            slot = entry;
    }
}


TestRunLog::Entry* TestRunLog::Existing(const wxString& jobTitle) const
{
    FollowRenames();
    const auto it = m_Runs.find(jobTitle);
    return it == m_Runs.end() || !it->second || !it->second->Test ? nullptr : it->second.get();
}

std::shared_ptr<Run> TestRunLog::Find(const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const Entry* entry = Existing(jobTitle);
    return entry ? entry->Test : nullptr;
}

std::shared_ptr<Run> TestRunLog::Reported(const wxString& jobTitle, const char* call) const
{
    std::shared_ptr<Run> run = Find(jobTitle);
    if (!run)
        HB_LOG_DEBUG(wxString::Format("%s: no test run of \"%s\"", call, jobTitle));
    return run;
}

void TestRunLog::Add(const wxString& jobTitle, std::vector<wxString> texts, TestLineKind kind)
{
    const bool shown = kind != TestLineKind::Log;
    const LineMark mark = kind == TestLineKind::Good  ? LineMark::Passed
                          : kind == TestLineKind::Bad ? LineMark::Failed
                                                      : LineMark::None;
    std::vector<wxString> kept;
    Listener listener;
    bool followed = true;
    {
        // The kinds go in before the texts, in the same order, so a copy taken meanwhile
        // has a kind for each of its texts.
        std::lock_guard<std::mutex> order(m_LineOrder);
        std::shared_ptr<Run> run;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            Entry* entry = Existing(jobTitle);
            if (!entry) {
                HB_LOG_DEBUG(wxString::Format("A line without a test run of \"%s\"", jobTitle));
                return;
            }
            for (std::size_t i = 0; i < texts.size(); ++i)
                entry->Kinds.push_back(kind);
            run = entry->Test;
            listener = m_Listener;
        }
        followed = run->HasListeners();
        kept = run->AddLines(std::move(texts), shown, mark);
    }
    // A test no window follows logs its lines for debugging only, and most runs keep no such log.
    if (!followed && IsDebugLogOn())
        for (const wxString& text : kept)
            LogDebugLine(wxString::Format("%s: %s", jobTitle, text), __func__, __LINE__);
    if (listener)
        for (const wxString& text : kept)
            listener(jobTitle, {kind, text});
}

void TestRunLog::AddHeaderLine(const wxString& jobTitle, const wxString& line, bool asRow)
{
    Add(jobTitle, {line}, asRow ? TestLineKind::Header : TestLineKind::Log);
}

void TestRunLog::AddResultLine(const wxString& jobTitle, const wxString& line, bool success)
{
    Add(jobTitle, {line}, success ? TestLineKind::Good : TestLineKind::Bad);
}

void TestRunLog::AddResultLines(const wxString& jobTitle, std::vector<wxString> texts, bool success)
{
    Add(jobTitle, std::move(texts), success ? TestLineKind::Good : TestLineKind::Bad);
}

void TestRunLog::QueueText(const wxString& jobTitle, const wxString& summary, SummaryKind kind)
{
    if (const std::shared_ptr<Run> run = Reported(jobTitle, __func__))
        run->AddSummaryText(summary, kind);
}

void TestRunLog::SetRange(const wxString& jobTitle, int range)
{
    if (const std::shared_ptr<Run> run = Reported(jobTitle, __func__))
        run->SetRange(range);
}

void TestRunLog::SetProgress(const wxString& jobTitle, int value)
{
    if (const std::shared_ptr<Run> run = Reported(jobTitle, __func__))
        run->SetValue(value);
}

void TestRunLog::SetEnd(const wxString& jobTitle, RunEnd end)
{
    if (const std::shared_ptr<Run> run = Reported(jobTitle, __func__))
        run->End(RunResult{end, wxString()});
}

void TestRunLog::SetFinished(const wxString& jobTitle, const wxString& taskLogPath)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (Entry* entry = Existing(jobTitle))
        entry->TaskLog = taskLogPath;
}

TestRunLog::Lists TestRunLog::Copy(const wxString& jobTitle) const
{
    const std::shared_ptr<Run> run = Held([&] { return Existing(jobTitle); });
    return run ? CopyOf(run) : Lists{};
}

TestRunLog::Lists TestRunLog::Copy(const Run& run) const
{
    const std::shared_ptr<Run> held = Held([&] { return EntryOf(run); });
    return held ? CopyOf(held) : Lists{};
}

template <typename Lookup>
std::shared_ptr<Run> TestRunLog::Held(Lookup find) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const Entry* entry = find();
    return entry ? entry->Test : nullptr;
}

const TestRunLog::Entry* TestRunLog::EntryOf(const Run& run) const
{
    for (const auto& [title, entry] : m_Runs)
        if (entry && entry->Test.get() == &run)
            return entry.get();
    return nullptr;
}

TestRunLog::Lists TestRunLog::CopyOf(const std::shared_ptr<Run>& run) const
{
    // The texts before the kinds: every text copied has its kind by then.
    Run::Record record = run->Copy();
    Lists lists;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        const Entry* entry = EntryOf(*run);
        if (!entry)
            return Lists{};  // a new test of the job began meanwhile
        lists.Lines = TestLineList(std::move(record.Lines), entry->Kinds);
        lists.TaskLog = entry->TaskLog;
    }
    lists.Summary = std::move(record.Summary);
    if (record.Outcome)
        lists.End = record.Outcome->End;
    return lists;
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
