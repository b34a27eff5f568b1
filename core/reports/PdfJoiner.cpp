#include "core/reports/PdfJoiner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kCopyBytes = 1 << 16;
constexpr long kTailBytes = 1024;                        // where "startxref" is looked for
constexpr std::size_t kLongestDictionary = 64u << 20;  // a text object longer than this is refused
// The joined page tree and catalog come first, so that sources can be copied before their
// count is known.
constexpr std::uint32_t kPagesRoot = 1;
constexpr std::uint32_t kCatalog = 2;

// The PDF syntax's white space and delimiters, by byte.
enum : unsigned char { kOther, kWhite, kDelimiter };
constexpr auto kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (const unsigned char c : {'\0', '\t', '\n', '\f', '\r', ' '})
        classes[c] = kWhite;
    for (const unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
        classes[c] = kDelimiter;
    return classes;
}();

bool IsWhite(int c)
{
    return kClasses[static_cast<unsigned char>(c)] == kWhite;
}

bool IsDelimiter(int c)
{
    return kClasses[static_cast<unsigned char>(c)] == kDelimiter;
}

// The first "N G R" after `key` in `text`: N, or 0 when there is none.
std::uint32_t ReferenceAfter(const std::string& text, const char* key)
{
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return 0;
    unsigned long number = 0;
    unsigned long generation = 0;
    char r = 0;
    if (std::sscanf(text.c_str() + at + std::strlen(key), " %lu %lu %c", &number, &generation, &r) != 3 || r != 'R')
        return 0;
    return static_cast<std::uint32_t>(number);
}

}  // namespace

// Reads a source through a buffer, keeping track of the position.
class PdfJoiner::Reader {
public:
    explicit Reader(std::FILE* file) : m_file(file) {}
    bool Seek(std::uint64_t offset)
    {
        m_position = offset;
        m_at = m_end = 0;
        return std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0;
    }
    // Moves forward by reading when the place is near, else by seeking.
    bool MoveTo(std::uint64_t offset)
    {
        if (offset >= m_position && offset - m_position <= m_end - m_at) {
            m_at += offset - m_position;
            m_position = offset;
            return true;
        }
        return Seek(offset);
    }
    int Get()
    {
        if (m_at == m_end && !Fill())
            return -1;
        ++m_position;
        return static_cast<unsigned char>(m_buffer[m_at++]);
    }
    int Peek()
    {
        if (m_at == m_end && !Fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_at]);
    }
    std::uint64_t Position() const { return m_position; }
    // Appends the next `count` bytes to `into`; false when the file ends before.
    bool Read(std::uint64_t count, std::string& into)
    {
        return Copy(count, [&into](const char* data, std::size_t size) {
            into.append(data, size);
            return true;
        });
    }
    // Hands the next `count` bytes to `sink` in pieces; false when the file ends before.
    template <typename Sink>
    bool Copy(std::uint64_t count, Sink&& sink)
    {
        while (count > 0) {
            if (m_at == m_end && !Fill())
                return false;
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_end - m_at));
            if (!sink(m_buffer + m_at, piece))
                return false;
            m_at += piece;
            m_position += piece;
            count -= piece;
        }
        return true;
    }

private:
    bool Fill()
    {
        m_at = 0;
        m_end = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
        return m_end > 0;
    }

    std::FILE* m_file;
    char m_buffer[kCopyBytes] = {};
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    std::uint64_t m_position = 0;
};

