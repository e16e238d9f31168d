/*
 * Measures whether a formula "x" is drawn as tall as the "x" of the text around it. The first test
 * draws the letter with QPainter, gets the formula pictures through the styler and the math store,
 * and compares the height of their ink at the resolution of the current screen. The second starts
 * the first again in child runs at 96 and 120 dpi. A sheet with letters and formulas side by side
 * is saved for viewing; nothing is asserted about it.
 */
#include "platform/Font.h"
#include "rendering/MathRenderer.h"
#include "settings/TypeKeys.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "support/ScreenResolution.h"
#include "support/StylingHarness.h"
#include "support/TestOutput.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Shared by the canvases and the ink measurement, so that pixel rows convert back to points.
constexpr qreal scale = MathRenderer::pixelsPerPoint;

// The height in points of the ink on a picture drawn at `scale` pixels a point.
qreal inkHeight(const QImage& image)
{
    // A picture without ink leaves bottom at -1, below top, and gives 0. Pixels count when they
    // are more than half opaque and dark, so faint smoothed edges do not add rows. Ink in rows 10
    // to 29 gives 20 / scale.
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = y;
            }
    return bottom < top ? 0 : (bottom - top + 1) / scale;
}

// A transparent picture, in points at `scale` pixels each, whose fonts are sized for this screen.
QImage canvas(QSizeF points)
{
    QImage image((points * scale).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Dots per inch divided by 0.0254 are dots per metre: 96 dpi gives 3780. Qt turns point sizes
    // into pixels by this value, so without it the text could be sized for another resolution.
    const int dotsPerMeter = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QImage textX(const QFont& font)
{
    QImage image = canvas(QSizeF(2, 2) * Font::pointSize(font));
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The canvas is two font sizes square. For 12 pt the pen starts at (6, 18) in a square of 24,
    // which leaves room on all sides so that no ink is cut off.
    painter.drawText(QPointF(Font::pointSize(font) / 2, Font::pointSize(font) * 1.5), QStringLiteral("x"));
    return image;
}

struct Formula {
    QImage bitmap;
    QSizeF size;
    // Below the baseline, in points.
    qreal descent = 0;
};

// The formula "x" as the styler places it inline in a paragraph, or on a line of its own.
Formula formulaX(StylingStores& stores, const MarkdownTheme& theme, bool display)
{
    MarkdownStyler styler(theme, stores.context());
    const test::Styled styled = test::style(styler, display ? QStringLiteral("$$x$$\n") : QStringLiteral("A $x$ b\n"));
    // The styler reports a display formula among the images and an inline one under math. The URL
    // of either leads to its picture in the store; when none was reported, the caller gets a
    // Formula with a null bitmap.
    const QUrl url = display ? (styled.result.images.empty() ? QUrl() : styled.result.images.front().url)
                             : (styled.result.math.empty() ? QUrl() : styled.result.math.front().url);
    const qreal descent = display || styled.result.math.empty() ? 0 : styled.result.math.front().descent;
    const std::optional<MathRenderer::Image> image = stores.math.image(url);
    return image ? Formula{image->bitmap, image->size, descent} : Formula{};
}

// Run alone (or by the test below at a chosen resolution): formulas next to 12, 16 and 20 pt
// text of the editor's face, inline ones with the text's x-height and display ones 1.1 times it.
TEST(FormulaSize, FormulasKeepTheTextsXHeightAtThisResolution)
{
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // Zero means that no resolution was asked for. Otherwise a child run must stop here rather
    // than measure at a wrong resolution and pass.
    if (const int expected = test::expectedResolution()) {
        ASSERT_EQ(dpi, expected) << "the screen did not take the resolution asked for";
    }

    StylingStores stores;
    QImage sheet = canvas(QSizeF(260, 160));
    QPainter painter(&sheet);
    painter.scale(scale, scale);
    qreal y = 10;
    for (const qreal points : {12.0, 16.0, 20.0}) {
        TypeSettings type = TypeKeys::screen().defaults;
        type.baseSize = points;
        const MarkdownTheme theme = MarkdownTheme::make(type, ColorTheme::light());
        const qreal textHeight = inkHeight(textX(theme.bodyFont));
        // The ratios below divide by this height.
        ASSERT_GT(textHeight, 0) << points;

        const Formula inline_ = formulaX(stores, theme, false);
        const Formula display = formulaX(stores, theme, true);
        ASSERT_FALSE(inline_.bitmap.isNull()) << points;
        ASSERT_FALSE(display.bitmap.isNull()) << points;
        // Ink heights are whole pixel rows, hence the tolerance: 0.9 to 1.1 for inline formulas,
        // 0.99 to 1.21 for display ones.
        EXPECT_NEAR(inkHeight(inline_.bitmap) / textHeight, 1.0, 0.1) << points << " pt at " << dpi << " dpi";
        EXPECT_NEAR(inkHeight(display.bitmap) / textHeight, 1.1, 0.11) << points << " pt at " << dpi << " dpi";

        const qreal line = Font::lineHeight(theme.bodyFont) * 1.4;
        y += line;
        painter.setFont(theme.bodyFont);
        painter.setPen(Qt::black);
        const QString label = QStringLiteral("%1 pt: text x, formulas ").arg(points);
        painter.drawText(QPointF(10, y), label);
        const qreal after = 10 + QFontMetricsF(theme.bodyFont).horizontalAdvance(label);
        const auto onBaseline = [&](const Formula& formula, qreal x) {
            // Puts the bottom of the picture its descent below the baseline. With the baseline at
            // 100, a height of 10 and a descent of 2, it spans 92 to 102.
            const QPointF topLeft(x, y + formula.descent - formula.size.height());
            painter.drawImage(QRectF(topLeft, formula.size), formula.bitmap);
        };
        onBaseline(inline_, after);
        onBaseline(display, after + 20);
    }
    painter.end();
    // The resolution is part of the name, so the two child runs do not overwrite each other's
    // sheet.
    sheet.save(test::outputPath(QStringLiteral("formula-size-%1dpi.png").arg(qRound(dpi))));
}

TEST(FormulaSize, FormulasKeepTheTextsXHeightAt96And120Dpi)
{
    for (const int dpi : {96, 120}) {
        // The test is named by a string, which has to follow any renaming of the test above.
        const test::ChildRun run
            = test::runAtResolution(dpi, QStringLiteral("FormulaSize.FormulasKeepTheTextsXHeightAtThisResolution"));
        EXPECT_EQ(run.exitCode, 0) << dpi << " dpi:\n" << run.output.toStdString();
    }
}

} // namespace
} // namespace bw
