#include "core/reports/PdfDocument.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include <wx/intl.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "core/common/DebugLog.h"
#include "core/common/Utf8.h"
#include "core/crypto/AtomicFileWriter.h"
#include "core/reports/FontRegistry.h"
#include "core/reports/PdfJoiner.h"
#include "core/reports/PdfPageWriter.h"
#include "core/reports/PlainLineShaper.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr char kDocumentTag[] = "Document";
constexpr char kLinkParentTag[] = "P";

cairo_status_t WriteToScratch(void* closure, const unsigned char* data, unsigned int length)
{
    std::FILE* file = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Converted into a buffer of its own: the header's texts are read by several threads at
// once, and the string's own conversion cache is not for sharing.
std::string Utf8(const wxString& text)
{
    std::size_t length = 0;
    const wxCharBuffer bytes = wxConvUTF8.cWC2MB(text.wc_str(), text.length(), &length);
    return bytes.data() && length != wxCONV_FAILED ? std::string(bytes.data(), length) : std::string();
}

// A value inside a cairo tag attribute: single-quoted, with quotes and backslashes escaped.
std::string QuotedAttribute(const wxString& value)
{
    std::string quoted = "'";
    for (const char c : Utf8(value)) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// A lone run of lines is laid out on the document's own thread; longer runs are split in
// pieces of this many lines, laid out side by side.
constexpr std::size_t kLinesPerPiece = 256;
// Runs of at least this many lines (some 80 pages) have their pages drawn on parts.
constexpr std::size_t kLinesForParts = 2048;
// A run with more lines than this that the quick count cannot tell is counted on threads.
constexpr std::size_t kMostLinesCountedAlone = 64;
// A part holds no more pages than this: cairo keeps a few records per page of a surface
// until it is finished.
constexpr int kMostPagesPerPart = 200;

std::size_t WorkerThreads()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

// The part a thread draws on for a document, while it draws one.
struct PartOf {
    const PdfDocument* owner = nullptr;
    PdfDocument* part = nullptr;
};
thread_local PartOf t_partOf;

PangoLayout* FlowingLayout(PangoContext* context, const PangoFontDescription* font, const std::string& text,
                           double wrapWidth)
{
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    // A line broken inside a word (a long path) must not gain a hyphen that is not in the text.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(wrapWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    }
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

// A plain line's glyphs drawn from the current point as Pango's renderer draws a glyph item:
// the same glyphs, positions, text and clusters go to cairo_show_text_glyphs in the item's
// cairo font, without the renderer's set-up around each call. `fontSet` is the font this
// function last left set on `cr` (null when unknown): the font stays set from one line to
// the next, since cairo takes a lock shared by all threads each time a font is set or let go.
void ShowGlyphItem(cairo_t* cr, const std::string& text, const PangoGlyphItem* glyphItem,
                   cairo_scaled_font_t*& fontSet)
{
    cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(glyphItem->item->analysis.font));
    if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
        fontSet = nullptr;
        pango_cairo_show_glyph_item(cr, text.c_str(), const_cast<PangoGlyphItem*>(glyphItem));
        return;
    }
    double baseX = 0;
    double baseY = 0;
    cairo_get_current_point(cr, &baseX, &baseY);
    const PangoGlyphString* glyphs = glyphItem->glyphs;
    const auto count = static_cast<std::size_t>(glyphs->num_glyphs);
    thread_local std::vector<cairo_glyph_t> drawn;
    thread_local std::vector<cairo_text_cluster_t> clusters;
    drawn.clear();
    clusters.clear();
    auto shown = [](const PangoGlyphInfo& glyph) {
        return glyph.glyph != PANGO_GLYPH_EMPTY && !(glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG);
    };
    int x = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const PangoGlyphInfo& glyph = glyphs->glyphs[i];
        if (shown(glyph))
            drawn.push_back({glyph.glyph, baseX + static_cast<double>(x + glyph.geometry.x_offset) / PANGO_SCALE,
                             glyph.geometry.y_offset == 0
                                 ? baseY
                                 : baseY + static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE});
        x += glyph.geometry.width;
    }
    // Left to right, a cluster is the glyphs of one text position, up to the next one's.
    const int end = glyphItem->item->offset + glyphItem->item->length;
    for (std::size_t first = 0; first < count;) {
        std::size_t next = first;
        int glyphsShown = 0;
        for (; next < count && glyphs->log_clusters[next] == glyphs->log_clusters[first]; ++next)
            glyphsShown += shown(glyphs->glyphs[next]) ? 1 : 0;
        const int from = glyphItem->item->offset + glyphs->log_clusters[first];
        const int to = next < count ? glyphItem->item->offset + glyphs->log_clusters[next] : end;
        clusters.push_back({to - from, glyphsShown});
        first = next;
    }
    if (font != fontSet) {
        cairo_set_scaled_font(cr, font);
        fontSet = font;
    }
    cairo_show_text_glyphs(cr, text.c_str() + glyphItem->item->offset, glyphItem->item->length, drawn.data(),
                           static_cast<int>(drawn.size()), clusters.data(), static_cast<int>(clusters.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
    cairo_move_to(cr, baseX, baseY);
}

}  // namespace

// Pango's font maps and contexts belong to one thread: each thread that sets text has its
// own, made alike, so that a layout made on any of them draws on the document's page.
class PdfDocument::TextSetter {
public:
    // Setters of different `fontVariant` draw alike but get cairo fonts of their own:
    // threads sharing one cairo font wait for each other on its glyph cache.
    TextSetter(cairo_t* page, int fontVariant)
    {
        m_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (m_fontMap && PANGO_IS_FC_FONT_MAP(m_fontMap)) {
            if (FcConfig* config = FontRegistry::Get().Config()) {
                pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_fontMap), config);
                FcConfigDestroy(config);
            }
        }
        m_context = pango_font_map_create_context(m_fontMap);
        // Outlines at their true size: hinting would snap advances to a grid meant for screens.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        // Neither changes outlines without hinting: they only matter for pixels on screens.
        constexpr cairo_subpixel_order_t kOrders[] = {CAIRO_SUBPIXEL_ORDER_DEFAULT, CAIRO_SUBPIXEL_ORDER_RGB,
                                                      CAIRO_SUBPIXEL_ORDER_BGR, CAIRO_SUBPIXEL_ORDER_VRGB,
                                                      CAIRO_SUBPIXEL_ORDER_VBGR};
        cairo_font_options_set_subpixel_order(options, kOrders[fontVariant % 5]);
        if ((fontVariant / 5) % 2 == 1)
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(m_context, options);
        // Positions stay fractional: rounded to whole user units (millimetres) letters would jump.
        pango_context_set_round_glyph_positions(m_context, FALSE);
        cairo_font_options_destroy(options);
        pango_cairo_update_context(page, m_context);
    }
    ~TextSetter()
    {
        for (auto& [font, shaper] : m_shapers) {
            shaper.reset();
            pango_font_description_free(font);
        }
        g_object_unref(m_context);
        g_object_unref(m_fontMap);
    }
    TextSetter(const TextSetter&) = delete;
    TextSetter& operator=(const TextSetter&) = delete;

    PangoContext* Context() const { return m_context; }

    // The shaper of plain lines in `font`, made on first use; null when the font needs a
    // layout for every line.
    PlainLineShaper* PlainShaper(const PangoFontDescription* font)
    {
        for (auto& [known, shaper] : m_shapers)
            if (pango_font_description_equal(known, font))
                return shaper->Usable() ? shaper.get() : nullptr;
        m_shapers.emplace_back(pango_font_description_copy(font), std::make_unique<PlainLineShaper>(m_context, font));
        PlainLineShaper* shaper = m_shapers.back().second.get();
        return shaper->Usable() ? shaper : nullptr;
    }