// The joined document on its way, through a buffer: to a scratch file until the sink is
// known, then to the sink after the scratch file's bytes. The object table goes to another
// scratch file, one entry per object at its number's place.
class PdfJoiner::Output {
public:
    // Straight to `sink` when it is given.
    explicit Output(const Sink* sink) : m_sink(sink), m_spool(sink ? nullptr : std::tmpfile()), m_table(std::tmpfile())
    {
        m_buffer.reserve(kCopyBytes);
        m_entries.reserve(kEntriesHeld);
    }
    ~Output()
    {
        if (m_spool)
            std::fclose(m_spool);
        if (m_table)
            std::fclose(m_table);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool Ok() const { return (m_spool || m_sink) && m_table && m_ok; }
    // What was written so far goes to `sink`, and from now on what is written.
    bool Redirect(const Sink& sink)
    {
        if (m_sink == &sink)
            return Flush();
        if (!Flush() || !m_spool || std::fflush(m_spool) != 0 || std::fseek(m_spool, 0, SEEK_SET) != 0)
            return m_ok = false;
        m_sink = &sink;
        std::vector<char> piece(kCopyBytes);
        while (const std::size_t got = std::fread(piece.data(), 1, piece.size(), m_spool))
            if (!sink(piece.data(), got))
                return m_ok = false;
        if (std::ferror(m_spool))
            return m_ok = false;
        std::fclose(m_spool);
        m_spool = nullptr;
        return true;
    }
    bool Write(const char* data, std::size_t size)
    {
        if (!m_ok)
            return false;
        m_position += size;
        if (m_buffer.size() + size > kCopyBytes) {
            if (!Flush())
                return false;
            if (size >= kCopyBytes)
                return m_ok = Emit(data, size);
        }
        m_buffer.append(data, size);
        return true;
    }
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Starts object `number`; objects may come in any order, each once, 1 to the last.
    bool BeginObject(std::uint32_t number)
    {
        if (m_entries.size() == kEntriesHeld && !WriteEntries())
            return m_ok = false;
        m_entries.push_back({number, m_position});
        m_objects = std::max(m_objects, number);
        char head[24];
        const int length = std::snprintf(head, sizeof head, "%lu 0 obj\n", static_cast<unsigned long>(number));
        return Write(head, static_cast<std::size_t>(length));
    }
    // The object table (the free head entry and one per object), the trailer and the end.
    bool Finish(std::uint32_t root, std::uint32_t info)
    {
        const std::uint64_t tableAt = m_position;
        if (!Write("xref\n0 " + std::to_string(m_objects + 1) + "\n0000000000 65535 f \n"))
            return false;
        if (!WriteEntries() || std::fflush(m_table) != 0 || std::fseek(m_table, 0, SEEK_SET) != 0)
            return m_ok = false;
        char piece[kCopyBytes];
        while (const std::size_t got = std::fread(piece, 1, sizeof piece, m_table))
            if (!Write(piece, got))
                return false;
        if (std::ferror(m_table))
            return m_ok = false;
        std::string trailer = "trailer\n<< /Size " + std::to_string(m_objects + 1) + "\n   /Root " +
                              std::to_string(root) + " 0 R\n";
        if (info)
            trailer += "   /Info " + std::to_string(info) + " 0 R\n";
        trailer += ">>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n";
        return Write(trailer) && Flush();
    }

private:
    struct Entry {
        std::uint32_t number;
        std::uint64_t offset;
    };
    // Table entries are gathered and written in runs of consecutive numbers: objects come
    // mostly in order, one source's after another.
    static constexpr std::size_t kEntriesHeld = 1 << 15;

    bool WriteEntries()
    {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return a.number < b.number; });
        std::string run;
        std::uint32_t runFirst = 0;
        auto writeRun = [&] {
            const bool ok = run.empty() ||
                            (std::fseek(m_table, static_cast<long>(runFirst - 1) * 20, SEEK_SET) == 0 &&
                             std::fwrite(run.data(), 1, run.size(), m_table) == run.size());
            run.clear();
            return ok;
        };
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (i == 0 || m_entries[i].number != m_entries[i - 1].number + 1) {
                if (!writeRun())
                    return false;
                runFirst = m_entries[i].number;
            }
            char entry[32];
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(m_entries[i].offset));
            run.append(entry, 20);
        }
        m_entries.clear();
        return writeRun();
    }

    bool Emit(const char* data, std::size_t size)
    {
        if (m_sink)
            return (*m_sink)(data, size);
        return m_spool && std::fwrite(data, 1, size, m_spool) == size;
    }
    bool Flush()
    {
        if (m_ok && !m_buffer.empty())
            m_ok = Emit(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return m_ok;
    }

    const Sink* m_sink = nullptr;
    std::FILE* m_spool;
    std::FILE* m_table;
    std::string m_buffer;
    std::uint64_t m_position = 0;
    std::uint32_t m_objects = 0;
    std::vector<Entry> m_entries;
    bool m_ok = true;
};

