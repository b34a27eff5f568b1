#include "core/reports/PlainLineShaper.h"

#include <hb-ot.h>

#include <cstdlib>

#include "core/common/Utf8.h"

namespace {

// Heads kept at most, some 100 KiB; past this the store starts again (a log's lines come
// in runs of alike starts, so recent heads are what pays).
constexpr std::size_t kMostHeads = 256;
// Joints tried from the right of a line before it is shaped whole.
constexpr int kMostJoints = 4;
// Word starts tried from the right of a wrapped line for a kept end, and ends kept at most.
constexpr int kMostTailJoints = 8;
constexpr std::size_t kMostTails = 256;
// Lines a wrapped text is broken into at most before a layout breaks it.
constexpr std::size_t kMostLines = 8;

// Plain characters of the Latin script; all the others are common to every script.
bool IsLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xc0;
}

// The run a layout makes of `text` when it takes one, else null.
PangoItem* OnlyRunOf(PangoContext* context, const PangoFontDescription* font, const std::string& text)
{
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoItem* item = nullptr;
    if (pango_layout_get_line_count(layout) == 1) {
        const GSList* runs = pango_layout_get_line_readonly(layout, 0)->runs;
        if (runs && !runs->next) {
            const auto* run = static_cast<const PangoGlyphItem*>(runs->data);
            if (run->item->analysis.font && run->item->analysis.level == 0 &&
                run->item->length == static_cast<int>(text.size()))
                item = pango_item_copy(run->item);
        }
    }
    g_object_unref(layout);
    return item;
}

}  // namespace

PlainLineShaper::PlainLineShaper(PangoContext* context, const PangoFontDescription* font)
{
    std::string withLetters;
    std::string withoutLetters;
    std::vector<char32_t> plain;
    for (char32_t c = 0x20; c <= 0x17f; ++c) {
        if (!IsPlainCharacter(c))
            continue;
        plain.push_back(c);
        AppendUtf8(withLetters, c);
        if (!IsLetter(c))
            AppendUtf8(withoutLetters, c);
    }
    // Every plain character in the run a letter or a digit alone takes: then any plain line
    // is one run with that one's font, script and language.
    const std::string samples[2][2] = {{"a", withLetters}, {"0", withoutLetters}};
    for (int i = 0; i < 2; ++i) {
        PangoItem* item = OnlyRunOf(context, font, samples[i][0]);
        PangoItem* all = item ? OnlyRunOf(context, font, samples[i][1]) : nullptr;
        const bool alike = all && all->analysis.font == item->analysis.font &&
                           all->analysis.script == item->analysis.script &&
                           all->analysis.language == item->analysis.language &&
                           all->analysis.gravity == item->analysis.gravity &&
                           all->analysis.flags == item->analysis.flags;
        if (all)
            pango_item_free(all);
        hb_font_t* hbFont = alike ? pango_font_get_hb_font(item->analysis.font) : nullptr;
        for (const char32_t c : plain) {
            hb_codepoint_t glyph = 0;
            if (hbFont && !hb_font_get_nominal_glyph(hbFont, static_cast<hb_codepoint_t>(c), &glyph))
                hbFont = nullptr;
        }
        if (!hbFont || item->analysis.gravity != PANGO_GRAVITY_SOUTH) {
            if (item)
                pango_item_free(item);
            for (Run& run : m_runs)
                if (run.item) {
                    pango_item_free(run.item);
                    run.item = nullptr;
                }
            return;
        }
        Run& run = m_runs[i];
        run.item = item;
        run.font = hbFont;
        run.script = static_cast<hb_script_t>(
            g_unicode_script_to_iso15924(static_cast<GUnicodeScript>(item->analysis.script)));
        run.language = hb_language_from_string(pango_language_to_string(item->analysis.language), -1);
        hb_feature_t features[32];
        guint count = 0;
        pango_font_get_features(item->analysis.font, features, G_N_ELEMENTS(features), &count);
        run.features.assign(features, features + count);
        hb_face_t* face = hb_font_get_face(hbFont);
        run.anyColour = hb_ot_color_has_layers(face) || hb_ot_color_has_png(face) || hb_ot_color_has_svg(face);
    }
    m_buffer = hb_buffer_create();
    m_joined = hb_buffer_create();
    m_glyphs = pango_glyph_string_new();
}