private:
    PangoFontMap* m_fontMap = nullptr;
    PangoContext* m_context = nullptr;
    // One for each font asked for: the body's, the header's and the footer's.
    std::vector<std::pair<PangoFontDescription*, std::unique_ptr<PlainLineShaper>>> m_shapers;
};

// Lines laid out on another thread, with the text setter they were made with.
struct PdfDocument::LaidOutPiece {
    std::unique_ptr<TextSetter> setter;
    std::vector<PangoLayout*> layouts;  // null for an empty line, or when only counted
    std::vector<int> counts;            // the lines each text takes, when only counted
    std::vector<std::uint16_t> wraps;   // then each text's WrapBreaks entry, in order
    ~LaidOutPiece()
    {
        for (PangoLayout* layout : layouts)
            if (layout)
                g_object_unref(layout);
    }
};

// Where the shaper broke the wrapped lines it counted, in the lines' order, for the drawing
// to set them there without looking for their breaks again. Kept on a scratch file, read
// back by each drawing thread from where its stretch starts. Each line has an entry: the
// lines the shaper set it in (0 when it did not, or the line was told at a glance), then
// for more than one line the shaper's breaks.
class PdfDocument::WrapBreaks {
public:
    WrapBreaks() : m_file(std::tmpfile()) { m_held.reserve(kHeld); }
    ~WrapBreaks()
    {
        if (m_file)
            std::fclose(m_file);
    }
    WrapBreaks(const WrapBreaks&) = delete;
    WrapBreaks& operator=(const WrapBreaks&) = delete;

    // Where the next line's entry goes, in values.
    std::uint64_t Size() const { return m_written + m_held.size(); }
    void Clear()
    {
        m_held.clear();
        m_written = 0;
    }
    // `entry` as above; null for a line without one.
    void Add(const std::uint16_t* entry)
    {
        const std::size_t length = entry && entry[0] > 1 ? entry[0] : 1;
        m_held.insert(m_held.end(), entry ? entry : &kNone, (entry ? entry : &kNone) + length);
        if (m_held.size() >= kHeld)
            Flush();
    }
    // Writes what is held; false when the file failed (the entries are not used then).
    bool Flush()
    {
        const std::size_t bytes = m_held.size() * sizeof(std::uint16_t);
        m_ok = m_ok.load() && m_file &&
               ::pwrite(fileno(m_file), m_held.data(), bytes,
                        static_cast<off_t>(m_written * sizeof(std::uint16_t))) == static_cast<ssize_t>(bytes);
        m_written += m_held.size();
        m_held.clear();
        return m_ok;
    }
    bool Ok() const { return m_ok && m_file; }

    // Reads the entries from the one at `at` on, for one thread. Once a read fails, it tells
    // of no entry any more.
    class Reader {
    public:
        Reader(const WrapBreaks* breaks, std::uint64_t at)
            : m_breaks(breaks && breaks->Ok() ? breaks : nullptr), m_at(at)
        {
        }
        // The next line's lines and breaks; false when it has no entry to go by.
        bool Next(std::uint16_t& lines, std::vector<std::uint16_t>& breaks)
        {
            breaks.clear();
            if (!Get(lines))
                return false;
            for (std::uint16_t i = 1; i < lines; ++i) {
                std::uint16_t value = 0;
                if (!Get(value))
                    return false;
                breaks.push_back(value);
            }
            return true;
        }

    private:
        bool Get(std::uint16_t& value)
        {
            if (!m_breaks)
                return false;
            if (m_next == m_end) {
                const ssize_t got = ::pread(fileno(m_breaks->m_file), m_buffer, sizeof m_buffer,
                                            static_cast<off_t>(m_at * sizeof(std::uint16_t)));
                if (got < static_cast<ssize_t>(sizeof(std::uint16_t))) {
                    m_breaks = nullptr;
                    return false;
                }
                m_next = 0;
                m_end = static_cast<std::size_t>(got) / sizeof(std::uint16_t);
                m_at += m_end;
            }
            value = m_buffer[m_next++];
            return true;
        }

        const WrapBreaks* m_breaks;
        std::uint64_t m_at;
        std::uint16_t m_buffer[4096] = {};
        std::size_t m_next = 0;
        std::size_t m_end = 0;
    };

private:
    static constexpr std::size_t kHeld = 1 << 15;
    static constexpr std::uint16_t kNone = 0;

    std::FILE* m_file;
    std::vector<std::uint16_t> m_held;
    std::uint64_t m_written = 0;
    std::atomic<bool> m_ok{true};  // read by the drawing threads while lines are counted
};

// Plain texts (printable ASCII and Latin letters) whose glyphs' advances add up to well
// below the line's width take one line: kerning and ligatures move the glyphs by far less
// than the margin left. Everything else is laid out to be counted.
struct PdfDocument::QuickWidths {
    static constexpr char32_t kFirst = 0x20;
    static constexpr char32_t kEnd = 0x180;
    double advance[kEnd - kFirst] = {};
    double limit = 0;

    // 0 for an empty text, 1 for one surely on one line, -1 when only laying it out tells.
    int Lines(std::string_view text) const
    {
        if (text.empty())
            return 0;
        double width = 0;
        for (std::size_t at = 0; at < text.size();) {
            char32_t c = 0;
            const std::size_t length = Utf8SequenceAt(text, at, c);
            if (length == 0 || !PlainLineShaper::IsPlainCharacter(c))
                return -1;
            at += length;
            width += advance[c - kFirst];
            if (width > limit)
                return -1;
        }
        return 1;
    }
};

// A stretch of pages drawn on a thread of its own, with the owner's header and footer.
class PdfDocument::Stretch final : public PdfDocument {
public:
    Stretch(PdfDocument& owner, int fontVariant, bool direct)
        : PdfDocument(owner.m_setup, fontVariant, direct), m_owner(owner)
    {
    }

