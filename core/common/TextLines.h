#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "core/common/IndexIterator.h"

// A long list of lines kept with bounded memory: their UTF-8 bytes go into blocks, and
// every full block is written to an unnamed file in Harbell's temp folder (0600, gone
// when the last copy closes it), so a run's per-file log costs memory for one block and
// a few bytes per block, whatever its length. Where no such file can be made or written,
// blocks stay in memory and nothing is lost.
//
// Lines are read back as wxString (made when asked) or as their UTF-8 bytes. Reading in
// order is cheap (each block is read once); reading one line far from the last one read
// scans its block. Copies share the written blocks and may both grow afterwards.
// Threads: the const methods may run on several threads at once; a Reader serves one.
class TextLines {
public:
    using Iterator = IndexIterator<TextLines, wxString>;
    static constexpr std::size_t kDefaultBlockBytes = 1 << 20;

    // Reads the lines in order from `first`, one block at a time.
    class Reader {
    public:
        Reader(const TextLines& lines, std::size_t first);
        // The next line, valid until the next call; false after the last line (or when a
        // written block cannot be read back, which leaves the remaining lines empty).
        bool Next(std::string_view& line);
        std::size_t Index() const { return m_line; }

    private:
        friend class TextLines;
        void Seek(std::size_t line);
        bool Load(std::size_t block);
        // Makes `bytes` bytes from the read position readable; false past the block's end
        // or when a written block cannot be read back.
        bool Ensure(std::size_t bytes);

        const TextLines* m_lines;
        std::size_t m_block = 0;      // loaded block, or m_lines->m_blocks.size() when none
        std::size_t m_at = 0;         // read position in m_data
        std::size_t m_base = 0;       // where m_data begins in the block
        std::size_t m_line = 0;       // index of the line Next returns
        std::string m_buffer;         // a window of a written block read back
        std::string_view m_data;      // the loaded block's bytes, or the window of them
        std::string_view m_last;      // the line Next returned last, while its block is loaded
        std::size_t m_lastLine = SIZE_MAX;
    };

    TextLines() : TextLines(kDefaultBlockBytes) {}
    explicit TextLines(std::size_t blockBytes);  // smaller blocks for tests
    TextLines(const std::vector<wxString>& lines);  // NOLINT: lists of texts convert freely
    TextLines(std::initializer_list<wxString> lines);
    TextLines(const TextLines& other);
    TextLines& operator=(const TextLines& other);
    TextLines(TextLines&& other) noexcept;
    TextLines& operator=(TextLines&& other) noexcept;
    ~TextLines();

    void push_back(const wxString& line);
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    wxString operator[](std::size_t index) const;
    std::string Utf8(std::size_t index) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    std::vector<wxString> ToVector() const;
    std::size_t BlocksInMemory() const;  // tests

private:
    struct SpillFile;
    struct Block {
        std::size_t firstLine = 0;
        std::size_t lines = 0;
        std::uint64_t offset = 0;  // in the spill file, once written
        std::size_t bytes = 0;
        bool written = false;
        std::string data;          // the bytes while in memory
    };
    void Spill(Block& block);

    std::size_t m_blockBytes;
    std::size_t m_count = 0;
    std::vector<Block> m_blocks;
    std::shared_ptr<SpillFile> m_file;
    bool m_noFile = false;  // making the spill file failed once: stay in memory
    // Where the last operator[] left off, so that reading in order stays cheap.
    mutable std::mutex m_cursorLock;
    mutable std::unique_ptr<Reader> m_cursor;
};
