#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/reports/PlainLineShaper.h"

namespace {

// A context set up as the task log's: a PDF page in millimetres, outlines unhinted,
// positions fractional.
class MillimetreContext {
public:
    MillimetreContext()
    {
        m_surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 595, 842);
        m_page = cairo_create(m_surface);
        cairo_scale(m_page, 72.0 / 25.4, 72.0 / 25.4);
        m_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        m_context = pango_font_map_create_context(m_fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(m_context, FALSE);
        pango_cairo_update_context(m_page, m_context);
    }
    ~MillimetreContext()
    {
        g_object_unref(m_context);
        g_object_unref(m_fontMap);
        cairo_destroy(m_page);
        cairo_surface_destroy(m_surface);
    }
    PangoContext* Get() const { return m_context; }

private:
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_page = nullptr;
    PangoFontMap* m_fontMap = nullptr;
    PangoContext* m_context = nullptr;
};

struct FontCase {
    const char* family;
    PangoStyle style;
    double sizeMm;
    bool joinsFreely;  // no lookup of the font reaches across a '/' or a space
};

// Ligatures, kerning pairs on either side of the joints, lines without letters, joints at
// the ends, more joints than are tried, runs of lines that start or end alike, and Latin
// letters beyond ASCII.
const std::vector<std::string> kLines = {
    "Adding: /srv/data/ordner-1/Datei-00001.bin",
    "Adding: /srv/data/ordner-1/Datei-00002.bin",
    "Adding: /srv/data/ordner-1/file-00003.txt",
    "Adding: /srv/data/ordner-1/AVATAR To.txt",
    "Adding: /srv/data/ordner-1/AVATAR-To.txt",
    "Adding: /srv/data/ordner-2/Axe.txt",
    "Adding: /srv/data/ordner-2/Dax.txt",
    "Adding: /srv/data/ordner-2/Ax.txt",
    "Adding: /srv/data/ordner-1/",
    "Adding: /srv/data/ordner-1/ ",
    "Adding: /srv/data/ordner-1/fi fl ffi ffl",
    "Adding: /srv/data/ordner-1/.",
    "File: \"/home/anna/office/ffi ffl fi fl\" restored.",
    "File: \"/home/anna/office/Te Yo\" restored.",
    "File: \"/home/anna/office/Ta Yo\" restored.",
    "AVATAR To Ta Te Yo WAVE LT Ty P. F, r. y,",
    "T/Yo",
    "T/Ya",
    "f/i",
    "f i",
    "f fi",
    "L'A \"A\" Av/ Av/AV AV/Av",
    "1234 5678 ---- //// ....",
    "1234 5678 ---- //// ,,,,",
    "1234 5678 ---- //// 1/7",
    "x",
    " ",
    "/",
    "  leading and trailing  ",
    "a/b/c/d/e/f/g/h",
    "a/b/c/d/e/f/g/i",
    "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./",
    "Adding: /work/big/corpus/d001/sub02/file-000123.txt",
    "Adding: /work/big/corpus/d001/sub02/file-000124.txt",
    "Adding: /work/big/corpus/d001/sub03/file-000200.txt",
    "File: \"d6/budget 2026.3322.txt\" valid.",
    "File: \"d6/log.3206.c\" valid.",
    "File: \"d6/AVATAR 2026.txt\" valid.",
    "File: \"d6/T.Yo.txt\" valid.",
    "File: \"d6/AV.Ta.txt\" valid.",
    "File: \"d6/r.y,.txt\" valid.",
    "File: \"d6/r.y,.txt\" Valid.",
    "File: \"d6/F.AV.Te\" To Ta.",
    "File: \"d6/P.AV.Te\" To Ta.",
    "Adding file to backup: \"d6/r\u00e9sum\u00e9.3394.txt\".",
    "Adding file to backup: \"d6/\u00dcbersicht.3100.txt\".",
    "Adding file to backup: \"d6/donn\u00e9es.3026.c\".",
    "Gr\u00f6\u00dfe und Ma\u00df, \u00c5ngstr\u00f6m, \u0141\u00f3d\u017a, \u0153uvre, f\u00e9e fj\u00e4ll",
    "\u00dd\u00e1 \u0178o \u00c0V T\u00e9 V\u00e0",
    "\u00e9",
};

// The shaped glyphs, one by one, as the layout set them.
void ExpectSameGlyphs(const PangoGlyphString* got, const PangoGlyphString* wanted)
{
    ASSERT_EQ(got->num_glyphs, wanted->num_glyphs);
    for (int i = 0; i < got->num_glyphs; ++i) {
        SCOPED_TRACE(i);
        const PangoGlyphInfo& g = got->glyphs[i];
        const PangoGlyphInfo& w = wanted->glyphs[i];
        EXPECT_EQ(g.glyph, w.glyph);
        EXPECT_EQ(g.geometry.width, w.geometry.width);
        EXPECT_EQ(g.geometry.x_offset, w.geometry.x_offset);
        EXPECT_EQ(g.geometry.y_offset, w.geometry.y_offset);
        EXPECT_EQ(g.attr.is_cluster_start, w.attr.is_cluster_start);
        EXPECT_EQ(g.attr.is_color, w.attr.is_color);
        EXPECT_EQ(got->log_clusters[i], wanted->log_clusters[i]);
    }
}

}  // namespace