PdfJoiner::PdfJoiner() = default;
PdfJoiner::~PdfJoiner() = default;

bool PdfJoiner::Fail(const std::string& error)
{
    if (m_error.empty())
        m_error = error;
    return false;
}

bool PdfJoiner::AddSource(std::FILE* file)
{
    Source source;
    source.file = file;
    if (!ReadTable(source))
        return false;
    std::string catalog;
    if (!ReadDictionaryText(source, source.root, catalog))
        return false;
    source.pagesRoot = ReferenceAfter(catalog, "/Pages");
    std::string pages;
    if (!source.pagesRoot || !ReadDictionaryText(source, source.pagesRoot, pages))
        return Fail("The document has no page tree.");
    const std::size_t kids = pages.find("/Kids");
    const std::size_t open = pages.find('[', kids);
    const std::size_t close = pages.find(']', open);
    if (kids == std::string::npos || open == std::string::npos || close == std::string::npos)
        return Fail("The page tree has no pages.");
    const char* at = pages.c_str() + open + 1;
    const char* end = pages.c_str() + close;
    unsigned long number = 0;
    unsigned long generation = 0;
    int used = 0;
    while (at < end && std::sscanf(at, " %lu %lu R%n", &number, &generation, &used) == 2 && used > 0) {
        if (number == 0 || number >= source.offsets.size() || source.offsets[number] == 0)
            return Fail("The page tree names a missing page.");
        source.pages.push_back(static_cast<std::uint32_t>(number));
        at += used;
        used = 0;
    }
    unsigned long count = 0;
    const std::size_t countAt = pages.find("/Count");
    if (countAt == std::string::npos || std::sscanf(pages.c_str() + countAt + 6, " %lu", &count) != 1 ||
        count != source.pages.size())
        return Fail("The page tree is not one flat list of pages.");
    m_sources.push_back(std::move(source));
    return true;
}

void PdfJoiner::TakePages(std::size_t source, int count)
{
    if (count > 0)
        m_runs.push_back({source, count});
}

bool PdfJoiner::ReadTable(Source& source)
{
    std::FILE* file = source.file;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return Fail("The document cannot be read.");
    const long size = std::ftell(file);
    const long tailAt = std::max(0L, size - kTailBytes);
    std::string tail(static_cast<std::size_t>(size - tailAt), '\0');
    if (size <= 0 || std::fseek(file, tailAt, SEEK_SET) != 0 ||
        std::fread(tail.data(), 1, tail.size(), file) != tail.size())
        return Fail("The document cannot be read.");
    const std::size_t startAt = tail.rfind("startxref");
    unsigned long long tableAt = 0;
    if (startAt == std::string::npos || std::sscanf(tail.c_str() + startAt + 9, " %llu", &tableAt) != 1 ||
        tableAt >= static_cast<unsigned long long>(size) || std::fseek(file, static_cast<long>(tableAt), SEEK_SET) != 0)
        return Fail("The document has no object table.");
    char line[256];
    if (!std::fgets(line, sizeof line, file) || std::strncmp(line, "xref", 4) != 0)
        return Fail("The document's object table is not a plain table.");
    for (;;) {
        if (!std::fgets(line, sizeof line, file))
            return Fail("The document's object table ends early.");
        if (std::strncmp(line, "trailer", 7) == 0)
            break;
        unsigned long first = 0;
        unsigned long count = 0;
        if (std::sscanf(line, "%lu %lu", &first, &count) != 2 || first + count > (1ul << 24))
            return Fail("The document's object table is damaged.");
        if (source.offsets.size() < first + count)
            source.offsets.resize(first + count, 0);
        for (unsigned long i = 0; i < count; ++i) {
            char entry[21];
            if (std::fread(entry, 1, 20, file) != 20)
                return Fail("The document's object table ends early.");
            entry[20] = '\0';
            unsigned long long offset = 0;
            unsigned long generation = 0;
            char kind = 0;
            if (std::sscanf(entry, "%llu %lu %c", &offset, &generation, &kind) != 3)
                return Fail("The document's object table is damaged.");
            source.offsets[first + i] = kind == 'n' ? offset : 0;
        }
    }
    std::string trailer;
    for (int c; trailer.size() < 4096 && (c = std::fgetc(file)) != EOF;)
        trailer += static_cast<char>(c);
    source.root = ReferenceAfter(trailer, "/Root");
    source.info = ReferenceAfter(trailer, "/Info");
    if (source.offsets.size() < 2 || !source.root || source.root >= source.offsets.size() ||
        source.info >= source.offsets.size())
        return Fail("The document's trailer is damaged.");
    source.tableAt = tableAt;
    return true;
}

