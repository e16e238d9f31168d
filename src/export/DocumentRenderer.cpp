/*
 * Lays out Markdown text off screen and paints its top page into an image. The thumbnail function
 * ties the steps together: it shortens the text, lays it out at a width derived from the theme,
 * paints one page and encodes it as JPEG. A caller can also take a rendering from makeView and
 * pass it to topPage at another scale.
 */
#include "export/DocumentRenderer.h"

#include "styling/theme/MarkdownTheme.h"
#include "text/ComposedCharacters.h"

#include <QBuffer>
#include <QPainter>

#include <cmath>

namespace bw::DocumentRenderer {

std::unique_ptr<RenderedDocument> makeView(const QString& text, const MarkdownTheme& theme,
    const std::optional<QUrl>& documentURL, qreal width, bool paper, bool screenplay)
{
    return std::make_unique<RenderedDocument>(text, theme, RenderedDocument::Options{documentURL, width, paper, screenplay});
}

int thumbnailWidth(const MarkdownTheme& theme)
{
    return int(std::round(theme.contentWidth() + 2 * theme.minimumHorizontalPadding + 40));
}

int pageHeight(int width)
{
    return int(std::round(width * 1.3));
}

QString thumbnailText(const QString& text)
{
    if (text.size() <= thumbnailCut)
        return text;
    const qsizetype lineEnd = text.indexOf(u'\n', thumbnailCut);
    // A line end at 4100 keeps 4100 units, without the line end itself; one at 8000 or later is
    // ignored and the hard cut decides.
    if (lineEnd >= 0 && lineEnd < thumbnailHardCut)
        return text.left(lineEnd);
    if (text.size() <= thumbnailHardCut)
        return text;
    // The boundary at or before the hard cut: the sequence holding the unit there starts it.
    return text.left(ComposedCharacters::rangeAt(text, thumbnailHardCut).location);
}

std::optional<QImage> topPage(const RenderedDocument& rendering, qreal scale)
{
    const int width = int(std::round(rendering.width()));
    const int height = pageHeight(width);
    const QSize pixels(int(std::round(width * scale)), int(std::round(height * scale)));
    if (pixels.isEmpty())
        return std::nullopt;
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    image.fill(rendering.theme().backgroundColor);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scale is taken from the rounded pixel sizes, so the page fills the image to its edges. A
    // width of 701 at scale 1.5 gives 1052 pixels, a factor of about 1.5007 across, and the factor
    // down can differ slightly.
    painter.scale(pixels.width() / qreal(width), pixels.height() / qreal(height));
    rendering.paint(painter, QRectF(0, 0, width, height));
    return image;
}

std::optional<QByteArray> thumbnail(
    const QString& text, const std::optional<QUrl>& documentURL, const MarkdownTheme& theme)
{
    const auto rendering = makeView(thumbnailText(text), theme, documentURL, thumbnailWidth(theme), false, false);
    const auto page = topPage(*rendering);
    if (!page)
        return std::nullopt;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!page->save(&buffer, "JPEG", thumbnailQuality) || jpeg.isEmpty())
        return std::nullopt;
    return jpeg;
}

} // namespace bw::DocumentRenderer
