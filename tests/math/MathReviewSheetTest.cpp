/*
 * Typesets a corpus of formulas read from a fixture file and paints them in one column on an
 * image. The test makes two passes: the first typesets and measures each formula, since the image
 * size depends on the widest box and the total height, and the second draws the stored boxes. A
 * formula that fails to typeset stops the test before an image is written.
 */
#include "math/MathTypesetter.h"

#include "support/TestOutput.h"

#include <QFile>
#include <QPainter>
#include <QTextStream>
#include <gtest/gtest.h>

namespace bw::math {
namespace {

struct CorpusFormula {
    MathStyle style;
    QString latex;
};

// The first character picks the style, D for display and anything else for text; the second is
// skipped and the rest is the formula. Lines under three characters have no formula and are passed
// over.
std::vector<CorpusFormula> readCorpus()
{
    QFile file(test::fixturePath(QStringLiteral("math/corpus.txt")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<CorpusFormula> formulas;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.size() < 3 || line.startsWith(u'#'))
            continue;
        formulas.push_back({line.startsWith(u'D') ? MathStyle::display : MathStyle::text, line.mid(2)});
    }
    return formulas;
}

// Every corpus formula typesets, and all of them go onto one sheet for a reviewer, each with
// its box drawn faintly and its baseline marked, so that metrics can be judged by eye.
TEST(MathTypesetter, ReviewSheetOfTheCorpus)
{
    const std::vector<CorpusFormula> corpus = readCorpus();
    ASSERT_GE(corpus.size(), 40u);
    std::vector<MathBox> boxes;
    qreal width = 0;
    qreal height = 0;
    for (const CorpusFormula& formula : corpus) {
        const MathResult result = MathTypesetter::typeset(formula.latex, {20, Qt::black, formula.style});
        ASSERT_TRUE(result.ok()) << formula.latex.toStdString() << ": " << result.error.toStdString();
        EXPECT_GT(result.formula->width, 0) << formula.latex.toStdString();
        EXPECT_GT(result.formula->height(), 0) << formula.latex.toStdString();
        width = std::max(width, result.formula->width);
        // The gap of 12 must match the step in the drawing loop, or the last boxes would run off
        // the sheet.
        height += result.formula->height() + 12;
        boxes.push_back(*result.formula);
    }
    const qreal margin = 10;
    const qreal scale = 2;
    QImage sheet(int((width + 2 * margin) * scale), int((height + 2 * margin) * scale), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.scale(scale, scale);
    qreal y = margin;
    for (const MathBox& box : boxes) {
        painter.fillRect(QRectF(margin, y, box.width, box.height()), QColor(230, 240, 255));
        // A pen of width 0 is cosmetic and stays one pixel wide despite the scale.
        painter.setPen(QPen(QColor(255, 160, 160), 0));
        painter.drawLine(QPointF(margin - 6, y + box.ascent), QPointF(margin + box.width + 6, y + box.ascent));
        box.draw(&painter, QPointF(margin, y + box.ascent));
        // y is a box's top, while draw() gets the baseline: with y 10, ascent 14 and height 20 the
        // baseline is at 24 and the next box starts at 42.
        y += box.height() + 12;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(test::outputPath(QStringLiteral("math-review-sheet.png"))));
}

} // namespace
} // namespace bw::math
