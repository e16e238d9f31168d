/*
 * Typesets formulas and checks the resulting boxes: positions and sizes of glyphs, rules and
 * fills, and the images rendered from them. Expected values are computed from the same font's
 * metrics and math constants, scaled from font units to the formula size, so few distances are
 * fixed numbers. Coordinates have y growing downwards from a baseline at 0, so anything above the
 * baseline is negative. Glyphs are found by glyph id or by drawing order, and several tests depend
 * on that order.
 */
#include "math/MathFont.h"
#include "math/MathTypesetter.h"

#include <QtConcurrent>
#include <gtest/gtest.h>

namespace bw::math {
namespace {

constexpr qreal size = 20;

// Typesets at the common size. A failure is recorded but does not stop the caller, which then gets
// an empty box, so callers assert glyph or rule counts before they index.
MathBox typeset(const QString& latex, MathStyle style = MathStyle::text, QColor colour = Qt::black)
{
    MathResult result = MathTypesetter::typeset(latex, {size, colour, style});
    EXPECT_TRUE(result.ok()) << latex.toStdString() << ": " << result.error.toStdString();
    return result.ok() ? *result.formula : MathBox{};
}

const MathFont& font()
{
    return *MathFont::shared();
}

// Converts a math constant from font units: a constant of 250 in a font of 1000 units per em gives
// 5 at size 20. Percentage constants are not lengths and must not go through here.
qreal points(hb_ot_math_constant_t which, qreal atSize = size)
{
    return font().constant(which) * atSize / font().unitsPerEm();
}

// The drawn glyphs of one character, in drawing order.
std::vector<MathBox::Glyph> glyphsOf(const MathBox& box, char32_t character)
{
    std::vector<MathBox::Glyph> found;
    // Looks up the character's nominal glyph, so script variants and stretched forms are not found
    // this way.
    const quint32 glyph = font().glyph(character);
    for (const MathBox::Glyph& g : box.glyphs)
        if (g.glyph == glyph)
            found.push_back(g);
    return found;
}

// The box of a placed glyph, scaled by the glyph's own size so that it also holds for scripts. Its
// top is the origin less the ascent: 700 units of 1000 at size 20 put it 14 above the baseline.
// The width is the advance, not the extent of the ink.
QRectF inkOf(const MathBox::Glyph& glyph)
{
    const MathFont::GlyphMetrics metrics = font().metrics(glyph.glyph);
    const qreal scale = glyph.size / font().unitsPerEm();
    return QRectF(glyph.origin.x(), glyph.origin.y() - metrics.ascent * scale, metrics.advance * scale,
        (metrics.ascent + metrics.descent) * scale);
}

TEST(MathTypesetter, FractionBarSitsOnTheMathAxis)
{
    for (MathStyle style : {MathStyle::display, MathStyle::text}) {
        const MathBox box = typeset(QStringLiteral("\\frac{a}{b}"), style);
        ASSERT_EQ(box.rules.size(), 1u);
        const QRectF bar = box.rules.front().rect;
        // The axis height is measured upwards, hence the minus sign.
        EXPECT_NEAR(bar.center().y(), -points(HB_OT_MATH_CONSTANT_AXIS_HEIGHT), 1e-9);
        EXPECT_NEAR(bar.height(), points(HB_OT_MATH_CONSTANT_FRACTION_RULE_THICKNESS), 1e-9);
        const auto a = glyphsOf(box, 0x1D44E);
        const auto b = glyphsOf(box, 0x1D44F);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        // With y growing downwards, the numerator is clear of the bar when its bottom is less than
        // the bar's top.
        EXPECT_LT(inkOf(a.front()).bottom(), bar.top());
        EXPECT_GT(inkOf(b.front()).top(), bar.bottom());
        // The box must reach at least as high as the numerator, or its ink would stick out of the
        // reported size.
        EXPECT_GE(box.ascent, -inkOf(a.front()).top() - 1e-9);
    }
}

TEST(MathTypesetter, SuperscriptsRiseByTheTableShift)
{
    // Plain style takes the shift up; the cramped radicand takes the cramped shift.
    const struct {
        const char* latex;
        hb_ot_math_constant_t shift;
    } cases[] = {
        {"x^2", HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP},
        {"\\sqrt{x^2}", HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED},
    };
    for (const auto& c : cases) {
        const MathBox box = typeset(QString::fromUtf8(c.latex));
        const auto x = glyphsOf(box, 0x1D465);
        ASSERT_EQ(x.size(), 1u) << c.latex;
        // The font can supply a separate glyph for script level 1, so the exponent is searched for
        // by that id and not by the nominal "2".
        const quint32 two = font().scriptGlyph('2', 1);
        const auto sup = std::find_if(
            box.glyphs.begin(), box.glyphs.end(), [&](const MathBox::Glyph& g) { return g.glyph == two; });
        ASSERT_NE(sup, box.glyphs.end()) << c.latex;
        // Comparing the two origins gives the shift itself, wherever the radical has placed the x.
        EXPECT_NEAR(x.front().origin.y() - sup->origin.y(), points(c.shift), 1e-9) << c.latex;
        // This constant is a percentage, so it is divided by 100 and not by the units per em.
        EXPECT_NEAR(sup->size, size * font().constant(HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN) / 100, 1e-9);
        EXPECT_GT(sup->origin.x(), x.front().origin.x() + inkOf(x.front()).width() * 0.5) << c.latex;
    }
}

TEST(MathTypesetter, TallLeftParenthesisGrowsByVariantsThenByAssembly)
{
    const quint32 nominal = font().glyph('(');
    std::vector<quint32> variants;
    for (const auto& variant : font().variants(nominal, true))
        variants.push_back(variant.glyph);
    // The left parenthesis opens the formula, so its glyphs, one or several stacked parts, are
    // those with x exactly 0; everything else stands further right.
    auto leftParenthesis = [](const MathBox& box) {
        std::vector<MathBox::Glyph> parts;
        for (const MathBox::Glyph& g : box.glyphs)
            if (g.origin.x() == 0)
                parts.push_back(g);
        return parts;
    };
    // Builds a one-column matrix between parentheses. The first row is written up front and the
    // loop adds the rest, so column(2) has one row break.
    auto column = [](int rows) {
        QString latex = QStringLiteral("\\left( \\begin{matrix} 1");
        for (int i = 1; i < rows; ++i)
            latex += QStringLiteral(" \\\\ 1");
        return latex + QStringLiteral(" \\end{matrix} \\right)");
    };

    const MathBox small = typeset(column(2));
    const auto variant = leftParenthesis(small);
    ASSERT_EQ(variant.size(), 1u);
    // Checked apart from the search below, which would accept the nominal glyph if the font lists
    // it among its variants.
    EXPECT_NE(variant.front().glyph, nominal);
    EXPECT_NE(std::find(variants.begin(), variants.end(), variant.front().glyph), variants.end());

    const MathBox tall = typeset(column(12));
    const auto assembly = leftParenthesis(tall);
    ASSERT_GE(assembly.size(), 3u);
    qreal top = 0;
    qreal bottom = 0;
    for (const MathBox::Glyph& part : assembly) {
        // Assembly parts are pieces and not whole parentheses, so none may be in the variant list.
        EXPECT_EQ(std::find(variants.begin(), variants.end(), part.glyph), variants.end());
        // The span starts at the baseline and widens both ways, since the stack reaches above and
        // below it.
        top = std::min(top, inkOf(part).top());
        bottom = std::max(bottom, inkOf(part).bottom());
    }
    // Grown to the delimiter rule's height, centred on the axis.
    EXPECT_GE(bottom - top, 0.901 * tall.height() - 1);
    EXPECT_NEAR((top + bottom) / 2, -points(HB_OT_MATH_CONSTANT_AXIS_HEIGHT), 1);
}

TEST(MathTypesetter, DisplaySumSetsLimitsAboveAndBelowAndTextSumBeside)
{
    const QString latex = QStringLiteral("\\sum_{i}^{n} a");
    // The limits are set as scripts, so both letters are looked up as level 1 glyphs of the italic
    // n and i.
    const quint32 n = font().scriptGlyph(0x1D45B, 1);
    const quint32 i = font().scriptGlyph(0x1D456, 1);
    auto find = [](const MathBox& box, quint32 glyph) {
        return *std::find_if(
            box.glyphs.begin(), box.glyphs.end(), [&](const MathBox::Glyph& g) { return g.glyph == glyph; });
    };

    const MathBox display = typeset(latex, MathStyle::display);
    // The operator is drawn before its limits, which makes it the first glyph.
    const QRectF sum = inkOf(display.glyphs.front());
    EXPECT_GE(sum.height(), points(HB_OT_MATH_CONSTANT_DISPLAY_OPERATOR_MIN_HEIGHT) - 1e-9);
    const QRectF over = inkOf(find(display, n));
    const QRectF under = inkOf(find(display, i));
    EXPECT_LT(over.bottom(), sum.top());
    EXPECT_GT(under.top(), sum.bottom());
    // The centres need only lie within the width of the sign; exact centring is not required.
    for (const QRectF& limit : {over, under}) {
        EXPECT_GT(limit.center().x(), sum.left());
        EXPECT_LT(limit.center().x(), sum.right());
    }

    const MathBox text = typeset(latex, MathStyle::text);
    const QRectF smallSum = inkOf(text.glyphs.front());
    EXPECT_LT(smallSum.height(), sum.height());
    EXPECT_GE(find(text, n).origin.x(), smallSum.right() - 1e-9);
    // The subscript may start inside the sign's right edge by up to a fifth of its width, while
    // the superscript must clear that edge.
    EXPECT_GE(find(text, i).origin.x(), smallSum.right() - smallSum.width() * 0.2);
    EXPECT_LT(inkOf(find(text, n)).top(), smallSum.center().y());
}

TEST(MathTypesetter, IntegralScriptsSitAfterItAndTuckUnderItsSlant)
{
    for (MathStyle style : {MathStyle::display, MathStyle::text}) {
        const MathBox box = typeset(QStringLiteral("\\int_a^b"), style);
        // Drawing order is the integral, the superscript b, then the subscript a, although the
        // source names a first.
        ASSERT_EQ(box.glyphs.size(), 3u);
        const MathBox::Glyph& integral = box.glyphs[0];
        const qreal scale = integral.size / font().unitsPerEm();
        const qreal advance = font().metrics(integral.glyph).advance * scale;
        const qreal italic = font().italicCorrection(integral.glyph) * scale;
        // Without a slant both scripts would start at the same x and the checks below could not
        // tell them apart. With advance 10 and correction 3, b starts at 10 and a at 7.
        ASSERT_GT(italic, 0);
        EXPECT_NEAR(box.glyphs[1].origin.x(), advance, 1e-9); // b
        EXPECT_NEAR(box.glyphs[2].origin.x(), advance - italic, 1e-9); // a
    }
}

TEST(MathTypesetter, SpacingFollowsAtomClassesAndVanishesInScripts)
{
    // A math unit is an eighteenth of an em, about 1.11 at size 20, so the medium space of 4 is
    // about 4.44 and the thick space of 5 about 5.56.
    const qreal mu = size / 18;
    const qreal a = font().metrics(font().glyph(0x1D44E)).advance * size / font().unitsPerEm();
    const qreal plus = font().metrics(font().glyph('+')).advance * size / font().unitsPerEm();
    const qreal equals = font().metrics(font().glyph('=')).advance * size / font().unitsPerEm();
    // The second glyph starts at the first one's advance plus the space between them. In "=+a"
    // that glyph is the plus: after a relation it cannot be binary and counts as ordinary, so it
    // gets the thick space of a relation and not the medium one.
    const struct {
        const char* latex;
        qreal originOfSecond; // where the second glyph starts
    } cases[] = {
        {"a+a", a + 4 * mu}, // binary: medium space
        {"a=a", a + 5 * mu}, // relation: thick space
        {"+a", plus}, // a leading binary operator is ordinary
        {"a,a", a}, // punctuation: space after it only
        {"a\\,a", a + 3 * mu},
        {"a\\quad a", a + size},
        {"=+a", equals + 5 * mu},
    };
    for (const auto& c : cases) {
        const MathBox box = typeset(QString::fromUtf8(c.latex));
        ASSERT_GE(box.glyphs.size(), 2u) << c.latex;
        EXPECT_NEAR(box.glyphs[1].origin.x(), c.originOfSecond, 1e-9) << c.latex;
    }
    const MathBox script = typeset(QStringLiteral("x^{a+a}"));
    // Glyph 0 is the x, so these are the first a and the plus of the exponent. Their distance is
    // the bare advance at the script size, with no medium space.
    const MathBox::Glyph& first = script.glyphs[1];
    const MathBox::Glyph& second = script.glyphs[2];
    EXPECT_NEAR(second.origin.x() - first.origin.x(),
        font().metrics(first.glyph).advance * first.size / font().unitsPerEm(), 1e-9);
}

TEST(MathTypesetter, BoxesTakeTheirFrameAndFill)
{
    const struct {
        const char* latex;
        QColor fill; // invalid: none
        QColor frame; // invalid: none
    } cases[] = {
        {"\\boxed{x}", {}, QColor(Qt::black)},
        {"\\colorbox{yellow}{hi}", QColor(Qt::yellow), {}},
        {"\\fcolorbox{red}{#0000ff}{hi}", QColor(Qt::blue), QColor(Qt::red)},
    };
    for (const auto& c : cases) {
        const MathBox box = typeset(QString::fromUtf8(c.latex));
        // Both the fill and the frame are counted even when absent, so a plain \colorbox must not
        // draw a frame nor \boxed a fill.
        ASSERT_EQ(box.fills.size(), c.fill.isValid() ? 1u : 0u) << c.latex;
        if (c.fill.isValid()) {
            EXPECT_EQ(box.fills.front().colour, c.fill) << c.latex;
            EXPECT_NEAR(box.fills.front().rect.width(), box.width, 1e-9) << c.latex;
            EXPECT_NEAR(box.fills.front().rect.height(), box.height(), 1e-9) << c.latex;
        }
        // A frame is drawn as four rules, one for each side.
        ASSERT_EQ(box.rules.size(), c.frame.isValid() ? 4u : 0u) << c.latex;
        for (const MathBox::Rule& rule : box.rules)
            EXPECT_EQ(rule.colour, c.frame) << c.latex;
        // The colours of the box do not pass to its contents.
        for (const MathBox::Glyph& glyph : box.glyphs)
            EXPECT_EQ(glyph.colour, QColor(Qt::black)) << c.latex;
    }
}

TEST(MathTypesetter, BadSourceFailsWithAMessage)
{
    // The first three have faulty syntax. The last is well formed but holds a Chinese character,
    // and it has to be reported as an error too.
    for (const char* latex : {"\\frac{a}", "\\notacommand", "{x", "\\text{\u4e2d}"}) {
        const MathResult result = MathTypesetter::typeset(QString::fromUtf8(latex), {});
        EXPECT_FALSE(result.ok()) << latex;
        EXPECT_FALSE(result.error.isEmpty()) << latex;
    }
}

TEST(MathTypesetter, ImageHasTheFormulaSizeAtTheScaleInTheRequestedColour)
{
    // The x and the plus take the requested red; \color turns only what follows it green.
    const MathBox box = typeset(QStringLiteral("x + \\color{#00ff00} y"), MathStyle::text, QColor(255, 0, 0));
    const QImage image = box.toImage(3);
    // Sizes round up so that no part of the box is cut off: a width of 30.2 at scale 3 gives 91
    // pixels.
    EXPECT_EQ(image.width(), int(std::ceil(box.width * 3)));
    EXPECT_EQ(image.height(), int(std::ceil(box.height() * 3)));
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 3);
    int red = 0;
    int green = 0;
    int dark = 0; // the default black where the request's colour should be
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Partly transparent edge pixels are skipped, because only nearly opaque ones show the
            // pure glyph colour.
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            if (pixel.alpha() < 250)
                continue;
            if (pixel.red() > 250 && pixel.green() < 5 && pixel.blue() < 5)
                ++red;
            else if (pixel.green() > 250 && pixel.red() < 5 && pixel.blue() < 5)
                ++green;
            else if (std::max(pixel.red(), pixel.green()) < 200)
                ++dark;
        }
    }
    // A floor of 50 pixels shows that each colour covers real strokes and not a few stray dots.
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 50);
    EXPECT_EQ(dark, 0);
}

