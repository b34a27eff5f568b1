#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <hb.h>
#include <pango/pango.h>

typedef struct _cairo_surface cairo_surface_t;

// Writes a PDF document of pages of glyph runs, filled boxes, pictures and links straight
// to a file, without a drawing library in between: each page's content is written as it
// is drawn, its text as runs of glyph ids in the fonts Pango picked, which are embedded at
// the end (subset to the glyphs used, ids kept, with a map back to the text for readers).
// The file is laid out as a joiner expects it: a plain object table and one flat page tree.
//
// Coordinates are millimetres from the page's top-left corner. Only what such a document
// can show faithfully is taken: a glyph run in a font that is not a plain outline font
// (colour glyphs, a synthetic slant or weight), a run set right to left, a cluster of more
// than one glyph, or a glyph read back as two different texts, makes Glyphs return false,
// and the caller draws the pages another way.
class PdfPageWriter {
public:
    PdfPageWriter(std::FILE* file, double pageWidthMm, double pageHeightMm);
    ~PdfPageWriter();
    PdfPageWriter(const PdfPageWriter&) = delete;
    PdfPageWriter& operator=(const PdfPageWriter&) = delete;

    void BeginPage();
    void EndPage();
    void FillBox(double red, double green, double blue, double x, double y, double width, double height);
    // The run's glyphs from the baseline point (x, y) in the colour given; `text` is the
    // text the run's item indexes.
    bool Glyphs(const char* text, const PangoGlyphItem* run, double x, double y, double red, double green,
                double blue);
    // A picture (an image surface of cairo's, 32 bits a pixel) into the box.
    bool Picture(cairo_surface_t* image, double x, double y, double width, double height);
    void Link(const std::string& uri, double x, double y, double width, double height);
    // What is drawn next does not go on from the glyphs before (a link's text ended).
    void EndRun() { m_run = {}; }
    // Embeds the fonts and writes the page tree and object table; false when the file failed
    // or a font could not be subset (Refused() tells which).
    bool Finish();
    bool Ok() const { return m_ok; }
    bool Refused() const { return m_refused; }
    // The system's error number of the write that failed, 0 for none.
    int Error() const { return m_error; }
    int Pages() const { return static_cast<int>(m_pages.size()); }

private:
    struct Font {
        hb_face_t* face = nullptr;
        unsigned int upem = 1000;
        std::uint32_t object = 0;  // the Type0 font
        std::string name;          // its resource name
        std::map<hb_codepoint_t, std::string> text;  // by glyph: what it reads back as
        std::map<hb_codepoint_t, int> widths;        // by glyph, in thousandths of an em
        hb_font_t* measure = nullptr;                // at the em's own scale
        // By glyph id, what the two maps hold and its true advance, for the glyphs shown.
        struct Shown {
            const std::string* text = nullptr;  // null until the glyph is first shown
            int width = 0;
            double advance = 0;  // in ems
        };
        std::vector<Shown> shown;
    };
    // The glyphs last shown, for a run that goes on from them.
    struct Run {
        bool open = false;
        Font* font = nullptr;
        double size = 0, y = 0, red = 0, green = 0, blue = 0;
        double origin = 0;  // where the first run began, in millimetres
        double cursor = 0;  // where the true advances and the moves put the next glyph, in ems
        double shown = 0;   // where the widths and the moves put it
    };

    std::uint32_t NewObject();
    void BeginObject(std::uint32_t number);
    void Write(const std::string& text);
    void Write(const void* data, std::size_t size);
    // A deflated stream object with `dictionary`'s entries besides its length and filter.
    void WriteStream(std::uint32_t number, const std::string& dictionary, const void* data, std::size_t size);
    // The same with its bytes deflated already.
    void WritePacked(std::uint32_t number, const std::string& dictionary, const std::string& packed);
    // The embedded font a Pango font draws in, with its size; null when it cannot be embedded.
    Font* FontOf(PangoFont* font, double& size);
    bool WriteFont(Font& font);
    std::string ToUnicode(const Font& font) const;

    std::FILE* m_file;
    double m_width;
    double m_height;
    bool m_ok = true;
    bool m_refused = false;  // a font could not be subset
    int m_error = 0;
    std::uint64_t m_offset = 0;
    std::vector<std::uint64_t> m_offsets{0};  // by object number
    std::uint32_t m_pagesObject = 0;
    std::vector<std::uint32_t> m_pages;
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::map<PangoFont*, std::pair<Font*, double>> m_fontOf;  // with its size in millimetres
    std::map<cairo_surface_t*, std::pair<std::uint32_t, std::string>> m_pictures;
    // The open page's content and what it uses.
    std::string m_content;
    Run m_run;
    double m_emSize = -1;  // the font size whose printed em m_em holds
    double m_em = 0;
    // A run's start up to its place ("BT /F1 1 Tf r g b rg em 0 0 -em "), as last printed,
    // with what it was printed for; and the last place across the line printed, with its text.
    struct RunHead {
        const Font* font = nullptr;
        double size = -1, red = -1, green = -1, blue = -1;
        std::string text;
    };
    RunHead m_runHead;
    double m_placed = -1;
    std::string m_placedText;
    std::vector<std::string> m_annotations;
    std::map<std::string, std::uint32_t> m_pageFonts;
    std::map<std::string, std::uint32_t> m_pagePictures;
};