// Every plain line comes out as a layout sets it: the same run (font, script, language),
// glyphs, advances, offsets, clusters and glyph marks, whether shaped whole or from a
// kept start.
TEST(PlainLineShaperTest, LinesComeOutAsTheLayoutSetsThem)
{
    // Lato kerns a '/' with the letter after it, so its lines are shaped whole.
    const FontCase fonts[] = {
        {"DejaVu Serif", PANGO_STYLE_NORMAL, 13 * 25.4 / 72, true},
        {"DejaVu Serif", PANGO_STYLE_ITALIC, 10 * 25.4 / 72, true},
        {"DejaVu Sans", PANGO_STYLE_NORMAL, 13 * 25.4 / 72, true},
        {"DejaVu Sans Mono", PANGO_STYLE_NORMAL, 4, true},
        {"Lato", PANGO_STYLE_NORMAL, 13 * 25.4 / 72, false},
    };
    for (const FontCase& font : fonts) {
        SCOPED_TRACE(std::string(font.family) + (font.style == PANGO_STYLE_ITALIC ? " italic" : ""));
        MillimetreContext context;
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, font.family);
        pango_font_description_set_style(description, font.style);
        pango_font_description_set_absolute_size(description, font.sizeMm * PANGO_SCALE);
        {
            PangoFont* loaded = pango_context_load_font(context.Get(), description);
            ASSERT_NE(loaded, nullptr);
            PangoFontDescription* described = pango_font_describe(loaded);
            EXPECT_STREQ(pango_font_description_get_family(described), font.family)
                << "the font is missing: run scripts/deps.sh";
            pango_font_description_free(described);
            g_object_unref(loaded);
        }
        PlainLineShaper shaper(context.Get(), description);
        ASSERT_TRUE(shaper.Usable());
        // Twice over: the second round sets most lines from kept starts.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& line : kLines) {
                SCOPED_TRACE("\"" + line + "\"");
                ASSERT_TRUE(PlainLineShaper::IsPlain(line));
                PangoLayout* layout = pango_layout_new(context.Get());
                pango_layout_set_font_description(layout, description);
                pango_layout_set_text(layout, line.data(), static_cast<int>(line.size()));
                ASSERT_EQ(pango_layout_get_line_count(layout), 1);
                const GSList* runs = pango_layout_get_line_readonly(layout, 0)->runs;
                ASSERT_TRUE(runs && !runs->next) << "one run";
                const auto* wanted = static_cast<const PangoGlyphItem*>(runs->data);

                const PangoGlyphItem* got = shaper.Shape(line);
                EXPECT_EQ(shaper.Text(), line);
                const PangoAnalysis& a = got->item->analysis;
                const PangoAnalysis& b = wanted->item->analysis;
                EXPECT_EQ(a.font, b.font);
                EXPECT_EQ(a.script, b.script);
                EXPECT_EQ(a.language, b.language);
                EXPECT_EQ(a.level, b.level);
                EXPECT_EQ(a.gravity, b.gravity);
                EXPECT_EQ(a.flags, b.flags);
                EXPECT_EQ(got->item->offset, wanted->item->offset);
                EXPECT_EQ(got->item->length, wanted->item->length);
                EXPECT_EQ(got->item->num_chars, wanted->item->num_chars);
                PangoRectangle logical;
                pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
                EXPECT_EQ(pango_glyph_string_get_width(got->glyphs), logical.width) << "the line's width";
                ExpectSameGlyphs(got->glyphs, wanted->glyphs);
                g_object_unref(layout);
            }
        }
        if (font.joinsFreely) {
            EXPECT_GT(shaper.HeadsReused() + shaper.TailsReused(), kLines.size() / 2)
                << "lines that start or end alike reuse their start or end";
            EXPECT_GT(shaper.TailsReused(), 0u) << "lines that end alike reuse their end";
        }
        pango_font_description_free(description);
    }
}

