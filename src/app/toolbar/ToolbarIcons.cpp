#include "app/toolbar/ToolbarIcons.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QString>

namespace bw::ToolbarIcons {

namespace {

QPixmap tinted(const QIcon& drawing, int size, const QColor& tint)
{
    QPixmap pixmap = drawing.pixmap(size, size);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), tint);
    return pixmap;
}

} // namespace

QIcon icon(const QString& name, const QString& themeName, const QColor& tint)
{
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    const QIcon drawing(QStringLiteral(":/icons/%1.svg").arg(name));
    QIcon icon;
    for (const int size : {16, 32})
        icon.addPixmap(tinted(drawing, size, tint));
    return icon;
}

} // namespace bw::ToolbarIcons