PlainLineShaper::~PlainLineShaper()
{
    for (Run& run : m_runs)
        if (run.item)
            pango_item_free(run.item);
    if (m_buffer)
        hb_buffer_destroy(m_buffer);
    if (m_joined)
        hb_buffer_destroy(m_joined);
    if (m_glyphs)
        pango_glyph_string_free(m_glyphs);
    for (auto& items : m_lineItems)
        for (PangoItem* item : items)
            pango_item_free(item);
    for (PangoGlyphString* glyphs : m_lineGlyphs)
        pango_glyph_string_free(glyphs);
}

namespace {

// The line breaking classes of the plain characters: every Latin letter is alphabetic.
enum BreakClass : unsigned char { AL, NU, SP, IS, QU, SY, HY, BA, OP, CP, CL, EX, PR, PO };
constexpr BreakClass kAsciiClasses[0x7f - 0x20] = {
    SP, EX, QU, AL, PR, PO, AL, QU, OP, CP, AL, PR, IS, HY, IS, SY,  // ' ' .. '/'
    NU, NU, NU, NU, NU, NU, NU, NU, NU, NU, IS, IS, AL, AL, AL, EX,  // '0' .. '?'
    AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL,  // '@' .. 'O'
    AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, OP, PR, CP, AL, AL,  // 'P' .. '_'
    AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL,  // '`' .. 'o'
    AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, AL, OP, BA, CL, AL,      // 'p' .. '~'
};

}  // namespace

bool PlainLineShaper::FindBreaks(std::string_view text, std::vector<PangoLogAttr>& attrs)
{
    thread_local std::vector<BreakClass> classes;
    thread_local std::vector<unsigned char> numeric;
    if (text.empty())
        return false;
    classes.clear();
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(text, at, c);
        if (length == 0 || !IsPlainCharacter(c))
            return false;
        classes.push_back(c < 0x7f ? kAsciiClasses[c - 0x20] : AL);
        at += length;
    }
    const std::size_t count = classes.size();
    attrs.assign(count + 1, PangoLogAttr{});
    // Whether the characters up to each one end a number: a digit, then digits, '/' or
    // punctuation inside a number.
    numeric.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        numeric[i] = classes[i] == NU || ((classes[i] == SY || classes[i] == IS) && i > 0 && numeric[i - 1]);
    std::size_t beforeSpaces = count;  // the last character that is not a space, none yet
    for (std::size_t i = 0; i < count; ++i) {
        attrs[i].is_white = classes[i] == SP;
        if (i == 0)
            continue;
        const BreakClass a = classes[i - 1];
        const BreakClass b = classes[i];
        if (a != SP)
            beforeSpaces = i - 1;
        const BreakClass lead = beforeSpaces < count ? classes[beforeSpaces] : SP;
        bool may = true;
        if (b == SP || b == CL || b == CP || b == EX || b == IS || b == SY)
            may = false;  // no break before a space or closing punctuation
        else if (lead == OP || (lead == QU && b == OP))
            may = false;  // nor after an opening one, spaces between or not
        else if (a == SP)
            may = true;
        else if (a == QU || b == QU || b == BA || b == HY)
            may = false;
        else if ((a == AL && (b == NU || b == PR || b == PO || b == AL)) || (a == NU && b == AL) ||
                 ((a == PR || a == PO) && b == AL) || (a == IS && b == AL))
            may = false;
        else if (((a == PR || a == PO) && (b == NU || ((b == OP || b == HY) && i + 1 < count && classes[i + 1] == NU))) ||
                 ((a == OP || a == HY) && b == NU) || (numeric[i - 1] && b == NU) ||
                 ((b == PO || b == PR) && (numeric[i - 1] || ((a == CL || a == CP) && i >= 2 && numeric[i - 2]))))
            may = false;  // numbers with their signs, separators and units
        else if (((a == AL || a == NU) && b == OP) || (a == CP && (b == AL || b == NU)))
            may = false;
        attrs[i].is_line_break = may;
    }
    return true;
}