TEST(PlainLineShaperTest, PlainTextsArePrintableAsciiAndLatinLetters)
{
    const struct {
        std::string text;
        bool plain;
    } cases[] = {
        {"Adding: /a/b.txt", true},
        {" ", true},
        {"~", true},
        {"Gr\u00f6\u00dfe \u00c0\u00ff \u0100\u017f", true},
        {"", false},
        {"tab\there", false},
        {"new\nline", false},
        {"\u00d7", false},  // the multiplication and division signs are no letters
        {"\u00f7", false},
        {"\u00bf", false},
        {"\u0180", false},
        {"\u20ac", false},
        {"\u0395\u03bb", false},
        {"\u65e5\u672c", false},
        {"e\u0301", false},  // a combining mark
        {std::string("\x7f"), false},
        {std::string("a\0b", 3), false},
        {std::string("\xc3"), false},          // cut short
        {std::string("\xc3\x41"), false},      // no continuation
        {std::string("\xc0\xa0"), false},      // a space written long
        {std::string("\xe9t\xe9"), false},     // Latin-1, not UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainLineShaper::IsPlain(c.text), c.plain) << "\"" << c.text << "\"";
}

namespace {

// The glyph runs of a layout's lines as a wrapped log line is laid out: words wrapped,
// broken inside only when too long, without hyphens added.
std::vector<const PangoGlyphItem*> LaidOutRuns(PangoLayout* layout)
{
    std::vector<const PangoGlyphItem*> runs;
    for (int i = 0; i < pango_layout_get_line_count(layout); ++i) {
        const GSList* line = pango_layout_get_line_readonly(layout, i)->runs;
        runs.push_back(line && !line->next ? static_cast<const PangoGlyphItem*>(line->data) : nullptr);
    }
    return runs;
}

void ExpectSameRun(const PangoGlyphItem* got, const PangoGlyphItem* wanted)
{
    ASSERT_NE(wanted, nullptr) << "the layout's line is one run";
    EXPECT_EQ(got->item->analysis.font, wanted->item->analysis.font);
    EXPECT_EQ(got->item->analysis.script, wanted->item->analysis.script);
    EXPECT_EQ(got->item->analysis.language, wanted->item->analysis.language);
    EXPECT_EQ(got->item->offset, wanted->item->offset);
    EXPECT_EQ(got->item->length, wanted->item->length);
    EXPECT_EQ(got->item->num_chars, wanted->item->num_chars);
    ExpectSameGlyphs(got->glyphs, wanted->glyphs);
}

}  // namespace

// Plain lines too wide for the line break where a layout of that width breaks them, each
// line with the layout's glyphs, advances, clusters and emptied trailing space; those only a
// layout can tell (a word broken inside, trailing white space) are left to it.
// The breaks of a plain text against Pango's own analysis: every text of up to three
// characters of one of each breaking kind (letters, digits, spaces, quotes, brackets, the
// punctuation in and around numbers, signs and units), every plain character after and
// before each of those, and long seeded texts of them; texts with any other character are
// left to Pango.
TEST(PlainLineShaperTest, BreaksAreFoundWherePangoFindsThem)
{
    PangoLanguage* language = pango_language_from_string("en");
    auto expectAlike = [language](const std::string& text) {
        std::vector<PangoLogAttr> found;
        ASSERT_TRUE(PlainLineShaper::FindBreaks(text, found)) << text;
        const int characters = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
        ASSERT_EQ(found.size(), static_cast<std::size_t>(characters) + 1) << text;
        std::vector<PangoLogAttr> pango(found.size());
        pango_get_log_attrs(text.data(), static_cast<int>(text.size()), 0, language, pango.data(),
                            static_cast<int>(pango.size()));
        for (int i = 1; i < characters; ++i) {
            ASSERT_EQ(found[i].is_line_break, pango[i].is_line_break) << "\"" << text << "\" before character " << i;
            ASSERT_EQ(found[i].is_white, pango[i].is_white) << "\"" << text << "\" at character " << i;
        }
    };
    const std::vector<std::string> kinds = {"a", "Z", "0", "7", " ", ".", ",", ":", ";", "\"", "'", "/", "-",
                                            "(", ")", "[", "]", "{", "}", "!", "?", "$", "%", "+", "#", "&",
                                            "*", "@", "<", "=", ">", "\\", "^", "_", "`", "|", "~",
                                            "\u00e9", "\u0141", "\u017f"};
    for (const std::string& first : kinds)
        for (const std::string& second : kinds) {
            expectAlike(first + second);
            for (const std::string& third : kinds)
                expectAlike(first + second + third);
        }
    for (char32_t c = 0x20; c <= 0x17f; ++c) {
        if (!PlainLineShaper::IsPlainCharacter(c))
            continue;
        gchar bytes[8] = {};
        const std::string character(bytes, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), bytes)));
        for (const std::string& other : kinds) {
            expectAlike(other + character + other);
            expectAlike(character + other + character);
        }
    }
    std::mt19937 random(68);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int length = 4 + static_cast<int>(random() % 60); length > 0; --length)
            text += kinds[random() % kinds.size()];
        expectAlike(text);
    }
    expectAlike("File: \"/home/u/target/J/d6/notes.3419.txt\" restored successfully. File integrity verified.");
    expectAlike("Price: $12.50 (+3.5%), 1/2 ... [note] {x} -5 'quoted' a-b c|d e~f");

    std::vector<PangoLogAttr> attrs;
    for (const char* other : {"", "tab\there", "Gr\u00fc\u00dfe \u00d7 2", "\u041f\u0440\u0438\u0432\u0435\u0442",
                              "\u65e5\u672c", "\u05e9\u05dc\u05d5\u05dd", "e\u0301", "line\nbreak", "\xff"})
        EXPECT_FALSE(PlainLineShaper::FindBreaks(other, attrs)) << other;
}

