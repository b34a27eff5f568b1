#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/common/IndexIterator.h"
#include "core/common/TextLines.h"
#include "core/jobs/Run.h"
#include "core/jobs/RunEnd.h"

class TestProgressWindow;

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

// The kinds of a test's lines, kept as runs of equal kinds (a test's file lines mostly
// share one), so that they do not grow in memory with the number of lines.
class TestLineKinds {
public:
    void push_back(TestLineKind kind)
    {
        if (m_runs.empty() || m_runs.back().kind != kind)
            m_runs.push_back({m_count, kind});
        ++m_count;
    }
    std::size_t size() const { return m_count; }
    // The first `count` kinds; lines beyond the kept ones are Log.
    void resize(std::size_t count)
    {
        while (!m_runs.empty() && m_runs.back().first >= count)
            m_runs.pop_back();
        if (count > m_count && (m_runs.empty() || m_runs.back().kind != TestLineKind::Log))
            m_runs.push_back({m_count, TestLineKind::Log});
        m_count = count;
    }
    TestLineKind operator[](std::size_t index) const
    {
        const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                            [](std::size_t line, const Span& run) { return line < run.first; });
        return after == m_runs.begin() ? TestLineKind::Log : std::prev(after)->kind;
    }

private:
    struct Span {
        std::size_t first = 0;  // the line that begins it
        TestLineKind kind = TestLineKind::Log;
    };
    std::size_t m_count = 0;
    std::vector<Span> m_runs;
};

// The lines of a test, kept compactly: their texts as TextLines and their kinds as
// TestLineKinds.
class TestLineList {
public:
    using Iterator = IndexIterator<TestLineList, TestLine>;

    TestLineList() = default;
    // The first texts.size() kinds are the texts' own; any further ones are dropped.
    TestLineList(TextLines texts, TestLineKinds kinds) : m_texts(std::move(texts)), m_kinds(std::move(kinds))
    {
        m_kinds.resize(m_texts.size());
    }

    void push_back(const TestLine& line) { push_back(line.Kind, line.Text); }
    void push_back(TestLineKind kind, const wxString& text)
    {
        m_texts.push_back(text);
        m_kinds.push_back(kind);
    }
    std::size_t size() const { return m_texts.size(); }
    bool empty() const { return m_texts.empty(); }
    TestLine operator[](std::size_t index) const { return {m_kinds[index], m_texts[index]}; }
    // A line's kind alone, without converting its text.
    TestLineKind KindAt(std::size_t index) const { return m_kinds[index]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    const TextLines& Texts() const { return m_texts; }

private:
    TextLines m_texts;
    TestLineKinds m_kinds;
};

// The backup tests by job title: each job's latest test run (Run.h, RunKind::Test), the
// kinds of its lines and its task log's path once the test ended. Test workers and
// TestOperation report through TestObserver, whose default passes every line and text on
// to here and so into the run, which keeps the texts and carries them, with the marks of
// the result rows, to the window that follows it (Show); the task log holds what the
// window showed, with or without a window. A test whose job was renamed is found by the
// new title, and still by the one it started with until another test takes that title.
//
// Threads: any. One lock guards the map; another keeps a run's lines in the order their
// kinds were kept. Neither is held while the listener is called, nor the first while a run is.
class TestRunLog {
public:
    // The program's instance, or the one a test installed with ScopedInstance<TestRunLog>.
    static TestRunLog& Get();
    TestRunLog() = default;  // a fresh instance for a test; the program uses Get()

    // A new test of the job: both lists empty, no task log yet; it replaces the job's last
    // test run, and its window opens when it starts (ShowWhenStarted).
    std::shared_ptr<Run> Begin(const wxString& jobTitle);
    // `window` follows `run`: each report is handed to the window's own calls on the GUI
    // thread, in order; the log saver's end (RunCue::LogSaved) marks the log saved, queues
    // the window as finished and enables its "View report" button unless its timer runs.
    // GUI thread; nothing for a null window.
    static void Show(const std::shared_ptr<Run>& run, TestProgressWindow* window);
    // When `run` starts (Run::Start), the job's test window (RunWindows) opens titled with
    // the run's caption, on the backup file under test (Run::BackupFile), and follows it;
    // the main window follows it too. The window work runs on the GUI thread, posted when
    // the run starts elsewhere. A test that never starts opens nothing.
    static void ShowWhenStarted(const std::shared_ptr<Run>& run);
    // The job's last test run; a new one when there is none.
    std::shared_ptr<Run> Find(const wxString& jobTitle);

    void AddHeaderLine(const wxString& jobTitle, const wxString& text, bool asRow);
    void AddResultLine(const wxString& jobTitle, const wxString& text, bool success);
    // Result lines in a row, kept and passed on as AddResultLine does each.
    void AddResultLines(const wxString& jobTitle, std::vector<wxString> texts, bool success);
    void QueueText(const wxString& jobTitle, const wxString& text, SummaryKind kind);
    void SetRange(const wxString& jobTitle, int range);
    void SetProgress(const wxString& jobTitle, int value);
    // How the test ended, kept for its window; set before the test's log saver starts.
    // The first end stays.
    void SetEnd(const wxString& jobTitle, RunEnd end);
    void SetFinished(const wxString& jobTitle, const wxString& taskLogPath);

    struct Lists {
        std::vector<SummaryLine> Summary;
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
    struct Entry {
        std::shared_ptr<Run> Test;
        TestLineKinds Kinds;
        wxString TaskLog;
    };
    Entry& EntryOf(const wxString& jobTitle);  // m_Lock held
    const Entry* Existing(const wxString& jobTitle) const;  // m_Lock held
    // Lists the tests renamed since the last look under their new titles as well (m_Lock held).
    void FollowRenames() const;
    void Add(const wxString& jobTitle, std::vector<wxString> texts, TestLineKind kind);
    static void OpenWindow(const std::shared_ptr<Run>& run);

    mutable std::mutex m_Lock;
    std::mutex m_LineOrder;
    mutable std::map<wxString, std::shared_ptr<Entry>> m_Runs;
    mutable std::uint64_t m_SeenRenames = 0;
    Listener m_Listener;
};
