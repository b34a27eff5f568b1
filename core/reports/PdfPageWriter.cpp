#include "core/reports/PdfPageWriter.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <string_view>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <libdeflate.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include "core/common/Utf8.h"
#include "core/common/zip/WholeDeflate.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// Page content is mostly text that repeats from line to line: the fastest level packs it
// nearly as well as the default one.
constexpr int kDeflateLevel = 1;

// A number with at most `decimals` decimals, without trailing zeros.
void AppendNumber(std::string& out, double value, int decimals = 3)
{
    // Half of the last decimal's unit: what rounds to zero.
    static constexpr double kHalfUnit[] = {0.5,     0.5e-1,  0.5e-2,  0.5e-3,  0.5e-4,  0.5e-5,  0.5e-6, 0.5e-7,
                                           0.5e-8,  0.5e-9,  0.5e-10, 0.5e-11, 0.5e-12, 0.5e-13, 0.5e-14};
    decimals = std::clamp(decimals, 0, static_cast<int>(std::size(kHalfUnit)) - 1);
    char buffer[32];
    if (std::fabs(value) < kHalfUnit[decimals])
        value = 0;
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc{}) {
        out += '0';
        return;
    }
    char* last = end;
    if (std::memchr(buffer, '.', static_cast<std::size_t>(end - buffer))) {
        while (last[-1] == '0')
            --last;
        if (last[-1] == '.')
            --last;
    }
    if (last - buffer == 2 && buffer[0] == '-' && buffer[1] == '0')
        out += '0';
    else
        out.append(buffer, last);
}

// `value` as it reads back once printed with 6 decimals.
double Printed(double value)
{
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (error != std::errc{})
        return value;
    double read = value;
    std::from_chars(buffer, end, read);
    return read;
}

// "r g b rg ": the fill colour of what follows.
void AppendFillColour(std::string& out, double red, double green, double blue)
{
    AppendNumber(out, red, 6);
    out += ' ';
    AppendNumber(out, green, 6);
    out += ' ';
    AppendNumber(out, blue, 6);
    out += " rg ";
}

void AppendHex4(std::string& out, unsigned int value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const char digits[4] = {kDigits[(value >> 12) & 15], kDigits[(value >> 8) & 15], kDigits[(value >> 4) & 15],
                            kDigits[value & 15]};
    out.append(digits, sizeof digits);
}

// A picture's streams as packed for one document, kept for the others that show the same
// picture (every drawing thread loads its own copy of a page's logo): the last few, by their
// pixels as cairo's surface holds them, each of a bounded size.
struct PackedPicture {
    cairo_format_t format = CAIRO_FORMAT_INVALID;
    int width = 0, height = 0, stride = 0;
    std::string pixels;
    std::string colours;  // deflated
    std::string opacity;  // deflated; empty without an alpha channel
};

class PackedPictures {
public:
    static constexpr std::size_t kMostKept = 4;
    static constexpr std::size_t kMostPixelBytes = 16 << 20;

    std::shared_ptr<const PackedPicture> Find(cairo_format_t format, int width, int height, int stride,
                                              std::string_view pixels)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const std::shared_ptr<const PackedPicture>& kept : m_kept)
            if (kept->format == format && kept->width == width && kept->height == height && kept->stride == stride &&
                kept->pixels == pixels)
                return kept;
        return nullptr;
    }
    void Keep(std::shared_ptr<const PackedPicture> picture)
    {
        if (picture->pixels.size() > kMostPixelBytes)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        // Threads that packed the same picture at once keep one copy.
        for (const std::shared_ptr<const PackedPicture>& kept : m_kept)
            if (kept->format == picture->format && kept->stride == picture->stride &&
                kept->pixels == picture->pixels)
                return;
        if (m_kept.size() >= kMostKept)
            m_kept.pop_front();
        m_kept.push_back(std::move(picture));
    }

private:
    std::mutex m_lock;
    std::deque<std::shared_ptr<const PackedPicture>> m_kept;
};