bool PlainLineShaper::IsPlain(std::string_view text)
{
    if (text.empty())
        return false;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(text, at, c);
        if (length == 0 || !IsPlainCharacter(c))
            return false;
        at += length;
    }
    return true;
}

void PlainLineShaper::ShapeRange(Run& run, std::size_t start, std::size_t length)
{
    hb_buffer_clear_contents(m_buffer);
    hb_buffer_set_direction(m_buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(m_buffer, run.script);
    hb_buffer_set_language(m_buffer, run.language);
    hb_buffer_set_cluster_level(m_buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    unsigned flags = HB_BUFFER_FLAG_PRODUCE_UNSAFE_TO_CONCAT;
    if (start == 0)
        flags |= HB_BUFFER_FLAG_BOT;
    if (start + length == m_text.size())
        flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(m_buffer, static_cast<hb_buffer_flags_t>(flags));
    hb_buffer_set_invisible_glyph(m_buffer, PANGO_GLYPH_EMPTY);
    // The whole line is the context, as Pango gives it.
    hb_buffer_add_utf8(m_buffer, m_text.data(), static_cast<int>(m_text.size()), static_cast<unsigned>(start),
                       static_cast<int>(length));
    hb_shape(run.font, m_buffer, run.features.data(), static_cast<unsigned>(run.features.size()));
}

int PlainLineShaper::GlyphAt(std::size_t at) const
{
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
    for (unsigned i = 0; i < count; ++i)
        if (infos[i].cluster >= at)
            return infos[i].cluster == at ? static_cast<int>(i) : -1;
    return -1;
}

void PlainLineShaper::Remember(int run, std::size_t headLength)
{
    if (m_heads[run].size() >= kMostHeads)
        m_heads[run].clear();
    Head& head = m_heads[run][m_text.substr(0, headLength)];
    const int glyph = GlyphAt(headLength);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
    head.safe = glyph > 0 && !(hb_glyph_info_get_glyph_flags(&infos[glyph]) & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT);
    if (head.safe) {
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, nullptr);
        head.infos.assign(infos, infos + glyph);
        head.positions.assign(positions, positions + glyph);
    }
}

namespace {

// Glyph `i` of `glyphs` as Pango sets it from HarfBuzz's glyph and position: its cluster,
// whether it starts one, its colour mark, and a negative advance made an offset.
void SetGlyph(PangoGlyphString* glyphs, int i, const hb_glyph_info_t& info, const hb_glyph_position_t& position,
              int cluster, int& lastCluster, bool coloured)
{
    PangoGlyphInfo& glyph = glyphs->glyphs[i];
    glyph.glyph = info.codepoint;
    glyphs->log_clusters[i] = cluster;
    glyph.attr.is_cluster_start = cluster != lastCluster;
    glyph.attr.is_color = coloured;
    lastCluster = cluster;
    glyph.geometry.width = position.x_advance;
    glyph.geometry.x_offset = position.x_offset;
    glyph.geometry.y_offset = -position.y_offset;
    if (glyph.geometry.width < 0) {
        glyph.geometry.width = -glyph.geometry.width;
        glyph.geometry.x_offset += glyph.geometry.width;
    }
}

}  // namespace

bool PlainLineShaper::ColouredGlyph(Run& run, hb_codepoint_t glyph)
{
    if (glyph >= run.colour.size())
        run.colour.resize(glyph + 1, -1);
    signed char& known = run.colour[glyph];
    if (known < 0) {
        // As Pango tells a glyph drawn in colour: colour layers, or a PNG or SVG picture.
        hb_face_t* face = hb_font_get_face(run.font);
        bool coloured = hb_ot_color_glyph_get_layers(face, glyph, 0, nullptr, nullptr) > 0;
        if (!coloured && hb_ot_color_has_png(face)) {
            hb_blob_t* blob = hb_ot_color_glyph_reference_png(run.font, glyph);
            coloured = hb_blob_get_length(blob) > 0;
            hb_blob_destroy(blob);
        }
        if (!coloured && hb_ot_color_has_svg(face)) {
            hb_blob_t* blob = hb_ot_color_glyph_reference_svg(face, glyph);
            coloured = hb_blob_get_length(blob) > 0;
            hb_blob_destroy(blob);
        }
        known = coloured ? 1 : 0;
    }
    return known == 1;
}

void PlainLineShaper::Output(Run& run, const Head* head)
{
    const std::size_t first = head ? head->infos.size() : 0;
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, nullptr);
    pango_glyph_string_set_size(m_glyphs, static_cast<int>(first + count));
    int lastCluster = -1;
    for (std::size_t i = 0; i < first + count; ++i) {
        const hb_glyph_info_t& info = i < first ? head->infos[i] : infos[i - first];
        const hb_glyph_position_t& position = i < first ? head->positions[i] : positions[i - first];
        SetGlyph(m_glyphs, static_cast<int>(i), info, position, static_cast<int>(info.cluster), lastCluster,
                 Coloured(run, info.codepoint));
    }
    int characters = 0;
    for (const char c : m_text)
        characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    run.item->offset = 0;
    run.item->length = static_cast<int>(m_text.size());
    run.item->num_chars = characters;
    m_glyphItem = {};
    m_glyphItem.item = run.item;
    m_glyphItem.glyphs = m_glyphs;
}

