#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>

#include "core/reports/PdfPageWriter.h"
#include "tests/support/TestSupport.h"

namespace {

// A line set by Pango in a plain outline font on a millimetre page, as the task log sets it.
class SetLine {
public:
    explicit SetLine(const std::string& text)
    {
        m_surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 595, 842);
        m_page = cairo_create(m_surface);
        cairo_scale(m_page, 72.0 / 25.4, 72.0 / 25.4);
        m_layout = pango_cairo_create_layout(m_page);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
        pango_font_description_set_absolute_size(font, 13 * 25.4 / 72 * PANGO_SCALE);
        pango_layout_set_font_description(m_layout, font);
        pango_font_description_free(font);
        pango_layout_set_text(m_layout, text.data(), static_cast<int>(text.size()));
    }
    ~SetLine()
    {
        g_object_unref(m_layout);
        cairo_destroy(m_page);
        cairo_surface_destroy(m_surface);
    }
    const PangoGlyphItem* Run() const
    {
        const GSList* runs = pango_layout_get_line_readonly(m_layout, 0)->runs;
        return runs ? static_cast<const PangoGlyphItem*>(runs->data) : nullptr;
    }

private:
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_page = nullptr;
    PangoLayout* m_layout = nullptr;
};

}  // namespace

// A glyph is read back as one text: shown again for the same text it is written, shown for
// another text (which the file's map back to the text could not tell) the run is refused and
// left to the drawing library.
TEST(PdfPageWriterTest, AGlyphShownForTwoTextsIsRefused)
{
    ASSERT_TRUE(HaveTool("pdftotext")) << "pdftotext is missing: run scripts/deps.sh";
    const struct {
        const char* name;
        const char* second;  // the text the same glyphs are shown for the second time
        bool shown;
    } cases[] = {
        {"the same text", "ab", true},
        {"the letters swapped", "ba", false},
        {"another letter", "ac", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path path = temp / "page.pdf";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const SetLine line("ab");
        ASSERT_NE(line.Run(), nullptr);
        ASSERT_EQ(line.Run()->glyphs->num_glyphs, 2);
        {
            PdfPageWriter writer(file, 210, 297);
            writer.BeginPage();
            ASSERT_TRUE(writer.Glyphs("ab", line.Run(), 10, 20, 0, 0, 0));
            EXPECT_EQ(writer.Glyphs(c.second, line.Run(), 10, 30, 0, 0, 0), c.shown);
            writer.EndPage();
            ASSERT_TRUE(writer.Finish());
        }
        std::fclose(file);
        const ToolResult text = RunTool({"pdftotext", path.string(), "-"});
        ASSERT_EQ(text.exitCode, 0) << text.output;
        std::string words;
        for (const char ch : text.output)
            if (ch != '\n' && ch != '\f')
                words += ch;
        EXPECT_EQ(words, c.shown ? "abab" : "ab");
    }
}
