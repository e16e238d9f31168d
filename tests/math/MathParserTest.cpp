/*
 * Feeds LaTeX source to the parser and inspects the result: an error message, empty on success,
 * and a list of atoms. Structures nest through an atom's own lists, so the checks walk from the
 * top-level list into body, other, sup or cells. Letters are compared by code point after mapping
 * to their mathematical alphabet, so a plain "a" is expected as 0x1D44E. Most tests first assert
 * that there is no error and that the list has the expected size, because the indexing after that
 * relies on both.
 */
#include "math/MathParser.h"

#include <gtest/gtest.h>

namespace bw::math {
namespace {

using Kind = MathAtom::Kind;

TEST(MathParser, FailuresNameTheProblem)
{
    // Messages are matched as fragments, so the parser may add text around them. Backslashes are
    // doubled for C++: "\\frac{a}" is \frac{a}, which lacks its second argument.
    const struct {
        const char* latex;
        const char* message;
    } cases[] = {
        {"\\frac{a}", "Missing argument for \\frac"},
        {"\\notacommand", "Undefined control sequence \\notacommand"},
        {"{x", "Missing } to close a group"},
        {"x}", "Unexpected }"},
        {"\\left( x", "Missing \\right"},
        {"x \\right)", "\\right without a matching \\left"},
        {"x^1^2", "Double superscript"},
        {"x_1_2", "Double subscript"},
        {"a_", "Missing argument for _"},
        {"\\sqrt[3{x}", "Missing ]"},
        {"\\begin{foo} x \\end{foo}", "Unknown environment \"foo\""},
        {"\\begin{matrix} a \\end{pmatrix}", "\\begin{matrix} ended by \\end{pmatrix}"},
        {"\\begin{pmatrix} a & b", "Missing \\end{pmatrix}"},
        {"\\left\\notadelimiter x \\right)", "Missing delimiter after \\left"},
        {"\\color{notacolour} x", "Unknown colour"},
        {"\\text{abc", "Missing } after \\text"},
        {"\\hspace{5000em}", "Dimension too large for \\hspace"},
        {"\\rule{1em}{3cm", "Missing } after \\rule"},
        {"x\\limits", "\\limits must follow a large operator"},
    };
    for (const auto& c : cases) {
        const MathParser::Result result = MathParser::parse(QString::fromUtf8(c.latex));
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.message)))
            << c.latex << " gave \"" << result.error.toStdString() << "\"";
        // A failure leaves no partial list, even where atoms came before the error, as in "x^1^2".
        EXPECT_TRUE(result.list.empty()) << c.latex;
    }
}

TEST(MathParser, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    const int levels = 20000;
    // Three ways to recurse: plain groups, a command that takes the next command as its argument,
    // and a braced argument. The last never closes its braces, so the depth error has to come
    // before any complaint about a missing brace.
    for (const QString& latex : {QString(levels, u'{') + u'x' + QString(levels, u'}'),
             QStringLiteral("\\sqrt").repeated(levels) + u'x', QStringLiteral("\\frac{1}{").repeated(levels)}) {
        const MathParser::Result result = MathParser::parse(latex);
        EXPECT_TRUE(result.error.startsWith(u"The formula nests more than")) << result.error.toStdString();
    }
    // Moderate nesting must still parse, which keeps the limit from being set below 50 groups.
    EXPECT_TRUE(MathParser::parse(QString(50, u'{') + u'x' + QString(50, u'}')).error.isEmpty());
}