int PlainLineShaper::RunOf(std::string_view text) const
{
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(text, at, c);
        if (length == 0 || IsLetter(c))
            return 0;
        at += length;
    }
    return 1;
}

PangoGlyphItem* PlainLineShaper::Shape(std::string_view text)
{
    m_text.assign(text);
    const int which = RunOf(m_text);
    Run& run = m_runs[which];
    // A line that ends as one before is set from that end and a kept start.
    std::size_t tailJoints[kMostTailJoints];
    const int tailJointCount = TailJoints(tailJoints);
    if (ShapeFromTail(which, tailJoints, tailJointCount)) {
        Output(run, nullptr);
        return &m_glyphItem;
    }
    auto& heads = m_heads[which];
    // Joints after the folders of a path, else after the words, from the right: a start
    // that takes in a file's name would seldom come again.
    const char mark = m_text.find('/') != std::string::npos ? '/' : ' ';
    std::size_t joints[kMostJoints];
    int jointCount = 0;
    for (std::size_t at = m_text.empty() ? 0 : m_text.size() - 1; at > 0 && jointCount < kMostJoints; --at)
        if (m_text[at - 1] == mark)
            joints[jointCount++] = at;
    for (int i = 0; i < jointCount; ++i) {
        const auto found = heads.find(std::string_view(m_text).substr(0, joints[i]));
        if (found == heads.end() || !found->second.safe)
            continue;
        ShapeRange(run, joints[i], m_text.size() - joints[i]);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
        if (count > 0 && infos[0].cluster == joints[i] &&
            !(hb_glyph_info_get_glyph_flags(&infos[0]) & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT)) {
            RememberTails(which, tailJoints, tailJointCount, joints[i]);
            Output(run, &found->second);
            ++m_reused;
            return &m_glyphItem;
        }
        break;
    }
    ShapeRange(run, 0, m_text.size());
    for (int i = 0; i < jointCount; ++i)
        if (heads.find(std::string_view(m_text).substr(0, joints[i])) == heads.end())
            Remember(which, joints[i]);
    RememberTails(which, tailJoints, tailJointCount, 0);
    Output(run, nullptr);
    return &m_glyphItem;
}

