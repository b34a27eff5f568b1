#include "core/common/TextLines.h"

#include <algorithm>

namespace {

// Blocks are filled to this size; a longer line gets a block of its own.
constexpr std::size_t kBlockBytes = 1 << 20;

}  // namespace

TextLines::TextLines(const std::vector<wxString>& lines)
{
    m_lines.reserve(lines.size());
    for (const wxString& line : lines)
        push_back(line);
}

TextLines::TextLines(std::initializer_list<wxString> lines)
{
    for (const wxString& line : lines)
        push_back(line);
}

void TextLines::push_back(const wxString& line)
{
    const wxScopedCharBuffer bytes = line.utf8_str();
    const std::size_t length = bytes.length();
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < length) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockBytes, length));
    }
    std::string& block = m_blocks.back();
    m_lines.push_back({static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size()),
                       static_cast<std::uint32_t>(length)});
    block.append(bytes.data(), length);
}

std::string_view TextLines::Utf8(std::size_t index) const
{
    const Line& line = m_lines[index];
    return std::string_view(m_blocks[line.block]).substr(line.offset, line.length);
}

wxString TextLines::operator[](std::size_t index) const
{
    const std::string_view bytes = Utf8(index);
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

std::vector<wxString> TextLines::ToVector() const
{
    return std::vector<wxString>(begin(), end());
}