PackedPictures& KeptPictures()
{
    static PackedPictures pictures;
    return pictures;
}

std::string Reference(std::uint32_t number)
{
    return std::to_string(number) + " 0 R";
}

// A literal string with its delimiters and backslashes escaped.
std::string Literal(const std::string& text)
{
    std::string out = "(";
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

// A zlib stream, as FlateDecode reads it, packed by one compressor kept for each thread.
bool Deflate(const void* data, std::size_t size, std::string& out)
{
    libdeflate_compressor* packer = WholeDeflateCompressor(kDeflateLevel);
    if (!packer)
        return false;
    out.resize(libdeflate_zlib_compress_bound(packer, size));
    const std::size_t length = libdeflate_zlib_compress(packer, data, size, out.data(), out.size());
    if (length == 0)
        return false;
    out.resize(length);
    return true;
}

bool HasTable(hb_face_t* face, hb_tag_t tag)
{
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    const bool has = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return has;
}

}  // namespace

PdfPageWriter::PdfPageWriter(std::FILE* file, double pageWidthMm, double pageHeightMm)
    : m_file(file), m_width(pageWidthMm), m_height(pageHeightMm)
{
    if (!m_file)
        m_ok = false;
    Write("%PDF-1.5\n%\xb5\xed\xae\xfb\n");
    m_pagesObject = NewObject();
}

PdfPageWriter::~PdfPageWriter()
{
    for (const auto& [pangoFont, font] : m_fontOf)
        if (pangoFont)
            g_object_unref(pangoFont);
    for (const std::unique_ptr<Font>& font : m_fonts)
        hb_font_destroy(font->measure);
}

std::uint32_t PdfPageWriter::NewObject()
{
    m_offsets.push_back(0);
    return static_cast<std::uint32_t>(m_offsets.size() - 1);
}

void PdfPageWriter::BeginObject(std::uint32_t number)
{
    m_offsets[number] = m_offset;
    Write(std::to_string(number) + " 0 obj\n");
}

void PdfPageWriter::Write(const std::string& text)
{
    Write(text.data(), text.size());
}

void PdfPageWriter::Write(const void* data, std::size_t size)
{
    if (!m_ok)
        return;
    if (std::fwrite(data, 1, size, m_file) != size) {
        m_ok = false;
        m_error = errno;
    }
    m_offset += size;
}

void PdfPageWriter::WriteStream(std::uint32_t number, const std::string& dictionary, const void* data,
                                std::size_t size)
{
    thread_local std::string packed;
    if (!Deflate(data, size, packed)) {
        m_ok = false;
        return;
    }
    WritePacked(number, dictionary, packed);
}