    // Draws lines [first, last) from the top of page `firstPage` in the font and colours of
    // `style` (a copy of the owner's taken before the stretches began), and finishes the surface. The part's status tells how it went.
    void Draw(const Style& style, double height, const TextLines& lines, std::size_t first, std::size_t last,
              int firstPage, int pages, const QuickWidths& quick, const WrapBreaks* breaks, std::uint64_t entry)
    {
        t_partOf = {&m_owner, this};
        m_font = style.font;
        ApplyFont();
        m_textColour = style.text;
        m_fillColour = style.fill;
        m_lastHeight = style.lastHeight;
        TurnPage(firstPage);
        DrawRun(height, lines, first, last, quick, breaks, entry);
        FinishSurface();
        ReleaseDrawing();
        t_partOf = {};
        if (m_status.Ok() && m_pagesShown != pages)
            Fail(ReportError::Rendering, "A stretch of pages came out longer or shorter than laid out.");
    }
    const ReportStatus& Status() const { return m_status; }
    std::FILE* File() const { return m_scratch; }
    // A direct part met something only cairo shows: its pages are to be drawn again.
    bool Refused() const { return m_refused; }

protected:
    void Header() override { m_owner.Header(); }
    void Footer() override { m_owner.Footer(); }

private:
    PdfDocument& m_owner;
};

PdfDocument::PdfDocument(const PdfPageSetup& setup) : PdfDocument(setup, 0) {}

PdfDocument::PdfDocument(const PdfPageSetup& setup, int fontVariant, bool direct) : m_setup(setup)
{
    m_scratch = std::tmpfile();
    if (!m_scratch) {
        Fail(ReportError::CannotCreate, wxString::Format("No scratch file: %s", std::strerror(errno)));
    }
    if (direct) {
        m_writer = std::make_unique<PdfPageWriter>(m_scratch, m_setup.pageWidth, m_setup.pageHeight);
        m_setter = NewSetter(fontVariant);
        m_fontDescription = pango_font_description_new();
        SetFont("", PdfFontStyle::Regular, 12);
        m_x = m_setup.leftMargin;
        m_y = m_setup.topMargin;
        return;
    }
    m_surface = m_scratch ? cairo_pdf_surface_create_for_stream(WriteToScratch, m_scratch,
                                                                 m_setup.pageWidth * kPointsPerMm,
                                                                 m_setup.pageHeight * kPointsPerMm)
                          : cairo_pdf_surface_create_for_stream(nullptr, nullptr, 1, 1);
    m_cr = cairo_create(m_surface);
    cairo_scale(m_cr, kPointsPerMm, kPointsPerMm);
    // cairo 1.16 writes a broken object table for link tags outside any structure; one
    // structure element around the whole document keeps the file sound.
    cairo_tag_begin(m_cr, kDocumentTag, "");

    m_setter = std::make_unique<TextSetter>(m_cr, fontVariant);
    m_fontDescription = pango_font_description_new();
    SetFont("", PdfFontStyle::Regular, 12);
    m_x = m_setup.leftMargin;
    m_y = m_setup.topMargin;
}

void PdfDocument::ReleaseDrawing()
{
    for (auto& [path, image] : m_images)
        cairo_surface_destroy(image);
    m_images.clear();
    m_writer.reset();  // it holds fonts of the setter's font map
    m_setter.reset();
    cairo_destroy(m_cr);
    m_cr = nullptr;
    m_fontShown = nullptr;
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
}

PdfDocument::~PdfDocument()
{
    m_segments.clear();
    for (auto& [path, image] : m_images)
        cairo_surface_destroy(image);
    pango_font_description_free(m_fontDescription);
    m_writer.reset();
    m_setter.reset();
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);  // finishes the surface when SaveAsFile did not
    if (m_scratch)
        std::fclose(m_scratch);
}

void PdfDocument::Fail(ReportError code, const wxString& detail)
{
    HB_LOG_DEBUG(detail);
    if (m_status.Ok())
        m_status = ReportStatus::Fail(code, detail, detail);
}

void PdfDocument::SetTitle(const wxString& title)
{
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, Utf8(title).c_str());
}

void PdfDocument::SetAuthor(const wxString& author)
{
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_AUTHOR, Utf8(author).c_str());
}

void PdfDocument::SetCreator(const wxString& creator)
{
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, Utf8(creator).c_str());
}

PdfDocument* PdfDocument::Redirect() const
{
    return t_partOf.owner == this ? t_partOf.part : nullptr;
}

int PdfDocument::PageNo() const
{
    if (const PdfDocument* part = Redirect())
        return part->PageNo();
    return m_page;
}

double PdfDocument::GetX() const
{
    if (const PdfDocument* part = Redirect())
        return part->GetX();
    return m_x;
}

double PdfDocument::GetY() const
{
    if (const PdfDocument* part = Redirect())
        return part->GetY();
    return m_y;
}

void PdfDocument::ClosePage()
{
    m_inFooter = true;
    Footer();
    m_inFooter = false;
    if (m_writer)
        m_writer->EndPage();
    else
        cairo_show_page(m_cr);
    ++m_pagesShown;
}

void PdfDocument::AddPage()
{
    if (PdfDocument* part = Redirect())
        return part->AddPage();
    TurnPage(m_page + 1);
}

void PdfDocument::TurnPage(int number)
{
    const Font font = m_font;
    const Colour text = m_textColour;
    const Colour fill = m_fillColour;
    const double lastHeight = m_lastHeight;
    if (m_pageOpen)
        ClosePage();
    m_page = number;
    m_pageOpen = true;
    if (m_writer)
        m_writer->BeginPage();
    m_x = m_setup.leftMargin;
    m_y = m_setup.topMargin;
    m_inHeader = true;
    Header();
    m_inHeader = false;
    m_bodyTop = m_y;
    m_font = font;
    ApplyFont();
    m_textColour = text;
    m_fillColour = fill;
    m_lastHeight = lastHeight;
}

void PdfDocument::SetFont(const std::string& name, PdfFontStyle style, double sizePoints)
{
    if (PdfDocument* part = Redirect())
        return part->SetFont(name, style, sizePoints);
    m_font.family = FontRegistry::Get().ResolveFamily(name);
    m_font.style = style;
    m_font.sizePoints = sizePoints;
    ApplyFont();
}

