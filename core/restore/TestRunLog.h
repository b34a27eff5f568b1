#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/common/IndexIterator.h"
#include "core/common/TextLines.h"
#include "core/jobs/RunEnd.h"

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

// The lines of a test, kept compactly: their texts as TextLines and their kinds as runs
// of equal kinds (a test's file lines mostly share one), so that neither grows in memory
// with the number of lines.
class TestLineList {
public:
    using Iterator = IndexIterator<TestLineList, TestLine>;

    void push_back(const TestLine& line) { push_back(line.Kind, line.Text); }
    void push_back(TestLineKind kind, const wxString& text)
    {
        m_texts.push_back(text);
        if (m_runs.empty() || m_runs.back().kind != kind)
            m_runs.push_back({m_texts.size() - 1, kind});
    }
    std::size_t size() const { return m_texts.size(); }
    bool empty() const { return m_texts.empty(); }
    TestLine operator[](std::size_t index) const { return {KindOf(index), m_texts[index]}; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    const TextLines& Texts() const { return m_texts; }

private:
    struct Run {
        std::size_t first = 0;  // the line that begins it
        TestLineKind kind = TestLineKind::Log;
    };
    TestLineKind KindOf(std::size_t index) const
    {
        const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                            [](std::size_t line, const Run& run) { return line < run.first; });
        return after == m_runs.begin() ? TestLineKind::Log : std::prev(after)->kind;
    }

    TextLines m_texts;
    std::vector<Run> m_runs;
};

// The headless model of backup tests: per job title it keeps the two text lists of the
// test's task log (summary texts, lines) and the task log's path once the test ended,
// and forwards every call to Logger, which shows it in the job's test window when there
// is one. Test workers and TestOperation report through TestObserver, whose default
// passes every line and text on to here, so the task log holds what the window showed,
// with or without a window. Texts are kept and passed on as
// DisplayText (NameEscape.h) shows them, since they name files.
//
// Threads: any. One lock guards the lists; it is never held while Logger or the listener
// is called.
class TestRunLog {
public:
    // The program's instance, or the one a test installed with ScopedInstance<TestRunLog>.
    static TestRunLog& Get();
    TestRunLog() = default;  // a fresh instance for a test; the program uses Get()

    // A new test of the job: both lists emptied, no task log yet.
    void Begin(const wxString& jobTitle);
    void AddHeaderLine(const wxString& jobTitle, const wxString& text, bool asRow);
    void AddResultLine(const wxString& jobTitle, const wxString& text, bool success);
    // Result lines in a row, kept and passed on as AddResultLine does each.
    void AddResultLines(const wxString& jobTitle, std::vector<wxString> texts, bool success);
    void QueueText(const wxString& jobTitle, const wxString& text);
    // How the test ended, kept for its window; set before the test's log saver starts.
    void SetEnd(const wxString& jobTitle, RunEnd end);
    void SetFinished(const wxString& jobTitle, const wxString& taskLogPath);

    struct Lists {
        std::vector<wxString> Summary;
        TestLineList Lines;
        wxString TaskLog;  // empty until SetFinished
        std::optional<RunEnd> End;  // none until SetEnd

        const TextLines& LineTexts() const { return Lines.Texts(); }
    };
    Lists Copy(const wxString& jobTitle) const;

    // Sees every line as it is added (the command-line driver prints the rows). Called on
    // the reporting thread; must not throw or call back into TestRunLog.
    using Listener = std::function<void(const wxString& jobTitle, const TestLine& line)>;
    void SetListener(Listener listener);

    void Clear();  // tests

private:
    void Add(const wxString& jobTitle, const TestLine& line);

    mutable std::mutex m_Lock;
    std::map<wxString, Lists> m_Runs;
    Listener m_Listener;
};
