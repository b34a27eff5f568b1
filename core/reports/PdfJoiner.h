#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Joins documents written by cairo's PDF surface (one cross-reference table, one flat page
// tree) into one document: every object of every source is copied with its number moved
// past those of the sources copied before it, stream bytes as they are; one new page tree
// holds the pages in the order asked for, and the first source's document information
// (title, author, creator) is the result's unless another source is named for it. Fonts and
// pictures stay with the pages of their source.
//
// Sources may be copied as they come (CopySources), to a scratch file of the joiner's, so that
// Write has only the rest and the page tree left; a copied source's file is no longer read.
// Memory is bounded by the largest source's object table: objects are copied one after
// another through a buffer (their text between references in runs of bytes), and the
// result's object table goes to a scratch file, gathered in runs of consecutive numbers.
class PdfJoiner {
public:
    using Sink = std::function<bool(const char* data, std::size_t size)>;

    PdfJoiner();
    ~PdfJoiner();
    PdfJoiner(const PdfJoiner&) = delete;
    PdfJoiner& operator=(const PdfJoiner&) = delete;

    // A source document open for reading; it stays the caller's, and is read until it is
    // copied. False, with the reason in Error(), when it is not a document of the kind this
    // joiner reads. Sources are numbered from 0 in the order they are added.
    bool AddSource(std::FILE* file);
    // Copies the objects of the sources added and not copied yet; their files may be closed
    // then. False when a source cannot be read or the scratch file cannot be written.
    bool CopySources();
    // The joined document goes to `sink` from the first source copied on, instead of through a
    // scratch file; Write then writes the rest there. Before anything is copied.
    void StreamTo(Sink sink) { m_stream = std::move(sink); }
    std::size_t Sources() const { return m_sources.size(); }
    // The joined document's information is that of source `source`.
    void TakeInformation(std::size_t source) { m_information = source; }
    // The next `count` pages of source `source` (counted from its first page) come next.
    void TakePages(std::size_t source, int count);
    // Writes the joined document to `sink` (the rest of it to StreamTo's sink). False when a source cannot be read, the pages
    // asked for do not match the sources' pages, or the sink fails.
    bool Write(const Sink& sink);
    const std::string& Error() const { return m_error; }

private:
    struct Source {
        std::FILE* file = nullptr;
        std::vector<std::uint64_t> offsets;  // by object number; 0 for a free entry
        std::uint64_t tableAt = 0;           // where the object table starts
        std::uint32_t root = 0;
        std::uint32_t info = 0;
        std::uint32_t pagesRoot = 0;
        std::vector<std::uint32_t> pages;  // page objects in order
        std::uint32_t base = 0;            // once copied, its object n is the result's base + n - 1
        std::size_t taken = 0;             // pages handed out so far
    };
    struct Run {
        std::size_t source;
        int count;
    };
    class Output;
    class Reader;

    bool Fail(const std::string& error);
    bool ReadTable(Source& source);
    bool ReadDictionaryText(Source& source, std::uint32_t number, std::string& text);
    bool Copy(Source& source);
    bool CopyObject(Source& source, std::uint32_t number, std::uint64_t end, Reader& reader, Output& out);

    std::vector<Source> m_sources;
    std::size_t m_copied = 0;  // sources [0, m_copied) are in m_out
    std::unique_ptr<Output> m_out;
    Sink m_stream;
    std::uint32_t m_next = 0;  // the next copied object's number
    std::size_t m_information = 0;
    std::vector<Run> m_runs;
    std::string m_error;
    std::string m_text;  // the object being copied, a piece at a time
};