void PdfDocument::ApplyFont()
{
    const std::string families = m_font.family + "," + FontRegistry::kSymbolFamily;
    pango_font_description_set_family(m_fontDescription, families.c_str());
    pango_font_description_set_style(m_fontDescription,
                                     m_font.style == PdfFontStyle::Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_weight(m_fontDescription, PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(m_fontDescription, FontSizeMm() * PANGO_SCALE);
}

double PdfDocument::FontSizeMm() const
{
    return m_font.sizePoints / kPointsPerMm;
}

void PdfDocument::SetTextColour(unsigned char red, unsigned char green, unsigned char blue)
{
    if (PdfDocument* part = Redirect())
        return part->SetTextColour(red, green, blue);
    m_textColour = {red / 255.0, green / 255.0, blue / 255.0};
}

void PdfDocument::SetFillColour(unsigned char red, unsigned char green, unsigned char blue)
{
    if (PdfDocument* part = Redirect())
        return part->SetFillColour(red, green, blue);
    m_fillColour = {red / 255.0, green / 255.0, blue / 255.0};
}

PangoLayout* PdfDocument::NewLayout(const std::string& text, double wrapWidth) const
{
    return FlowingLayout(m_setter->Context(), m_fontDescription, text, wrapWidth);
}

void PdfDocument::BreakPageIfNeeded(double height)
{
    if (m_inHeader || m_inFooter || !m_pageOpen)
        return;
    if (m_y + height > m_setup.pageHeight - m_setup.pageBreakMargin) {
        const double x = m_x;
        AddPage();
        m_x = x;
    }
}

// The baseline sits where a line of the font is centred in the cell's height.
double PdfDocument::Baseline(double y, double height) const
{
    return y + 0.5 * height + 0.3 * FontSizeMm();
}

void PdfDocument::MoveToBaseline(double x, double y, double height)
{
    cairo_set_source_rgb(m_cr, m_textColour.red, m_textColour.green, m_textColour.blue);
    cairo_move_to(m_cr, x, Baseline(y, height));
}

void PdfDocument::ShowPlain(const std::string& text, const PangoGlyphItem* glyphs, double x, double y, double height)
{
    if (m_writer) {
        if (!m_refused && !m_writer->Glyphs(text.c_str(), glyphs, x, Baseline(y, height), m_textColour.red,
                                            m_textColour.green, m_textColour.blue))
            m_refused = true;
        return;
    }
    MoveToBaseline(x, y, height);
    ShowGlyphItem(m_cr, text, glyphs, m_fontShown);
}

void PdfDocument::DrawLine(PangoLayoutLine* line, double x, double y, double height)
{
    if (m_writer) {
        // The runs in their order on the line, each as wide as its glyphs.
        const char* text = pango_layout_get_text(line->layout);
        double runX = x;
        for (GSList* runs = line->runs; runs && !m_refused; runs = runs->next) {
            const auto* run = static_cast<const PangoGlyphItem*>(runs->data);
            if (!m_writer->Glyphs(text, run, runX, Baseline(y, height), m_textColour.red, m_textColour.green,
                                  m_textColour.blue))
                m_refused = true;
            runX += static_cast<double>(pango_glyph_string_get_width(run->glyphs)) / PANGO_SCALE;
        }
        return;
    }
    MoveToBaseline(x, y, height);
    m_fontShown = nullptr;  // Pango sets fonts of its own
    pango_cairo_show_layout_line(m_cr, line);
}

void PdfDocument::BeginLink(const wxString& link, double x, double y, double width, double height)
{
    if (link.empty())
        return;
    if (m_writer)
        return m_writer->Link(Utf8(link), x, y, width, height);
    const std::string attributes = "uri=" + QuotedAttribute(link) + " rect=[" + std::to_string(x) + " " +
                                   std::to_string(y) + " " + std::to_string(width) + " " +
                                   std::to_string(height) + "]";
    // cairo 1.16 writes a dangling reference for a link that is not the child of its own
    // structure element once a picture was drawn on the page.
    cairo_tag_begin(m_cr, kLinkParentTag, "");
    cairo_tag_begin(m_cr, CAIRO_TAG_LINK, attributes.c_str());
}

void PdfDocument::EndLink(const wxString& link)
{
    if (link.empty())
        return;
    if (m_writer)
        return m_writer->EndRun();
    cairo_tag_end(m_cr, CAIRO_TAG_LINK);
    cairo_tag_end(m_cr, kLinkParentTag);
}

void PdfDocument::Cell(double width, double height, const wxString& text, PdfLineBreak lineBreak, PdfAlign align,
                       bool fill, const wxString& link)
{
    if (PdfDocument* part = Redirect())
        return part->Cell(width, height, text, lineBreak, align, fill, link);
    BreakPageIfNeeded(height);
    if (width == 0)
        width = m_setup.pageWidth - m_setup.rightMargin - m_x;
    if (fill && m_writer) {
        m_writer->FillBox(m_fillColour.red, m_fillColour.green, m_fillColour.blue, m_x, m_y, width, height);
    } else if (fill) {
        cairo_set_source_rgb(m_cr, m_fillColour.red, m_fillColour.green, m_fillColour.blue);
        cairo_rectangle(m_cr, m_x, m_y, width, height);
        cairo_fill(m_cr);
    }
    double linkLeft = m_x;
    double linkRight = m_x + width;
    const std::string bytes = Utf8(text);
    // Plain texts skip the layout; their one run's width is the line's.
    PlainLineShaper* shaper = PlainLineShaper::IsPlain(bytes) ? m_setter->PlainShaper(m_fontDescription) : nullptr;
    PangoGlyphItem* glyphs = shaper ? shaper->Shape(bytes) : nullptr;
    PangoLayout* layout = bytes.empty() || glyphs ? nullptr : NewLayout(bytes, 0);
    PangoLayoutLine* line = layout ? pango_layout_get_line_readonly(layout, 0) : nullptr;
    double textX = m_x;
    if (line || glyphs) {
        PangoRectangle logical{};
        if (line)
            pango_layout_line_get_extents(line, nullptr, &logical);
        else
            logical.width = pango_glyph_string_get_width(glyphs->glyphs);
        const double textWidth = static_cast<double>(logical.width) / PANGO_SCALE;
        double dx = m_setup.cellMargin;
        if (align == PdfAlign::Right)
            dx = width - m_setup.cellMargin - textWidth;
        else if (align == PdfAlign::Centre)
            dx = (width - textWidth) / 2;
        textX = m_x + dx;
        // Text wider than its box still carries the link.
        linkLeft = std::min(linkLeft, textX);
        linkRight = std::max(linkRight, textX + textWidth);
    }
    BeginLink(link, linkLeft, m_y, linkRight - linkLeft, height);
    if (line)
        DrawLine(line, textX, m_y, height);
    else if (glyphs)
        ShowPlain(shaper->Text(), glyphs, textX, m_y, height);
    EndLink(link);
    if (layout)
        g_object_unref(layout);
    m_lastHeight = height;
    if (lineBreak == PdfLineBreak::NextLine) {
        m_x = m_setup.leftMargin;
        m_y += height;
    } else {
        m_x += width;
    }
}

void PdfDocument::WriteCell(double height, const wxString& text)
{
    if (PdfDocument* part = Redirect())
        return part->WriteCell(height, text);
    const std::string bytes = Utf8(text);
    std::size_t start = 0;
    const double fullWidth = TextWidth();
    while (start < bytes.size()) {
        // A line that starts right of the margin gets only the rest of that line; from the
        // margin on, the whole remainder is laid out once.
        const bool fromMargin = m_x <= m_setup.leftMargin;
        const double width = fromMargin ? fullWidth
                                        : m_setup.pageWidth - m_setup.rightMargin - m_x - 2 * m_setup.cellMargin;
        if (width <= 0) {
            Ln(height);
            continue;
        }
        PangoLayout* layout = NewLayout(bytes.substr(start), width);
        const int lineCount = pango_layout_get_line_count(layout);
        const int linesToDraw = fromMargin ? lineCount : 1;
        for (int i = 0; i < linesToDraw; ++i) {
            PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            const double textWidth = static_cast<double>(logical.width) / PANGO_SCALE;
            BreakPageIfNeeded(height);
            DrawLine(line, m_x + m_setup.cellMargin, m_y, height);
            m_lastHeight = height;
            if (i + 1 < lineCount) {
                m_x = m_setup.leftMargin;
                m_y += height;
            } else {
                m_x += textWidth + 2 * m_setup.cellMargin;
            }
        }
        if (linesToDraw < lineCount) {
            start += static_cast<std::size_t>(pango_layout_get_line_readonly(layout, 1)->start_index);
        } else {
            start = bytes.size();
        }
        g_object_unref(layout);
    }
}

double PdfDocument::TextWidth() const
{
    return m_setup.pageWidth - m_setup.leftMargin - m_setup.rightMargin - 2 * m_setup.cellMargin;
}

std::unique_ptr<PdfDocument::TextSetter> PdfDocument::NewSetter(int fontVariant) const
{
    // The setter's own page stand-in: it takes the page's scale and font options from it.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, m_setup.pageWidth * kPointsPerMm,
                                                                   m_setup.pageHeight * kPointsPerMm);
    cairo_t* page = cairo_create(surface);
    cairo_scale(page, kPointsPerMm, kPointsPerMm);
    auto setter = std::make_unique<TextSetter>(page, fontVariant);
    cairo_destroy(page);
    cairo_surface_destroy(surface);
    return setter;
}

void PdfDocument::WriteLines(double height, const TextLines& lines)
{
    if (PdfDocument* part = Redirect())
        return part->WriteLines(height, lines);
    if (lines.size() <= kLinesPerPiece) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            WriteCell(height, lines[i]);
            Ln(height);
        }
        return;
    }
    if (lines.size() >= kLinesForParts && m_pageOpen && m_x <= m_setup.leftMargin && m_status.Ok() &&
        WriteLinesInParts(height, lines))
        return;
    LayOutInOrder(lines,
                  [this, height](PangoLayout* layout, int, const std::uint16_t*) { DrawLaidOut(layout, height); });
}

