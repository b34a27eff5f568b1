#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include <wx/string.h>

#include "core/common/IndexIterator.h"
#include "core/common/TextLines.h"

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
