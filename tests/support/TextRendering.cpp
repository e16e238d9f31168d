/*
 * Lays out a copy of a text, paints it into an image and, for writeTextPng, saves that image under
 * the test output path.
 */
#include "TextRendering.h"

#include "TestOutput.h"

#include <QPainter>

#include <cmath>

namespace bw::test {

namespace {
constexpr qreal kMargin = 10;
constexpr qreal kScale = 2;
} // namespace

QImage renderText(const AttributedText& text, qreal width, const GlyphSubstitutions& substitutions)
{
    AttributedText copy = text;
    TextLayout layout(&copy);
    layout.setContainerWidth(width);
    layout.setGlyphSubstitutions(&substitutions);
    // Width 200 and a layout height of 33.4 give 220 by 54 points, so an image of 440 by 108
    // pixels.
    const QSizeF size(width + 2 * kMargin, std::ceil(layout.height()) + 2 * kMargin);
    QImage image((size * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in points; without it the drawing would fill only the top left
    // quarter.
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    layout.paint(painter, {kMargin, kMargin}, QRectF(QPointF(0, 0), size));
    return image;
}

QString writeTextPng(
    const AttributedText& text, qreal width, const QString& fileName, const GlyphSubstitutions& substitutions)
{
    const QString path = outputPath(fileName);
    renderText(text, width, substitutions).save(path, "PNG");
    return path;
}

} // namespace bw::test