void PlainLineShaper::RememberTail(int which, std::size_t joint)
{
    auto& tails = m_tails[which];
    if (tails.size() >= kMostTails)
        tails.clear();
    Tail& tail = tails[m_text.substr(joint)];
    const int glyph = GlyphAt(joint);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
    if (glyph <= 0 || (hb_glyph_info_get_glyph_flags(&infos[glyph]) & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT))
        return;
    tail.glyphs = hb_buffer_create();
    hb_buffer_append(tail.glyphs, m_buffer, static_cast<unsigned>(glyph), count);
    unsigned kept = 0;
    hb_glyph_info_t* own = hb_buffer_get_glyph_infos(tail.glyphs, &kept);
    if (kept != count - static_cast<unsigned>(glyph) || !hb_buffer_get_glyph_positions(tail.glyphs, nullptr)) {
        hb_buffer_destroy(tail.glyphs);
        tail.glyphs = nullptr;
        return;
    }
    for (unsigned i = 0; i < kept; ++i)
        own[i].cluster -= static_cast<unsigned>(joint);
}

int PlainLineShaper::TailJoints(std::size_t* joints) const
{
    // Word starts and the starts of what follows a '.' (a file's extension), from the right.
    int jointCount = 0;
    for (std::size_t at = m_text.size(); at-- > 1 && jointCount < kMostTailJoints;)
        if ((m_text[at - 1] == ' ' || m_text[at - 1] == '.') && m_text[at] != ' ')
            joints[jointCount++] = at;
    return jointCount;
}

void PlainLineShaper::RememberTails(int which, const std::size_t* joints, int jointCount, std::size_t from)
{
    for (int i = 0; i < jointCount; ++i)
        if (joints[i] > from && m_tails[which].find(std::string_view(m_text).substr(joints[i])) == m_tails[which].end())
            RememberTail(which, joints[i]);
}

void PlainLineShaper::ShapeForWrap(int which)
{
    std::size_t joints[kMostTailJoints];
    const int jointCount = TailJoints(joints);
    if (ShapeFromTail(which, joints, jointCount))
        return;
    ShapeRange(m_runs[which], 0, m_text.size());
    RememberTails(which, joints, jointCount, 0);
}

bool PlainLineShaper::ShapeFromTail(int which, const std::size_t* joints, int jointCount)
{
    auto& tails = m_tails[which];
    // The longest kept end that fits is taken.
    for (int i = jointCount; i-- > 0;) {
        const std::size_t joint = joints[i];
        const auto found = tails.find(std::string_view(m_text).substr(joint));
        if (found == tails.end())
            continue;
        if (!found->second.glyphs)
            return false;
        // The start with the end's first character: that character's glyph tells whether the
        // start's side of the joint is safe, and is dropped with what follows.
        char32_t first = 0;
        const std::size_t firstLength = Utf8SequenceAt(m_text, joint, first);
        if (firstLength == 0)
            return false;
        ShapeStartForWrap(which, joint + firstLength);
        const int glyph = GlyphAt(joint);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
        if (glyph <= 0 || (hb_glyph_info_get_glyph_flags(&infos[glyph]) & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT))
            return false;
        hb_buffer_set_length(m_buffer, static_cast<unsigned>(glyph));
        unsigned tailCount = 0;
        hb_buffer_get_glyph_infos(found->second.glyphs, &tailCount);
        hb_buffer_append(m_buffer, found->second.glyphs, 0, tailCount);
        unsigned total = 0;
        hb_glyph_info_t* all = hb_buffer_get_glyph_infos(m_buffer, &total);
        if (total != static_cast<unsigned>(glyph) + tailCount)
            return false;
        for (unsigned g = static_cast<unsigned>(glyph); g < total; ++g)
            all[g].cluster += static_cast<unsigned>(joint);
        ++m_tailsReused;
        return true;
    }
    return false;
}

