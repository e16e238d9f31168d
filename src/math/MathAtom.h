#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace bw::math {

// The classes that decide the spacing between neighbouring atoms.
enum class AtomClass { ord, op, bin, rel, open, close, punct, inner };

// The alphabets of \mathrm, \mathbf and the other font commands, mapped onto Unicode's
// mathematical alphanumerics.
enum class MathVariant {
    normal,
    upright,
    bold,
    italic,
    boldItalic,
    sansSerif,
    monospace,
    doubleStruck,
    script,
    fraktur
};

// Where a large operator puts its scripts: above and below in display style only (automatic),
// always (\limits) or never (\nolimits).
enum class Limits { automatic, above, beside };

struct MathAtom;
using MathList = std::vector<MathAtom>;

// One item of a parsed formula. Which fields matter depends on the kind; the comments name them.
struct MathAtom {
    enum class Kind {
        symbol, // character, drawn as one glyph (a large one for a big operator)
        group, // body, laid out as one sub-formula
        text, // text, upright in the font's own letters (\text, \operatorname, \sin)
        fraction, // body over other; hasBar; left/right delimiters; forcedStyle
        radical, // body under the sign, other as the degree
        accent, // character over body; stretchy for the wide accents
        overline, // body
        underline, // body
        overBrace, // character stretched over body (a brace or an arrow)
        underBrace, // character stretched under body
        stack, // body with other set above it (\overset, \stackrel) or below (\underset) per below
        leftRight, // body between left and right delimiters grown to fit it
        middle, // character: a delimiter grown like the enclosing \left and \right
        bigDelimiter, // character at a fixed size: amount is the height in em
        table, // cells, columns, hlines, tableStyle
        space, // amount in em (negative to pull together)
        styleChange, // forcedStyle for the rest of the list
        phantom, // body takes its room but is not drawn; phantomWidth/phantomHeight choose
        framed, // body inside a rectangle (\boxed)
        cancel, // body struck through: amount 1 "/", 2 "\\", 3 both, 4 horizontally
        lap, // body drawn but taking no width: amount −1 to the left, 0 centred, 1 to the right
        smash, // body drawn without its height (unless phantomHeight) and depth (unless phantomWidth)
        rule, // a filled rectangle amount wide and ruleHeight high, raised by ruleRaise (all in em)
        arrow, // character stretched under body and over other (\xrightarrow)
    };
    enum class Style { none, display, text, script, scriptScript };

    Kind kind = Kind::symbol;
    AtomClass atomClass = AtomClass::ord;
    char32_t character = 0;
    char32_t left = 0;
    char32_t right = 0;
    QString text;
    MathVariant variant = MathVariant::upright; // of text
    bool negated = false; // symbol struck through by \not
    MathList body;
    MathList other;
    MathList sup;
    MathList sub;
    bool hasSup = false;
    bool hasSub = false;
    Limits limits = Limits::automatic;
    bool hasBar = true;
    bool stretchy = false;
    bool below = false;
    bool phantomWidth = true;
    bool phantomHeight = true;
    qreal amount = 0;
    qreal ruleHeight = 0;
    qreal ruleRaise = 0;
    qreal barThickness = -1; // em; negative for the font's own
    qreal sizeScale = 0; // \large and the other sizes, relative to the request; 0 inherits
    Style forcedStyle = Style::none;
    QColor color; // invalid: the surrounding colour
    // Framed boxes: the frame's colour (invalid: the box's colour; transparent: no frame) and
    // the fill behind the body (invalid: none).
    QColor frameColour;
    QColor background;
    // Tables: rows of cells; per column 'l', 'c' or 'r', with '|' for a vertical rule.
    std::vector<std::vector<MathList>> cells;
    QString columns;
    std::vector<int> hlines; // row indices with a rule above them (the row count for the bottom)
    Style tableStyle = Style::text;
    qreal rowStretch = 1;
    qreal columnGap = 1; // em between columns
    qreal rowGap = 0; // extra em between rows
    bool alternateAlign = false; // columns right, left, right, left … with no gap inside a pair
    bool outerPadding = false; // half a column gap before the first column and after the last
    QChar defaultAlign = u'c'; // for columns the specification does not name
};

} // namespace bw::math
