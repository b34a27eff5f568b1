#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <hb.h>
#include <pango/pango.h>

// Shapes lines of plain text (ASCII and Latin letters) that fit on one line straight through
// HarfBuzz, on the font Pango picks for them, into the glyphs, clusters and positions a Pango
// layout of the line holds, without the layout's itemizing, line breaking and bookkeeping.
// The shaped start of a line up to one of its last folders (or words, in a line without a
// '/') is kept and reused for later lines that start alike, where HarfBuzz marks the joint
// safe on both sides (no lookup of the font reaches across it). Likewise the shaped end of a
// line from one of its words (or what follows a '.') on, and its shaped start up to one of its
// last folders (or words), are kept and reused for later lines that end or start alike.
//
// Made for one Pango context and font description, on the thread that uses the context.
class PlainLineShaper {
public:
    PlainLineShaper(PangoContext* context, const PangoFontDescription* font);
    ~PlainLineShaper();
    PlainLineShaper(const PlainLineShaper&) = delete;
    PlainLineShaper& operator=(const PlainLineShaper&) = delete;

    // False when the font does not set the plain characters as one run of their own; then
    // every line needs a layout.
    bool Usable() const { return m_runs[0].item != nullptr; }
    // The plain characters: printable ASCII and the Latin letters from U+00C0 to U+017F.
    static bool IsPlainCharacter(char32_t c)
    {
        return (c >= 0x20 && c < 0x7f) || (c >= 0xc0 && c <= 0x17f && c != 0xd7 && c != 0xf7);
    }
    // True for a non-empty text of plain characters only.
    static bool IsPlain(std::string_view text);
    // Where a layout may break a plain text, as Pango's analysis of it finds: for each
    // character (and one past the last), is_line_break when a line may start there and
    // is_white for a space; the other marks are left clear. False for a text not plain
    // (or empty).
    static bool FindBreaks(std::string_view text, std::vector<PangoLogAttr>& attrs);
    // The glyphs of a plain text as one run, valid until the next call. The text is copied.
    PangoGlyphItem* Shape(std::string_view text);
    const std::string& Text() const { return m_text; }
    // The lines a layout `width` Pango units wide breaks a plain text into at its words, each
    // shaped as the layout shapes it, valid until the next call (Shape leaves them be); empty
    // when only a layout can tell (a word broken inside, a break HarfBuzz marks unsafe,
    // trailing white space, more than a few lines).
    const std::vector<PangoGlyphItem>& Wrap(std::string_view text, int width);
    // The number of lines Wrap would set the text in, and their Breaks(), without setting
    // them; 0 where Wrap would set none.
    std::size_t Count(std::string_view text, int width);
    // Where the last Wrap that set its lines broke them: a line's first character, with
    // kWhiteBefore when a white space ends the line before; one for each line but the first.
    const std::vector<std::uint16_t>& Breaks() const { return m_breaks; }
    static constexpr std::uint16_t kWhiteBefore = 0x8000;
    // The lines Wrap set for the same text and width, broken where it told (its Breaks()),
    // without looking for the breaks again; empty as Wrap would be.
    const std::vector<PangoGlyphItem>& WrapAt(std::string_view text, int width,
                                              const std::vector<std::uint16_t>& breaks);
    const std::string& WrappedText() const { return m_wrapText; }
    // Lines set from a kept head so far (tests).
    std::size_t HeadsReused() const { return m_reused; }
    // Wrapped lines set from a kept end so far (tests).
    std::size_t TailsReused() const { return m_tailsReused; }
    // Wrapped lines set from a kept start so far (tests).
    std::size_t WrapHeadsReused() const { return m_wrapHeadsReused; }

private:
    // A run's item and font as a layout itemizes a line with letters (Latin) or without.
    struct Run {
        PangoItem* item = nullptr;
        hb_font_t* font = nullptr;
        hb_script_t script = HB_SCRIPT_COMMON;
        hb_language_t language = nullptr;
        std::vector<hb_feature_t> features;
        bool anyColour = false;           // the font has colour layers or pictures
        std::vector<signed char> colour;  // by glyph: 1 coloured, 0 not, -1 not asked yet
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Head {
        bool safe = false;
        std::vector<hb_glyph_info_t> infos;
        std::vector<hb_glyph_position_t> positions;
    };