TEST(MathParser, LettersTakeTheirAlphabetAndCharactersTheirClass)
{
    // One code point is expected for each top-level atom. An empty class list means that the
    // classes are not checked in that row. Some mappings are irregular: the hyphen becomes the
    // minus sign 0x2212, and italic h is 0x210E because Unicode keeps that letter outside the
    // alphabet's run. \not= yields a single atom, 0x2260, not two.
    const struct {
        const char* latex;
        std::vector<char32_t> characters;
        std::vector<AtomClass> classes;
    } cases[] = {
        {"a+b", {0x1D44E, '+', 0x1D44F}, {AtomClass::ord, AtomClass::bin, AtomClass::ord}},
        {"x-1=y", {0x1D465, 0x2212, '1', '=', 0x1D466},
            {AtomClass::ord, AtomClass::bin, AtomClass::ord, AtomClass::rel, AtomClass::ord}},
        {"h\\alpha\\Gamma", {0x210E, 0x1D6FC, 0x393}, {AtomClass::ord, AtomClass::ord, AtomClass::ord}},
        {"\\mathrm{d}\\mathbf{v}\\mathbb{R}\\mathcal{L}\\mathfrak{g}", {'d', 0x1D42F, 0x211D, 0x2112, 0x1D524}, {}},
        {"\\boldsymbol{\\alpha}\\mathsf{A}\\mathtt{1}", {0x1D736, 0x1D5A0, 0x1D7F7}, {}},
        {"(x,|y|)", {'(', 0x1D465, ',', '|', 0x1D466, '|', ')'},
            {AtomClass::open, AtomClass::ord, AtomClass::punct, AtomClass::ord, AtomClass::ord, AtomClass::ord,
                AtomClass::close}},
        {"\\not= \\not\\in \\leq \\to", {0x2260, 0x2209, 0x2264, 0x2192},
            {AtomClass::rel, AtomClass::rel, AtomClass::rel, AtomClass::rel}},
        {"\\sum\\int", {0x2211, 0x222B}, {AtomClass::op, AtomClass::op}},
    };
    for (const auto& c : cases) {
        const MathParser::Result result = MathParser::parse(QString::fromUtf8(c.latex));
        ASSERT_TRUE(result.error.isEmpty()) << c.latex << ": " << result.error.toStdString();
        // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(result.list.size(), c.characters.size()) << c.latex;
        for (size_t i = 0; i < c.characters.size(); ++i) {
            EXPECT_EQ(result.list[i].kind, Kind::symbol) << c.latex << " #" << i;
            EXPECT_EQ(uint(result.list[i].character), uint(c.characters[i])) << c.latex << " #" << i;
            if (!c.classes.empty()) {
                EXPECT_EQ(result.list[i].atomClass, c.classes[i]) << c.latex << " #" << i;
            }
        }
    }
}