TEST(PlainLineShaperTest, WrappedLinesBreakAndComeOutAsTheLayoutSetsThem)
{
    const std::string restored = "File: \"/home/u/target/J/d6/notes.3419.txt\" restored successfully. "
                                 "File integrity verified.";
    // Widths in millimetres; "fits" tells the shaper must set the line itself.
    const struct {
        std::string text;
        double width;
        bool fits;
    } cases[] = {
        {restored, 180, true},
        {restored, 120, true},
        {restored, 60, true},
        {"File: \"/home/u/target/J/d6/r\u00e9sum\u00e9 d\u00e9j\u00e0 vu.3394.txt\" restored successfully. "
         "File integrity verified.",
         120, true},
        {"Gr\u00f6\u00dfe und Ma\u00df, \u00c5ngstr\u00f6m, \u0141\u00f3d\u017a, \u0153uvre, f\u00e9e fj\u00e4ll "
         "\u00dd\u00e1 \u0178o \u00c0V T\u00e9 V\u00e0",
         50, true},
        {"two  spaces  between  the  words  of  this  line  that  wraps  twice  or  more  at  last", 60, true},
        {"AVATAR To Ta Te Yo WAVE LT Ty P. F, r. y, AVATAR To Ta Te Yo WAVE LT Ty P. F, r. y,", 70, true},
        {"one-word-after-another/with/slashes/and-hyphens/only/a-few-spaces here and there", 45, true},
        {"1234 5678 ---- //// .... 1234 5678 ---- //// .... 1234 5678 ---- //// ....", 40, true},
        {"short line", 180, true},
        {"Price list: $12.50 (+3.5%), 1/2 off [limited] {offer} -5 items 'quoted' a-b c|d e~f, "
         "10:30-11:45 #7 & @home 3.14/2.71 \"x\" (y) [z] and a few more words",
         100, true},
        // Beyond the plain characters a layout breaks and shapes the line.
        {"Adding: /home/\u0430\u043d\u043d\u0430/\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440 "
         "\u0444\u0430\u0439\u043b\u044b \u0438 \u043f\u0430\u043f\u043a\u0438.txt restored successfully.",
         60, false},
        {"Adding: /home/anna/\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb and some words after it", 40, false},
        {"Adding: /srv/\u05e9\u05dc\u05d5\u05dd/\u0645\u0631\u062d\u0628\u0627.txt restored successfully. "
         "File integrity verified.",
         60, false},
        {"File: \"/home/u/Cafe\u0301 noe\u0308l.txt\" restored successfully. File integrity verified.", 60, false},
        {"Adding: /" + std::string(190, 'x') + "-00012", 180, false},  // a word wider than the line
        {"a few words and then " + std::string(80, 'w'), 60, false},
        {"a line ending in white space that wraps at this width, more than once  ", 40, false},
        {"many short words of a line that has to wrap a good many times at a narrow width, "
         "so often that a layout sets it",
         25, false},
    };
    // The first font must set the lines told to fit; the others (Lato kerns across a '/')
    // may leave more to the layout, but what they set comes out alike.
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "Lato"}) {
        SCOPED_TRACE(family);
        const bool strict = std::string(family) == "DejaVu Sans";
        MillimetreContext context;
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, family);
        pango_font_description_set_absolute_size(description, 13 * 25.4 / 72 * PANGO_SCALE);
        PlainLineShaper shaper(context.Get(), description);
        ASSERT_TRUE(shaper.Usable());
        auto layOut = [&](const std::string& text, int width) {
            PangoLayout* layout = pango_layout_new(context.Get());
            pango_layout_set_font_description(layout, description);
            PangoAttrList* attributes = pango_attr_list_new();
            pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
            pango_layout_set_attributes(layout, attributes);
            pango_attr_list_unref(attributes);
            pango_layout_set_width(layout, width);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
            return layout;
        };
        // What Wrap sets comes out as laid out; so does the same text set again at the breaks
        // it told, after another text was wrapped in between.
        auto expectAlike = [&](const std::string& text, int width) {
            // Counting alone tells the lines and breaks that Wrap sets.
            const std::size_t counted = shaper.Count(text, width);
            const std::vector<std::uint16_t> countedBreaks = shaper.Breaks();
            if (shaper.Wrap(text, width).empty()) {
                EXPECT_EQ(counted, 0u) << "counted where Wrap sets nothing";
                return false;
            }
            const std::vector<std::uint16_t> breaks = shaper.Breaks();
            EXPECT_EQ(counted, breaks.size() + 1) << "lines counted";
            EXPECT_EQ(countedBreaks, breaks) << "breaks counted";
            PangoLayout* layout = layOut(text, width);
            const std::vector<const PangoGlyphItem*> wanted = LaidOutRuns(layout);
            EXPECT_EQ(breaks.size() + 1, wanted.size()) << "breaks";
            for (const bool again : {false, true}) {
                SCOPED_TRACE(again ? "at the breaks told" : "wrapped");
                if (again) {
                    shaper.Wrap("another text that takes a line or two of its own at this width, or more", width);
                    shaper.Count("and one more that is only counted, in as many lines as it takes here", width);
                }
                const std::vector<PangoGlyphItem>& got = again ? shaper.WrapAt(text, width, breaks)
                                                               : shaper.Wrap(text, width);
                EXPECT_EQ(shaper.WrappedText(), text);
                EXPECT_EQ(got.size(), wanted.size()) << "lines";
                for (std::size_t i = 0; i < std::min(got.size(), wanted.size()); ++i) {
                    SCOPED_TRACE("line " + std::to_string(i));
                    ExpectSameRun(&got[i], wanted[i]);
                }
            }
            g_object_unref(layout);
            return true;
        };
        for (const auto& c : cases) {
            SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.width) + " mm");
            const bool set = expectAlike(c.text, static_cast<int>(c.width * PANGO_SCALE));
            if (strict || !c.fits) {
                EXPECT_EQ(set, c.fits);
            }
        }
        // Breaks that cannot be the text's own set nothing.
        {
            const std::string text = "a line of words that wraps at a narrow width";
            const int width = 30 * PANGO_SCALE;
            ASSERT_FALSE(shaper.Wrap(text, width).empty());
            const std::vector<std::uint16_t> breaks = shaper.Breaks();
            ASSERT_FALSE(breaks.empty());
            const std::uint16_t end = static_cast<std::uint16_t>(text.size());
            for (const std::vector<std::uint16_t>& wrong :
                 {std::vector<std::uint16_t>{0}, std::vector<std::uint16_t>{end},
                  std::vector<std::uint16_t>{breaks[0], breaks[0]}, std::vector<std::uint16_t>(8, breaks[0])}) {
                EXPECT_TRUE(shaper.WrapAt(text, width, wrong).empty());
            }
        }
        // A line exactly as wide as the line, and one a unit wider or narrower: the break moves
        // at the exact width, with and without the space before it.
        {
            const std::string text = "exactly as wide as the line and then some more";
            const std::string head = "exactly as wide as the line";
            PangoLayout* measure = layOut(head, -1);
            PangoRectangle logical;
            pango_layout_get_extents(measure, nullptr, &logical);
            g_object_unref(measure);
            for (const int delta : {-1, 0, 1}) {
                SCOPED_TRACE(delta);
                const bool set = expectAlike(text, logical.width + delta);
                if (strict) {
                    EXPECT_TRUE(set);
                }
            }
            PangoLayout* layout = layOut(text, logical.width);
            EXPECT_EQ(pango_layout_get_line_readonly(layout, 1)->start_index, static_cast<int>(head.size()) + 1)
                << "the line of exactly the width keeps its last word";
            g_object_unref(layout);
        }
        // Restore-shaped lines at the log's width and a few others, across names and widths:
        // every one the shaper sets comes out as laid out, and nearly all are set.
        const char* names[] = {"notes",  "r\u00e9sum\u00e9", "budget 2026", "Te Yo",
                               "AVATAR", "ffi fl",           "x",           "\u00dcbersicht"};
        int set = 0;
        int tried = 0;
        for (const double width : {186.0, 150.0, 100.0, 73.5}) {
            for (int i = 0; i < 200; ++i) {
                const std::string line = "File: \"/home/u/target/" + std::string(1, static_cast<char>('A' + i % 26)) +
                                         "/d" + std::to_string(i % 7) + "/" + names[i % 8] + "." +
                                         std::to_string(3000 + i * 7) + ".txt\" restored successfully. " +
                                         "File integrity verified.";
                SCOPED_TRACE("\"" + line + "\" at " + std::to_string(width) + " mm");
                ++tried;
                set += expectAlike(line, static_cast<int>(width * PANGO_SCALE)) ? 1 : 0;
            }
        }
        if (strict) {
            EXPECT_GT(set, tried * 9 / 10) << "wrapped lines the shaper sets";
        }
        pango_font_description_free(description);
    }
}

