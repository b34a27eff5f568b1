#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/reports/PdfJoiner.h"
#include "tests/core/reports/ReportsTestSupport.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A document drawn by cairo with one line of text per page: "<name> page <n>".
fs::path DrawDocument(const fs::path& folder, const std::string& name, int pages)
{
    const fs::path path = folder / (name + ".pdf");
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 300, 200);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, ("Title of " + name).c_str());
    cairo_t* cr = cairo_create(surface);
    for (int page = 1; page <= pages; ++page) {
        cairo_move_to(cr, 20, 100);
        cairo_set_font_size(cr, 14);
        cairo_show_text(cr, (name + " page " + std::to_string(page)).c_str());
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return path;
}

// A hand-written document of one page whose object 5 is a text of `filler` bytes followed
// by an array of references to the small objects 10, 11, ... written in several ways,
// between texts, comments, names and numbers that look like references and are none;
// object 9 is a stream holding such look-alikes. `joinedBase` > 0 gives instead the text
// object 5 must have once joined with its objects moved to start at that number.
std::string ReferenceArray(std::size_t filler, int references, std::uint32_t joinedBase = 0)
{
    const bool joined = joinedBase > 0;
    auto ref = [&](int number, int form) {
        if (joined)
            return std::to_string(joinedBase + static_cast<std::uint32_t>(number) - 1) + " 0 R";
        const std::string n = std::to_string(number);
        const std::string forms[] = {n + " 0 R", n + "\n0\nR", n + "  0 \t R", n + " 00 R"};
        return forms[form % 4];
    };
    std::string text = "[ (" + std::string(filler, 'x') + " 6 0 R)";
    for (int k = 0; k < references; ++k) {
        text += ' ' + ref(10 + k, k);
        switch (k % 1000) {
        case 0: text += " (a text with 6 0 R, \\) and ( nested 7 0 R ) in it)"; break;
        case 250: text += " 12 34 " + ref(6, k); break;  // numbers before a reference
        case 500: text += " % a comment: 6 0 R\n"; break;
        case 750: text += " /R6 6 0 /Name 7"; break;  // the 7 comes before the next reference
        default: break;
        }
    }
    return text + " <48656c6c6f> << /Key " + ref(7, 1) + " >> ]";
}

std::string ReferenceDocument(std::size_t filler, int references)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 300 200 ] /Contents 4 0 R /Resources << >> "
        "/Extra 5 0 R /Look 9 0 R >>",
        "<< /Length 3 >>\nstream\nq Q\nendstream",
        ReferenceArray(filler, references),
        "(six)",
        "(seven)",
        "<< /Title (Reference document) >>",
        "<< /Length 11 >>\nstream\n6 0 R 7 0 R\nendstream",
    };
    for (int k = 0; k < references; ++k)
        objects.push_back("(" + std::to_string(10 + k) + ")");
    std::string pdf = "%PDF-1.5\n";
    std::string table = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        table += entry;
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t tableAt = pdf.size();
    return pdf + table + "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R /Info 8 0 R >>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n";
}

File Open(const fs::path& path)
{
    return File(std::fopen(path.c_str(), "rb"));
}

}  // namespace

