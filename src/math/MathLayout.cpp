/*
 * Turns a list of maths atoms into one MathBox by TeX-like rules, with most sizes and gaps read
 * from the font's MATH table. layout enters layoutList, which lays out the atoms, settles their
 * classes and joins the boxes with the spacing those classes call for. layoutAtom gets a Nucleus
 * from layoutNucleus, which dispatches on the atom's kind, and attaches limits or scripts to it.
 * Nested lists go back through layoutList with a style derived from the outer one. Style, colour
 * and fence travel as arguments, boxes come back in points, and a missing glyph is reported by
 * throwing Error.
 */
#include "MathLayout.h"

#include "MathSymbols.h"

#include <algorithm>
#include <cmath>

namespace bw::math {

using Kind = MathAtom::Kind;

// An atom's base before scripts are attached, with the facts that attachScripts and layoutAtom
// need beyond its box. The box leaves the italic correction out of its width; who adds it depends
// on isLargeOperator and on the scripts.
struct MathLayout::Nucleus {
    MathBox box;
    bool isCharacter = false; // one glyph of the font: scripts then take no drop from its height
    bool isLargeOperator = false;
    quint32 glyph = 0;
    qreal italic = 0; // italic correction in points
};

// Carries the height chosen for an enclosing pair of delimiters down to the middle delimiters in
// its body. A null pointer means that no height has been settled.
struct MathLayout::Fence {
    qreal height = 0;
};

namespace {

// TeX's spacing between atom classes: 0 none, 1 thin, 2 thin but not in scripts, 3 medium but
// not in scripts, 4 thick but not in scripts.
constexpr int spacingTable[8][8] = {
    {0, 1, 3, 4, 0, 0, 0, 2}, // ord
    {1, 1, 0, 4, 0, 0, 0, 2}, // op
    {3, 3, 0, 0, 3, 0, 0, 3}, // bin
    {4, 4, 0, 0, 4, 0, 0, 4}, // rel
    {0, 0, 0, 0, 0, 0, 0, 0}, // open
    {0, 1, 3, 4, 0, 0, 0, 2}, // close
    {2, 2, 0, 2, 2, 2, 2, 2}, // punct
    {2, 1, 3, 4, 2, 0, 2, 2}, // inner
};

// Blank width that stands in for an absent delimiter: 1.2 points at a size of 10.
constexpr qreal nullDelimiterSpace = 0.12; // em
// The share of the content's height that a delimiter must cover. Tall content is governed by the
// fixed shortfall below instead, since the larger of the two results wins.
constexpr qreal delimiterFactor = 0.901;
constexpr qreal delimiterShortfall = 0.5; // em

bool isCombiningMark(char32_t c)
{
    // Unicode's two blocks of combining marks. accent relies on their glyphs being drawn at accent
    // height already, so it lifts them less than other characters.
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x20D0 && c <= 0x20FF);
}

// The class that counts for spacing. A fraction or a fenced pair is inner whatever its atom says,
// the kinds listed next keep the atom's class, and the rest, such as radicals and accents, are
// ordinary.
AtomClass effectiveClass(const MathAtom& atom)
{
    switch (atom.kind) {
    case Kind::fraction:
    case Kind::leftRight:
        return AtomClass::inner;
    case Kind::symbol:
    case Kind::text:
    case Kind::group:
    case Kind::bigDelimiter:
    case Kind::stack:
    case Kind::arrow:
    case Kind::overBrace:
    case Kind::underBrace:
    case Kind::table:
        return atom.atomClass;
    default:
        return AtomClass::ord;
    }
}

QString characterName(char32_t c)
{
    // Pads to at least four digits: 0x2B becomes U+002B, while 0x1D465 keeps its five.
    return QStringLiteral("U+") + QStringLiteral("%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

MathLayout::MathLayout(const MathFont& font, qreal fontSize)
    : m_font(font)
    , m_fontSize(fontSize)
{
}

MathBox MathLayout::layout(const MathList& list, Style style, const QColor& colour) const
{
    return layoutList(list, style, colour, nullptr);
}

// ---- styles and constants ----

qreal MathLayout::sizeOf(Style style) const
{
    // The script percentages apply on top of the style's own factor: 10 points at scale 1.2 with a
    // percentage of 70 give 8.4 points.
    const qreal size = m_fontSize * style.scale;
    switch (style.level) {
    case Level::script:
        return size * m_font.constant(HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN) / 100;
    case Level::scriptScript:
        return size * m_font.constant(HB_OT_MATH_CONSTANT_SCRIPT_SCRIPT_PERCENT_SCALE_DOWN) / 100;
    default:
        return size;
    }
}

qreal MathLayout::constant(hb_ot_math_constant_t which, Style style) const
{
    return toPoints(m_font.constant(which), style);
}

int MathLayout::scriptLevel(Style style) const
{
    // These are the levels MathFont::scriptGlyph expects, where 0 asks for the nominal glyph.
    return style.level == Level::script ? 1 : style.level == Level::scriptScript ? 2 : 0;
}

MathLayout::Style MathLayout::superscriptStyle(Style style)
{
    // Display and text step down to script, and the two smaller levels both give scriptScript, so
    // deeper nesting stops shrinking there.
    const Level level
        = style.level == Level::display || style.level == Level::text ? Level::script : Level::scriptScript;
    return {level, style.cramped, style.scale};
}

MathLayout::Style MathLayout::subscriptStyle(Style style)
{
    // A subscript has the size of a superscript but is cramped whatever surrounds it, which makes
    // superscripts inside it take the lower shift in attachScripts.
    return {superscriptStyle(style).level, true, style.scale};
}

MathLayout::Style MathLayout::numeratorStyle(Style style)
{
    // Display steps down to text, which sizeOf treats alike, so a displayed fraction keeps
    // full-size parts. From text on, the parts shrink.
    const Level level = style.level == Level::display ? Level::text
        : style.level == Level::text                  ? Level::script
                                                      : Level::scriptScript;
    return {level, style.cramped, style.scale};
}

MathLayout::Style MathLayout::denominatorStyle(Style style)
{
    return {numeratorStyle(style).level, true, style.scale};
}

// ---- lists ----

MathBox MathLayout::layoutList(
    const MathList& list, Style style, const QColor& colour, const Fence* fence, bool afterOrdinary) const
{
    // isAtom is false for explicit space, which has no class. The style is kept for each item
    // because a style change can fall in the middle of the list and spacing is measured at the
    // item's own size.
    struct Item {
        MathBox box;
        AtomClass atomClass = AtomClass::ord;
        bool isAtom = false;
        Style style;
    };
    // The boxes are joined in a later pass, because an atom can still change the class of the one
    // before it and so the space between earlier atoms.
    std::vector<Item> items;
    items.reserve(list.size());
    for (const MathAtom& atom : list) {
        // A style change holds for the rest of this list. style is a copy, so the enclosing list
        // does not notice, and cramping and scale carry over.
        if (atom.kind == Kind::styleChange) {
            switch (atom.forcedStyle) {
            case MathAtom::Style::display:
                style = {Level::display, style.cramped, style.scale};
                break;
            case MathAtom::Style::text:
                style = {Level::text, style.cramped, style.scale};
                break;
            case MathAtom::Style::script:
                style = {Level::script, style.cramped, style.scale};
                break;
            case MathAtom::Style::scriptScript:
                style = {Level::scriptScript, style.cramped, style.scale};
                break;
            case MathAtom::Style::none:
                break;
            }
            continue;
        }
        if (atom.kind == Kind::space) {
            Item item;
            // The amount is in ems of the current style, so the same space is narrower in a
            // script. A negative amount pulls the next item back.
            item.box.width = atom.amount * sizeOf(style);
            item.style = style;
            items.push_back(std::move(item));
            continue;
        }
        // An atom's own colour replaces the inherited one and is handed on to what is nested in
        // it.
        const QColor& atomColour = atom.color.isValid() ? atom.color : colour;
        Style atomStyle = style;
        // The factor replaces the inherited one instead of multiplying it: 2 inside a list at 1.2
        // gives 2, not 2.4.
        if (atom.sizeScale > 0)
            atomStyle.scale = atom.sizeScale;
        items.push_back({layoutAtom(atom, atomStyle, atomColour, fence), effectiveClass(atom), true, atomStyle});
    }

    // A binary operator with nothing to combine on either side becomes ordinary.
    Item* previous = nullptr;
    for (Item& item : items) {
        if (!item.isAtom)
            continue;
        // With no operand on its left, a sign is a prefix: in "-x" the minus turns ordinary and
        // the table gives code 0 before x instead of 3. afterOrdinary supplies the missing operand
        // for a list that continues another one.
        if (item.atomClass == AtomClass::bin
            && (!previous ? !afterOrdinary
                          : previous->atomClass == AtomClass::bin || previous->atomClass == AtomClass::op
                        || previous->atomClass == AtomClass::rel || previous->atomClass == AtomClass::open
                        || previous->atomClass == AtomClass::punct))
            item.atomClass = AtomClass::ord;
        // The other side is known once the next atom is reached: in "a + = b" the relation leaves
        // the plus without a right operand. This looks at the current item after its own class has
        // been settled above.
        if (previous && previous->atomClass == AtomClass::bin
            && (item.atomClass == AtomClass::rel || item.atomClass == AtomClass::close
                || item.atomClass == AtomClass::punct))
            previous->atomClass = AtomClass::ord;
        previous = &item;
    }
    // An operator at the end of the list has no right operand either.
    if (previous && previous->atomClass == AtomClass::bin)
        previous->atomClass = AtomClass::ord;

    MathBox result;
    std::optional<AtomClass> previousClass;
    // No space precedes the first atom unless the list continues an ordinary one; then a leading
    // relation gets its code 4 space.
    if (afterOrdinary)
        previousClass = AtomClass::ord;
    for (const Item& item : items) {
        if (item.isAtom) {
            if (previousClass) {
                // The class values index the table directly, so the enum's order must match the
                // labels of its rows.
                const int code = spacingTable[int(*previousClass)][int(item.atomClass)];
                const bool inScript = item.style.level == Level::script || item.style.level == Level::scriptScript;
                // A mu is an eighteenth of an em: at 10 points it is 0.56, and a thick space of 5
                // mu is 2.78 points.
                const qreal mu = sizeOf(item.style) / 18;
                // Code 1 is tested before the script case, so a thin space around an operator
                // survives in scripts while codes 2 to 4 drop to nothing.
                const qreal space = code == 1 ? 3 * mu
                    : code == 0 || inScript   ? 0
                    : code == 2               ? 3 * mu
                    : code == 3               ? 4 * mu
                                              : 5 * mu;
                // append places its box at the current width, so widening the row first puts the
                // space in front of the item.
                result.width += space;
            }
            previousClass = item.atomClass;
        }
        // Explicit space is appended without touching previousClass, so the atoms on both sides of
        // it still get their class spacing as well.
        result.append(item.box);
    }
    return result;
}

MathBox MathLayout::layoutAtom(const MathAtom& atom, Style style, const QColor& colour, const Fence* fence) const
{
    Nucleus nucleus = layoutNucleus(atom, style, colour, fence);
    // Automatic limits go above and below in display style and become ordinary scripts elsewhere.
    const bool limitsAbove = atom.atomClass == AtomClass::op
        && (atom.limits == Limits::above || (atom.limits == Limits::automatic && isDisplay(style)));
    if (!atom.hasSup && !atom.hasSub) {
        // With no scripts to place, a letter's correction simply widens its box so that the next
        // atom clears the slant. A large operator's advance covers it already.
        if (!nucleus.isLargeOperator)
            nucleus.box.width += nucleus.italic;
        return nucleus.box;
    }
    if (limitsAbove) {
        const MathBox over = atom.hasSup ? layoutList(atom.sup, superscriptStyle(style), colour, nullptr) : MathBox{};
        const MathBox under = atom.hasSub ? layoutList(atom.sub, subscriptStyle(style), colour, nullptr) : MathBox{};
        // Null marks a missing limit, so attachLimits adds neither its gap nor its height.
        return attachLimits(
            nucleus.box, atom.hasSup ? &over : nullptr, atom.hasSub ? &under : nullptr, nucleus.italic, style);
    }
    return attachScripts(atom, nucleus, style, colour);
}

MathLayout::Nucleus MathLayout::layoutNucleus(
    const MathAtom& atom, Style style, const QColor& colour, const Fence* fence) const
{
    Nucleus nucleus;
    switch (atom.kind) {
    case Kind::symbol:
        // The class decides, not the character: the same symbol is enlarged and centred on the
        // axis when its atom is an operator.
        nucleus.box = atom.atomClass == AtomClass::op ? bigOperator(atom.character, style, colour, nucleus)
                                                      : symbol(atom, style, colour, nucleus);
        break;
    case Kind::text:
        nucleus.box = text(atom, style, colour);
        // Text takes the standard script shifts of a letter, so a tall word does not push its
        // scripts outwards.
        nucleus.isCharacter = true;
        break;
    case Kind::group:
        nucleus.box = layoutList(atom.body, style, colour, nullptr);
        break;
    case Kind::fraction:
        nucleus.box = fraction(atom, style, colour);
        break;
    case Kind::radical:
        nucleus.box = radical(atom, style, colour);
        break;
    case Kind::accent:
        nucleus.box = accent(atom, style, colour);
        break;
    case Kind::overline:
    case Kind::underline:
        nucleus.box = bar(atom, style, colour);
        break;
    case Kind::overBrace:
    case Kind::underBrace:
        nucleus.box = brace(atom, style, colour);
        break;
    case Kind::stack:
        nucleus.box = stack(atom, style, colour);
        break;
    case Kind::arrow:
        nucleus.box = arrow(atom, style, colour);
        break;
    case Kind::leftRight:
        nucleus.box = fenced(atom, style, colour);
        break;
    case Kind::middle:
        // fenced measures its body first without a fence, and height 0 then yields the natural
        // glyph. The second pass brings the real height.
        nucleus.box = delimiter(atom.character, fence ? fence->height : 0, style, colour);
        break;
    case Kind::bigDelimiter: {
        const qreal em = sizeOf(style);
        // The amount is a reach above the baseline in ems, turned here into a reach from the axis.
        // With em 10, axis 2.5 and amount 1.15, delta is 9 and the height is the larger of 16.2
        // and 13.
        const qreal delta = std::max(atom.amount * em - axis(style), axis(style));
        const qreal height = std::max(2 * delta * delimiterFactor, 2 * delta - delimiterShortfall * em);
        nucleus.box = delimiter(atom.character, height, style, colour);
        break;
    }
    case Kind::table:
        nucleus.box = table(atom, style, colour);
        break;
    case Kind::framed:
        nucleus.box = framed(atom, style, colour);
        break;
    case Kind::cancel:
        nucleus.box = cancelled(atom, style, colour);
        break;
    case Kind::lap:
        nucleus.box = lapped(atom, style, colour);
        break;
    case Kind::smash:
        nucleus.box = layoutList(atom.body, style, colour, nullptr);
        // For this kind the two phantom flags say whether to keep the ascent and the descent. The
        // drawing stays complete; the surroundings just stop making room for it.
        if (!atom.phantomHeight)
            nucleus.box.ascent = 0;
        if (!atom.phantomWidth)
            nucleus.box.descent = 0;
        break;
    case Kind::rule: {
        const qreal em = sizeOf(style);
        // The raise may be negative: -0.2 with a height of 1 at em 10 runs from 2 below to 8 above
        // the baseline. A rule lying wholly on one side gets 0 for the other metric, hence the two
        // clamps below.
        const qreal bottom = atom.ruleRaise * em;
        const qreal top = bottom + atom.ruleHeight * em;
        nucleus.box.width = atom.amount * em;
        nucleus.box.ascent = std::max(0.0, top);
        nucleus.box.descent = std::max(0.0, -bottom);
        nucleus.box.addRule(QRectF(0, -top, atom.amount * em, atom.ruleHeight * em), colour);
        break;
    }
    case Kind::phantom: {
        // The body is laid out for its size alone, and its drawing is dropped with the local box.
        MathBox box = layoutList(atom.body, style, colour, nullptr);
        nucleus.box.width = atom.phantomWidth ? box.width : 0;
        nucleus.box.ascent = atom.phantomHeight ? box.ascent : 0;
        nucleus.box.descent = atom.phantomHeight ? box.descent : 0;
        break;
    }
    // layoutList deals with both kinds itself before it calls layoutAtom, so they have no box to
    // build here.
    case Kind::space:
    case Kind::styleChange:
        break;
    }
    return nucleus;
}

// ---- scripts ----

MathBox MathLayout::attachScripts(const MathAtom& atom, const Nucleus& nucleus, Style style, const QColor& colour) const
{
    const Style supStyle = superscriptStyle(style);
    const Style subStyle = subscriptStyle(style);
    // The font's primes are drawn raised already: they follow the base at its own size, and only
    // what comes after them is a superscript.
    size_t primeCount = 0;
    // Counts the plain primes at the front of the superscript. For x′ with exponent 2 the list is
    // ′ and 2, so one prime is split off and 2 remains raised. A prime that carries scripts of its
    // own ends the run.
    while (primeCount < atom.sup.size() && atom.sup[primeCount].kind == Kind::symbol
        && atom.sup[primeCount].character == 0x2032 && !atom.sup[primeCount].hasSup && !atom.sup[primeCount].hasSub)
        ++primeCount;
    MathList afterPrimes;
    if (primeCount > 0)
        afterPrimes.assign(atom.sup.begin() + qsizetype(primeCount), atom.sup.end());
    const MathList& supList = primeCount > 0 ? afterPrimes : atom.sup;
    // With primes alone there is no superscript left, and a subscript is then placed as if it
    // stood by itself.
    const bool hasSup = primeCount > 0 ? !afterPrimes.empty() : atom.hasSup;
    const MathBox primes = primeBox(primeCount, style, colour);
    const MathBox sup = hasSup ? layoutList(supList, supStyle, colour, nullptr) : MathBox{};
    const MathBox sub = atom.hasSub ? layoutList(atom.sub, subStyle, colour, nullptr) : MathBox{};
    const MathBox& base = nucleus.box;

    qreal u = 0;
    qreal v = 0;
    // Scripts on a composite base hang from its top and bottom edges: an ascent of 20 and a drop
    // of 2.5 start the superscript at 17.5. On a character both shifts start at 0, so the minimums
    // below decide.
    if (!nucleus.isCharacter) {
        u = base.ascent - constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BASELINE_DROP_MAX, style);
        v = base.descent + constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_BASELINE_DROP_MIN, style);
    }
    // A lone subscript takes the largest of three drops; the last keeps its top under a limit, so
    // an ascent of 8 with a limit of 3.5 needs at least 4.5.
    if (!hasSup) {
        v = std::max({v, constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_SHIFT_DOWN, style),
            sub.ascent - constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_TOP_MAX, style)});
    } else {
        const qreal shiftUp = style.cramped ? constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED, style)
                                            : constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP, style);
        // The last term keeps the superscript's bottom above a minimum height, which matters when
        // the script itself has a deep descent.
        u = std::max({u, shiftUp, sup.descent + constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MIN, style)});
        if (atom.hasSub) {
            v = std::max(v, constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_SHIFT_DOWN, style));
            // The superscript's bottom minus the subscript's top, both measured upwards. With u 4,
            // sup descent 1, sub ascent 5 and v 2 both are at 3, so the gap is 0.
            const qreal gap = (u - sup.descent) - (sub.ascent - v);
            const qreal minGap = constant(HB_OT_MATH_CONSTANT_SUB_SUPERSCRIPT_GAP_MIN, style);
            if (gap < minGap) {
                // The subscript alone moves first: a minimum gap of 1.6 takes v from 2 to 3.6.
                v += minGap - gap;
                // If the superscript's bottom is still below its limit, both scripts move up by
                // the difference, which keeps the gap. With a limit of 3.4 and the bottom at 3, u
                // becomes 4.4 and v 3.2, and the gap is still 1.6.
                const qreal psi
                    = constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MAX_WITH_SUBSCRIPT, style) - (u - sup.descent);
                if (psi > 0) {
                    u += psi;
                    v -= psi;
                }
            }
        }
    }

    // Cut-ins: the font's kerning at the corners of a single-glyph base and script.
    auto scriptGlyph = [](const MathBox& box) -> std::optional<MathBox::Glyph> {
        // A script of several glyphs has no single corner to look up, so just the base's own
        // kerning applies to it.
        if (box.glyphs.size() == 1 && box.rules.empty())
            return box.glyphs.front();
        return std::nullopt;
    };
    const qreal units = m_font.unitsPerEm();
    const qreal baseScale = sizeOf(style) / units;
    auto cornerKern = [&](hb_ot_math_kern_t baseCorner, hb_ot_math_kern_t scriptCorner, const MathBox& script,
                          qreal shift, std::initializer_list<qreal> heights) {
        if (!nucleus.isCharacter)
            return qreal(0);
        const auto glyph = scriptGlyph(script);
        // Starts below any possible kern, so that a negative one, which pulls the script in, can
        // be the result.
        qreal best = -std::numeric_limits<qreal>::infinity();
        for (qreal height : heights) {
            // The font takes and returns design units, so the height is divided by the scale and
            // the kern multiplied by it.
            qreal kern = m_font.kern(nucleus.glyph, baseCorner, height / baseScale) * baseScale;
            if (glyph) {
                const qreal scale = glyph->size / units;
                // The height is measured from the base's baseline; subtracting the shift gives it
                // from the script's. At height 3, a superscript shifted by 4 is probed 1 point
                // under its own baseline.
                kern += m_font.kern(glyph->glyph, scriptCorner, (height - shift) / scale) * scale;
            }
            // Of the heights tried, the one that allows the least tucking in decides, so the
            // shapes keep their distance at both.
            best = std::max(best, kern);
        }
        return best;
    };
    const qreal advance = base.width;
    // A large operator's advance covers its slant already: its italic correction only draws
    // the subscript in under it. A letter's sets the superscript out past its slant.
    const qreal supShift = nucleus.isLargeOperator ? 0 : nucleus.italic;
    const qreal subShift = nucleus.isLargeOperator ? -nucleus.italic : 0;
    // The superscript is probed at its own bottom and at the base's top, the two heights where the
    // corners face each other. The subscript below mirrors this with its top and the base's
    // bottom.
    const qreal supX = advance + supShift + primes.width
        + (hasSup ? cornerKern(
               HB_OT_MATH_KERN_TOP_RIGHT, HB_OT_MATH_KERN_BOTTOM_LEFT, sup, u, {u - sup.descent, base.ascent})
                  : 0);
    const qreal subX = advance + subShift
        + (atom.hasSub ? cornerKern(
               HB_OT_MATH_KERN_BOTTOM_RIGHT, HB_OT_MATH_KERN_TOP_LEFT, sub, -v, {sub.ascent - v, -base.descent})
                       : 0);

    MathBox result = base;
    // With a subscript the width starts from the bare advance, and the right edges of the scripts
    // extend it below. Without one it takes in the slant at once.
    result.width = advance + (atom.hasSub ? 0 : supShift);
    if (primeCount > 0) {
        result.place(primes, advance + supShift, 0);
        result.width = advance + supShift + primes.width;
        result.ascent = std::max(result.ascent, primes.ascent);
    }
    // Primes count as part of the base, so they return before the space after scripts is added.
    if (!hasSup && !atom.hasSub)
        return result;
    if (hasSup) {
        result.place(sup, supX, u);
        // The scripts share the same horizontal room, so the farther right edge counts and their
        // widths are not added up.
        result.width = std::max(result.width, supX + sup.width);
        result.ascent = std::max(result.ascent, u + sup.ascent);
        // The difference is negative for a superscript that stays above the baseline, and the
        // maximum then keeps the base's descent.
        result.descent = std::max(result.descent, sup.descent - u);
    }
    if (atom.hasSub) {
        result.place(sub, subX, -v);
        result.width = std::max(result.width, subX + sub.width);
        result.ascent = std::max(result.ascent, sub.ascent - v);
        result.descent = std::max(result.descent, v + sub.descent);
    }
    // Added once, after the wider of the two scripts.
    result.width += constant(HB_OT_MATH_CONSTANT_SPACE_AFTER_SCRIPT, style);
    return result;
}

