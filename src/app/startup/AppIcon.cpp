/*
 * Loads the icon from a compiled-in resource and sets it for the whole application.
 */
#include "app/startup/AppIcon.h"

#include <QGuiApplication>

namespace bw::AppIcon {

QIcon icon()
{
    return QIcon(QStringLiteral(":/icons/com.osterlaine.brellonwick.svg"));
}

void install()
{
    QGuiApplication::setWindowIcon(icon());
}

} // namespace bw::AppIcon
