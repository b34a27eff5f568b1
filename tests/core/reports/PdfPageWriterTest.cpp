#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/reports/PdfPageWriter.h"
#include "tests/support/TestSupport.h"

namespace {

// A line set by Pango in a plain outline font on a millimetre page, as the task log sets it.
class SetLine {
public:
    explicit SetLine(const std::string& text, double points = 13)
    {
        m_surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 595, 842);
        m_page = cairo_create(m_surface);
        cairo_scale(m_page, 72.0 / 25.4, 72.0 / 25.4);
        m_layout = pango_cairo_create_layout(m_page);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
        pango_font_description_set_absolute_size(font, points * 25.4 / 72 * PANGO_SCALE);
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

// Each document shows its own picture: one with the same pixels as a picture shown before,
// in another surface, is the same; one that differs in a single pixel, or in its opacity or
// its format alone, is not taken for it.
TEST(PdfPageWriterTest, APictureShowsItsOwnPixels)
{
    ASSERT_TRUE(HaveTool("pdftoppm")) << "pdftoppm is missing: run scripts/deps.sh";
    constexpr int kSide = 8;
    const struct {
        const char* name;
        cairo_format_t format;
        std::uint32_t fill;    // premultiplied, as cairo keeps it
        std::uint32_t corner;  // the top-left pixel
        std::uint32_t shownFill, shownCorner;  // 0xRRGGBB over a white page
    } cases[] = {
        {"red", CAIRO_FORMAT_ARGB32, 0xffff0000, 0xffff0000, 0xff0000, 0xff0000},
        {"red again, in another surface", CAIRO_FORMAT_ARGB32, 0xffff0000, 0xffff0000, 0xff0000, 0xff0000},
        {"red with a blue corner", CAIRO_FORMAT_ARGB32, 0xffff0000, 0xff0000ff, 0xff0000, 0x0000ff},
        {"red, half transparent", CAIRO_FORMAT_ARGB32, 0x80800000, 0x80800000, 0xff7f7f, 0xff7f7f},
        {"the same bytes without an alpha channel", CAIRO_FORMAT_RGB24, 0x80800000, 0x80800000, 0x800000, 0x800000},
        {"red without an alpha channel", CAIRO_FORMAT_RGB24, 0x00ff0000, 0x00ff0000, 0xff0000, 0xff0000},
    };
    auto near = [](std::uint32_t shown, std::uint32_t wanted) {
        for (const int shift : {16, 8, 0})
            if (std::abs(static_cast<int>((shown >> shift) & 255) - static_cast<int>((wanted >> shift) & 255)) > 3)
                return false;
        return true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path path = temp / "page.pdf";
        cairo_surface_t* image = cairo_image_surface_create(c.format, kSide, kSide);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column)
                reinterpret_cast<std::uint32_t*>(data + row * stride)[column] =
                    row < kSide / 2 && column < kSide / 2 ? c.corner : c.fill;
        cairo_surface_mark_dirty(image);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        {
            PdfPageWriter writer(file, 100, 100);
            writer.BeginPage();
            ASSERT_TRUE(writer.Picture(image, 0, 0, 100, 100));
            writer.EndPage();
            ASSERT_TRUE(writer.Finish());
        }
        std::fclose(file);
        cairo_surface_destroy(image);
        const ToolResult shown =
            RunTool({"pdftoppm", "-png", "-r", "20", "-singlefile", path.string(), (temp / "page").string()});
        ASSERT_EQ(shown.exitCode, 0) << shown.output;
        cairo_surface_t* page = cairo_image_surface_create_from_png((temp / "page.png").c_str());
        ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(page);
        const int wide = cairo_image_surface_get_width(page);
        const int high = cairo_image_surface_get_height(page);
        const unsigned char* pixels = cairo_image_surface_get_data(page);
        const int pageStride = cairo_image_surface_get_stride(page);
        auto at = [&](int x, int y) {
            return reinterpret_cast<const std::uint32_t*>(pixels + y * pageStride)[x] & 0xffffff;
        };
        EXPECT_TRUE(near(at(wide / 8, high / 8), c.shownCorner)) << std::hex << at(wide / 8, high / 8);
        EXPECT_TRUE(near(at(wide * 7 / 8, high * 7 / 8), c.shownFill)) << std::hex << at(wide * 7 / 8, high * 7 / 8);
        cairo_surface_destroy(page);
    }
}

// Runs that follow one another each show in their own colour, size and place, whichever of
// them changes from the run before: read from the page rendered, each line's ink starts at its
// place, has its colour, and is as tall as its size.
TEST(PdfPageWriterTest, EachRunShowsInItsOwnColourSizeAndPlace)
{
    ASSERT_TRUE(HaveTool("pdftoppm")) << "pdftoppm is missing: run scripts/deps.sh";
    const SetLine small("HHHH", 13);
    const SetLine large("HHHH", 26);
    ASSERT_NE(small.Run(), nullptr);
    ASSERT_NE(large.Run(), nullptr);
    enum Colour { kBlack, kRed, kBlue };
    const struct {
        double x;
        Colour colour;
        bool large;
    } lines[] = {
        {10, kBlack, false}, {10, kRed, false},   {60, kRed, false},    // the colour, then the place alone
        {60, kRed, true},    {10, kBlack, true},  {10, kBlack, false},  // the size alone, then back
        {10, kBlue, false},  {10, kBlack, false}, {60, kBlack, false},
    };
    constexpr double kFirstBaseline = 25;
    constexpr double kLineGap = 20;  // millimetres between baselines
    TempDir temp;
    const fs::path path = temp / "page.pdf";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
        PdfPageWriter writer(file, 210, 297);
        writer.BeginPage();
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            const double rgb[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
            const double* colour = rgb[lines[i].colour];
            ASSERT_TRUE(writer.Glyphs("HHHH", (lines[i].large ? large : small).Run(), lines[i].x,
                                      kFirstBaseline + kLineGap * static_cast<double>(i), colour[0], colour[1],
                                      colour[2]));
        }
        writer.EndPage();
        ASSERT_TRUE(writer.Finish());
    }
    std::fclose(file);
    constexpr int kDpi = 50;
    const ToolResult rendered =
        RunTool({"pdftoppm", "-r", std::to_string(kDpi), "-singlefile", path.string(), (temp / "page").string()});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    const std::string ppm = ReadFile(temp / "page.ppm");
    int width = 0;
    int height = 0;
    int at = 0;
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &width, &height, &at), 2);
    const std::size_t pixels = static_cast<std::size_t>(at) + 1;
    ASSERT_EQ(ppm.size(), pixels + static_cast<std::size_t>(width) * height * 3);
    auto toPixels = [](double mm) { return static_cast<int>(mm / 25.4 * kDpi); };
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(i);
        const int baseline = toPixels(kFirstBaseline + kLineGap * static_cast<double>(i));
        int left = width;
        int top = baseline;
        int red = 0, green = 0, blue = 0;  // of the darkest pixel
        int darkest = 3 * 255;
        for (int y = baseline - toPixels(kLineGap) + 2; y <= baseline + 1; ++y)
            for (int x = 0; x < width; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + pixels) +
                                (static_cast<std::size_t>(y) * width + x) * 3;
                const int sum = p[0] + p[1] + p[2];
                if (sum > 3 * 255 - 60)
                    continue;  // paper
                left = std::min(left, x);
                top = std::min(top, y);
                if (sum < darkest) {
                    darkest = sum;
                    red = p[0], green = p[1], blue = p[2];
                }
            }
        EXPECT_NEAR(left, toPixels(lines[i].x), 2);
        // "H" stands some 0.73 em above its baseline.
        const double points = lines[i].large ? 26 : 13;
        EXPECT_NEAR(baseline - top, 0.73 * points / 72 * kDpi, 2);
        const int expected[][3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
        const int* colour = expected[lines[i].colour];
        EXPECT_NEAR(red, colour[0], 40);
        EXPECT_NEAR(green, colour[1], 40);
        EXPECT_NEAR(blue, colour[2], 40);
    }
}