MathBox MathLayout::primeBox(size_t count, Style style, const QColor& colour) const
{
    MathBox box;
    while (count > 0) {
        // ″ and ‴ where the font has them, single primes for the rest.
        const char32_t character = count >= 3 ? 0x2034 : count == 2 ? 0x2033 : 0x2032;
        // Five primes become a triple and a double. Where the font lacks the triple, one single
        // prime is set and the loop tries again with the remaining count, so two of three can
        // still become a double.
        quint32 glyph = m_font.glyph(character);
        size_t used = count >= 3 ? 3 : count;
        if (!glyph) {
            glyph = m_font.glyph(0x2032);
            used = 1;
        }
        box.append(glyphBox(glyph, sizeOf(style), colour));
        count -= used;
    }
    return box;
}

MathBox MathLayout::attachLimits(
    const MathBox& base, const MathBox* over, const MathBox* under, qreal italic, Style style) const
{
    // The widest part sets the width and the others are centred in it: a base of 10 under a limit
    // of 16 starts at 3.
    const qreal width = std::max({base.width, over ? over->width : 0, under ? under->width : 0});
    MathBox result;
    result.width = width;
    result.ascent = base.ascent;
    result.descent = base.descent;
    result.place(base, (width - base.width) / 2, 0);
    if (over) {
        // The limit's baseline rises by a fixed minimum or by as much as its descent and the gap
        // need. A base ascent of 12, a minimum of 1.1, a gap of 2 and a descent of 1 give 15.
        const qreal rise = base.ascent
            + std::max(constant(HB_OT_MATH_CONSTANT_UPPER_LIMIT_BASELINE_RISE_MIN, style),
                constant(HB_OT_MATH_CONSTANT_UPPER_LIMIT_GAP_MIN, style) + over->descent);
        // Half the italic correction moves the upper limit right, and the lower one moves left by
        // the same amount, to follow a slanted operator such as an integral.
        result.place(*over, (width - over->width + italic) / 2, rise);
        result.ascent = std::max(result.ascent, rise + over->ascent);
    }
    if (under) {
        const qreal drop = base.descent
            + std::max(constant(HB_OT_MATH_CONSTANT_LOWER_LIMIT_BASELINE_DROP_MIN, style),
                constant(HB_OT_MATH_CONSTANT_LOWER_LIMIT_GAP_MIN, style) + under->ascent);
        result.place(*under, (width - under->width - italic) / 2, -drop);
        result.descent = std::max(result.descent, drop + under->descent);
    }
    return result;
}

