/*
 * Recolours a drawing with one tint and serves it as an icon. Asking for a pixmap and painting
 * both go through one cache of tinted pixmaps, keyed by size; the disabled and selected variants
 * are made from it at each call and not kept.
 */
#include "app/toolbar/TintedIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace bw {

TintedIconEngine::TintedIconEngine(const QString& drawing, const QColor& tint)
    : m_drawing(drawing)
    , m_tint(tint)
{
}

QPixmap TintedIconEngine::tinted(const QSize& size)
{
    const auto cached = m_pixmaps.constFind(size);
    if (cached != m_pixmaps.constEnd())
        return *cached;
    QPixmap pixmap = QIcon(m_drawing).pixmap(size);
    QPainter painter(&pixmap);
    // SourceIn keeps the drawing's alpha and takes the fill's colour, so the drawing gives only
    // the shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), m_tint);
    // Ended before the pixmap is copied into the cache: QPixmap makes a deep copy of one still
    // being painted on.
    painter.end();
    m_pixmaps.insert(size, pixmap);
    return pixmap;
}

QPixmap TintedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State)
{
    if (size.isEmpty())
        return {};
    const QPixmap normal = tinted(size);
    // Disabled and selected buttons show the style's own variant, as for any pixmap icon.
    if (mode == QIcon::Normal || mode == QIcon::Active || !qApp)
        return normal;
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, normal, &option);
}

void TintedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // On a screen of ratio 2, a 16 by 16 rect asks for 32 by 32 pixels; marking the result with
    // the same ratio keeps it sharp at its size.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    QPixmap drawn = pixmap(rect.size() * scale, mode, state);
    drawn.setDevicePixelRatio(scale);
    painter->drawPixmap(rect, drawn);
}

QSize TintedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    return size;
}

QList<QSize> TintedIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return {QSize(16, 16), QSize(32, 32)};
}

QString TintedIconEngine::key() const
{
    return QStringLiteral("TintedIconEngine");
}

QIconEngine* TintedIconEngine::clone() const
{
    return new TintedIconEngine(*this);
}

} // namespace bw
