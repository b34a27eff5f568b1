#include "core/common/TextLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/common/PositionedIo.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"

namespace {

// Each line is stored as its length, then its bytes.
using LengthField = std::uint32_t;

}  // namespace

// Append-only; copies of a list share it, each knowing only the blocks it wrote or copied.
struct TextLines::SpillFile {
    int fd = -1;
    std::uint64_t end = 0;
    std::mutex lock;

    ~SpillFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// ---- Reader

namespace {

// A written block is read back through a window of this size (more for a longer line),
// so that readers on several threads hold little each.
constexpr std::size_t kReadWindowBytes = 64 << 10;

}  // namespace

TextLines::Reader::Reader(const TextLines& lines, std::size_t first) : m_lines(&lines), m_block(lines.m_blocks.size())
{
    Seek(first);
}

bool TextLines::Reader::Load(std::size_t index)
{
    m_block = index;
    m_at = 0;
    m_base = 0;
    m_lastLine = SIZE_MAX;
    const Block& block = m_lines->m_blocks[index];
    if (!block.written) {
        m_data = block.data;
        return true;
    }
    m_data = {};  // read a window at a time by Ensure
    return true;
}

bool TextLines::Reader::Ensure(std::size_t bytes)
{
    if (m_at + bytes <= m_data.size())
        return true;
    const Block& block = m_lines->m_blocks[m_block];
    const std::size_t from = m_base + m_at;
    if (!block.written || from + bytes > block.bytes)
        return false;
    // The window moves on to start at the read position.
    const std::size_t length = std::min(block.bytes - from, std::max(kReadWindowBytes, bytes));
    m_buffer.resize(length);
    if (m_buffer.capacity() > 2 * std::max(kReadWindowBytes, length))
        m_buffer.shrink_to_fit();  // after a line far longer than the window
    m_base = from;
    m_at = 0;
    m_lastLine = SIZE_MAX;
    if (!ReadExactly(m_lines->m_file->fd, m_buffer.data(), length, block.offset + from)) {
        m_data = {};
        return false;
    }
    m_data = m_buffer;
    return true;
}

void TextLines::Reader::Seek(std::size_t line)
{
    m_line = line;
    const std::vector<Block>& blocks = m_lines->m_blocks;
    if (line >= m_lines->m_count)
        return;
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), line,
                                        [](std::size_t wanted, const Block& b) { return wanted < b.firstLine; });
    const auto index = static_cast<std::size_t>(after - blocks.begin()) - 1;
    if (index == m_block && m_base == 0)
        m_at = 0;
    else
        Load(index);
    for (std::size_t skip = line - blocks[index].firstLine; skip > 0 && Ensure(sizeof(LengthField)); --skip) {
        LengthField length = 0;
        std::memcpy(&length, m_data.data() + m_at, sizeof length);
        m_at += sizeof length;
        // Skipped bytes past the window are not read: the next window starts after them.
        const std::size_t inWindow = std::min<std::size_t>(length, m_data.size() - m_at);
        m_at += inWindow;
        if (inWindow < length) {
            m_base += m_at + (length - inWindow);
            m_at = 0;
            m_data = {};
        }
    }
}

bool TextLines::Reader::Next(std::string_view& line)
{
    if (m_line >= m_lines->m_count)
        return false;
    const std::vector<Block>& blocks = m_lines->m_blocks;
    if (m_block >= blocks.size() || m_line >= blocks[m_block].firstLine + blocks[m_block].lines)
        Load(m_block >= blocks.size() ? 0 : m_block + 1);
    m_lastLine = SIZE_MAX;
    LengthField length = 0;
    if (!Ensure(sizeof length)) {
        m_lastLine = m_line++;
        line = m_last = {};
        return true;
    }
    std::memcpy(&length, m_data.data() + m_at, sizeof length);
    m_at += sizeof length;
    if (!Ensure(length)) {
        m_lastLine = m_line++;
        line = m_last = {};
        return true;
    }
    line = m_data.substr(m_at, length);
    m_at += line.size();
    m_last = line;
    m_lastLine = m_line++;
    return true;
}

// ---- TextLines

TextLines::TextLines(std::size_t blockBytes) : m_blockBytes(std::max<std::size_t>(blockBytes, 1)) {}

TextLines::TextLines(const std::vector<wxString>& lines) : TextLines()
{
    for (const wxString& line : lines)
        push_back(line);
}

TextLines::TextLines(std::initializer_list<wxString> lines) : TextLines()
{
    for (const wxString& line : lines)
        push_back(line);
}