// ---- glyphs ----

MathBox MathLayout::glyphBox(quint32 glyph, qreal size, const QColor& colour) const
{
    const MathFont::GlyphMetrics metrics = m_font.metrics(glyph);
    const qreal scale = size / m_font.unitsPerEm();
    MathBox box;
    box.width = metrics.advance * scale;
    box.ascent = metrics.ascent * scale;
    // Negative for a glyph whose ink stays above the baseline. Callers add it with its sign, which
    // brings such a glyph down to the intended gap.
    box.descent = metrics.descent * scale;
    box.glyphs.push_back({glyph, size, QPointF(0, 0), colour});
    return box;
}

MathBox MathLayout::symbol(const MathAtom& atom, Style style, const QColor& colour, Nucleus& nucleus) const
{
    // In scripts this may be a form drawn for small sizes. Its own metrics and italic correction
    // are used from here on.
    const quint32 glyph = m_font.scriptGlyph(atom.character, scriptLevel(style));
    if (!glyph)
        throw Error{QStringLiteral("The math font has no glyph for %1").arg(characterName(atom.character))};
    MathBox box = glyphBox(glyph, sizeOf(style), colour);
    nucleus.isCharacter = true;
    nucleus.glyph = glyph;
    nucleus.italic = toPoints(m_font.italicCorrection(glyph), style);
    if (atom.negated) {
        if (const quint32 slash = m_font.glyph(0x338)) {
            MathBox stroke = glyphBox(slash, sizeOf(style), colour);
            // Centre the stroke's ink on the symbol's (outlines run y upwards).
            const QRectF ink = m_font.outline(slash).boundingRect();
            const qreal scale = sizeOf(style) / m_font.unitsPerEm();
            // Half the symbol's width minus the ink's centre. With a width of 8 and a centre at
            // -2.5 points, as for a combining mark drawn left of its origin, the stroke goes to
            // 6.5.
            const qreal x = box.width / 2 - ink.center().x() * scale;
            // The first term is the height of the symbol's middle above the baseline. place leaves
            // the metrics alone, so the two lines after it extend them by hand; the width stays
            // the symbol's.
            const qreal rise = (box.ascent - box.descent) / 2 - ink.center().y() * scale;
            box.place(stroke, x, rise);
            box.ascent = std::max(box.ascent, stroke.ascent + rise);
            box.descent = std::max(box.descent, stroke.descent - rise);
        }
    }
    return box;
}