void PdfPageWriter::WritePacked(std::uint32_t number, const std::string& dictionary, const std::string& packed)
{
    BeginObject(number);
    Write("<< " + dictionary + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n");
    Write(packed);
    Write("\nendstream\nendobj\n");
}

void PdfPageWriter::BeginPage()
{
    m_run = {};
    m_content.clear();
    m_annotations.clear();
    m_pageFonts.clear();
    m_pagePictures.clear();
    // Millimetres from the top-left corner, as the callers measure.
    AppendNumber(m_content, kPointsPerMm, 6);
    m_content += " 0 0 ";
    AppendNumber(m_content, -kPointsPerMm, 6);
    m_content += " 0 ";
    AppendNumber(m_content, m_height * kPointsPerMm, 6);
    m_content += " cm\n";
}

void PdfPageWriter::EndPage()
{
    const std::uint32_t contents = NewObject();
    WriteStream(contents, "", m_content.data(), m_content.size());
    const std::uint32_t page = NewObject();
    std::string text = "<< /Type /Page /Parent " + Reference(m_pagesObject) + " /MediaBox [0 0 ";
    AppendNumber(text, m_width * kPointsPerMm, 6);
    text += ' ';
    AppendNumber(text, m_height * kPointsPerMm, 6);
    text += "] /Contents " + Reference(contents) + " /Resources <<";
    if (!m_pageFonts.empty()) {
        text += " /Font <<";
        for (const auto& [name, number] : m_pageFonts)
            text += " /" + name + ' ' + Reference(number);
        text += " >>";
    }
    if (!m_pagePictures.empty()) {
        text += " /XObject <<";
        for (const auto& [name, number] : m_pagePictures)
            text += " /" + name + ' ' + Reference(number);
        text += " >>";
    }
    text += " >>";
    if (!m_annotations.empty()) {
        text += " /Annots [";
        for (const std::string& annotation : m_annotations)
            text += ' ' + annotation;
        text += " ]";
    }
    text += " >>\nendobj\n";
    BeginObject(page);
    Write(text);
    m_pages.push_back(page);
    m_content.clear();
}

void PdfPageWriter::FillBox(double red, double green, double blue, double x, double y, double width, double height)
{
    m_run = {};
    AppendFillColour(m_content, red, green, blue);
    for (const double value : {x, y, width, height}) {
        AppendNumber(m_content, value);
        m_content += ' ';
    }
    m_content += "re f\n";
}

PdfPageWriter::Font* PdfPageWriter::FontOf(PangoFont* pangoFont, double& size)
{
    if (const auto known = m_fontOf.find(pangoFont); known != m_fontOf.end()) {
        size = known->second.second;
        return known->second.first;
    }
    Font* found = nullptr;
    size = 0;
    if (pangoFont && PANGO_IS_FC_FONT(pangoFont)) {
        // The size in the caller's units is the scale of the font's own matrix.
        cairo_scaled_font_t* scaled =
            PANGO_IS_CAIRO_FONT(pangoFont) ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(pangoFont)) : nullptr;
        cairo_matrix_t matrix{};
        if (scaled && cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
            cairo_scaled_font_get_font_matrix(scaled, &matrix);
            if (matrix.xy == 0 && matrix.yx == 0 && matrix.xx == matrix.yy)
                size = matrix.xx;
        }
        FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(pangoFont));
        FcMatrix* slant = nullptr;
        FcBool embolden = FcFalse;
        const bool plainOutline =
            pattern && FcPatternGetMatrix(pattern, FC_MATRIX, 0, &slant) != FcResultMatch &&
            !(FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden);
        hb_font_t* hbFont = pango_font_get_hb_font(pangoFont);
        hb_face_t* face = hbFont ? hb_font_get_face(hbFont) : nullptr;
        if (plainOutline && face && size > 0 && HasTable(face, HB_TAG('g', 'l', 'y', 'f')) &&
            !hb_ot_color_has_layers(face) && !hb_ot_color_has_png(face) && !hb_ot_color_has_svg(face)) {
            for (const std::unique_ptr<Font>& font : m_fonts)
                if (font->face == face)
                    found = font.get();
            if (!found) {
                auto font = std::make_unique<Font>();
                font->face = face;
                font->upem = std::max(1u, hb_face_get_upem(face));
                font->measure = hb_font_create(face);
                font->object = NewObject();
                font->name = "F" + std::to_string(m_fonts.size() + 1);
                found = font.get();
                m_fonts.push_back(std::move(font));
            }
        }
    }
    // Held while it is a key here, so that no other font takes its address.
    if (pangoFont)
        g_object_ref(pangoFont);
    m_fontOf.emplace(pangoFont, std::make_pair(found, size));
    return found;
}