TextLines::TextLines(const TextLines& other)
    : m_blockBytes(other.m_blockBytes),
      m_count(other.m_count),
      m_blocks(other.m_blocks),
      m_file(other.m_file),
      m_noFile(other.m_noFile)
{
}

TextLines& TextLines::operator=(const TextLines& other)
{
    if (this != &other) {
        TextLines copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TextLines::TextLines(TextLines&& other) noexcept
    : m_blockBytes(other.m_blockBytes),
      m_count(other.m_count),
      m_blocks(std::move(other.m_blocks)),
      m_file(std::move(other.m_file)),
      m_noFile(other.m_noFile)
{
    other.m_count = 0;
    other.m_blocks.clear();
    other.m_cursor.reset();
}

TextLines& TextLines::operator=(TextLines&& other) noexcept
{
    if (this != &other) {
        m_blockBytes = other.m_blockBytes;
        m_count = other.m_count;
        m_blocks = std::move(other.m_blocks);
        m_file = std::move(other.m_file);
        m_noFile = other.m_noFile;
        m_cursor.reset();
        other.m_count = 0;
        other.m_blocks.clear();
        other.m_cursor.reset();
    }
    return *this;
}

TextLines::~TextLines() = default;

void TextLines::Spill(Block& block)
{
    if (m_noFile || block.written)
        return;
    if (!m_file) {
        const wxString folder = GetHarbellTempFolder();
        const int fd = PrepareOwnFolder(folder)
                           ? ::open(ToFsBytes(folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)
                           : -1;
        if (fd < 0) {
            m_noFile = true;  // no unnamed file there: the lines stay in memory
            return;
        }
        m_file = std::make_shared<SpillFile>();
        m_file->fd = fd;
    }
    std::lock_guard<std::mutex> guard(m_file->lock);
    if (!WriteExactly(m_file->fd, block.data.data(), block.data.size(), m_file->end))
        return;  // kept in memory; the next block tries again
    block.offset = m_file->end;
    block.written = true;
    m_file->end += block.data.size();
    std::string().swap(block.data);
}

void TextLines::push_back(const wxString& line)
{
    m_cursor.reset();  // it may look into the block that grows or is written now
    // ASCII text is its own UTF-8: copied a character a byte, without converting it whole.
    const wchar_t* const wide = line.wc_str();
    const std::size_t wideLength = line.length();
    const bool ascii = std::all_of(wide, wide + wideLength,
                                   [](wchar_t c) { return static_cast<std::uint32_t>(c) < 0x80; });
    wxScopedCharBuffer bytes;
    if (!ascii)
        bytes = line.utf8_str();
    const LengthField length = static_cast<LengthField>(ascii ? wideLength : bytes.length());
    const std::size_t needed = sizeof length + length;
    if (m_blocks.empty() || m_blocks.back().written || m_blocks.back().data.size() + needed > m_blockBytes) {
        if (!m_blocks.empty())
            Spill(m_blocks.back());
        Block next;
        next.firstLine = m_count;
        next.data.reserve(std::max(m_blockBytes, needed));
        m_blocks.push_back(std::move(next));
    }
    Block& block = m_blocks.back();
    block.data.append(reinterpret_cast<const char*>(&length), sizeof length);
    if (ascii) {
        const std::size_t at = block.data.size();
        block.data.resize(at + length);
        std::transform(wide, wide + length, block.data.begin() + static_cast<std::ptrdiff_t>(at),
                       [](wchar_t c) { return static_cast<char>(c); });
    } else {
        block.data.append(bytes.data(), length);
    }
    block.bytes = block.data.size();
    ++block.lines;
    ++m_count;
}

std::string TextLines::Utf8(std::size_t index) const
{
    std::lock_guard<std::mutex> guard(m_cursorLock);
    if (m_cursor && m_cursor->m_lastLine == index)
        return std::string(m_cursor->m_last);  // the same line again
    if (!m_cursor)
        m_cursor = std::make_unique<Reader>(*this, index);
    else if (m_cursor->Index() != index)
        m_cursor->Seek(index);
    std::string_view line;
    m_cursor->Next(line);
    return std::string(line);
}

wxString TextLines::operator[](std::size_t index) const
{
    const std::string bytes = Utf8(index);
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

std::vector<wxString> TextLines::ToVector() const
{
    std::vector<wxString> lines;
    lines.reserve(m_count);
    Reader reader(*this, 0);
    for (std::string_view line; reader.Next(line);)
        lines.push_back(wxString::FromUTF8(line.data(), line.size()));
    return lines;
}

std::size_t TextLines::BlocksInMemory() const
{
    return static_cast<std::size_t>(
        std::count_if(m_blocks.begin(), m_blocks.end(), [](const Block& block) { return !block.written; }));
}