void PdfDocument::DrawLaidOut(PangoLayout* layout, double height)
{
    const int count = layout ? pango_layout_get_line_count(layout) : 0;
    for (int i = 0; i < count; ++i) {
        BreakPageIfNeeded(height);
        DrawLine(pango_layout_get_line_readonly(layout, i), m_x + m_setup.cellMargin, m_y, height);
        m_lastHeight = height;
        if (i + 1 < count) {
            m_x = m_setup.leftMargin;
            m_y += height;
        }
    }
    Ln(height);
}

void PdfDocument::DrawRun(double height, const TextLines& lines, std::size_t first, std::size_t last,
                          const QuickWidths& quick, const WrapBreaks* breaks, std::uint64_t entry)
{
    const double width = TextWidth();
    // Plain lines surely on one line skip the layout: their glyphs are shaped as a layout
    // would shape them and drawn alike.
    TextLines::Reader reader(lines, first);
    WrapBreaks::Reader wraps(breaks, entry);
    std::uint16_t wrappedLines = 0;
    std::vector<std::uint16_t> lineBreaks;
    std::string_view text;
    // A direct part that met what it cannot show stops: it is drawn again through cairo.
    for (std::size_t i = first; i < last && !m_refused && reader.Next(text); ++i) {
        const bool counted = wraps.Next(wrappedLines, lineBreaks) && wrappedLines > 0;
        if (quick.Lines(text) == 1) {
            if (PlainLineShaper* shaper = m_setter->PlainShaper(m_fontDescription)) {
                // Shaped after the page turns: the header may shape in the same font.
                BreakPageIfNeeded(height);
                PangoGlyphItem* glyphs = shaper->Shape(text);
                ShowPlain(shaper->Text(), glyphs, m_x + m_setup.cellMargin, m_y, height);
                m_lastHeight = height;
                Ln(height);
                continue;
            }
        }
        // Plain lines that wrap at their words are broken and shaped as a layout would; where
        // the counting broke them already, at its breaks.
        if (PlainLineShaper* shaper = text.empty() ? nullptr : m_setter->PlainShaper(m_fontDescription)) {
            const int wrapWidth = static_cast<int>(width * PANGO_SCALE);
            const std::vector<PangoGlyphItem>& wrapped =
                counted ? shaper->WrapAt(text, wrapWidth, lineBreaks) : shaper->Wrap(text, wrapWidth);
            for (std::size_t line = 0; line < wrapped.size(); ++line) {
                BreakPageIfNeeded(height);
                ShowPlain(shaper->WrappedText(), &wrapped[line], m_x + m_setup.cellMargin, m_y, height);
                m_lastHeight = height;
                if (line + 1 < wrapped.size()) {
                    m_x = m_setup.leftMargin;
                    m_y += height;
                }
            }
            if (!wrapped.empty()) {
                Ln(height);
                continue;
            }
        }
        PangoLayout* layout =
            text.empty() ? nullptr : FlowingLayout(m_setter->Context(), m_fontDescription, std::string(text), width);
        DrawLaidOut(layout, height);
        if (layout)
            g_object_unref(layout);
    }
}