bool PdfPageWriter::Glyphs(const char* text, const PangoGlyphItem* run, double x, double y, double red,
                           double green, double blue)
{
    const PangoItem* item = run->item;
    // Right to left, or moved off its line or spaced as a whole: the drawing library's matter.
    if (item->analysis.level % 2 != 0 || run->y_offset != 0 || run->start_x_offset != 0 || run->end_x_offset != 0)
        return false;
    double size = 0;
    Font* font = FontOf(item->analysis.font, size);
    if (!font)
        return false;
    const PangoGlyphString* glyphs = run->glyphs;
    const int count = glyphs->num_glyphs;
    if (count == 0)
        return true;
    // The drawing library keeps a line's starting point in 1/256 of a point.
    x = std::nearbyint(x * kPointsPerMm * 256) / 256 / kPointsPerMm;
    y = std::nearbyint(y * kPointsPerMm * 256) / 256 / kPointsPerMm;
    // Positions go as the drawing library's own PDF output sets them, so that both render
    // alike: glyphs advance by their widths in whole thousandths of an em (cut short), and a
    // glyph is moved to its place in whole thousandths once it is 3 or more off, measured
    // against the true advances. A run that goes on along the same line in the same font and
    // colour carries on from where the one before ended, as there, unless it starts more than
    // 10 ems away.
    const bool goesOn = m_run.open && m_run.font == font && m_run.size == size && m_run.y == y &&
                        m_run.red == red && m_run.green == green && m_run.blue == blue &&
                        std::fabs((x - m_run.origin) / size - m_run.cursor) <= 10;
    // A run in another font going on along the same line is placed otherwise there.
    if (!goesOn && m_run.open && m_run.font != font && m_run.y == y &&
        std::fabs((x - m_run.origin) / m_run.size - m_run.cursor) <= 10)
        return false;
    if (!goesOn)
        m_run = {true, font, size, y, red, green, blue, x, 0, 0};
    double pen = x - m_run.origin;  // where the layout puts the next glyph's origin, from the run's
    thread_local std::string shown;
    shown.clear();
    const int end = item->offset + item->length;
    bool started = false;
    for (int i = 0; i < count; ++i) {
        const PangoGlyphInfo& glyph = glyphs->glyphs[i];
        // An empty glyph of no width (a wrapped line's last white space) is not shown, as there.
        if (glyph.glyph == PANGO_GLYPH_EMPTY && glyph.geometry.width == 0 && glyph.geometry.x_offset == 0 &&
            glyph.geometry.y_offset == 0)
            continue;
        if (glyph.glyph == PANGO_GLYPH_EMPTY || (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) ||
            glyph.geometry.y_offset != 0 || glyph.glyph > 0xffff)
            return false;
        // One glyph for each cluster, read back as the cluster's text.
        const int from = item->offset + glyphs->log_clusters[i];
        const int to = i + 1 < count ? item->offset + glyphs->log_clusters[i + 1] : end;
        if (to <= from)
            return false;
        const std::string_view cluster(text + from, static_cast<std::size_t>(to - from));
        if (glyph.glyph >= font->shown.size())
            font->shown.resize(glyph.glyph + 1);
        Font::Shown& known = font->shown[glyph.glyph];
        if (!known.text) {
            known.text = &font->text.emplace(glyph.glyph, std::string(cluster)).first->second;
            known.advance =
                static_cast<double>(hb_font_get_glyph_h_advance(font->measure, glyph.glyph)) / font->upem;
            known.width = font->widths.emplace(glyph.glyph, static_cast<int>(1000 * known.advance)).first->second;
        } else if (*known.text != cluster) {
            return false;
        }
        const double advance = known.advance;
        const int width = known.width;
        const double wanted = (pen + static_cast<double>(glyph.geometry.x_offset) / PANGO_SCALE) / size;
        long move = 0;
        if (wanted != m_run.cursor) {
            move = std::lround(-1000 * (wanted - m_run.cursor));
            if (std::labs(move) < 3)
                move = 0;
            m_run.cursor += static_cast<double>(move) / -1000;
        }
        m_run.shown += static_cast<double>(move) / -1000;
        if (!started) {
            started = true;
            // The run starts where its first glyph is shown.
            // Its size and place as the drawing library prints them in points, carried into
            // millimetres through the page's printed scale: glyphs land on the same fractions
            // of a pixel as there.
            static const double scale = Printed(kPointsPerMm);
            RunHead& head = m_runHead;
            if (head.font != font || head.size != size || head.red != red || head.green != green || head.blue != blue) {
                if (size != m_emSize) {
                    m_emSize = size;
                    m_em = Printed(size * kPointsPerMm) / scale;
                }
                const double em = m_em;
                head = {font, size, red, green, blue, "BT /" + font->name + " 1 Tf "};
                AppendFillColour(head.text, red, green, blue);
                AppendNumber(head.text, em, 12);
                head.text += " 0 0 ";
                AppendNumber(head.text, -em, 12);
                head.text += ' ';
            }
            shown += head.text;
            // Most runs start at the margin.
            if (const double place = m_run.origin + m_run.shown * size; place != m_placed || m_placedText.empty()) {
                m_placed = place;
                m_placedText.clear();
                AppendNumber(m_placedText, Printed(place * kPointsPerMm) / scale, 12);
            }
            shown += m_placedText;
            shown += ' ';
            AppendNumber(shown, Printed(y * kPointsPerMm) / scale, 12);
            shown += " Tm [<";
        } else if (move != 0) {
            shown += '>' + std::to_string(move) + '<';
        }
        AppendHex4(shown, glyph.glyph);
        m_run.cursor += advance;
        m_run.shown += width / 1000.0;
        pen += static_cast<double>(glyph.geometry.width) / PANGO_SCALE;
    }
    if (!started)
        return true;
    shown += ">] TJ ET\n";
    m_content += shown;
    if (m_pageFonts.find(font->name) == m_pageFonts.end())
        m_pageFonts.emplace(font->name, font->object);
    return true;
}