void PlainLineShaper::RememberWrapHead(int which, std::size_t joint)
{
    auto& heads = m_wrapHeads[which];
    if (heads.size() >= kMostHeads)
        heads.clear();
    Tail& head = heads[m_text.substr(0, joint)];
    const int glyph = GlyphAt(joint);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
    if (glyph <= 0 || (hb_glyph_info_get_glyph_flags(&infos[glyph]) & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT))
        return;
    head.glyphs = hb_buffer_create();
    hb_buffer_append(head.glyphs, m_buffer, 0, static_cast<unsigned>(glyph));
    unsigned kept = 0;
    hb_buffer_get_glyph_infos(head.glyphs, &kept);
    if (kept != static_cast<unsigned>(glyph) || !hb_buffer_get_glyph_positions(head.glyphs, nullptr)) {
        hb_buffer_destroy(head.glyphs);
        head.glyphs = nullptr;
    }
}

void PlainLineShaper::ShapeStartForWrap(int which, std::size_t end)
{
    Run& run = m_runs[which];
    auto& heads = m_wrapHeads[which];
    // Joints after the folders of a path, else after the words, from the right, as Shape
    // takes them; the shortest rest is shaped.
    const char mark = m_text.find('/') != std::string::npos ? '/' : ' ';
    std::size_t joints[kMostJoints];
    int jointCount = 0;
    for (std::size_t at = end - 1; at > 0 && jointCount < kMostJoints; --at)
        if (m_text[at - 1] == mark)
            joints[jointCount++] = at;
    for (int i = 0; i < jointCount; ++i) {
        const std::size_t joint = joints[i];
        const auto found = heads.find(std::string_view(m_text).substr(0, joint));
        if (found == heads.end())
            continue;
        if (!found->second.glyphs)
            break;
        ShapeRange(run, joint, end - joint);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
        if (count == 0 || infos[0].cluster != joint ||
            (hb_glyph_info_get_glyph_flags(&infos[0]) & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT))
            break;
        unsigned headCount = 0;
        hb_buffer_get_glyph_infos(found->second.glyphs, &headCount);
        hb_buffer_clear_contents(m_joined);
        hb_buffer_append(m_joined, found->second.glyphs, 0, headCount);
        hb_buffer_append(m_joined, m_buffer, 0, count);
        unsigned total = 0;
        hb_buffer_get_glyph_infos(m_joined, &total);
        if (total != headCount + count || !hb_buffer_get_glyph_positions(m_joined, nullptr))
            break;
        std::swap(m_buffer, m_joined);
        ++m_wrapHeadsReused;
        return;
    }
    ShapeRange(run, 0, end);
    for (int i = 0; i < jointCount; ++i)
        if (heads.find(std::string_view(m_text).substr(0, joints[i])) == heads.end())
            RememberWrapHead(which, joints[i]);
}

bool PlainLineShaper::PrepareWrap(std::string_view text, int width)
{
    m_lines.clear();
    m_breaks.clear();
    // A layout gives a wrapped line's trailing white space no width: left to the layout.
    if (width <= 0 || !IsPlain(text) || text.back() == ' ')
        return false;
    m_text.assign(text);
    m_wrapRun = RunOf(m_text);
    ShapeForWrap(m_wrapRun);
    m_offsets.clear();
    for (std::size_t at = 0; at < m_text.size(); ++at)
        if ((static_cast<unsigned char>(m_text[at]) & 0xc0) != 0x80)
            m_offsets.push_back(at);
    m_offsets.push_back(m_text.size());
    return true;
}

const std::vector<PangoGlyphItem>& PlainLineShaper::Wrap(std::string_view text, int width)
{
    std::size_t starts[kMostLines + 1];
    bool whiteBefore[kMostLines + 1] = {};
    const std::size_t lineCount = FindLineStarts(text, width, starts, whiteBefore);
    if (lineCount == 0 || !Split(starts, whiteBefore, lineCount))
        return m_lines;
    for (std::size_t line = 1; line < lineCount; ++line)
        m_breaks.push_back(static_cast<std::uint16_t>(starts[line] | (whiteBefore[line] ? kWhiteBefore : 0)));
    return m_lines;
}