// Pages of several documents come out in the order asked for, in one sound file with the
// first document's information.
TEST(PdfJoinerTest, PagesOfSeveralDocumentsComeOutInTheOrderAskedFor)
{
    TempDir temp;
    const File first = Open(DrawDocument(temp.Path(), "alpha", 3));
    const File second = Open(DrawDocument(temp.Path(), "beta", 2));
    PdfJoiner joiner;
    ASSERT_TRUE(joiner.AddSource(first.get())) << joiner.Error();
    ASSERT_TRUE(joiner.AddSource(second.get())) << joiner.Error();
    joiner.TakePages(0, 1);
    joiner.TakePages(1, 2);
    joiner.TakePages(0, 2);
    const fs::path joined = temp.Path() / "joined.pdf";
    {
        const File out(std::fopen(joined.c_str(), "wb"));
        ASSERT_TRUE(joiner.Write([&out](const char* data, std::size_t size) {
            return std::fwrite(data, 1, size, out.get()) == size;
        })) << joiner.Error();
    }
    const ToolResult check = RunTool({"qpdf", "--check", joined.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const ToolResult info = RunTool({"pdfinfo", joined.string()});
    EXPECT_NE(info.output.find("Title:           Title of alpha"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Pages:           5"), std::string::npos) << info.output;
    const ToolResult text = RunTool({"pdftotext", joined.string(), "-"});
    std::size_t at = 0;
    for (const char* page : {"alpha page 1", "beta page 1", "beta page 2", "alpha page 2", "alpha page 3"}) {
        const std::size_t found = text.output.find(page, at);
        ASSERT_NE(found, std::string::npos) << page << " missing or out of order in:\n" << text.output;
        at = found;
    }
}

// Sources copied as soon as they are added (their files closed then) or streamed to the sink
// as they are copied give the same document as sources joined when it is written, with the
// information of the source named for it.
TEST(PdfJoinerTest, SourcesCopiedAsTheyComeGiveTheSameDocument)
{
    TempDir temp;
    const std::vector<fs::path> paths = {DrawDocument(temp.Path(), "alpha", 2), DrawDocument(temp.Path(), "beta", 1),
                                         DrawDocument(temp.Path(), "gamma", 2)};
    enum class Mode { AtTheEnd, AsTheyCome, Streamed };
    std::string first;
    for (const Mode mode : {Mode::AtTheEnd, Mode::AsTheyCome, Mode::Streamed}) {
        SCOPED_TRACE(static_cast<int>(mode));
        PdfJoiner joiner;
        std::string joined;
        auto sink = [&joined](const char* data, std::size_t size) {
            joined.append(data, size);
            return true;
        };
        if (mode == Mode::Streamed)
            joiner.StreamTo(sink);
        std::vector<File> files;
        for (const fs::path& path : paths) {
            files.push_back(Open(path));
            ASSERT_TRUE(joiner.AddSource(files.back().get())) << joiner.Error();
            if (mode != Mode::AtTheEnd) {
                ASSERT_TRUE(joiner.CopySources()) << joiner.Error();
                files.back().reset();  // no longer read
            }
        }
        EXPECT_EQ(joiner.Sources(), 3u);
        joiner.TakeInformation(2);
        joiner.TakePages(2, 1);
        joiner.TakePages(0, 2);
        joiner.TakePages(1, 1);
        joiner.TakePages(2, 1);
        ASSERT_TRUE(joiner.Write(mode == Mode::Streamed ? [](const char*, std::size_t) { return false; }
                                                        : PdfJoiner::Sink(sink)))
            << joiner.Error();
        if (mode == Mode::AtTheEnd) {
            first = joined;
            const fs::path path = temp.Path() / "joined.pdf";
            WriteFile(path, joined);
            const ToolResult check = RunTool({"qpdf", "--check", path.string()});
            EXPECT_EQ(check.exitCode, 0) << check.output;
            const ToolResult info = RunTool({"pdfinfo", path.string()});
            EXPECT_NE(info.output.find("Title:           Title of gamma"), std::string::npos) << info.output;
            EXPECT_NE(info.output.find("Pages:           5"), std::string::npos) << info.output;
            const ToolResult text = RunTool({"pdftotext", path.string(), "-"});
            std::size_t at = 0;
            for (const char* page : {"gamma page 1", "alpha page 1", "alpha page 2", "beta page 1", "gamma page 2"}) {
                const std::size_t found = text.output.find(page, at);
                ASSERT_NE(found, std::string::npos) << page << " missing or out of order in:\n" << text.output;
                at = found;
            }
        } else {
            EXPECT_TRUE(joined == first) << "the document differs from the one joined at the end";
        }
    }
}

// References are renumbered wherever they fall in the pieces an object is read in, in
// whatever spacing they are written; texts, comments, names, lone numbers and streams are
// copied as they stand, and the object table of many objects points at each of them.
TEST(PdfJoinerTest, ReferencesAreRenumberedWhereverTheyFallAndTheRestIsCopiedAsItStands)
{
    TempDir temp;
    struct Case {
        std::size_t filler;
        int references;
    };
    // Texts longer than the joiner's 64 KiB pieces, and two sources of 20,009 objects each;
    // then the first piece's end falling on each place of the references written after it.
    std::vector<Case> cases = {{140000, 20000}};
    for (std::size_t shift = 0; shift < 12; ++shift)
        cases.push_back({60000 + shift, 3000});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filler << " bytes, " << c.references << " references");
        const fs::path path = temp.Path() / "references.pdf";
        WriteFile(path, ReferenceDocument(c.filler, c.references));
        const File first = Open(path);
        const File second = Open(path);
        PdfJoiner joiner;
        ASSERT_TRUE(joiner.AddSource(first.get())) << joiner.Error();
        ASSERT_TRUE(joiner.AddSource(second.get())) << joiner.Error();
        joiner.TakePages(1, 1);
        joiner.TakePages(0, 1);
        std::string joined;
        ASSERT_TRUE(joiner.Write([&joined](const char* data, std::size_t size) {
            joined.append(data, size);
            return true;
        })) << joiner.Error();
        const fs::path joinedPath = temp.Path() / "joined.pdf";
        WriteFile(joinedPath, joined);
        const ToolResult check = RunTool({"qpdf", "--check", joinedPath.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;

        // Each object's head is the joined document's own; the source's line end after it stays.
        // The joined page tree and catalog come first.
        const std::uint32_t objects = static_cast<std::uint32_t>(c.references) + 9;
        for (const std::uint32_t base : {3u, objects + 3}) {
            SCOPED_TRACE(base);
            const std::string array =
                std::to_string(base + 4) + " 0 obj\n\n" + ReferenceArray(c.filler, c.references, base) + "\nendobj\n";
            EXPECT_NE(joined.find(array), std::string::npos);
            const std::string look =
                std::to_string(base + 8) + " 0 obj\n\n<< /Length 11 >>\nstream\n6 0 R 7 0 R\nendstream";
            EXPECT_NE(joined.find(look), std::string::npos);
            const std::string last = "\n" + std::to_string(base + objects - 1) + " 0 obj\n\n(" +
                                     std::to_string(objects) + ")\nendobj\n";
            EXPECT_NE(joined.find(last), std::string::npos);
        }
        const ToolResult shown = RunTool({"qpdf", "--show-object=" + std::to_string(2 * objects + 2), joinedPath.string()});
        const std::string lastText = "(" + std::to_string(objects) + ")";
        EXPECT_EQ(shown.output.substr(0, lastText.size()), lastText) << shown.output;
    }
}

// What the joiner cannot read as a whole document, or pages that do not add up to the
// sources' pages, fail instead of giving a broken file.
TEST(PdfJoinerTest, DamagedSourcesAndMismatchedPagesFail)
{
    TempDir temp;
    const fs::path good = DrawDocument(temp.Path(), "good", 2);
    const std::string bytes = ReadFile(good);
    struct Case {
        const char* name;
        std::string content;
    };
    const Case damaged[] = {
        {"not a PDF", "just some text\n"},
        {"cut before its table", bytes.substr(0, bytes.size() / 2)},
        {"table without its trailer", bytes.substr(0, bytes.rfind("trailer"))},
    };
    for (const Case& test : damaged) {
        SCOPED_TRACE(test.name);
        const fs::path path = temp.Path() / "damaged.pdf";
        {
            const File out(std::fopen(path.c_str(), "wb"));
            std::fwrite(test.content.data(), 1, test.content.size(), out.get());
        }
        const File in = Open(path);
        PdfJoiner joiner;
        EXPECT_FALSE(joiner.AddSource(in.get()));
        EXPECT_FALSE(joiner.Error().empty());
    }

    const File source = Open(good);
    for (const int pages : {1, 3}) {
        SCOPED_TRACE(pages);
        PdfJoiner joiner;
        ASSERT_TRUE(joiner.AddSource(source.get())) << joiner.Error();
        joiner.TakePages(0, pages);
        std::string out;
        EXPECT_FALSE(joiner.Write([&out](const char* data, std::size_t size) {
            out.append(data, size);
            return true;
        }));
    }
    // A sink that fails is reported.
    PdfJoiner joiner;
    ASSERT_TRUE(joiner.AddSource(source.get())) << joiner.Error();
    joiner.TakePages(0, 2);
    EXPECT_FALSE(joiner.Write([](const char*, std::size_t) { return false; }));
}