MathBox MathLayout::bigOperator(char32_t character, Style style, const QColor& colour, Nucleus& nucleus) const
{
    quint32 glyph = m_font.glyph(character);
    if (!glyph)
        throw Error{QStringLiteral("The math font has no glyph for %1").arg(characterName(character))};
    if (isDisplay(style)) {
        const qreal minimum = m_font.constant(HB_OT_MATH_CONSTANT_DISPLAY_OPERATOR_MIN_HEIGHT);
        const auto variants = m_font.variants(glyph, true);
        // Takes the first variant that reaches the minimum height, or the last one if none does:
        // with a minimum of 1300, variants of 1000 and 1400 give the second. Both sides are in
        // design units, so the font size plays no part.
        for (const auto& variant : variants) {
            glyph = variant.glyph;
            if (variant.advance >= minimum)
                break;
        }
    }
    MathBox box = glyphBox(glyph, sizeOf(style), colour);
    // Moves the middle of the operator to the axis. An ascent of 10 and a descent of 4 have their
    // middle at 3; with the axis at 2.5 the box moves down by 0.5 to 9.5 and 4.5.
    box.raise(axis(style) - (box.ascent - box.descent) / 2);
    nucleus.isLargeOperator = true;
    nucleus.glyph = glyph;
    nucleus.italic = toPoints(m_font.italicCorrection(glyph), style);
    return box;
}

MathBox MathLayout::text(const MathAtom& atom, Style style, const QColor& colour) const
{
    const qreal size = sizeOf(style);
    const qreal scale = size / m_font.unitsPerEm();
    MathBox box;
    // Adds one glyph and grows the heights, but returns the advance instead of widening the box,
    // because shaped runs bring their own positions and total.
    auto addGlyph = [&](quint32 glyph, qreal x) {
        const MathFont::GlyphMetrics metrics = m_font.metrics(glyph);
        box.glyphs.push_back({glyph, size, QPointF(x, 0), colour});
        box.ascent = std::max(box.ascent, metrics.ascent * scale);
        box.descent = std::max(box.descent, metrics.descent * scale);
        return metrics.advance * scale;
    };
    // Upright text is shaped as a whole, which keeps kerning and ligatures. The other variants are
    // mapped one character at a time to styled letters and placed by advance alone.
    if (atom.variant == MathVariant::upright) {
        const MathFont::ShapedRun run = m_font.shape(atom.text);
        for (const MathFont::ShapedGlyph& shaped : run.glyphs) {
            // Glyph 0 is the font's sign for a missing character.
            if (!shaped.glyph)
                throw Error{QStringLiteral("The math font cannot set the text \"%1\"").arg(atom.text)};
            addGlyph(shaped.glyph, shaped.x * scale);
        }
        box.width = run.advance * scale;
        return box;
    }
    for (char32_t c : atom.text.toUcs4()) {
        if (QChar::isSpace(c)) {
            // A space is a third of an em, 3.33 points at size 10, and draws nothing.
            box.width += size / 3;
            continue;
        }
        const quint32 glyph = m_font.glyph(MathSymbols::styled(c, atom.variant));
        if (!glyph)
            throw Error{QStringLiteral("The math font has no glyph for %1").arg(characterName(c))};
        box.width += addGlyph(glyph, box.width);
    }
    return box;
}

// ---- fractions, radicals, accents ----