std::size_t PlainLineShaper::Count(std::string_view text, int width)
{
    std::size_t starts[kMostLines + 1];
    bool whiteBefore[kMostLines + 1] = {};
    const std::size_t lineCount = FindLineStarts(text, width, starts, whiteBefore);
    if (lineCount == 0 || !SafeBreaks(starts, lineCount, nullptr))
        return 0;
    for (std::size_t line = 1; line < lineCount; ++line)
        m_breaks.push_back(static_cast<std::uint16_t>(starts[line] | (whiteBefore[line] ? kWhiteBefore : 0)));
    return lineCount;
}

std::size_t PlainLineShaper::FindLineStarts(std::string_view text, int width, std::size_t* starts, bool* whiteBefore)
{
    if (!PrepareWrap(text, width))
        return 0;
    Run& run = m_runs[m_wrapRun];
    const std::size_t characters = m_offsets.size() - 1;
    // The layout measures by character, each cluster's advance shared evenly among its
    // characters, what the division leaves going to the first; a negative advance counts
    // as its size, as Pango sets it.
    m_widths.assign(characters, 0);
    unsigned glyphCountUnsigned = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &glyphCountUnsigned);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, nullptr);
    const int glyphCount = static_cast<int>(glyphCountUnsigned);
    std::size_t character = 0;
    for (int glyph = 0; glyph < glyphCount;) {
        const unsigned cluster = infos[glyph].cluster;
        int clusterWidth = 0;
        int next = glyph;
        for (; next < glyphCount && infos[next].cluster == cluster; ++next)
            clusterWidth += std::abs(positions[next].x_advance);
        const std::size_t end = next < glyphCount ? static_cast<std::size_t>(infos[next].cluster) : m_text.size();
        while (character < characters && m_offsets[character] < static_cast<std::size_t>(cluster))
            ++character;
        std::size_t last = character;
        while (last < characters && m_offsets[last] < end)
            ++last;
        if (last > character) {
            const int shared = clusterWidth / static_cast<int>(last - character);
            for (std::size_t i = character; i < last; ++i)
                m_widths[i] = shared;
            m_widths[character] += clusterWidth - shared * static_cast<int>(last - character);
        }
        character = last;
        glyph = next;
    }

    // The characters each line starts at, found as the layout finds them: the last break
    // whose text before it fits, a white space before the break not counted.
    std::size_t lineCount = 0;
    starts[lineCount++] = 0;
    for (std::size_t start = 0;;) {
        long rest = 0;
        for (std::size_t i = start; i < characters; ++i)
            rest += m_widths[i];
        if (rest <= width || characters - start == 1)
            break;
        if (lineCount == kMostLines)
            return 0;
        // The breaks are found only for a text that does not fit.
        if (start == 0) {
            if (!FindBreaks(m_text, m_attrs) || m_attrs.size() != characters + 1) {
                m_attrs.resize(characters + 1);
                pango_get_log_attrs(m_text.data(), static_cast<int>(m_text.size()), 0, run.item->analysis.language,
                                    m_attrs.data(), static_cast<int>(m_attrs.size()));
            }
        }
        long measured = 0;
        std::size_t found = characters;
        long foundWidth = 0;
        for (std::size_t at = start; at < characters; ++at) {
            const long extra = at > start && m_attrs[at - 1].is_white ? -m_widths[at - 1] : 0;
            if (measured + extra > width && found < characters)
                break;
            if (at > start && m_attrs[at].is_line_break) {
                found = at;
                foundWidth = measured + extra;
            }
            measured += m_widths[at];
        }
        // A word wider than the line is broken inside.
        if (found == characters || foundWidth > width)
            return 0;
        whiteBefore[lineCount] = m_attrs[found - 1].is_white;
        starts[lineCount++] = start = found;
    }
    starts[lineCount] = characters;
    if (starts[lineCount - 1] >= kWhiteBefore)
        return 0;
    return lineCount;
}