bool PdfPageWriter::Picture(cairo_surface_t* image, double x, double y, double width, double height)
{
    auto known = m_pictures.find(image);
    if (known == m_pictures.end()) {
        const cairo_format_t format = cairo_image_surface_get_format(image);
        if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
            return false;
        cairo_surface_flush(image);
        const int wide = cairo_image_surface_get_width(image);
        const int high = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* pixels = cairo_image_surface_get_data(image);
        if (!pixels || wide <= 0 || high <= 0 || stride < 4 * wide)
            return false;
        const bool alpha = format == CAIRO_FORMAT_ARGB32;
        // The rows end at the last pixel: what lies past it in the stride is not the picture's.
        const std::string_view bytes(reinterpret_cast<const char*>(pixels),
                                     static_cast<std::size_t>(stride) * (high - 1) + 4 * static_cast<std::size_t>(wide));
        std::shared_ptr<const PackedPicture> packed = KeptPictures().Find(format, wide, high, stride, bytes);
        if (!packed) {
            auto made = std::make_shared<PackedPicture>();
            made->format = format;
            made->width = wide;
            made->height = high;
            made->stride = stride;
            made->pixels.assign(bytes);
            std::string colours;
            std::string opacity;
            colours.reserve(static_cast<std::size_t>(wide) * high * 3);
            opacity.reserve(static_cast<std::size_t>(wide) * high);
            for (int row = 0; row < high; ++row) {
                const auto* line =
                    reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(row) * stride);
                for (int column = 0; column < wide; ++column) {
                    const std::uint32_t pixel = line[column];
                    const unsigned int a = alpha ? pixel >> 24 : 255;
                    // Premultiplied by its opacity in cairo's surface.
                    for (const int shift : {16, 8, 0}) {
                        const unsigned int c = (pixel >> shift) & 255;
                        colours += static_cast<char>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
                    }
                    opacity += static_cast<char>(a);
                }
            }
            if (!Deflate(colours.data(), colours.size(), made->colours) ||
                (alpha && !Deflate(opacity.data(), opacity.size(), made->opacity))) {
                m_ok = false;
                return true;
            }
            KeptPictures().Keep(made);
            packed = std::move(made);
        }
        const std::string dimensions =
            "/Type /XObject /Subtype /Image /Width " + std::to_string(wide) + " /Height " + std::to_string(high) +
            " /BitsPerComponent 8 /Interpolate true";
        std::uint32_t mask = 0;
        if (alpha) {
            mask = NewObject();
            WritePacked(mask, dimensions + " /ColorSpace /DeviceGray", packed->opacity);
        }
        const std::uint32_t number = NewObject();
        WritePacked(number,
                    dimensions + " /ColorSpace /DeviceRGB" + (mask ? " /SMask " + Reference(mask) : std::string()),
                    packed->colours);
        known = m_pictures.emplace(image, std::make_pair(number, "Im" + std::to_string(m_pictures.size() + 1))).first;
    }
    m_pagePictures.emplace(known->second.second, known->second.first);
    m_run = {};
    m_content += "q ";
    AppendNumber(m_content, width);
    m_content += " 0 0 ";
    AppendNumber(m_content, -height);
    m_content += ' ';
    AppendNumber(m_content, x);
    m_content += ' ';
    AppendNumber(m_content, y + height);
    m_content += " cm /" + known->second.second + " Do Q\n";
    return true;
}