MathBox MathLayout::fraction(const MathAtom& atom, Style outer, const QColor& colour) const
{
    // The forced style changes the level and leaves cramping and scale as they are. It governs the
    // parts, the shifts and the delimiters alike.
    Style style = outer;
    switch (atom.forcedStyle) {
    case MathAtom::Style::display:
        style.level = Level::display;
        break;
    case MathAtom::Style::text:
        style.level = Level::text;
        break;
    case MathAtom::Style::script:
        style.level = Level::script;
        break;
    case MathAtom::Style::scriptScript:
        style.level = Level::scriptScript;
        break;
    case MathAtom::Style::none:
        break;
    }
    const bool display = isDisplay(style);
    const MathBox numerator = layoutList(atom.body, numeratorStyle(style), colour, nullptr);
    const MathBox denominator = layoutList(atom.other, denominatorStyle(style), colour, nullptr);
    const qreal axisHeight = axis(style);
    // A negative bar thickness asks for the font's default; others are in ems. Without a bar, or
    // with one of 0, the parts are set as a bare stack by the other branch below.
    const qreal thickness = !atom.hasBar ? 0
        : atom.barThickness >= 0         ? atom.barThickness * sizeOf(style)
                                         : ruleThickness(style);

    qreal u = 0;
    qreal v = 0;
    if (thickness > 0) {
        u = constant(display ? HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_DISPLAY_STYLE_SHIFT_UP
                             : HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_SHIFT_UP,
            style);
        v = constant(display ? HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_DISPLAY_STYLE_SHIFT_DOWN
                             : HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_SHIFT_DOWN,
            style);
        const qreal numeratorGap = constant(display ? HB_OT_MATH_CONSTANT_FRACTION_NUM_DISPLAY_STYLE_GAP_MIN
                                                    : HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_GAP_MIN,
            style);
        const qreal denominatorGap = constant(display ? HB_OT_MATH_CONSTANT_FRACTION_DENOM_DISPLAY_STYLE_GAP_MIN
                                                      : HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_GAP_MIN,
            style);
        // The numerator must clear the top of the bar. With the axis at 2.5, a bar of 0.4, a gap
        // of 1.2 and a descent of 2 that takes 2.5 + 0.2 + 1.2 + 2 = 5.9.
        u = std::max(u, axisHeight + thickness / 2 + numeratorGap + numerator.descent);
        // The axis is subtracted here because the bar lies above the baseline, which already gives
        // the denominator that much room: an ascent of 7 needs 7 - 2.5 + 0.2 + 1.2 = 5.9.
        v = std::max(v, denominator.ascent - axisHeight + thickness / 2 + denominatorGap);
    } else {
        u = constant(
            display ? HB_OT_MATH_CONSTANT_STACK_TOP_DISPLAY_STYLE_SHIFT_UP : HB_OT_MATH_CONSTANT_STACK_TOP_SHIFT_UP,
            style);
        v = constant(display ? HB_OT_MATH_CONSTANT_STACK_BOTTOM_DISPLAY_STYLE_SHIFT_DOWN
                             : HB_OT_MATH_CONSTANT_STACK_BOTTOM_SHIFT_DOWN,
            style);
        const qreal minGap = constant(
            display ? HB_OT_MATH_CONSTANT_STACK_DISPLAY_STYLE_GAP_MIN : HB_OT_MATH_CONSTANT_STACK_GAP_MIN, style);
        // With no bar to clear, the parts need a minimum distance from each other. What is missing
        // is shared equally: a gap of 1 where 3 is needed moves both by 1.
        const qreal gap = (u - numerator.descent) - (denominator.ascent - v);
        if (gap < minGap) {
            u += (minGap - gap) / 2;
            v += (minGap - gap) / 2;
        }
    }

    MathBox stackBox;
    stackBox.width = std::max(numerator.width, denominator.width);
    stackBox.place(numerator, (stackBox.width - numerator.width) / 2, u);
    stackBox.place(denominator, (stackBox.width - denominator.width) / 2, -v);
    // The bar's edges count as well, so that a fraction with empty parts still encloses its bar.
    stackBox.ascent = std::max(u + numerator.ascent, axisHeight + thickness / 2);
    stackBox.descent = std::max(v + denominator.descent, thickness / 2 - axisHeight);
    if (thickness > 0)
        stackBox.addRule(QRectF(0, -(axisHeight + thickness / 2), stackBox.width, thickness), colour);

    const qreal em = sizeOf(style);
    // The delimiters' height depends on the style and not on the content: at 10 points it is 23.9
    // in display and 10.1 elsewhere.
    const qreal delimiterHeight = (display ? 2.39 : 1.01) * em;
    MathBox result = atom.left ? delimiter(atom.left, delimiterHeight, style, colour) : MathBox{};
    // The blank space keeps the bars of neighbouring fractions apart. It must be in the width
    // before append, which places the stack there.
    if (!atom.left)
        result.width = nullDelimiterSpace * em;
    result.append(stackBox);
    if (atom.right) {
        result.append(delimiter(atom.right, delimiterHeight, style, colour));
    } else {
        result.width += nullDelimiterSpace * em;
    }
    return result;
}

MathBox MathLayout::radical(const MathAtom& atom, Style style, const QColor& colour) const
{
    const MathBox radicand = layoutList(atom.body, cramped(style), colour, nullptr);
    const qreal thickness = constant(HB_OT_MATH_CONSTANT_RADICAL_RULE_THICKNESS, style);
    qreal gap = constant(isDisplay(style) ? HB_OT_MATH_CONSTANT_RADICAL_DISPLAY_STYLE_VERTICAL_GAP
                                          : HB_OT_MATH_CONSTANT_RADICAL_VERTICAL_GAP,
        style);
    // The sign has to span the radicand, the gap and the bar.
    const qreal target = radicand.height() + gap + thickness;
    MathBox sign = stretchVertically(0x221A, target, style, colour);
    // Available signs come in steps, so one may be taller than needed. Half the excess goes into
    // the gap and the rest hangs below: a sign of 14 for a target of 12 adds 1 to the gap.
    if (sign.height() > target)
        gap += (sign.height() - target) / 2;
    const qreal barTop = radicand.ascent + gap + thickness;
    // Brings the top of the sign level with the top of the bar, so the two join. The sign's
    // metrics now refer to the radicand's baseline, which the code below counts on.
    sign.raise(barTop - sign.ascent);

    MathBox result;
    if (!atom.other.empty()) {
        // The degree has the smallest size whatever style the radical is in.
        const MathBox degree = layoutList(atom.other, {Level::scriptScript, true, style.scale}, colour, nullptr);
        const qreal before = constant(HB_OT_MATH_CONSTANT_RADICAL_KERN_BEFORE_DEGREE, style);
        const qreal after = constant(HB_OT_MATH_CONSTANT_RADICAL_KERN_AFTER_DEGREE, style);
        const qreal raisePercent = m_font.constant(HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT);
        // The degree's baseline sits at a percentage of the sign's height, counted from its
        // bottom. At 60 percent, a sign of 14 that reaches 3 below the baseline gives 8.4 - 3 =
        // 5.4.
        const qreal rise = raisePercent / 100 * sign.height() - sign.descent;
        result.place(degree, before, rise);
        // The kern after the degree may be negative to tuck it over the sign: 2.8 + 3 - 5.6 leaves
        // 0.2. The clamp keeps the sign from starting left of the box.
        result.width = std::max(0.0, before + degree.width + after);
        result.ascent = rise + degree.ascent;
    }
    const qreal signX = result.width;
    result.place(sign, signX, 0);
    result.width += sign.width;
    result.place(radicand, result.width, 0);
    // The bar starts where the sign ends, so it is added before the width takes in the radicand.
    result.addRule(QRectF(result.width, -barTop, radicand.width, thickness), colour);
    result.width += radicand.width;
    result.ascent = std::max(result.ascent, barTop + constant(HB_OT_MATH_CONSTANT_RADICAL_EXTRA_ASCENDER, style));
    result.descent = std::max(radicand.descent, sign.descent);
    return result;
}

MathBox MathLayout::accent(const MathAtom& atom, Style style, const QColor& colour) const
{
    const MathBox base = layoutList(atom.body, cramped(style), colour, nullptr);
    const qreal units = m_font.unitsPerEm();
    // A single glyph has an attachment point in the font, which follows its slant; its origin is
    // added because the glyph may not start at 0. A longer base is accented at its middle.
    const bool singleGlyph = base.glyphs.size() == 1 && base.rules.empty();
    const qreal baseAttachment = singleGlyph
        ? m_font.topAccentAttachment(base.glyphs.front().glyph) * base.glyphs.front().size / units
            + base.glyphs.front().origin.x()
        : base.width / 2;

    MathBox mark;
    if (atom.stretchy) {
        mark = wideAccent(atom.character, base.width, style, colour);
    } else {
        const quint32 glyph = m_font.glyph(atom.character);
        if (!glyph)
            throw Error{QStringLiteral("The math font has no glyph for %1").arg(characterName(atom.character))};
        mark = glyphBox(glyph, sizeOf(style), colour);
    }
    // The mark's own point is lined up with the base's. For a mark drawn left of its origin it is
    // negative: a base point of 3 and a mark point of -2 place the mark at 5.
    const qreal markAttachment = mark.glyphs.size() == 1
        ? m_font.topAccentAttachment(mark.glyphs.front().glyph) * sizeOf(style) / units
        : mark.width / 2;
    qreal rise = 0;
    // A combining mark already fits a base of the font's accent height, so it rises just by the
    // excess: an ascent of 7 over 4.5 gives 2.5, and a lower base gives 0. Other characters are
    // set with their ink above a gap.
    if (isCombiningMark(atom.character))
        rise = std::max(0.0, base.ascent - constant(HB_OT_MATH_CONSTANT_ACCENT_BASE_HEIGHT, style));
    else
        rise = base.ascent + constant(HB_OT_MATH_CONSTANT_OVERBAR_VERTICAL_GAP, style) + mark.descent;

    // The width stays the base's, so an overhanging mark does not push the neighbours away.
    MathBox result = base;
    result.place(mark, baseAttachment - markAttachment, rise);
    result.ascent = std::max(base.ascent, rise + mark.ascent);
    return result;
}

