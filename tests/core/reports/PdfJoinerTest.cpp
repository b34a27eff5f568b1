#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>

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