void PdfPageWriter::Link(const std::string& uri, double x, double y, double width, double height)
{
    m_run = {};
    const std::uint32_t number = NewObject();
    std::string text = "<< /Type /Annot /Subtype /Link /Rect [";
    for (const double value : {x * kPointsPerMm, (m_height - y - height) * kPointsPerMm, (x + width) * kPointsPerMm,
                               (m_height - y) * kPointsPerMm}) {
        AppendNumber(text, value);
        text += ' ';
    }
    text += "] /BS << /W 0 >> /A << /Type /Action /S /URI /URI " + Literal(uri) + " >> >>\nendobj\n";
    BeginObject(number);
    Write(text);
    m_annotations.push_back(Reference(number));
}

std::string PdfPageWriter::ToUnicode(const Font& font) const
{
    std::string map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <ffff>\nendcodespacerange\n";
    auto entry = font.text.begin();
    while (entry != font.text.end()) {
        const std::size_t block = std::min<std::size_t>(100, static_cast<std::size_t>(
                                                                 std::distance(entry, font.text.end())));
        map += std::to_string(block) + " beginbfchar\n";
        for (std::size_t i = 0; i < block; ++i, ++entry) {
            map += '<';
            AppendHex4(map, entry->first);
            map += "> <";
            const std::string& text = entry->second;
            for (std::size_t at = 0; at < text.size();) {
                char32_t c = 0xfffd;
                const std::size_t length = Utf8SequenceAt(text, at, c);
                at += length ? length : 1;
                if (!length)
                    c = 0xfffd;
                if (c >= 0x10000) {
                    AppendHex4(map, 0xd800 + ((c - 0x10000) >> 10));
                    AppendHex4(map, 0xdc00 + ((c - 0x10000) & 0x3ff));
                } else {
                    AppendHex4(map, c);
                }
            }
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

bool PdfPageWriter::WriteFont(Font& font)
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return false;
    hb_set_t* kept = hb_subset_input_glyph_set(input);
    hb_set_add(kept, 0);
    for (const auto& [glyph, width] : font.widths)
        hb_set_add(kept, glyph);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* subset = hb_subset_or_fail(font.face, input);
    hb_subset_input_destroy(input);
    if (!subset)
        return false;
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned int length = 0;
    const char* data = hb_blob_get_data(blob, &length);

    // The subset's name: six capitals from its glyphs, then the font's own name.
    char postScript[128] = {};
    unsigned int nameLength = sizeof postScript;
    hb_ot_name_get_utf8(font.face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &nameLength, postScript);
    std::string name;
    for (const char c : std::string(postScript))
        if (c > ' ' && c < 0x7f && !std::strchr("()<>[]{}/%#", c))
            name += c;
    if (name.empty())
        name = font.name;
    std::uint32_t hash = 2166136261u;
    for (const auto& [glyph, width] : font.widths)
        hash = (hash ^ glyph) * 16777619u;
    std::string tag;
    for (int i = 0; i < 6; ++i, hash /= 26)
        tag += static_cast<char>('A' + hash % 26);
    name = tag + "+" + name;

    auto metric = [&font](hb_ot_metrics_tag_t tag) {
        hb_position_t value = 0;
        hb_ot_metrics_get_position_with_fallback(font.measure, tag, &value);
        return static_cast<long>(std::lround(1000.0 * value / font.upem));
    };
    hb_glyph_extents_t box{};
    long xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    for (const auto& [glyph, width] : font.widths)
        if (hb_font_get_glyph_extents(font.measure, glyph, &box)) {
            xMin = std::min<long>(xMin, std::lround(1000.0 * box.x_bearing / font.upem));
            xMax = std::max<long>(xMax, std::lround(1000.0 * (box.x_bearing + box.width) / font.upem));
            yMax = std::max<long>(yMax, std::lround(1000.0 * box.y_bearing / font.upem));
            yMin = std::min<long>(yMin, std::lround(1000.0 * (box.y_bearing + box.height) / font.upem));
        }
    const double slant = hb_style_get_value(font.measure, HB_STYLE_TAG_SLANT_ANGLE);

    const std::uint32_t file = NewObject();
    WriteStream(file, "/Length1 " + std::to_string(length), data, length);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);

    const std::uint32_t descriptor = NewObject();
    std::string text = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + (slant != 0 ? "68" : "4") +
                       " /FontBBox [" + std::to_string(xMin) + ' ' + std::to_string(yMin) + ' ' +
                       std::to_string(xMax) + ' ' + std::to_string(yMax) + "] /ItalicAngle ";
    AppendNumber(text, slant, 2);
    text += " /Ascent " + std::to_string(metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER)) + " /Descent " +
            std::to_string(metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER)) + " /CapHeight " +
            std::to_string(metric(HB_OT_METRICS_TAG_CAP_HEIGHT)) + " /StemV 80 /FontFile2 " + Reference(file) +
            " >>\nendobj\n";
    BeginObject(descriptor);
    Write(text);

    const std::uint32_t cidFont = NewObject();
    text = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
           Reference(descriptor) + " /CIDToGIDMap /Identity /W [";
    for (auto it = font.widths.begin(); it != font.widths.end();) {
        text += ' ' + std::to_string(it->first) + " [";
        hb_codepoint_t next = it->first;
        for (; it != font.widths.end() && it->first == next; ++it, ++next)
            text += ' ' + std::to_string(it->second);
        text += " ]";
    }
    text += " ] >>\nendobj\n";
    BeginObject(cidFont);
    Write(text);

    const std::uint32_t toUnicode = NewObject();
    const std::string map = ToUnicode(font);
    WriteStream(toUnicode, "", map.data(), map.size());

    BeginObject(font.object);
    Write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
          Reference(cidFont) + "] /ToUnicode " + Reference(toUnicode) + " >>\nendobj\n");
    return true;
}

bool PdfPageWriter::Finish()
{
    for (const std::unique_ptr<Font>& font : m_fonts)
        if (!WriteFont(*font))
            m_refused = true;
    if (m_refused)
        return false;
    std::string text = "<< /Type /Pages /Kids [";
    for (const std::uint32_t page : m_pages)
        text += ' ' + Reference(page);
    text += " ] /Count " + std::to_string(m_pages.size()) + " >>\nendobj\n";
    BeginObject(m_pagesObject);
    Write(text);
    const std::uint32_t catalog = NewObject();
    BeginObject(catalog);
    Write("<< /Type /Catalog /Pages " + Reference(m_pagesObject) + " >>\nendobj\n");

    const std::uint64_t tableAt = m_offset;
    text = "xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t i = 1; i < m_offsets.size(); ++i) {
        if (m_offsets[i] == 0)
            m_ok = false;  // a number handed out and never written
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(m_offsets[i]));
        text += entry;
    }
    text += "trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root " + Reference(catalog) +
            " >>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n";
    Write(text);
    if (m_ok && std::fflush(m_file) != 0) {
        m_ok = false;
        m_error = errno;
    }
    return m_ok;
}