bool PdfDocument::WriteLinesInParts(double height, const TextLines& lines)
{
    // Where each line goes follows from the number of lines each text takes alone: they
    // are counted first (most without laying them out) to find the pages' first lines. A
    // stretch starts at a page whose first line is the start of a text; this document
    // draws up to the first such page and from the last one on, the parts draw the
    // stretches between, each of at most some hundred pages. Lines counted on threads
    // have their stretches drawn as soon as the counting has passed their ends.
    struct Start {
        std::size_t line;
        int page;
        std::uint64_t entry;  // the line's in `breaks`
    };
    const std::size_t total = lines.size();
    const std::size_t threads = WorkerThreads();
    const double limit = m_setup.pageHeight - m_setup.pageBreakMargin;
    // As many pages to each part, in rounds of one part per thread, as the run would take
    // without wrapped lines.
    const double linesPerPage = std::max(1.0, std::floor((limit - m_bodyTop) / height));
    const double pagesEach = static_cast<double>(total) / linesPerPage / static_cast<double>(threads);
    const double rounds = std::ceil(pagesEach / kMostPagesPerPart);
    const int pagesPerPart = std::clamp(static_cast<int>(std::ceil(pagesEach / rounds)), 8, kMostPagesPerPart);
    const QuickWidths quick = MeasureQuickWidths();
    // The font and colours at the start, for the parts: this document's own change while
    // it draws its headers.
    const Style style{m_font, m_textColour, m_fillColour, m_lastHeight};

    std::vector<Start> starts;
    Start last{0, 0, 0};
    WrapBreaks breaks;
    // What the drawing threads see: the starts handed out so far, a part for each stretch
    // between them, and whether the counting is over.
    std::mutex stretchLock;
    std::condition_variable stretchFound;
    std::size_t published = 0;
    std::size_t nextStretch = 0;
    bool allFound = false;
    // A stretch's part, and once it is copied into the joined document, where it went.
    struct Slot {
        std::unique_ptr<Stretch> part;
        bool drawn = false;
        std::size_t source = kOwnPages;
        int pages = 0;
    };
    std::deque<Slot> parts;
    std::size_t copied = 0;  // parts [0, copied) are in the joiner
    bool copying = false;
    bool copyStopped = false;  // a part failed or could not be copied: the rest waits for this thread
    if (!m_joiner) {
        m_joiner = std::make_unique<PdfJoiner>();
        // Straight to the file when its path is known (failing to open it is told when saving).
        if (!m_savePath.empty()) {
            m_file = std::make_unique<AtomicFileWriter>();
            if (m_file->Open(m_savePath))
                m_joiner->StreamTo([this](const char* data, std::size_t size) {
                    return m_file->Write(data, size) || (m_fileFailed = true, false);
                });
            else
                m_file.reset();
        }
    }
    PdfJoiner& joined = *m_joiner;
    std::vector<std::thread> workers;
    auto draw = [this, &style, &quick, height, &lines, &breaks](const Start& from, const Start& to,
                                                                 int fontVariant) {
        // Written directly where the writer can show every glyph, else through cairo.
        for (const bool direct : {true, false}) {
            auto part = std::make_unique<Stretch>(*this, fontVariant, direct);
            part->Draw(style, height, lines, from.line, to.line, from.page, to.page - from.page, quick,
                       breaks.Ok() ? &breaks : nullptr, from.entry);
            if (!part->Refused())
                return part;
        }
        return std::unique_ptr<Stretch>();
    };
    // Parts are copied into the joined document in order, each as soon as it and those before
    // it are drawn, by one thread at a time; the others draw on meanwhile.
    auto copyDrawn = [&] {
        std::unique_lock<std::mutex> guard(stretchLock);
        while (!copying && !copyStopped && copied < parts.size() && parts[copied].drawn) {
            Slot& slot = parts[copied];
            copying = true;
            guard.unlock();
            bool ok = slot.part && slot.part->Status().Ok() && joined.AddSource(slot.part->File()) &&
                      joined.CopySources();
            if (ok && m_file)
                m_file->StartWriteback();
            if (ok) {
                slot.source = joined.Sources() - 1;
                slot.pages = slot.part->m_pagesShown;
                slot.part.reset();  // its scratch file goes
            }
            guard.lock();
            copying = false;
            if (ok)
                ++copied;
            else
                copyStopped = true;
        }
    };
    // Each thread takes the next stretch as soon as it is found and the thread is done with
    // one; a thread's parts have fonts of their own, so those drawing at once share none.
    auto drawStretches = [&](int fontVariant) {
        for (;;) {
            Start from{};
            Start to{};
            Slot* slot = nullptr;
            {
                std::unique_lock<std::mutex> guard(stretchLock);
                stretchFound.wait(guard, [&] { return nextStretch + 1 < published || allFound; });
                if (nextStretch + 1 >= published)
                    return;
                from = starts[nextStretch];
                to = starts[nextStretch + 1];
                slot = &parts[nextStretch];
                ++nextStretch;
            }
            std::unique_ptr<Stretch> part;
            try {
                part = draw(from, to, fontVariant);
            } catch (const std::exception&) {
                t_partOf = {};  // this thread draws for its own document again
                part.reset();  // reported below
            }
            {
                std::lock_guard<std::mutex> guard(stretchLock);
                slot->part = std::move(part);
                slot->drawn = true;
            }
            copyDrawn();
        }
    };
    // This thread is one of them once its own pages are drawn.
    auto startWorkers = [&](std::size_t count) {
        for (std::size_t i = 1; i < count; ++i) {
            try {
                workers.emplace_back(drawStretches, static_cast<int>(i) + 1);
            } catch (const std::system_error&) {
                break;  // no thread to spare: those started (or this one, below) draw the rest
            }
        }
    };
    // The entries of the lines before the last start are on the file before the stretch
    // ending there is handed out.
    auto publish = [&](bool end) {
        breaks.Flush();
        {
            std::lock_guard<std::mutex> guard(stretchLock);
            while (published < starts.size()) {
                if (++published >= 2)
                    parts.emplace_back();
            }
            allFound = end;
        }
        stretchFound.notify_all();
    };
    // However this ends, no drawing thread is left waiting or drawing.
    struct Joiner {
        std::function<void()> finish;
        ~Joiner() { finish(); }
    } joiner{[&] {
        {
            std::lock_guard<std::mutex> guard(stretchLock);
            allFound = true;
        }
        stretchFound.notify_all();
        for (std::thread& worker : workers)
            if (worker.joinable())
                worker.join();
    }};

    double y = m_y;
    int page = m_page;
    std::size_t index = 0;
    bool streaming = false;
    auto place = [&](PangoLayout*, int count, const std::uint16_t* entry) {
        for (int i = 0; i < count; ++i) {
            if (y + height > limit) {
                ++page;
                y = m_bodyTop;
                if (i == 0) {
                    last = {index, page, breaks.Size()};
                    if (starts.empty() || page - starts.back().page >= pagesPerPart) {
                        starts.push_back(last);
                        if (streaming && starts.size() >= 2) {
                            publish(false);
                            if (workers.empty())
                                startWorkers(threads);
                        }
                    }
                }
            }
            if (i + 1 < count)
                y += height;
        }
        y += height;
        ++index;
        breaks.Add(entry);
    };
    // A log of lines the quick count can tell (most are) is counted here without threads,
    // the few it cannot tell (a long path, say) as they would be on a counting thread; when
    // those are many, the lines are counted on threads.
    bool told = true;
    std::size_t untold = 0;
    std::vector<std::uint16_t> entry;
    TextLines::Reader reader(lines, 0);
    for (std::string_view text; told && reader.Next(text);) {
        int count = quick.Lines(text);
        entry.clear();
        if (count < 0 && ++untold <= kMostLinesCountedAlone)
            count = CountAlone(text, entry);
        told = count >= 0;
        if (told)
            place(nullptr, count, entry.empty() ? nullptr : entry.data());
    }
    if (!told) {
        starts.clear();
        last = {0, 0, 0};
        breaks.Clear();
        y = m_y;
        page = m_page;
        index = 0;
        streaming = true;
        LayOutInOrder(lines, place, &quick);
    }
    if (!starts.empty() && last.line > starts.back().line)
        starts.push_back(last);
    if (starts.size() < 2)
        return false;  // no stretch was handed out
    publish(true);
    if (workers.empty())
        startWorkers(std::min(threads, starts.size() - 1));

    // Meanwhile this document draws up to the first stretch and from the last one on.
    DrawRun(height, lines, 0, starts.front().line, quick, breaks.Ok() ? &breaks : nullptr, 0);
    if (m_page != starts.front().page - 1)
        Fail(ReportError::Rendering, "The lines before the stretches came out longer or shorter than laid out.");
    TurnPage(starts.back().page);
    m_segments.push_back({kOwnPages, m_pagesShown - m_pagesInSegments});
    m_pagesInSegments = m_pagesShown;
    DrawRun(height, lines, starts.back().line, total, quick, breaks.Ok() ? &breaks : nullptr, starts.back().entry);
    drawStretches(1);
    joiner.finish();
    // The parts not copied yet (those drawn last, or those after one that failed).
    for (Slot& slot : parts) {
        if (slot.source == kOwnPages) {
            if (!slot.part) {
                Fail(ReportError::Rendering, "A stretch of pages could not be drawn.");
                return true;
            }
            if (!slot.part->Status().Ok()) {
                if (m_status.Ok())
                    m_status = slot.part->Status();
                return true;
            }
            if (!joined.Error().empty() || !joined.AddSource(slot.part->File()) || !joined.CopySources()) {
                if (m_fileFailed && m_status.Ok())
                    m_status = ReportStatus::Fail(
                        ReportError::WriteFailed,
                        wxString::Format(wxGetTranslation("The file cannot be written: %s"), m_file->LastError()),
                        m_savePath);
                Fail(ReportError::WriteFailed,
                     wxString::Format("The document's parts cannot be joined: %s", joined.Error()));
                return true;
            }
            slot.source = joined.Sources() - 1;
            slot.pages = slot.part->m_pagesShown;
            slot.part.reset();
        }
        m_segments.push_back({slot.source, slot.pages});
    }
    return true;
}