// The text of an object that holds no stream, up to its end.
bool PdfJoiner::ReadDictionaryText(Source& source, std::uint32_t number, std::string& text)
{
    if (number == 0 || number >= source.offsets.size() || source.offsets[number] == 0 ||
        std::fseek(source.file, static_cast<long>(source.offsets[number]), SEEK_SET) != 0)
        return Fail("The document names a missing object.");
    text.clear();
    char piece[4096];
    while (text.find("endobj") == std::string::npos) {
        const std::size_t got = std::fread(piece, 1, sizeof piece, source.file);
        if (got == 0 || text.size() > kLongestDictionary)
            return Fail("An object of the document has no end.");
        text.append(piece, got);
    }
    text.resize(text.find("endobj"));
    return true;
}

bool PdfJoiner::CopyObject(Source& source, std::uint32_t number, std::uint64_t end, Reader& reader, Output& out)
{
    const std::uint64_t offset = source.offsets[number];
    if (!reader.MoveTo(offset))
        return Fail("The document cannot be read.");
    // The object's text goes through `text` a piece at a time; `dropped` bytes of it were
    // written (or left behind) already. Runs of bytes between references are written as
    // they stand.
    std::string& text = m_text;
    text.clear();
    std::uint64_t dropped = 0;
    std::size_t flushed = 0;  // what lies before this is written
    int numbers = 0;          // up to two numbers are kept until it is known whether an R follows them
    std::size_t firstAt = 0;
    std::size_t secondAt = 0;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::size_t tokenAt = 0;
    // Makes byte `at` of the text readable; false at the object's end (or the file's).
    auto has = [&](std::size_t& at) {
        if (at < text.size())
            return true;
        const std::uint64_t left = end - offset - dropped - text.size();
        if (left == 0)
            return false;
        // What is written and not kept for a reference goes before the next piece comes.
        const std::size_t keep = numbers > 0 ? std::min(firstAt, tokenAt) : tokenAt;
        if (keep > flushed && !out.Write(text.data() + flushed, keep - flushed))
            return false;
        text.erase(0, keep);
        dropped += keep;
        flushed = 0;
        firstAt -= std::min(firstAt, keep);
        secondAt -= std::min(secondAt, keep);
        tokenAt -= keep;
        at -= keep;
        return reader.Read(std::min<std::uint64_t>(left, kCopyBytes), text) && at < text.size();
    };
    // "N G obj"
    std::size_t at = 0;
    while (at < 64 && has(at) && !(at >= 2 && text.compare(at - 2, 3, "obj") == 0))
        ++at;
    std::size_t digit = 0;
    while (digit < at && IsWhite(text[digit]))
        ++digit;
    std::uint64_t found = 0;
    const std::size_t digits = digit;
    for (; digit < at && text[digit] >= '0' && text[digit] <= '9' && found <= number; ++digit)
        found = found * 10 + static_cast<std::uint64_t>(text[digit] - '0');
    if (at >= 64 || at >= text.size() || digit == digits || found != number)
        return Fail("An object of the document is not where its table says.");
    flushed = ++at;

    const std::string pagesRoot = std::to_string(kPagesRoot);
    auto isName = [&](std::size_t& i) { return has(i) && kClasses[static_cast<unsigned char>(text[i])] == kOther; };
    for (;;) {
        tokenAt = at;
        if (!has(at))
            return Fail(out.Ok() ? "An object of the document has no end." : "The joined document cannot be written.");
        const char c = text[at++];
        if (IsWhite(c))
            continue;
        if (c == '(') {
            for (int depth = 1; depth > 0; ++at) {
                if (!has(at))
                    return Fail("A text of the document has no end.");
                if (text[at] == '\\') {
                    ++at;
                    if (!has(at))
                        return Fail("A text of the document has no end.");
                } else if (text[at] == '(') {
                    ++depth;
                } else if (text[at] == ')') {
                    --depth;
                }
            }
        } else if (c == '<' || c == '>') {
            if (has(at) && text[at] == c) {
                ++at;
            } else if (c == '<') {
                while (has(at) && text[at] != '>')
                    ++at;
                if (!has(at))
                    return Fail("A text of the document has no end.");
                ++at;
            }
        } else if (c == '%') {
            while (has(at) && text[at] != '\n' && text[at] != '\r')
                ++at;
        } else if (c == '/' || !IsDelimiter(c)) {
            while (isName(at))
                ++at;
        }
        const std::string_view token(text.data() + tokenAt, at - tokenAt);

        if (token.size() < 11 && std::all_of(token.begin(), token.end(), [](char d) { return d >= '0' && d <= '9'; })) {
            std::uint64_t value = 0;
            for (const char d : token)
                value = value * 10 + static_cast<std::uint64_t>(d - '0');
            if (numbers == 2) {
                firstAt = secondAt;
                first = second;
            } else if (numbers == 1) {
                numbers = 2;
            } else {
                firstAt = tokenAt;
                first = value;
                numbers = 1;
                continue;
            }
            secondAt = tokenAt;
            second = value;
            continue;
        }
        if (token == "R" && numbers == 2) {
            // References "N G R" are renumbered.
            if (first != source.pagesRoot && (first == 0 || first >= source.offsets.size()))
                return Fail("The document names a missing object.");
            const std::string renumbered =
                (first == source.pagesRoot ? pagesRoot : std::to_string(source.base + first - 1)) + " 0 R";
            if (!out.Write(text.data() + flushed, firstAt - flushed) || !out.Write(renumbered))
                return Fail("The joined document cannot be written.");
            flushed = at;
            numbers = 0;
            continue;
        }
        numbers = 0;
        if (token == "endobj") {
            if (!out.Write(text.data() + flushed, at - flushed) || !out.Write("\n", 1))
                return Fail("The joined document cannot be written.");
            return true;
        }
        if (token == "stream") {
            // The stream's bytes and the object's end, as they are.
            if (!out.Write(text.data() + flushed, text.size() - flushed))
                return Fail("The joined document cannot be written.");
            const std::uint64_t rest = end - offset - dropped - text.size();
            if (!reader.Copy(rest, [&out](const char* data, std::size_t size) { return out.Write(data, size); }))
                return Fail(out.Ok() ? "A stream of the document ends early." : "The joined document cannot be written.");
            return true;
        }
    }
}