const std::vector<PangoGlyphItem>& PlainLineShaper::WrapAt(std::string_view text, int width,
                                                           const std::vector<std::uint16_t>& breaks)
{
    if (breaks.size() >= kMostLines || !PrepareWrap(text, width))
        return m_lines;
    const std::size_t characters = m_offsets.size() - 1;
    std::size_t starts[kMostLines + 1];
    bool whiteBefore[kMostLines + 1] = {};
    std::size_t lineCount = 0;
    starts[lineCount++] = 0;
    for (const std::uint16_t value : breaks) {
        const std::size_t start = value & ~kWhiteBefore;
        if (start <= starts[lineCount - 1] || start >= characters)
            return m_lines;
        whiteBefore[lineCount] = (value & kWhiteBefore) != 0;
        starts[lineCount++] = start;
    }
    starts[lineCount] = characters;
    if (Split(starts, whiteBefore, lineCount))
        m_breaks = breaks;
    return m_lines;
}

bool PlainLineShaper::SafeBreaks(const std::size_t* starts, std::size_t lineCount, int* firstGlyphs) const
{
    // Each line is shaped on its own: the same glyphs as the whole line's where HarfBuzz marks
    // the break safe.
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
    for (std::size_t line = 1; line < lineCount; ++line) {
        const int glyph = GlyphAt(m_offsets[starts[line]]);
        if (glyph <= 0 || (hb_glyph_info_get_glyph_flags(&infos[glyph]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK))
            return false;
        if (firstGlyphs)
            firstGlyphs[line] = glyph;
    }
    if (firstGlyphs) {
        firstGlyphs[0] = 0;
        firstGlyphs[lineCount] = static_cast<int>(count);
    }
    return true;
}

bool PlainLineShaper::Split(const std::size_t* starts, const bool* whiteBefore, std::size_t lineCount)
{
    Run& run = m_runs[m_wrapRun];
    int firstGlyphs[kMostLines + 1];
    if (!SafeBreaks(starts, lineCount, firstGlyphs))
        return false;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, nullptr);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, nullptr);
    m_wrapText.assign(m_text);
    auto& items = m_lineItems[m_wrapRun];
    while (items.size() < lineCount)
        items.push_back(pango_item_copy(run.item));
    while (m_lineGlyphs.size() < lineCount)
        m_lineGlyphs.push_back(pango_glyph_string_new());
    for (std::size_t line = 0; line < lineCount; ++line) {
        const std::size_t from = m_offsets[starts[line]];
        PangoItem* item = items[line];
        item->offset = static_cast<int>(from);
        item->length = static_cast<int>(m_offsets[starts[line + 1]] - from);
        item->num_chars = static_cast<int>(starts[line + 1] - starts[line]);
        PangoGlyphString* glyphs = m_lineGlyphs[line];
        const int first = firstGlyphs[line];
        const int glyphCount = firstGlyphs[line + 1] - first;
        pango_glyph_string_set_size(glyphs, glyphCount);
        int lastCluster = -1;
        for (int i = 0; i < glyphCount; ++i) {
            const hb_glyph_info_t& info = infos[first + i];
            const hb_glyph_position_t& position = positions[first + i];
            SetGlyph(glyphs, i, info, position, static_cast<int>(info.cluster - from), lastCluster,
                     Coloured(run, info.codepoint));
        }
        // A wrapped line's last white space, a cluster of its own, is set empty.
        const int last = glyphCount - 1;
        if (line + 1 < lineCount && last >= 0 && whiteBefore[line + 1] &&
            (last == 0 || glyphs->log_clusters[last] != glyphs->log_clusters[last - 1])) {
            glyphs->glyphs[last].geometry.width = 0;
            glyphs->glyphs[last].glyph = PANGO_GLYPH_EMPTY;
        }
        PangoGlyphItem shaped{};
        shaped.item = item;
        shaped.glyphs = glyphs;
        m_lines.push_back(shaped);
    }
    return true;
}
