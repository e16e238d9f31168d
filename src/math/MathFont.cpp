/*
 * Loads one OpenType maths font and answers questions about its glyphs in design units. shared
 * runs the constructor on first use and keeps the outcome, a font or null, for the rest of the
 * process. The constructor builds HarfBuzz's blob, face and font over the bytes in m_data and
 * copies the MATH constants into an array. The queries read that immutable font without locking;
 * m_cacheLock guards the two caches that scriptGlyph and outline fill.
 */
#include "MathFont.h"

#include "platform/BundledFonts.h"

#include <QDir>
#include <QFile>

namespace bw::math {

static QByteArray readFontFile()
{
    QStringList candidates;
    for (const QString& folder : BundledFonts::searchPaths())
        candidates << QDir(folder).filePath(QStringLiteral("latinmodern-math.otf"));
    candidates << QStringLiteral("/usr/share/texmf/fonts/opentype/public/lm-math/latinmodern-math.otf");
    // The bundled folders come before the system path, and the first file that opens decides the
    // result.
    for (const QString& path : candidates) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

const MathFont* MathFont::shared()
{
    // C++ runs a local static's initialiser once even when threads race for it. A failed load is
    // remembered as null, so the files are not searched again.
    static const MathFont* font = [] {
        auto* candidate = new MathFont(readFontFile());
        if (candidate->isUsable())
            return static_cast<const MathFont*>(candidate);
        delete candidate;
        return static_cast<const MathFont*>(nullptr);
    }();
    return font;
}

static hb_draw_funcs_t* makeDrawFuncs();

MathFont::MathFont(QByteArray data)
    : m_data(std::move(data))
{
    // In read-only mode HarfBuzz refers to these bytes without copying them, so m_data must stay
    // unchanged for as long as the blob lives.
    m_blob = hb_blob_create(
        m_data.constData(), static_cast<unsigned>(m_data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    m_face = hb_face_create(m_blob, 0);
    m_font = hb_font_create(m_face);
    m_unitsPerEm = hb_face_get_upem(m_face);
    const int upem = static_cast<int>(m_unitsPerEm);
    // With the scale equal to the units per em, HarfBuzz reports positions in design units, which
    // callers turn into points with size / unitsPerEm. It has to be set before the font becomes
    // immutable and before the constants are read.
    hb_font_set_scale(m_font, upem, upem);
    hb_font_make_immutable(m_font);
    m_drawFuncs = makeDrawFuncs();
    // The enum value is the index, so the array's length follows from the last constant of the
    // enum.
    for (size_t i = 0; i < m_constants.size(); ++i)
        m_constants[i] = hb_ot_math_get_constant(m_font, static_cast<hb_ot_math_constant_t>(i));
}

MathFont::~MathFont()
{
    // Members are destroyed after this body, so the font bytes still exist while the blob over
    // them is released.
    hb_draw_funcs_destroy(m_drawFuncs);
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

bool MathFont::isUsable() const
{
    return !m_data.isEmpty() && hb_ot_math_has_data(m_face);
}

quint32 MathFont::glyph(char32_t character) const
{
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(m_font, character, &glyph) ? glyph : 0;
}

quint32 MathFont::scriptGlyph(char32_t character, int level) const
{
    const quint32 nominal = glyph(character);
    if (level <= 0 || !nominal)
        return nominal;
    // The level takes the low two bits below the character: 0x78 at level 2 gives 0x1E2. A level
    // above 3 would run into the character's bits.
    const quint64 key = (quint64(character) << 2) | quint64(level);
    {
        QMutexLocker lock(&m_cacheLock);
        if (auto it = m_scriptGlyphs.constFind(key); it != m_scriptGlyphs.constEnd())
            return *it;
    }
    // Shaping runs outside the lock. Two threads may both shape the same character, but they reach
    // the same glyph and the second insert changes nothing.
    hb_buffer_t* buffer = hb_buffer_create();
    const uint32_t text[1] = {character};
    hb_buffer_add_utf32(buffer, text, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_COMMON);
    hb_buffer_set_language(buffer, hb_language_from_string("en", -1));
    // The feature's value picks the alternate, so the level is passed as it is; the range from 0
    // to ~0u covers the whole buffer.
    const hb_feature_t feature{HB_TAG('s', 's', 't', 'y'), static_cast<uint32_t>(level), 0, ~0u};
    hb_shape(m_font, buffer, &feature, 1);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    // Anything but exactly one glyph cannot stand for the character, so the nominal glyph is kept.
    const quint32 result = count == 1 ? infos[0].codepoint : nominal;
    hb_buffer_destroy(buffer);
    QMutexLocker lock(&m_cacheLock);
    m_scriptGlyphs.insert(key, result);
    return result;
}

MathFont::GlyphMetrics MathFont::metrics(quint32 glyph) const
{
    GlyphMetrics metrics;
    metrics.advance = hb_font_get_glyph_h_advance(m_font, glyph);
    hb_glyph_extents_t extents{};
    if (hb_font_get_glyph_extents(m_font, glyph, &extents)) {
        metrics.ascent = extents.y_bearing;
        // HarfBuzz measures the height downwards from the top, so it is negative: a bearing of 700
        // and a height of -900 put the bottom at -200, a descent of 200.
        metrics.descent = -(extents.y_bearing + extents.height);
    }
    return metrics;
}

qreal MathFont::italicCorrection(quint32 glyph) const
{
    return hb_ot_math_get_glyph_italics_correction(m_font, glyph);
}

qreal MathFont::topAccentAttachment(quint32 glyph) const
{
    return hb_ot_math_get_glyph_top_accent_attachment(m_font, glyph);
}

qreal MathFont::kern(quint32 glyph, hb_ot_math_kern_t corner, qreal height) const
{
    return hb_ot_math_get_glyph_kerning(m_font, glyph, corner, qRound(height));
}

std::vector<hb_ot_math_glyph_variant_t> MathFont::variants(quint32 glyph, bool vertical) const
{
    const hb_direction_t direction = vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR;
    unsigned count = 0;
    // With a count of 0 this call just returns the total; the second call fills the array.
    // assembly works the same way.
    const unsigned total = hb_ot_math_get_glyph_variants(m_font, glyph, direction, 0, &count, nullptr);
    std::vector<hb_ot_math_glyph_variant_t> result(total);
    count = total;
    hb_ot_math_get_glyph_variants(m_font, glyph, direction, 0, &count, result.data());
    result.resize(count);
    return result;
}

std::vector<hb_ot_math_glyph_part_t> MathFont::assembly(quint32 glyph, bool vertical) const
{
    const hb_direction_t direction = vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR;
    unsigned count = 0;
    hb_position_t italic = 0;
    const unsigned total = hb_ot_math_get_glyph_assembly(m_font, glyph, direction, 0, &count, nullptr, &italic);
    std::vector<hb_ot_math_glyph_part_t> result(total);
    count = total;
    hb_ot_math_get_glyph_assembly(m_font, glyph, direction, 0, &count, result.data(), &italic);
    result.resize(count);
    return result;
}

qreal MathFont::minConnectorOverlap(bool vertical) const
{
    return hb_ot_math_get_min_connector_overlap(m_font, vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR);
}

MathFont::ShapedRun MathFont::shape(const QString& text) const
{
    ShapedRun run;
    if (text.isEmpty())
        return run;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), static_cast<int>(text.size()), 0,
        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    run.glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // A glyph sits at the pen position plus its own offset, and the pen moves on afterwards:
        // advances of 500 and 300 give positions 0 and 500 and a run of 800.
        run.glyphs.push_back({infos[i].codepoint, run.advance + positions[i].x_offset});
        run.advance += positions[i].x_advance;
    }
    hb_buffer_destroy(buffer);
    return run;
}

QPainterPath MathFont::outline(quint32 glyph) const
{
    {
        QMutexLocker lock(&m_cacheLock);
        if (auto it = m_outlines.constFind(glyph); it != m_outlines.constEnd())
            return *it;
    }
    QPainterPath path;
    // The callbacks from makeDrawFuncs receive this path as their data pointer and append to it.
    // The lock is not held meanwhile, as in scriptGlyph.
    hb_font_get_glyph_shape(m_font, glyph, m_drawFuncs, &path);
    QMutexLocker lock(&m_cacheLock);
    m_outlines.insert(glyph, path);
    return path;
}

static hb_draw_funcs_t* makeDrawFuncs()
{
    hb_draw_funcs_t* funcs = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(
        funcs,
        [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
            static_cast<QPainterPath*>(data)->moveTo(x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(
        funcs,
        [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
            static_cast<QPainterPath*>(data)->lineTo(x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(
        funcs,
        [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
            static_cast<QPainterPath*>(data)->quadTo(cx, cy, x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(
        funcs,
        [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x, float y,
            void*) { static_cast<QPainterPath*>(data)->cubicTo(c1x, c1y, c2x, c2y, x, y); },
        nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(
        funcs,
        [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) { static_cast<QPainterPath*>(data)->closeSubpath(); },
        nullptr, nullptr);
    // The callbacks keep nothing of their own and write to the path they are given, so one
    // immutable set serves outline on any thread.
    hb_draw_funcs_make_immutable(funcs);
    return funcs;
}

} // namespace bw::math
