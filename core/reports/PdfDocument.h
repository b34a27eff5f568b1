#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "core/common/TextLines.h"
#include "core/reports/ReportStatus.h"

class AtomicFileWriter;
class PdfJoiner;
class PdfPageWriter;
class PlainLineShaper;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;
typedef struct _PangoGlyphItem PangoGlyphItem;

// Page geometry in millimetres. The defaults are A4 portrait with the margins that
// the task log's layout is measured against.
struct PdfPageSetup {
    double pageWidth = 210;
    double pageHeight = 297;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double cellMargin = 1;        // padding between a cell's edge and its text
    double pageBreakMargin = 20;  // a cell that would reach this close to the bottom starts a new page
};

enum class PdfFontStyle { Regular, Italic };
enum class PdfAlign { Left, Centre, Right };
enum class PdfLineBreak {
    Right,     // the position moves to the right of the cell
    NextLine,  // the position moves to the left margin below the cell
};

// A small cell-based PDF writer on cairo's PDF surface, with Pango setting the text.
//
// The model is a current position (x, y) in millimetres from the top-left corner of the
// page. Cells are boxes of text on one line; WriteCell flows text from the position,
// wrapping at word boundaries (and anywhere inside a word too long for a line) and
// continuing at the left margin. A cell that would pass the page-break line starts a new
// page: Footer() closes the old one and Header() opens the new one, after which the
// font and colours in use before are put back. Text is Unicode; glyphs missing from the
// chosen font come from the system's fallback fonts.
//
// Pages are streamed to a scratch file while the document grows; SaveAsFile puts the
// finished file in place atomically, so a failed save leaves nothing at the path.
// One thread per document; documents on different threads share nothing but the font
// registry. WriteLines lays long runs of lines out on threads of its own, each with its
// own font map, and draws the pages of very long runs in stretches on documents of their
// own, one per thread, joined into one file as they are done; such a stretch is written
// straight as PDF (PdfPageWriter) unless it holds what only cairo shows. Header() and
// Footer() run on those threads then: they may draw through this document's methods but
// must change nothing else.
class PdfDocument {
public:
    explicit PdfDocument(const PdfPageSetup& setup = {});
    virtual ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    void SetTitle(const wxString& title);
    void SetAuthor(const wxString& author);
    void SetCreator(const wxString& creator);

    void AddPage();
    int PageNo() const;

    // `name` is resolved through the FontRegistry (PostScript name, stand-in, or sans).
    void SetFont(const std::string& name, PdfFontStyle style, double sizePoints);
    void SetTextColour(unsigned char grey) { SetTextColour(grey, grey, grey); }
    void SetTextColour(unsigned char red, unsigned char green, unsigned char blue);
    void SetFillColour(unsigned char red, unsigned char green, unsigned char blue);

    // One line of text in a box; a width of 0 reaches the right margin. The link, when
    // given, is an external address covering the box.
    void Cell(double width, double height, const wxString& text, PdfLineBreak lineBreak = PdfLineBreak::Right,
              PdfAlign align = PdfAlign::Left, bool fill = false, const wxString& link = {});
    // Flowing text with lines `height` apart; the position ends right of the last piece.
    void WriteCell(double height, const wxString& text);
    // From the left margin, each text as WriteCell sets it followed by Ln(height). Long
    // runs are laid out on several threads.
    void WriteLines(double height, const TextLines& lines);
    // To the left margin, `height` lower; a negative height repeats the last cell's.
    void Ln(double height = -1);
    // To the left margin at `y`; a negative `y` counts from the bottom edge.
    void SetY(double y);
    double GetX() const;
    double GetY() const;

    // A PNG picture; a height of 0 keeps the proportions. Does not move the position.
    // False, with a debug line, when the file cannot be read as PNG.
    bool Image(const wxString& path, double x, double y, double width, double height, const wxString& link = {});

    // The path SaveAsFile will be given, told before the lines: the pages of long runs drawn
    // on parts go to it (under a temporary name) as they are done.
    void WillSaveAs(const wxString& path) { m_savePath = path; }
    // Closes the last page and writes the document to `path`.
    ReportStatus SaveAsFile(const wxString& path);

protected:
    virtual void Header() {}
    virtual void Footer() {}

private:
    struct Font {
        std::string family;
        PdfFontStyle style = PdfFontStyle::Regular;
        double sizePoints = 12;
    };
    struct Colour {
        double red = 0, green = 0, blue = 0;
    };

    // A part's document: its text setter's fonts are cairo fonts of its own. A direct part
    // writes its pages itself instead of through cairo's surface.
    PdfDocument(const PdfPageSetup& setup, int fontVariant, bool direct = false);
    struct Style {
        Font font;
        Colour text, fill;
        double lastHeight = 0;
    };
    class Stretch;
    static constexpr std::size_t kOwnPages = SIZE_MAX;
    struct Segment {
        std::size_t source = kOwnPages;  // the joiner's source holding them, or this document's surface
        int pages = 0;
    };