bool PdfJoiner::CopySources()
{
    if (!m_out) {
        if (m_copied == m_sources.size())
            return true;
        m_out = std::make_unique<Output>(m_stream ? &m_stream : nullptr);
        if (!m_out->Ok())
            return Fail("No scratch file for the joined document.");
        // The first source's first line names the version.
        std::string version = "%PDF-1.5";
        if (std::fseek(m_sources[0].file, 0, SEEK_SET) == 0) {
            char line[32] = {};
            if (std::fgets(line, sizeof line, m_sources[0].file) && std::strncmp(line, "%PDF-", 5) == 0)
                version.assign(line, std::strcspn(line, "\r\n"));
        }
        if (!m_out->Write(version + "\n%\xb5\xed\xae\xfb\n"))
            return Fail("The joined document cannot be written.");
        m_next = kCatalog + 1;
    }
    for (; m_copied < m_sources.size(); ++m_copied)
        if (!Copy(m_sources[m_copied]))
            return false;
    return true;
}

bool PdfJoiner::Copy(Source& source)
{
    Output& out = *m_out;
    source.base = m_next;
    m_next += static_cast<std::uint32_t>(source.offsets.size() - 1);  // objects 1 to size - 1
    // Copied in the order they lie in the file, each ending where the next one starts
    // (the last one at the table).
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    order.reserve(source.offsets.size());
    for (std::uint32_t n = 1; n < source.offsets.size(); ++n)
        order.emplace_back(source.offsets[n] ? source.offsets[n] : UINT64_MAX, n);
    std::sort(order.begin(), order.end());
    Reader reader(source.file);
    if (!reader.Seek(0))
        return Fail("The document cannot be read.");
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint32_t n = order[i].second;
        if (!out.BeginObject(source.base + n - 1))
            return Fail("The joined document cannot be written.");
        // The sources' catalogs and page trees give way to the joined document's own.
        if (n == source.root || n == source.pagesRoot || source.offsets[n] == 0) {
            if (!out.Write("null\nendobj\n"))
                return Fail("The joined document cannot be written.");
            continue;
        }
        const std::uint64_t end =
            i + 1 < order.size() && order[i + 1].first != UINT64_MAX ? order[i + 1].first : source.tableAt;
        if (end <= source.offsets[n] || !CopyObject(source, n, end, reader, out))
            return Fail("An object of the document cannot be copied.");
    }
    source.file = nullptr;
    source.offsets = {};
    return true;
}