int PdfDocument::CountAlone(std::string_view text, std::vector<std::uint16_t>& entry)
{
    const double width = TextWidth();
    if (PlainLineShaper* shaper = m_setter->PlainShaper(m_fontDescription))
        if (const std::size_t count = shaper->Count(text, static_cast<int>(width * PANGO_SCALE)); count > 0) {
            WrapEntry(*shaper, count, entry);
            return static_cast<int>(count);
        }
    PangoLayout* layout = FlowingLayout(m_setter->Context(), m_fontDescription, std::string(text), width);
    const int count = pango_layout_get_line_count(layout);
    g_object_unref(layout);
    return count;
}

void PdfDocument::WrapEntry(const PlainLineShaper& shaper, std::size_t lines, std::vector<std::uint16_t>& entry)
{
    const std::vector<std::uint16_t>& breaks = shaper.Breaks();
    if (breaks.size() + 1 != lines || lines > UINT16_MAX) {
        entry.push_back(0);
        return;
    }
    entry.push_back(static_cast<std::uint16_t>(lines));
    if (lines > 1)
        entry.insert(entry.end(), breaks.begin(), breaks.end());
}

PdfDocument::QuickWidths PdfDocument::MeasureQuickWidths() const
{
    QuickWidths quick;
    for (char32_t c = QuickWidths::kFirst; c < QuickWidths::kEnd; ++c) {
        if (!PlainLineShaper::IsPlainCharacter(c))
            continue;
        std::string character;
        AppendUtf8(character, c);
        PangoLayout* layout = NewLayout(character, 0);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        // The wider of the ink and the advance, in case a glyph reaches past its advance.
        quick.advance[c - QuickWidths::kFirst] = static_cast<double>(std::max(logical.width, 0)) / PANGO_SCALE;
        g_object_unref(layout);
    }
    quick.limit = 0.9 * TextWidth() - 2 * FontSizeMm();
    return quick;
}

void PdfDocument::LayOutInOrder(const TextLines& lines,
                                const std::function<void(PangoLayout*, int, const std::uint16_t*)>& use,
                                const QuickWidths* quick)
{
    const std::size_t pieces = (lines.size() + kLinesPerPiece - 1) / kLinesPerPiece;
    // Every line starts at the left margin, so each is laid out at the full width on its
    // own; only placing the lines on the pages follows their order.
    const double width = TextWidth();
    // A used piece goes back to the pool whole; the thread that takes it frees its layouts
    // (off this thread) and reuses its setter, since a new setter loads its fonts and
    // builds its shaping caches again. A setter serves one piece at a time, so no font map
    // is used by two threads at once.
    std::mutex poolLock;
    std::vector<std::unique_ptr<LaidOutPiece>> pool;
    // Pieces only counted may use fonts of their own; laid-out pieces are drawn here, in
    // this document's fonts.
    int variants = 0;
    auto takeSetter = [this, quick, &poolLock, &pool, &variants] {
        std::unique_ptr<LaidOutPiece> drawn;
        {
            std::lock_guard<std::mutex> guard(poolLock);
            if (!pool.empty()) {
                drawn = std::move(pool.back());
                pool.pop_back();
            }
        }
        if (!drawn) {
            int variant = 0;
            if (quick) {
                std::lock_guard<std::mutex> guard(poolLock);
                variant = ++variants;
            }
            return NewSetter(variant);
        }
        std::unique_ptr<TextSetter> setter = std::move(drawn->setter);
        drawn.reset();  // its layouts go before their setter is used again
        return setter;
    };
    auto layOut = [width, quick, &takeSetter](std::vector<std::string> texts, PangoFontDescription* font) {
        auto piece = std::make_unique<LaidOutPiece>();
        piece->setter = takeSetter();
        piece->layouts.reserve(texts.size());
        for (const std::string& text : texts) {
            int count = quick ? quick->Lines(text) : 0;
            const std::size_t entryAt = piece->wraps.size();
            // Plain lines that wrap at their words are counted without a layout.
            if (quick && count < 0)
                if (PlainLineShaper* shaper = piece->setter->PlainShaper(font)) {
                    count = static_cast<int>(shaper->Count(text, static_cast<int>(width * PANGO_SCALE)));
                    if (count > 0)
                        WrapEntry(*shaper, static_cast<std::size_t>(count), piece->wraps);
                }
            if (quick && piece->wraps.size() == entryAt)
                piece->wraps.push_back(0);
            PangoLayout* layout = text.empty() || count > 0
                                      ? nullptr
                                      : FlowingLayout(piece->setter->Context(), font, text, width);
            if (layout)
                count = pango_layout_get_line_count(layout);  // lays it out here, not on the using thread
            if (quick) {
                piece->counts.push_back(count);
                if (layout)
                    g_object_unref(layout);
                layout = nullptr;
            }
            piece->layouts.push_back(layout);
        }
        pango_font_description_free(font);
        return piece;
    };
    const std::size_t ahead = WorkerThreads();
    std::deque<std::future<std::unique_ptr<LaidOutPiece>>> pending;
    std::size_t next = 0;
    // The lines are read in order here (they may lie in a file) and handed to the pieces.
    TextLines::Reader reader(lines, 0);
    auto launch = [&] {
        std::vector<std::string> texts;
        texts.reserve(kLinesPerPiece);
        for (std::string_view text; texts.size() < kLinesPerPiece && reader.Next(text);)
            texts.emplace_back(text);
        PangoFontDescription* font = pango_font_description_copy(m_fontDescription);
        try {
            pending.push_back(std::async(std::launch::async, layOut, texts, font));
        } catch (const std::system_error&) {
            // No thread to spare: this one lays the piece out.
            std::promise<std::unique_ptr<LaidOutPiece>> done;
            done.set_value(layOut(std::move(texts), font));
            pending.push_back(done.get_future());
        }
        ++next;
    };
    while (next < pieces && pending.size() < ahead)
        launch();
    while (!pending.empty()) {
        std::unique_ptr<LaidOutPiece> piece = pending.front().get();
        pending.pop_front();
        if (next < pieces)
            launch();
        std::size_t wrapAt = 0;
        for (std::size_t i = 0; i < piece->layouts.size(); ++i) {
            PangoLayout* layout = piece->layouts[i];
            const std::uint16_t* entry = nullptr;
            if (wrapAt < piece->wraps.size()) {
                entry = &piece->wraps[wrapAt];
                wrapAt += entry[0] > 1 ? entry[0] : 1;
            }
            use(layout,
                i < piece->counts.size() ? piece->counts[i] : layout ? pango_layout_get_line_count(layout) : 0,
                entry);
        }
        std::lock_guard<std::mutex> guard(poolLock);
        pool.push_back(std::move(piece));
    }
}

