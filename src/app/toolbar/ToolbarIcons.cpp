/*
 * Picks each toolbar icon by name, and can take the slow first loads ahead of time.
 */
#include "app/toolbar/ToolbarIcons.h"

#include "app/toolbar/TintedIconEngine.h"

#include <QColor>
#include <QString>

namespace bw::ToolbarIcons {

QIcon icon(const QString& name, const QString& themeName, const QColor& tint)
{
    // A theme icon keeps its own colours; the tint goes only to our drawing.
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return QIcon(new TintedIconEngine(QStringLiteral(":/icons/%1.svg").arg(name), tint));
}

void warmUp()
{
    QIcon::hasThemeIcon(QStringLiteral("edit-find"));
    QIcon(QStringLiteral(":/icons/find.svg")).pixmap(16, 16);
}

} // namespace bw::ToolbarIcons
