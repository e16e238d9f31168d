/*
 * Renders formulas to bitmaps and gives them URLs that the picture store can resolve. render()
 * looks up its key, typesets and rasterises on a miss, then stores the placement under the key and
 * the bitmap under a new URL. The store reaches that bitmap through the resolver the constructor
 * registers, which calls image().
 */
#include "rendering/MathRenderer.h"

#include "math/MathTypesetter.h"
#include "rendering/ImageStore.h"

#include <QMutexLocker>

#include <cmath>

namespace bw {

namespace {

// A formula as flat as a rule or a dot would sit on the baseline's underside; centring its
// picture on half the font size lines it up with the text around it.
qreal placedDescent(const math::MathBox& formula, qreal imageHeight, qreal fontSize)
{
    // At font size 16, a formula with ascent 2 and descent 0 gets 0 + (2 - 8) / 2 = -3: it spans 3
    // to 5 points above the baseline, centred at 4.
    const qreal half = fontSize / 2;
    if (formula.ascent + formula.descent < half)
        return formula.descent + (imageHeight - half) / 2;
    return formula.descent;
}

} // namespace

MathRenderer::MathRenderer(ImageStore& pictures, Typesetter typesetter)
    : m_pictures(pictures)
    , m_typesetter(typesetter ? std::move(typesetter) : Typesetter(&math::MathTypesetter::typeset))
{
    m_pictures.setSchemeResolver(QString(scheme), [this](const QUrl& url) -> std::optional<Picture> {
        const std::optional<Image> found = image(url);
        if (!found)
            return std::nullopt;
        return Picture{found->bitmap, found->size};
    });
}

MathRenderer::~MathRenderer()
{
    // The resolver captures this object, so it must not outlive it.
    m_pictures.removeSchemeResolver(QString(scheme));
}

QString MathRenderer::cacheKey(const QString& latex, qreal fontSize, const QColor& colour, bool display)
{
    // The formula comes last because it may itself contain "|"; the fields before it cannot. An
    // example is "D|12|#ff000000|x^2".
    return QString(display ? QStringLiteral("D|") : QStringLiteral("T|")) + QString::number(fontSize) + u'|'
        + colour.name(QColor::HexArgb) + u'|' + latex;
}

std::optional<MathRenderer::Rendered> MathRenderer::render(
    const QString& latex, qreal fontSize, const QColor& colour, bool display)
{
    const QString key = cacheKey(latex, fontSize, colour, display);
    {
        const QMutexLocker locker(&m_lock);
        const auto known = m_rendered.constFind(key);
        if (known != m_rendered.cend())
            return *known;
    }

    math::MathRequest request;
    request.fontSize = fontSize;
    request.colour = colour;
    request.style = display ? math::MathStyle::display : math::MathStyle::text;
    const math::MathResult answer = m_typesetter(latex, request);
    std::optional<Image> image = answer.ok() ? pixels(*answer.formula) : std::nullopt;

    // Another thread may have rendered the same formula meanwhile. The later result then replaces
    // the key's entry, but both URLs keep their bitmaps.
    const QMutexLocker locker(&m_lock);
    if (!image) {
        m_rendered.insert(key, std::nullopt);
        return std::nullopt;
    }
    // Numbered under the lock from the count of images, so two threads never share a number.
    const QUrl url(QString(scheme) + QStringLiteral(":/") + QString::number(m_images.size() + 1));
    // Built before the image is moved into the table below, since it reads the image's size.
    const Rendered rendered{url, image->size, placedDescent(*answer.formula, image->size.height(), fontSize)};
    m_images.insert(url, std::move(*image));
    m_rendered.insert(key, rendered);
    return rendered;
}

std::optional<MathRenderer::Image> MathRenderer::image(const QUrl& url) const
{
    const QMutexLocker locker(&m_lock);
    const auto found = m_images.constFind(url);
    if (found == m_images.cend())
        return std::nullopt;
    return *found;
}

std::optional<MathRenderer::Image> MathRenderer::pixels(const math::MathBox& formula)
{
    const qreal width = formula.width;
    const qreal height = formula.height();
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::nullopt;
    // Partial pixels round up: 10.2 points need 30.6 columns, so 31. The limit is tested before a
    // bitmap is allocated.
    const qreal columns = std::ceil(width * pixelsPerPoint);
    const qreal rows = std::ceil(height * pixelsPerPoint);
    if (columns * rows > qreal(maximumPixels))
        return std::nullopt;
    QImage bitmap = formula.toImage(pixelsPerPoint);
    if (bitmap.isNull())
        return std::nullopt;
    return Image{std::move(bitmap), QSizeF(width, height)};
}

} // namespace bw
