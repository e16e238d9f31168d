/*
 * Declares the layout pass that turns a parsed MathList into a MathBox. Callers build a MathLayout
 * from a font and a size, then call layout() with a starting style and colour. Style and colour
 * travel down as arguments to the helpers and results come back as boxes. The helpers are const,
 * so a call leaves the font reference and the size, the only data members, as they were. A
 * character that cannot be drawn surfaces as a thrown Error, so callers must be ready to catch it.
 */
#pragma once

#include "MathAtom.h"
#include "MathBox.h"
#include "MathFont.h"

namespace bw::math {

// Lays a parsed formula out by TeX's rules for math, with the constants, glyph variants and
// assemblies of the font's MATH table.
class MathLayout {
public:
    enum class Level { display, text, script, scriptScript };
    struct Style {
        Level level = Level::text;
        bool cramped = false;
        qreal scale = 1; // \large and the other sizes
    };

    // Thrown for a character the font cannot draw.
    struct Error {
        QString message;
    };

    MathLayout(const MathFont& font, qreal fontSize);

    MathBox layout(const MathList& list, Style style, const QColor& colour) const;

private:
    // Only declared here and passed by pointer, reference or return type, so their layout can
    // change without touching this header.
    struct Nucleus;
    struct Fence;

    MathBox layoutList(
        const MathList& list, Style style, const QColor& colour, const Fence* fence, bool afterOrdinary = false) const;
    MathBox layoutAtom(const MathAtom& atom, Style style, const QColor& colour, const Fence* fence) const;
    Nucleus layoutNucleus(const MathAtom& atom, Style style, const QColor& colour, const Fence* fence) const;
    MathBox attachScripts(const MathAtom& atom, const Nucleus& nucleus, Style style, const QColor& colour) const;
    MathBox primeBox(size_t count, Style style, const QColor& colour) const;
    MathBox attachLimits(
        const MathBox& base, const MathBox* over, const MathBox* under, qreal italic, Style style) const;

    // The nucleus is a non-const reference: besides returning the box, this and bigOperator can
    // hand facts about the glyph back to the caller through it.
    MathBox symbol(const MathAtom& atom, Style style, const QColor& colour, Nucleus& nucleus) const;
    MathBox bigOperator(char32_t character, Style style, const QColor& colour, Nucleus& nucleus) const;
    MathBox text(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox fraction(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox radical(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox accent(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox bar(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox brace(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox stack(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox arrow(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox fenced(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox table(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox framed(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox cancelled(const MathAtom& atom, Style style, const QColor& colour) const;
    MathBox lapped(const MathAtom& atom, Style style, const QColor& colour) const;

    // A delimiter grown to at least the height, centred on the math axis.
    MathBox delimiter(char32_t character, qreal height, Style style, const QColor& colour) const;
    MathBox stretchVertically(char32_t character, qreal height, Style style, const QColor& colour) const;
    MathBox wideAccent(char32_t character, qreal width, Style style, const QColor& colour) const;
    MathBox stretchHorizontally(char32_t character, qreal width, Style style, const QColor& colour) const;
    MathBox assemble(const std::vector<hb_ot_math_glyph_part_t>& parts, qreal length, bool vertical, qreal size,
        const QColor& colour) const;
    MathBox glyphBox(quint32 glyph, qreal size, const QColor& colour) const;

    qreal sizeOf(Style style) const;
    qreal constant(hb_ot_math_constant_t which, Style style) const;
    // Converts font design units to the size in force for the style. With 1000 units per em and a
    // sizeOf of 12, 250 units become 250 * 12 / 1000 = 3.
    qreal toPoints(qreal units, Style style) const { return units * sizeOf(style) / m_font.unitsPerEm(); }
    qreal axis(Style style) const { return constant(HB_OT_MATH_CONSTANT_AXIS_HEIGHT, style); }
    qreal ruleThickness(Style style) const { return constant(HB_OT_MATH_CONSTANT_FRACTION_RULE_THICKNESS, style); }
    int scriptLevel(Style style) const;

    static bool isDisplay(Style style) { return style.level == Level::display; }
    static Style superscriptStyle(Style style);
    static Style subscriptStyle(Style style);
    static Style numeratorStyle(Style style);
    static Style denominatorStyle(Style style);
    // Changes the cramped flag alone; level and scale carry over, so a \large formula stays large
    // inside.
    static Style cramped(Style style) { return {style.level, true, style.scale}; }

    // Held by reference, so the font must outlive this object. The reference member also rules out
    // assigning one MathLayout to another.
    const MathFont& m_font;
    qreal m_fontSize;
};

} // namespace bw::math