MathBox MathLayout::wideAccent(char32_t character, qreal width, Style style, const QColor& colour) const
{
    const quint32 glyph = m_font.glyph(character);
    if (!glyph)
        throw Error{QStringLiteral("The math font has no glyph for %1").arg(characterName(character))};
    // An assembly can be built to the full width, so it is preferred.
    if (!m_font.assembly(glyph, false).empty())
        return stretchHorizontally(character, width, style, colour);
    // Without an assembly, the widest size that does not overhang the base, as TeX chooses.
    const qreal scale = sizeOf(style) / m_font.unitsPerEm();
    quint32 chosen = glyph;
    for (const auto& variant : m_font.variants(glyph, false)) {
        // Stops at the first variant that is too wide. If that is the very first, the nominal
        // glyph is used, even when it is wider than the base.
        if (variant.advance * scale > width)
            break;
        chosen = variant.glyph;
    }
    return glyphBox(chosen, sizeOf(style), colour);
}

MathBox MathLayout::bar(const MathAtom& atom, Style style, const QColor& colour) const
{
    const bool over = atom.kind == Kind::overline;
    // A bar above cramps its content, which lowers the superscripts under it; a bar below has no
    // such need.
    MathBox result = layoutList(atom.body, over ? cramped(style) : style, colour, nullptr);
    if (over) {
        const qreal thickness = constant(HB_OT_MATH_CONSTANT_OVERBAR_RULE_THICKNESS, style);
        // From the content upwards come the gap, the bar and some blank space: an ascent of 7 with
        // a gap of 1.2, a bar of 0.4 and 0.4 extra puts the bar from 8.2 to 8.6 and the new ascent
        // at 9.
        const qreal bottom = result.ascent + constant(HB_OT_MATH_CONSTANT_OVERBAR_VERTICAL_GAP, style);
        result.addRule(QRectF(0, -(bottom + thickness), result.width, thickness), colour);
        result.ascent = bottom + thickness + constant(HB_OT_MATH_CONSTANT_OVERBAR_EXTRA_ASCENDER, style);
    } else {
        const qreal thickness = constant(HB_OT_MATH_CONSTANT_UNDERBAR_RULE_THICKNESS, style);
        const qreal top = result.descent + constant(HB_OT_MATH_CONSTANT_UNDERBAR_VERTICAL_GAP, style);
        result.addRule(QRectF(0, top, result.width, thickness), colour);
        result.descent = top + thickness + constant(HB_OT_MATH_CONSTANT_UNDERBAR_EXTRA_DESCENDER, style);
    }
    return result;
}

MathBox MathLayout::brace(const MathAtom& atom, Style style, const QColor& colour) const
{
    const MathBox base = layoutList(atom.body, style, colour, nullptr);
    const MathBox stretched = stretchHorizontally(atom.character, base.width, style, colour);
    MathBox result;
    // The smallest brace can be wider than a short base, so both are centred in the wider one.
    result.width = std::max(base.width, stretched.width);
    result.place(base, (result.width - base.width) / 2, 0);
    result.ascent = base.ascent;
    result.descent = base.descent;
    if (atom.kind == Kind::overBrace) {
        // Adding the descent puts the brace's ink, not its baseline, at the gap above the base.
        // The lower brace uses its ascent for the same purpose.
        const qreal rise
            = base.ascent + constant(HB_OT_MATH_CONSTANT_STRETCH_STACK_GAP_BELOW_MIN, style) + stretched.descent;
        result.place(stretched, (result.width - stretched.width) / 2, rise);
        result.ascent = rise + stretched.ascent;
    } else {
        const qreal drop
            = base.descent + constant(HB_OT_MATH_CONSTANT_STRETCH_STACK_GAP_ABOVE_MIN, style) + stretched.ascent;
        result.place(stretched, (result.width - stretched.width) / 2, -drop);
        result.descent = drop + stretched.descent;
    }
    return result;
}

MathBox MathLayout::stack(const MathAtom& atom, Style style, const QColor& colour) const
{
    const MathBox base = layoutList(atom.body, style, colour, nullptr);
    const MathBox other
        = layoutList(atom.other, atom.below ? subscriptStyle(style) : superscriptStyle(style), colour, nullptr);
    // Uses the placement of operator limits, with no slant to follow and at most one of the two
    // positions filled.
    return attachLimits(base, atom.below ? nullptr : &other, atom.below ? &other : nullptr, 0, style);
}

MathBox MathLayout::arrow(const MathAtom& atom, Style style, const QColor& colour) const
{
    const bool hasOver = !atom.body.empty();
    const bool hasUnder = !atom.other.empty();
    const MathBox over = layoutList(atom.body, superscriptStyle(style), colour, nullptr);
    const MathBox under = layoutList(atom.other, subscriptStyle(style), colour, nullptr);
    const qreal em = sizeOf(style);
    // The arrow extends past the wider label by 0.6 em in total: labels of 12 and 20 at em 10 ask
    // for 26.
    const MathBox stretched
        = stretchHorizontally(atom.character, std::max(over.width, under.width) + 0.6 * em, style, colour);
    MathBox result;
    // The labels count here again because the font may offer no arrow as long as requested.
    result.width = std::max({stretched.width, over.width, under.width});
    result.place(stretched, (result.width - stretched.width) / 2, 0);
    result.ascent = stretched.ascent;
    result.descent = stretched.descent;
    if (hasOver) {
        // The label's descent is added so that its ink keeps the gap above the arrow; the lower
        // label uses its ascent in the same way.
        const qreal rise
            = stretched.ascent + constant(HB_OT_MATH_CONSTANT_STRETCH_STACK_GAP_ABOVE_MIN, style) + over.descent;
        result.place(over, (result.width - over.width) / 2, rise);
        result.ascent = rise + over.ascent;
    }
    if (hasUnder) {
        const qreal drop
            = stretched.descent + constant(HB_OT_MATH_CONSTANT_STRETCH_STACK_GAP_BELOW_MIN, style) + under.ascent;
        result.place(under, (result.width - under.width) / 2, -drop);
        result.descent = drop + under.descent;
    }
    return result;
}

// ---- delimiters ----

MathBox MathLayout::fenced(const MathAtom& atom, Style style, const QColor& colour) const
{
    MathBox inner = layoutList(atom.body, style, colour, nullptr);
    const qreal axisHeight = axis(style);
    const qreal em = sizeOf(style);
    // Delimiters are centred on the axis, so the side that reaches farther from it decides: an
    // ascent of 12 and a descent of 5 around an axis of 2.5 reach 9.5 and 7.5.
    const qreal delta = std::max(inner.ascent - axisHeight, inner.descent + axisHeight);
    // The larger of the two rules wins. At em 10, a reach of 9.5 gives 17.1 against 14, and a
    // reach of 30 gives 54.1 against 55.
    const qreal height = std::max(2 * delta * delimiterFactor, 2 * delta - delimiterShortfall * em);
    const bool hasMiddle
        = std::any_of(atom.body.begin(), atom.body.end(), [](const MathAtom& a) { return a.kind == Kind::middle; });
    // Middle delimiters need the height that the first pass has just produced, so the body is laid
    // out a second time. The height is not measured again. Those in nested lists are not looked
    // for, since nested lists get no fence.
    if (hasMiddle) {
        const Fence fence{height};
        inner = layoutList(atom.body, style, colour, &fence);
    }
    MathBox result = delimiter(atom.left, height, style, colour);
    result.append(inner);
    result.append(delimiter(atom.right, height, style, colour));
    return result;
}