TEST(MathTypesetter, TypesetsAndDrawsAlikeFromManyThreads)
{
    // The formulas mix radicals, fractions, stretched delimiters, primes and scripts, so the
    // threads use many of the font's lookups at once.
    const QStringList formulas = {
        QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}"),
        QStringLiteral("\\left( \\begin{matrix} 1 \\\\ 2 \\\\ 3 \\\\ 4 \\\\ 5 \\\\ 6 \\\\ 7 \\end{matrix} \\right)"),
        QStringLiteral("x_1^{2}, x_2^{3}, x_3'"),
        QStringLiteral("\\int_0^\\infty e^{-x^2} dx"),
    };
    // Reference images are made one after another on the test's own thread before any job starts.
    std::vector<QImage> expected;
    for (const QString& formula : formulas)
        expected.push_back(typeset(formula, MathStyle::display).toImage(2));
    QList<int> jobs;
    // 64 jobs over four formulas give 16 runs of each, interleaved so that different formulas
    // overlap.
    for (int i = 0; i < 64; ++i)
        jobs << i % int(formulas.size());
    // blockingMapped waits for all jobs and keeps the input order, so image i belongs to jobs[i].
    const QList<QImage> images = QtConcurrent::blockingMapped(
        jobs, [&](int index) { return typeset(formulas[index], MathStyle::display).toImage(2); });
    for (int i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(images[i], expected[size_t(jobs[i])]) << formulas[jobs[i]].toStdString();
}

} // namespace
} // namespace bw::math