// A run of wrapped lines that end alike and start alike up to a folder, as a restore's log
// holds them: the kept start and end are set again around each new name, and every line
// still breaks and comes out as a layout sets it, kerning pairs across the joints too.
TEST(PlainLineShaperTest, WrappedLinesEndingAlikeComeOutAsTheLayoutSetsThem)
{
    const std::string end = "\" restored successfully. File integrity verified.";
    const std::vector<std::string> starts = {
        "File: \"/work/big/perf55/r1/pf/d6/notes.3419.txt",
        "File: \"/work/big/perf55/r1/pf/d6/notes.3481.c",
        "File: \"/work/big/perf55/r1/pf/d6/draft.3321.txt",
        "File: \"/work/big/perf55/r1/pf/d6/r\u00e9sum\u00e9.3074.txt",
        "File: \"/work/big/perf55/r1/pf/d6/budget 2026.3268.c",
        "File: \"/srv/T",
        "File: \"/srv/AVATAR To",
        "File: \"/work/big/perf55/r1/pf/d6/donn\u00e9es.3261.c",
        "File: \"/srv/AV/To",
        "File: \"/srv/AV/AVATAR To",
        "File: \"/srv/AV/Ta/Yo",
        "File: \"/srv/AV/Ta/AV",
        "File: \"/work/big/perf55/r1/pf/d6/",
        "File: \"/work/big/perf55/r1/pf/d6/f",
        "File: \"/work/big/perf55/r1/pf/d6/fi fl ffi.txt",
    };
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "Lato"}) {
        SCOPED_TRACE(family);
        MillimetreContext context;
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, family);
        pango_font_description_set_absolute_size(description, 13 * 25.4 / 72 * PANGO_SCALE);
        PlainLineShaper shaper(context.Get(), description);
        ASSERT_TRUE(shaper.Usable());
        for (const double widthMm : {188.0, 120.0}) {
            const int width = static_cast<int>(widthMm * PANGO_SCALE);
            for (int round = 0; round < 2; ++round) {
                for (const std::string& start : starts) {
                    const std::string text = start + end;
                    SCOPED_TRACE(text + " at " + std::to_string(widthMm) + " mm, round " + std::to_string(round));
                    // Counted first, as the log counts its lines before it draws them.
                    const std::size_t counted = shaper.Count(text, width);
                    const std::vector<std::uint16_t> countedBreaks = shaper.Breaks();
                    const std::vector<PangoGlyphItem> got = shaper.Wrap(text, width);
                    EXPECT_EQ(counted, got.size()) << "lines counted";
                    if (got.empty())
                        continue;
                    EXPECT_EQ(countedBreaks, shaper.Breaks()) << "breaks counted";
                    PangoLayout* layout = pango_layout_new(context.Get());
                    pango_layout_set_font_description(layout, description);
                    PangoAttrList* attributes = pango_attr_list_new();
                    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
                    pango_layout_set_attributes(layout, attributes);
                    pango_attr_list_unref(attributes);
                    pango_layout_set_width(layout, width);
                    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
                    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
                    const std::vector<const PangoGlyphItem*> wanted = LaidOutRuns(layout);
                    EXPECT_EQ(got.size(), wanted.size()) << "lines";
                    for (std::size_t i = 0; i < std::min(got.size(), wanted.size()); ++i) {
                        SCOPED_TRACE("line " + std::to_string(i));
                        ExpectSameRun(&got[i], wanted[i]);
                    }
                    g_object_unref(layout);
                }
            }
        }
        if (std::string(family) == "DejaVu Sans") {
            EXPECT_GT(shaper.TailsReused(), 0u);
            EXPECT_GT(shaper.WrapHeadsReused(), 0u);
        }
        pango_font_description_free(description);
    }
}
