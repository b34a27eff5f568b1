#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "core/common/IndexIterator.h"

// A long list of lines kept compactly: their UTF-8 bytes in a few large blocks and a
// small record per line, so that a run's per-file log costs little more than its text.
// Lines are read back as wxString (made when asked) or as their UTF-8 bytes.
class TextLines {
public:
    using Iterator = IndexIterator<TextLines, wxString>;

    TextLines() = default;
    TextLines(const std::vector<wxString>& lines);  // NOLINT: lists of texts convert freely
    TextLines(std::initializer_list<wxString> lines);

    void push_back(const wxString& line);
    std::size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    wxString operator[](std::size_t index) const;
    std::string_view Utf8(std::size_t index) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    std::vector<wxString> ToVector() const;

private:
    struct Line {
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::vector<std::string> m_blocks;
    std::vector<Line> m_lines;
};