MathBox MathLayout::delimiter(char32_t character, qreal height, Style style, const QColor& colour) const
{
    // No character means an invisible side, which still takes a little width.
    if (!character) {
        MathBox space;
        space.width = nullDelimiterSpace * sizeOf(style);
        return space;
    }
    MathBox box = stretchVertically(character, height, style, colour);
    // Centring on the axis also gives assembled delimiters their depth, because assemble returns
    // them standing on the baseline.
    box.raise(axis(style) - (box.ascent - box.descent) / 2);
    return box;
}

// Tries the plain glyph, then the first variant that is tall enough, then an assembly of parts,
// and last the biggest variant. The result can be taller than asked or, when the font runs out,
// shorter, so callers must use the returned box's own size.
MathBox MathLayout::stretchVertically(char32_t character, qreal height, Style style, const QColor& colour) const
{
    const quint32 glyph = m_font.glyph(character);
    if (!glyph)
        throw Error{QStringLiteral("The math font has no glyph for %1").arg(characterName(character))};
    const qreal size = sizeOf(style);
    const qreal scale = size / m_font.unitsPerEm();
    const MathFont::GlyphMetrics metrics = m_font.metrics(glyph);
    if ((metrics.ascent + metrics.descent) * scale >= height)
        return glyphBox(glyph, size, colour);
    const auto variants = m_font.variants(glyph, true);
    for (const auto& variant : variants)
        if (variant.advance * scale >= height)
            return glyphBox(variant.glyph, size, colour);
    const auto parts = m_font.assembly(glyph, true);
    if (!parts.empty())
        return assemble(parts, height, true, size, colour);
    return glyphBox(variants.empty() ? glyph : variants.back().glyph, size, colour);
}

// Follows the same steps as stretchVertically, but measures the plain glyph by its advance where
// the other uses its ink.
MathBox MathLayout::stretchHorizontally(char32_t character, qreal width, Style style, const QColor& colour) const
{
    const quint32 glyph = m_font.glyph(character);
    if (!glyph)
        throw Error{QStringLiteral("The math font has no glyph for %1").arg(characterName(character))};
    const qreal size = sizeOf(style);
    const qreal scale = size / m_font.unitsPerEm();
    if (m_font.metrics(glyph).advance * scale >= width)
        return glyphBox(glyph, size, colour);
    const auto variants = m_font.variants(glyph, false);
    for (const auto& variant : variants)
        if (variant.advance * scale >= width)
            return glyphBox(variant.glyph, size, colour);
    const auto parts = m_font.assembly(glyph, false);
    if (!parts.empty())
        return assemble(parts, width, false, size, colour);
    return glyphBox(variants.empty() ? glyph : variants.back().glyph, size, colour);
}

MathBox MathLayout::assemble(const std::vector<hb_ot_math_glyph_part_t>& parts, qreal length, bool vertical, qreal size,
    const QColor& colour) const
{
    const qreal scale = size / m_font.unitsPerEm();
    // The parts are measured in design units, so the length is converted once and the result
    // scaled back at the end.
    const qreal target = length / scale;
    const qreal minOverlap = m_font.minConnectorOverlap(vertical);
    const bool hasExtender = std::any_of(parts.begin(), parts.end(),
        [](const hb_ot_math_glyph_part_t& part) { return part.flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER; });

    // The fewest repeats of the extenders that reach the length with the smallest overlaps.
    std::vector<hb_ot_math_glyph_part_t> sequence;
    // The limit ends the search when further extenders do not bring the length closer. With ends
    // of 500, an extender of 400, an overlap of 100 and a target of 1400, the longest forms are
    // 900, 1200 and 1500, so two repeats are used.
    for (int repeats = 0; repeats < 1000; ++repeats) {
        sequence.clear();
        for (const auto& part : parts) {
            const int copies = (part.flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER) ? repeats : 1;
            for (int i = 0; i < copies; ++i)
                sequence.push_back(part);
        }
        qreal total = 0;
        for (const auto& part : sequence)
            total += part.full_advance;
        // n parts have n - 1 joints. The sequence is empty when there are just extenders and no
        // repeats yet, and the maximum then keeps the unsigned subtraction from wrapping.
        const qreal longest = total - minOverlap * qreal(std::max<size_t>(sequence.size(), 1) - 1);
        if (longest >= target || !hasExtender)
            break;
    }

    qreal total = 0;
    qreal maxOverlap = std::numeric_limits<qreal>::infinity();
    for (size_t i = 0; i < sequence.size(); ++i) {
        total += sequence[i].full_advance;
        // A joint cannot overlap farther than the shorter of its two connectors. One overlap
        // serves all joints, so the smallest limit counts.
        if (i + 1 < sequence.size())
            maxOverlap = std::min<qreal>(
                maxOverlap, std::min(sequence[i].end_connector_length, sequence[i + 1].start_connector_length));
    }
    qreal overlap = 0;
    if (sequence.size() > 1) {
        // Spreads the surplus over the joints: four parts totalling 1800 for a target of 1400
        // overlap by 400 / 3 = 133.
        overlap = (total - target) / qreal(sequence.size() - 1);
        // std::clamp requires its upper bound not to be below the lower one, which the inner
        // maximum ensures when the connectors are shorter than the font's minimum.
        overlap = std::clamp(overlap, minOverlap, std::max(minOverlap, maxOverlap));
    }

    MathBox box;
    qreal position = 0;
    qreal breadth = 0;
    qreal ascent = 0;
    qreal descent = 0;
    for (size_t i = 0; i < sequence.size(); ++i) {
        const auto& part = sequence[i];
        const MathFont::GlyphMetrics metrics = m_font.metrics(part.glyph);
        if (vertical) {
            // Parts are stacked upwards from the baseline. The descent lifts each so that its ink
            // starts at the position: a part reaching 200 below its origin is raised by 200.
            box.glyphs.push_back({part.glyph, size, QPointF(0, -(position + metrics.descent) * scale), colour});
            breadth = std::max(breadth, metrics.advance);
        } else {
            box.glyphs.push_back({part.glyph, size, QPointF(position * scale, 0), colour});
            ascent = std::max(ascent, metrics.ascent);
            descent = std::max(descent, metrics.descent);
        }
        // The last part has no joint after it, so the position ends at the full length.
        position += part.full_advance - (i + 1 < sequence.size() ? overlap : 0);
    }
    if (vertical) {
        box.width = breadth * scale;
        box.ascent = position * scale;
        box.descent = 0;
    } else {
        box.width = position * scale;
        box.ascent = ascent * scale;
        box.descent = descent * scale;
    }
    return box;
}

// ---- tables ----