    // A wrapped line's shaped end, its clusters counted from its first byte, or its shaped
    // start; null when the joint was unsafe.
    struct Tail {
        hb_buffer_t* glyphs = nullptr;
        Tail() = default;
        Tail(const Tail&) = delete;
        Tail& operator=(const Tail&) = delete;
        ~Tail()
        {
            if (glyphs)
                hb_buffer_destroy(glyphs);
        }
    };

    void ShapeRange(Run& run, std::size_t start, std::size_t length);
    // Shapes m_text whole into m_buffer for a wrap, from a kept end when one fits.
    void ShapeForWrap(int which);
    // Where m_text's ends may be kept from, from the right; their count.
    int TailJoints(std::size_t* joints) const;
    // Shapes m_text whole into m_buffer from the longest kept end that fits; false when none
    // fits or a joint is unsafe (m_buffer is then to be shaped again).
    bool ShapeFromTail(int which, const std::size_t* joints, int jointCount);
    // Keeps the ends from the joints after `from` not kept yet, m_buffer holding m_text
    // shaped from `from` on.
    void RememberTails(int which, const std::size_t* joints, int jointCount, std::size_t from);
    // Shapes m_text's first `end` bytes into m_buffer for a wrap, from a kept start when one
    // fits; without one, keeps the starts up to its last joints.
    void ShapeStartForWrap(int which, std::size_t end);
    void RememberTail(int which, std::size_t joint);
    void RememberWrapHead(int which, std::size_t joint);
    // The first glyph of the cluster starting at byte `at`, or -1 when `at` falls inside one.
    int GlyphAt(std::size_t at) const;
    void Remember(int run, std::size_t headLength);
    void Output(Run& run, const Head* head);
    int RunOf(std::string_view text) const;
    bool Coloured(Run& run, hb_codepoint_t glyph) { return run.anyColour && ColouredGlyph(run, glyph); }
    bool ColouredGlyph(Run& run, hb_codepoint_t glyph);
    // Shapes a plain text for Wrap whole; false when only a layout can wrap it.
    bool PrepareWrap(std::string_view text, int width);
    // Shapes a plain text whole and finds its lines' first characters (`starts`, one past the
    // last line too) and which follow a white space; their count, 0 when only a layout can wrap it.
    std::size_t FindLineStarts(std::string_view text, int width, std::size_t* starts, bool* whiteBefore);
    // Whether HarfBuzz marks every break between the lines safe; `firstGlyphs` (when given)
    // gets each line's first glyph and, after the last line's, the glyph count.
    bool SafeBreaks(const std::size_t* starts, std::size_t lineCount, int* firstGlyphs) const;
    // The wrapped lines from the lines' first characters; false when a break is unsafe.
    bool Split(const std::size_t* starts, const bool* whiteBefore, std::size_t lineCount);

    Run m_runs[2];  // [0] with letters, [1] without
    hb_buffer_t* m_buffer = nullptr;
    std::string m_text;
    std::unordered_map<std::string, Head, TextHash, std::equal_to<>> m_heads[2];  // by run
    std::unordered_map<std::string, Tail, TextHash, std::equal_to<>> m_tails[2];  // by run
    std::unordered_map<std::string, Tail, TextHash, std::equal_to<>> m_wrapHeads[2];  // by run
    hb_buffer_t* m_joined = nullptr;  // a kept start and what follows it, swapped with m_buffer
    std::size_t m_tailsReused = 0;
    std::size_t m_wrapHeadsReused = 0;
    PangoGlyphString* m_glyphs = nullptr;
    PangoGlyphItem m_glyphItem{};
    std::size_t m_reused = 0;
    // Wrap's own: its text, items and glyphs by line, and what it measures with.
    std::string m_wrapText;
    std::vector<PangoItem*> m_lineItems[2];  // by run
    std::vector<PangoGlyphString*> m_lineGlyphs;
    std::vector<PangoGlyphItem> m_lines;
    std::vector<int> m_widths;
    std::vector<PangoLogAttr> m_attrs;
    std::vector<std::size_t> m_offsets;
    std::vector<std::uint16_t> m_breaks;
    int m_wrapRun = 0;
};