void PdfDocument::Ln(double height)
{
    if (PdfDocument* part = Redirect())
        return part->Ln(height);
    m_x = m_setup.leftMargin;
    m_y += height < 0 ? m_lastHeight : height;
}

void PdfDocument::SetY(double y)
{
    if (PdfDocument* part = Redirect())
        return part->SetY(y);
    m_x = m_setup.leftMargin;
    m_y = y >= 0 ? y : m_setup.pageHeight + y;
}

bool PdfDocument::Image(const wxString& path, double x, double y, double width, double height, const wxString& link)
{
    if (PdfDocument* part = Redirect())
        return part->Image(path, x, y, width, height, link);
    const std::string file = ToFsBytes(path);
    cairo_surface_t* image = nullptr;
    if (const auto it = m_images.find(file); it != m_images.end()) {
        image = it->second;
    } else {
        image = cairo_image_surface_create_from_png(file.c_str());
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            HB_LOG_DEBUG(wxString::Format("The picture \"%s\" cannot be read: %s", path,
                                          cairo_status_to_string(cairo_surface_status(image))));
            cairo_surface_destroy(image);
            image = nullptr;
        }
        m_images.emplace(file, image);  // a failure is remembered too, and reported once
    }
    if (!image)
        return false;
    const int pixelsWide = cairo_image_surface_get_width(image);
    const int pixelsHigh = cairo_image_surface_get_height(image);
    if (pixelsWide <= 0 || pixelsHigh <= 0)
        return false;
    if (height <= 0)
        height = width * pixelsHigh / pixelsWide;
    if (m_writer) {
        if (!m_writer->Picture(image, x, y, width, height))
            m_refused = true;
        BeginLink(link, x, y, width, height);
        return true;
    }
    cairo_save(m_cr);
    cairo_translate(m_cr, x, y);
    cairo_scale(m_cr, width / pixelsWide, height / pixelsHigh);
    cairo_set_source_surface(m_cr, image, 0, 0);
    cairo_rectangle(m_cr, 0, 0, pixelsWide, pixelsHigh);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
    // The link's area is given by its rectangle; cairo 1.16 refuses a link tag around
    // drawing inside a saved state.
    BeginLink(link, x, y, width, height);
    EndLink(link);
    return true;
}

void PdfDocument::FinishSurface()
{
    if (!m_pageOpen)
        TurnPage(m_page + 1);
    ClosePage();
    if (m_writer) {
        if (!m_writer->Finish() && m_writer->Refused())
            m_refused = true;  // drawn again through cairo
        else if (!m_writer->Ok())
            Fail(ReportError::WriteFailed,
                 wxString::Format("The scratch copy cannot be written: %s", std::strerror(m_writer->Error())));
        return;
    }
    cairo_tag_end(m_cr, kDocumentTag);
    cairo_surface_finish(m_surface);
    if (const cairo_status_t status = cairo_surface_status(m_surface); status != CAIRO_STATUS_SUCCESS)
        Fail(status == CAIRO_STATUS_WRITE_ERROR ? ReportError::WriteFailed : ReportError::Rendering,
             wxString::Format("The document could not be drawn: %s", cairo_status_to_string(status)));
    if (m_scratch && std::fflush(m_scratch) != 0)
        Fail(ReportError::WriteFailed, wxString::Format("The scratch copy cannot be written: %s", std::strerror(errno)));
}

ReportStatus PdfDocument::SaveAsFile(const wxString& path)
{
    if (m_saved)
        return ReportStatus::Fail(ReportError::CannotCreate, "The document was saved already.");
    m_saved = true;
    FinishSurface();
    if (!m_status.Ok())
        return m_status;
    if (std::fseek(m_scratch, 0, SEEK_SET) != 0)
        return ReportStatus::Fail(ReportError::WriteFailed, "The scratch copy cannot be read back.",
                                  std::strerror(errno));

    AtomicFileWriter opened;
    if (m_file && path != m_savePath)
        return ReportStatus::Fail(ReportError::CannotCreate, "The document was written for another path.", path);
    AtomicFileWriter& writer = m_file ? *m_file : opened;
    if (!m_file && !writer.Open(path))
        return ReportStatus::Fail(ReportError::CannotCreate,
                                  wxString::Format(wxGetTranslation("The file cannot be created: %s"),
                                                   writer.LastError()),
                                  path);
    auto writeFailed = [&writer, &path] {
        return ReportStatus::Fail(ReportError::WriteFailed,
                                  wxString::Format(wxGetTranslation("The file cannot be written: %s"),
                                                   writer.LastError()),
                                  path);
    };
    if (m_segments.empty()) {
        std::vector<char> buffer(1 << 16);
        while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), m_scratch)) {
            if (!writer.Write(buffer.data(), got))
                return writeFailed();
        }
        if (std::ferror(m_scratch))
            return ReportStatus::Fail(ReportError::WriteFailed, "The scratch copy cannot be read back.");
    } else {
        // This document's pages and the parts' (copied already) joined in order; its own
        // information stays.
        m_segments.push_back({kOwnPages, m_pagesShown - m_pagesInSegments});
        m_pagesInSegments = m_pagesShown;
        PdfJoiner& joiner = *m_joiner;
        const std::size_t own = joiner.Sources();
        bool ok = joiner.AddSource(m_scratch);
        joiner.TakeInformation(own);
        for (const Segment& segment : m_segments)
            joiner.TakePages(segment.source == kOwnPages ? own : segment.source, segment.pages);
        bool sinkFailed = false;
        if (ok)
            ok = joiner.Write([&writer, &sinkFailed](const char* data, std::size_t size) {
                return writer.Write(data, size) || (sinkFailed = true, false);
            });
        if (sinkFailed || m_fileFailed)
            return writeFailed();
        if (!ok)
            return ReportStatus::Fail(ReportError::WriteFailed,
                                      wxString::Format("The document's parts cannot be joined: %s", joiner.Error()),
                                      path);
    }
    if (!writer.Commit())
        return writeFailed();
    return ReportStatus{};
}