TEST(MathParser, ScriptsAndPrimesAttachToThePrecedingAtom)
{
    // Three atoms result: x with both scripts, f with its primes and a superscript, and an empty
    // group that exists only to carry a subscript. The spaces between them add nothing to the
    // list.
    MathParser::Result result = MathParser::parse(QStringLiteral("x_i^{2} f''^3 {}_a"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.list.size(), 3u);
    const MathAtom& x = result.list[0];
    EXPECT_TRUE(x.hasSup && x.hasSub);
    ASSERT_EQ(x.sup.size(), 1u);
    EXPECT_EQ(uint(x.sup[0].character), uint('2'));
    const MathAtom& f = result.list[1];
    // Primes are stored as superscript atoms, and a superscript written after them joins the same
    // list: two of 0x2032, then the 3.
    ASSERT_EQ(f.sup.size(), 3u);
    EXPECT_EQ(uint(f.sup[0].character), 0x2032u);
    EXPECT_EQ(uint(f.sup[1].character), 0x2032u);
    EXPECT_EQ(uint(f.sup[2].character), uint('3'));
    EXPECT_EQ(result.list[2].kind, Kind::group);
    EXPECT_TRUE(result.list[2].hasSub);

    // The order matters: a prime after a finished superscript counts as a second one, while f''^3
    // is accepted.
    EXPECT_EQ(MathParser::parse(QStringLiteral("x^2'")).error, QStringLiteral("Double superscript"));
}

TEST(MathParser, StructuresKeepTheirParts)
{
    // Seven top-level atoms, checked in order by index. \frac12 has no braces, so each argument is
    // a single digit.
    MathParser::Result result = MathParser::parse(
        QStringLiteral("\\frac12 {a \\over b} \\sqrt[3]{x} \\left( y \\middle| z \\right] "
                       "\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\\\ \\end{pmatrix} \\sum\\nolimits_i \\binom{n}{k}"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.list.size(), 7u);
    const MathAtom& frac = result.list[0];
    EXPECT_EQ(frac.kind, Kind::fraction);
    EXPECT_TRUE(frac.hasBar);
    ASSERT_EQ(frac.body.size(), 1u);
    EXPECT_EQ(uint(frac.body[0].character), uint('1'));
    // For a fraction, body is the numerator and other the denominator; for a radical, other holds
    // the optional index.
    EXPECT_EQ(uint(frac.other[0].character), uint('2'));

    // \over turns everything in its group into one fraction, so the group stays as the outer atom
    // and the fraction is its only child.
    const MathAtom& over = result.list[1].body.front();
    EXPECT_EQ(over.kind, Kind::fraction);
    EXPECT_EQ(uint(over.body[0].character), 0x1D44Eu);
    EXPECT_EQ(uint(over.other[0].character), 0x1D44Fu);

    const MathAtom& root = result.list[2];
    EXPECT_EQ(root.kind, Kind::radical);
    ASSERT_EQ(root.other.size(), 1u);
    EXPECT_EQ(uint(root.other[0].character), uint('3'));

    const MathAtom& fence = result.list[3];
    EXPECT_EQ(fence.kind, Kind::leftRight);
    EXPECT_EQ(uint(fence.left), uint('('));
    EXPECT_EQ(uint(fence.right), uint(']'));
    // The middle delimiter is an atom of the body, between y and z, so three atoms are expected.
    ASSERT_EQ(fence.body.size(), 3u);
    EXPECT_EQ(fence.body[1].kind, Kind::middle);

    // The parentheses of pmatrix come from a leftRight atom wrapped around the table, the same
    // kind that \left and \right produce.
    const MathAtom& matrix = result.list[4];
    EXPECT_EQ(matrix.kind, Kind::leftRight);
    ASSERT_EQ(matrix.body.size(), 1u);
    const MathAtom& table = matrix.body.front();
    EXPECT_EQ(table.kind, Kind::table);
    ASSERT_EQ(table.cells.size(), 2u); // the trailing \\ opens no row
    EXPECT_EQ(table.cells[1].size(), 2u);

    // \nolimits is recorded on the sum itself and does not stop the subscript after it from
    // attaching.
    EXPECT_EQ(result.list[5].limits, Limits::beside);
    EXPECT_TRUE(result.list[5].hasSub);

    const MathAtom& binom = result.list[6];
    // A binomial carries its parentheses on the atom itself and has no bar.
    EXPECT_FALSE(binom.hasBar);
    EXPECT_EQ(uint(binom.left), uint('('));
}

TEST(MathParser, LineBreaksOutsideAnEnvironmentMakeRows)
{
    const struct {
        const char* latex;
        size_t rows;
        bool aligned;
    } cases[] = {
        {"a \\\\ b", 2, false},
        {"a &= b \\\\ &= c \\\\", 2, true},
    };
    for (const auto& c : cases) {
        const MathParser::Result result = MathParser::parse(QString::fromUtf8(c.latex));
        ASSERT_TRUE(result.error.isEmpty()) << c.latex << ": " << result.error.toStdString();
        ASSERT_EQ(result.list.size(), 1u) << c.latex;
        EXPECT_EQ(result.list[0].kind, Kind::table) << c.latex;
        EXPECT_EQ(result.list[0].cells.size(), c.rows) << c.latex;
        EXPECT_EQ(result.list[0].alternateAlign, c.aligned) << c.latex;
    }
}

TEST(MathParser, NegationComposesOrStrikesThrough)
{
    // Unicode has a ready-made negation for \equiv, 0x2262, so the character is replaced and no
    // flag is set. \perp has none, so it keeps its own character and is flagged for a stroke. A
    // braced group is refused.
    const MathParser::Result result = MathParser::parse(QStringLiteral("\\not\\equiv \\not\\perp"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.list.size(), 2u);
    EXPECT_EQ(uint(result.list[0].character), 0x2262u);
    EXPECT_FALSE(result.list[0].negated);
    EXPECT_EQ(uint(result.list[1].character), 0x27C2u);
    EXPECT_TRUE(result.list[1].negated);
    EXPECT_FALSE(MathParser::parse(QStringLiteral("\\not{ab}")).error.isEmpty());
}

TEST(MathParser, BoxesRulesAndSizesKeepTheirSettings)
{
    // Parses source that must yield exactly one atom and returns a copy. It uses EXPECT because
    // ASSERT cannot return from a lambda that yields a value; an empty list gives a default atom,
    // so later checks fail without reading past the end.
    auto single = [](const char* latex) {
        MathParser::Result result = MathParser::parse(QString::fromUtf8(latex));
        EXPECT_TRUE(result.error.isEmpty()) << latex << ": " << result.error.toStdString();
        EXPECT_EQ(result.list.size(), 1u) << latex;
        return result.list.empty() ? MathAtom{} : result.list.front();
    };
    const MathAtom cancel = single("\\bcancel{x}");
    EXPECT_EQ(cancel.kind, Kind::cancel);
    // The meaning of amount depends on the kind: here it tells \bcancel from other strokes, for a
    // lap it gives the side, and for a rule the width in em.
    EXPECT_EQ(cancel.amount, 2);
    const MathAtom lap = single("\\mathllap{x}");
    EXPECT_EQ(lap.kind, Kind::lap);
    EXPECT_EQ(lap.amount, -1);
    const MathAtom smash = single("\\smash[b]{y}");
    EXPECT_EQ(smash.kind, Kind::smash);
    EXPECT_TRUE(smash.phantomHeight);
    EXPECT_FALSE(smash.phantomWidth);
    const MathAtom rule = single("\\rule[-1pt]{2em}{5pt}");
    EXPECT_EQ(rule.kind, Kind::rule);
    // Lengths are stored in em at 10pt to the em: 5pt becomes 0.5 and -1pt becomes -0.1.
    EXPECT_DOUBLE_EQ(rule.amount, 2);
    EXPECT_DOUBLE_EQ(rule.ruleHeight, 0.5);
    EXPECT_DOUBLE_EQ(rule.ruleRaise, -0.1);
    const MathAtom genfrac = single("\\genfrac{[}{]}{0pt}{1}{a}{b}");
    EXPECT_EQ(genfrac.kind, Kind::fraction);
    // A thickness of 0pt removes the bar, and style number 1 selects text style.
    EXPECT_FALSE(genfrac.hasBar);
    EXPECT_EQ(genfrac.forcedStyle, MathAtom::Style::text);
    EXPECT_EQ(uint(genfrac.left), uint('['));
    const MathAtom text = single("\\text{caf\\'e na\\\"ive}");
    EXPECT_EQ(text.text, QStringLiteral("caf\u00e9 na\u00efve"));
    const MathAtom large = single("{\\large x}");
    // The size switch lands on the atoms after it inside the group, not on the group.
    EXPECT_DOUBLE_EQ(large.body.front().sizeScale, 1.2);
    const MathAtom matrix = single("\\begin{pmatrix*}[r] 1 & -1 \\end{pmatrix*}");
    EXPECT_EQ(matrix.body.front().defaultAlign, QChar(u'r'));
}

TEST(MathParser, ColourReachesTheEndOfItsGroupOnly)
{
    // Four top-level atoms: the red group, c, d and e. An invalid colour means that none was set,
    // so c and e show that neither form leaks past its braces.
    MathParser::Result result = MathParser::parse(QStringLiteral("{\\color{red} a b} c \\textcolor{#00f}{d} e"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.list.size(), 4u);
    for (const MathAtom& atom : result.list[0].body)
        EXPECT_EQ(atom.color, QColor(Qt::red));
    EXPECT_FALSE(result.list[1].color.isValid());
    EXPECT_EQ(result.list[2].color, QColor(Qt::blue));
    EXPECT_FALSE(result.list[3].color.isValid());
}

} // namespace
} // namespace bw::math
