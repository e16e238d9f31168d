#pragma once

#include <QColor>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>
#include <QString>

namespace bw {

// One of our drawings tinted with a colour as a template image is, drawn at a size only when a
// pixmap of that size is first asked for: a window builds its toolbar before it is shown, and a
// button out of sight never draws.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(const QString& drawing, const QColor& tint);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    QPixmap tinted(const QSize& size);

    QString m_drawing;
    QColor m_tint;
    QHash<QSize, QPixmap> m_pixmaps;
};

} // namespace bw