bool PdfJoiner::Write(const Sink& sink)
{
    if (m_sources.empty())
        return Fail("Nothing to join.");
    if (m_information >= m_sources.size())
        return Fail("The information of a missing document was asked for.");
    std::vector<std::size_t> wanted(m_sources.size(), 0);
    for (const Run& run : m_runs) {
        if (run.source >= m_sources.size())
            return Fail("Pages of a missing document were asked for.");
        wanted[run.source] += static_cast<std::size_t>(run.count);
    }
    for (std::size_t i = 0; i < m_sources.size(); ++i)
        if (wanted[i] != m_sources[i].pages.size() || m_sources[i].taken != 0)
            return Fail("The pages asked for are not the documents' pages.");
    if (!CopySources())
        return false;
    Output& out = *m_out;
    if (!out.Redirect(m_stream ? m_stream : sink) || !out.BeginObject(kPagesRoot) || !out.Write("<< /Type /Pages\n   /Kids ["))
        return Fail("The joined document cannot be written.");
    std::size_t count = 0;
    std::string kids;
    for (const Run& run : m_runs) {
        Source& source = m_sources[run.source];
        for (int i = 0; i < run.count; ++i, ++count) {
            kids += ' ' + std::to_string(source.base + source.pages[source.taken++] - 1) + " 0 R";
            if (kids.size() > kCopyBytes / 2 && !out.Write(kids))
                return Fail("The joined document cannot be written.");
            if (kids.size() > kCopyBytes / 2)
                kids.clear();
        }
    }
    kids += " ]\n   /Count " + std::to_string(count) + "\n>>\nendobj\n";
    if (!out.Write(kids) || !out.BeginObject(kCatalog) ||
        !out.Write("<< /Type /Catalog\n   /Pages " + std::to_string(kPagesRoot) + " 0 R\n>>\nendobj\n"))
        return Fail("The joined document cannot be written.");
    const Source& information = m_sources[m_information];
    if (!out.Finish(kCatalog, information.info ? information.base + information.info - 1 : 0))
        return Fail("The joined document cannot be written.");
    return true;
}
