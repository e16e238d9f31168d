#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QString>

#include <hb-ot.h>
#include <hb.h>

#include <array>
#include <vector>

namespace bw::math {

// Latin Modern Math as the typesetter reads it: MATH-table constants and glyph data through
// HarfBuzz, in font design units. One immutable instance is shared by every thread; the few
// caches it keeps are behind a lock.
class MathFont {
public:
    struct GlyphMetrics {
        qreal advance = 0;
        qreal ascent = 0; // ink top above the baseline
        qreal descent = 0; // ink bottom below the baseline, positive downwards
    };
    struct ShapedGlyph {
        quint32 glyph = 0;
        qreal x = 0;
    };
    struct ShapedRun {
        std::vector<ShapedGlyph> glyphs;
        qreal advance = 0;
    };

    // The shared font, or nullptr when Latin Modern Math cannot be found or has no MATH table.
    static const MathFont* shared();

    ~MathFont();
    MathFont(const MathFont&) = delete;
    MathFont& operator=(const MathFont&) = delete;

    qreal unitsPerEm() const { return m_unitsPerEm; }
    // A MATH constant in design units (percentages as they are).
    qreal constant(hb_ot_math_constant_t which) const { return m_constants[which]; }

    // The nominal glyph of a character, 0 when the font lacks it.
    quint32 glyph(char32_t character) const;
    // The glyph of a character as drawn at script level 1 or 2 (the font's ssty forms).
    quint32 scriptGlyph(char32_t character, int level) const;
    GlyphMetrics metrics(quint32 glyph) const;
    qreal italicCorrection(quint32 glyph) const;
    qreal topAccentAttachment(quint32 glyph) const;
    qreal kern(quint32 glyph, hb_ot_math_kern_t corner, qreal height) const;
    std::vector<hb_ot_math_glyph_variant_t> variants(quint32 glyph, bool vertical) const;
    std::vector<hb_ot_math_glyph_part_t> assembly(quint32 glyph, bool vertical) const;
    qreal minConnectorOverlap(bool vertical) const;
    // Text in the font's upright letters, with its kerning and ligatures.
    ShapedRun shape(const QString& text) const;

    // The glyph's outline in design units, y upwards. Outlines rather than raw fonts because a
    // raw font belongs to the thread that made it and formulas are drawn on any thread.
    QPainterPath outline(quint32 glyph) const;

private:
    MathFont(QByteArray data);
    bool isUsable() const;

    QByteArray m_data;
    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
    qreal m_unitsPerEm = 1000;
    std::array<qreal, HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT + 1> m_constants{};
    mutable QMutex m_cacheLock;
    mutable QHash<quint64, quint32> m_scriptGlyphs;
    mutable QHash<quint32, QPainterPath> m_outlines;
    hb_draw_funcs_t* m_drawFuncs = nullptr;
};

} // namespace bw::math
