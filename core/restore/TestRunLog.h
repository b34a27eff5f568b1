#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <wx/string.h>

// How a line of a backup test shows in the job's test window.
enum class TestLineKind {
    Header,  // a heading row
    Log,     // kept for the task log only, no row
    Good,    // a row with the success icon
    Bad,     // a row with the error icon
};

struct TestLine {
    TestLineKind Kind = TestLineKind::Log;
    wxString Text;
};

// The headless model of backup tests: per job title it keeps the two text lists of the
// test's task log (summary texts, lines) and the task log's path once the test ended,
// and forwards every call to Logger, which shows it in the job's test window when there
// is one. Test workers and TestOperation report through here, so the task log holds what
// the window showed, with or without a window.
//
// Threads: any. One lock guards the lists; it is never held while Logger or the listener
// is called.
class TestRunLog {
public:
    static TestRunLog& Get();

    // A new test of the job: both lists emptied, no task log yet.
    void Begin(const wxString& jobTitle);
    void AddHeaderLine(const wxString& jobTitle, const wxString& text, bool asRow);
    void AddResultLine(const wxString& jobTitle, const wxString& text, bool success);
    void QueueText(const wxString& jobTitle, const wxString& text);
    void SetFinished(const wxString& jobTitle, const wxString& taskLogPath);

    struct Lists {
        std::vector<wxString> Summary;
        std::vector<TestLine> Lines;
        wxString TaskLog;  // empty until SetFinished

        std::vector<wxString> LineTexts() const;
    };
    Lists Copy(const wxString& jobTitle) const;

    // Sees every line as it is added (the command-line driver prints the rows). Called on
    // the reporting thread; must not throw or call back into TestRunLog.
    using Listener = std::function<void(const wxString& jobTitle, const TestLine& line)>;
    void SetListener(Listener listener);

    void Clear();  // tests

private:
    TestRunLog() = default;
    void Add(const wxString& jobTitle, const TestLine& line);

    mutable std::mutex m_Lock;
    std::map<wxString, Lists> m_Runs;
    Listener m_Listener;
};