    // The drawing calls Header() and Footer() make on a part's thread go to that part.
    PdfDocument* Redirect() const;
    void ClosePage();
    // Closes the open page, if any, and opens page `number` with its header.
    void TurnPage(int number);
    void FinishSurface();
    // Frees the surface, fonts and pictures of a finished part; its file stays.
    void ReleaseDrawing();
    void ApplyFont();
    void BreakPageIfNeeded(double height);
    class TextSetter;
    struct LaidOutPiece;
    class WrapBreaks;

    struct QuickWidths;
    QuickWidths MeasureQuickWidths() const;
    // The lines a non-empty text takes alone at the full width, counted on this thread;
    // the shaper's breaks go to `entry` as WrapBreaks keeps them, when it set the text.
    int CountAlone(std::string_view text, std::vector<std::uint16_t>& entry);
    // The WrapBreaks entry of the text `shaper` last wrapped in `lines` lines.
    static void WrapEntry(const PlainLineShaper& shaper, std::size_t lines, std::vector<std::uint16_t>& entry);
    // Lays the lines out in order on several threads, handing each layout (null for an
    // empty line) and its number of lines to `use` on this thread. With `quick`, the lines
    // are only counted (the layout is null), without laying out those it can tell, and each
    // line's WrapBreaks entry goes with its count.
    void LayOutInOrder(const TextLines& lines,
                       const std::function<void(PangoLayout*, int, const std::uint16_t*)>& use,
                       const QuickWidths* quick = nullptr);
    // Draws a line laid out at the full width at the position, then moves below it.
    void DrawLaidOut(PangoLayout* layout, double height);
    // Lays out and draws lines [first, last) on this thread; plain lines that `quick` tells
    // are on one line are shaped without a layout, and wrapped ones that `breaks` (from its
    // entry `entry`, that of line `first`) tells broken there.
    void DrawRun(double height, const TextLines& lines, std::size_t first, std::size_t last,
                 const QuickWidths& quick, const WrapBreaks* breaks = nullptr, std::uint64_t entry = 0);
    // The pages of a very long run drawn in stretches on parts; false when the run has no
    // place to be cut (nothing drawn then).
    bool WriteLinesInParts(double height, const TextLines& lines);
    PangoLayout* NewLayout(const std::string& text, double wrapWidth) const;
    double TextWidth() const;
    // An empty piece with a text setter of the calling thread's own.
    std::unique_ptr<TextSetter> NewSetter(int fontVariant) const;
    double FontSizeMm() const;
    void MoveToBaseline(double x, double y, double height);
    void DrawLine(PangoLayoutLine* line, double x, double y, double height);
    // A plain line's glyphs from the position's baseline.
    void ShowPlain(const std::string& text, const PangoGlyphItem* glyphs, double x, double y, double height);
    double Baseline(double y, double height) const;
    void BeginLink(const wxString& link, double x, double y, double width, double height);
    void EndLink(const wxString& link);
    void Fail(ReportError code, const wxString& detail);

    PdfPageSetup m_setup;
    std::FILE* m_scratch = nullptr;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    cairo_scaled_font_t* m_fontShown = nullptr;  // the font the plain lines left set on m_cr
    std::unique_ptr<TextSetter> m_setter;
    std::unique_ptr<PdfPageWriter> m_writer;  // instead of the surface, on a direct part
    bool m_refused = false;  // the writer met something it cannot show: the part is drawn again
    PangoFontDescription* m_fontDescription = nullptr;
    std::map<std::string, cairo_surface_t*> m_images;  // one embedded copy per picture

    int m_page = 0;
    bool m_pageOpen = false;
    int m_pagesShown = 0;      // pages finished on this document's surface
    int m_pagesInSegments = 0;  // of them, those already in m_segments
    std::vector<Segment> m_segments;  // the pages' order when some are drawn on parts
    std::unique_ptr<PdfJoiner> m_joiner;  // the parts drawn so far, copied as they are done
    wxString m_savePath;
    std::unique_ptr<AtomicFileWriter> m_file;  // where the joiner writes, when the path was told
    bool m_fileFailed = false;
    double m_bodyTop = 0;       // where the header left the position on the last page opened
    double m_x = 0;
    double m_y = 0;
    double m_lastHeight = 0;
    bool m_inHeader = false;
    bool m_inFooter = false;
    bool m_saved = false;
    Font m_font;
    Colour m_textColour;
    Colour m_fillColour;
    ReportStatus m_status;  // the first failure while drawing
};