MathBox MathLayout::table(const MathAtom& atom, Style style, const QColor& colour) const
{
    Style cellStyle = style;
    // A style named by the table also switches cramping off; without one the cells take over the
    // surrounding style as it is.
    switch (atom.tableStyle) {
    case MathAtom::Style::display:
        cellStyle = {Level::display, false, style.scale};
        break;
    case MathAtom::Style::text:
        cellStyle = {Level::text, false, style.scale};
        break;
    case MathAtom::Style::script:
        cellStyle = {Level::script, false, style.scale};
        break;
    case MathAtom::Style::scriptScript:
        cellStyle = {Level::scriptScript, false, style.scale};
        break;
    case MathAtom::Style::none:
        break;
    }
    const qreal em = sizeOf(cellStyle);

    // Column alignments and the vertical rules at each column boundary.
    std::vector<QChar> aligns;
    // One count for each column boundary, the left edge included: "c||c" gives two alignments and
    // the counts 0, 2, 0.
    std::vector<int> rulesAt{0};
    for (QChar c : atom.columns) {
        if (c == u'|') {
            ++rulesAt.back();
        } else {
            aligns.push_back(c);
            rulesAt.push_back(0);
        }
    }
    size_t columnCount = aligns.size();
    // A row may hold more cells than the specification names. The extra columns get fallback
    // alignments and boundaries without rules.
    for (const auto& row : atom.cells)
        columnCount = std::max(columnCount, row.size());
    rulesAt.resize(columnCount + 1, 0);
    auto alignOf = [&](size_t column) {
        if (column < aligns.size())
            return aligns[column];
        // Columns pair up as right and left, so the two halves of an equation meet at their shared
        // edge.
        if (atom.alternateAlign)
            return column % 2 == 0 ? QChar(u'r') : QChar(u'l');
        return atom.defaultAlign;
    };

    const size_t rowCount = atom.cells.size();
    std::vector<std::vector<MathBox>> boxes(rowCount);
    std::vector<qreal> widths(columnCount, 0);
    // Each row starts from a minimum of 1.2 em, 8.4 above and 3.6 below the baseline at em 10 and
    // stretch 1, so rows of low content keep an even distance. Taller cells extend it below.
    std::vector<qreal> ascents(rowCount, 0.7 * 1.2 * em * atom.rowStretch);
    std::vector<qreal> descents(rowCount, 0.3 * 1.2 * em * atom.rowStretch);
    for (size_t r = 0; r < rowCount; ++r) {
        for (size_t c = 0; c < atom.cells[r].size(); ++c) {
            // The second cell of a pair continues the first, so a leading relation or operator is
            // spaced as if an ordinary atom stood before it.
            const bool joinsPair = atom.alternateAlign && c % 2 == 1;
            MathBox box = layoutList(atom.cells[r][c], cellStyle, colour, nullptr, joinsPair);
            widths[c] = std::max(widths[c], box.width);
            ascents[r] = std::max(ascents[r], box.ascent);
            descents[r] = std::max(descents[r], box.descent);
            boxes[r].push_back(std::move(box));
        }
    }

    const qreal rule = ruleThickness(cellStyle);
    const qreal pad = atom.outerPadding ? 0.5 * atom.columnGap * em : 0;
    std::vector<qreal> columnX(columnCount, 0);
    std::vector<qreal> ruleX;
    qreal x = 0;
    for (size_t c = 0; c <= columnCount; ++c) {
        const bool outer = c == 0 || c == columnCount;
        // The outer boundaries get the padding, inner ones the column gap, and the one inside a
        // right-left pair gets none, since the cells bring their own spacing.
        qreal gap = outer ? pad : (atom.alternateAlign && c % 2 == 1 ? 0 : atom.columnGap * em);
        const int rules = rulesAt[c];
        if (rules > 0) {
            // Neighbouring rules are two thicknesses apart: a pair of 0.4 takes 0.8 + 0.8 = 1.6,
            // and the second starts 1.2 after the first.
            const qreal rulesWidth = rules * rule + (rules - 1) * 2 * rule;
            // Rules on the left edge come before the padding and those on the right edge after it.
            // Between columns they are centred in the gap.
            const qreal start = outer ? (c == 0 ? x : x + gap) : x + gap / 2 - rulesWidth / 2;
            for (int i = 0; i < rules; ++i)
                ruleX.push_back(start + i * 3 * rule);
            // Outer rules widen the table so that they lie within its box; inner ones use the gap
            // that is already there.
            if (outer)
                gap += rulesWidth;
        }
        x += gap;
        if (c < columnCount) {
            columnX[c] = x;
            x += widths[c];
        }
    }
    const qreal totalWidth = x;

    const qreal rowGap = atom.rowGap * em;
    qreal totalHeight = 0;
    for (size_t r = 0; r < rowCount; ++r)
        totalHeight += ascents[r] + descents[r] + (r + 1 < rowCount ? rowGap : 0);
    const qreal axisHeight = axis(style);
    MathBox result;
    result.width = totalWidth;
    // Centres the table on the axis of the surrounding style, not of the cells: a height of 40
    // with the axis at 2.5 gives 22.5 above and 17.5 below.
    result.ascent = totalHeight / 2 + axisHeight;
    result.descent = totalHeight / 2 - axisHeight;

    std::vector<qreal> rowTops;
    qreal top = 0; // distance below the table's top
    for (size_t r = 0; r < rowCount; ++r) {
        rowTops.push_back(top);
        const qreal baseline = top + ascents[r];
        for (size_t c = 0; c < boxes[r].size(); ++c) {
            const MathBox& box = boxes[r][c];
            const QChar align = alignOf(c);
            // Any letter other than l or r centres the cell.
            const qreal offset = align == u'l' ? 0
                : align == u'r'                ? widths[c] - box.width
                                               : (widths[c] - box.width) / 2;
            // baseline counts down from the table's top, so the difference is the row's height
            // above the table's own baseline: 22.5 - 8.4 = 14.1 for a first row of minimum height.
            result.place(box, columnX[c] + offset, result.ascent - baseline);
        }
        top += ascents[r] + descents[r] + rowGap;
    }
    // The loop's last top includes a row gap that the table does not have, so the bottom edge is
    // added separately, as entry rowCount.
    rowTops.push_back(totalHeight);
    for (qreal rx : ruleX)
        result.addRule(QRectF(rx, -result.ascent, rule, totalHeight), colour);
    for (int line : atom.hlines) {
        // Line n runs along the top of row n, and a number equal to the row count or beyond it
        // means the bottom edge.
        const qreal y = -result.ascent + rowTops[std::clamp<size_t>(size_t(line), 0, rowCount)];
        // The line is centred on its position, so half its thickness lies on each side, even
        // beyond the table's edge.
        result.addRule(QRectF(0, y - rule / 2, totalWidth, rule), colour);
    }
    return result;
}

MathBox MathLayout::framed(const MathAtom& atom, Style style, const QColor& colour) const
{
    const MathBox body = layoutList(atom.body, style, colour, nullptr);
    const qreal em = sizeOf(style);
    const qreal pad = 0.3 * em;
    const qreal rule = ruleThickness(style);
    MathBox result;
    // Each side gets the padding and the rule: at em 10 with a rule of 0.4, a body 20 wide becomes
    // 20 + 2 × 3.4 = 26.8.
    result.width = body.width + 2 * (pad + rule);
    result.ascent = body.ascent + pad + rule;
    result.descent = body.descent + pad + rule;
    result.place(body, pad + rule, 0);
    const qreal height = result.height();
    // The background goes into fills and not rules, as it would otherwise be painted over the
    // body's glyphs. It reaches to the outer edge of the frame.
    if (atom.background.isValid())
        result.fills.push_back({QRectF(0, -result.ascent, result.width, height), atom.background});
    const QColor frame = atom.frameColour.isValid() ? atom.frameColour : colour;
    // A fully transparent frame draws nothing but keeps its room, so a coloured background has the
    // size of a framed one.
    if (frame.alpha() > 0) {
        result.addRule(QRectF(0, -result.ascent, result.width, rule), frame);
        result.addRule(QRectF(0, result.descent - rule, result.width, rule), frame);
        result.addRule(QRectF(0, -result.ascent, rule, height), frame);
        result.addRule(QRectF(result.width - rule, -result.ascent, rule, height), frame);
    }
    return result;
}

MathBox MathLayout::cancelled(const MathAtom& atom, Style style, const QColor& colour) const
{
    MathBox result = layoutList(atom.body, style, colour, nullptr);
    const qreal pad = 0.1 * sizeOf(style);
    const qreal width = ruleThickness(style);
    // The diagonals overshoot the content by a tenth of an em above and below. The box's metrics
    // do not grow for that.
    const QPointF bottomLeft(0, result.descent + pad);
    const QPointF topRight(result.width, -result.ascent - pad);
    const QPointF topLeft(0, -result.ascent - pad);
    const QPointF bottomRight(result.width, result.descent + pad);
    // The amount serves as a selector here: 1 draws the rising diagonal, 2 the falling one, 3
    // both, and 4 a level line at the axis.
    const int kind = int(atom.amount);
    if (kind == 1 || kind == 3)
        result.strokes.push_back({QLineF(bottomLeft, topRight), width, colour});
    if (kind == 2 || kind == 3)
        result.strokes.push_back({QLineF(topLeft, bottomRight), width, colour});
    if (kind == 4) {
        const qreal y = -axis(style);
        result.strokes.push_back({QLineF(0, y, result.width, y), width, colour});
    }
    return result;
}

MathBox MathLayout::lapped(const MathAtom& atom, Style style, const QColor& colour) const
{
    const MathBox body = layoutList(atom.body, style, colour, nullptr);
    MathBox result;
    result.ascent = body.ascent;
    result.descent = body.descent;
    // The width stays 0, so what follows starts at the same point. The sign of the amount picks
    // the side: a body 12 wide starts at -12 when negative, at -6 for 0 and at 0 when positive.
    result.place(body, atom.amount < 0 ? -body.width : atom.amount == 0 ? -body.width / 2 : 0, 0);
    return result;
}

} // namespace bw::math
