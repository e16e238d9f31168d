#include "SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace bw::SystemAppearance {

namespace {

// A desktop without the portal answers at once; one that hangs must not stall a window.
constexpr int kPortalTimeoutMs = 250;

QVariant unwrapped(QVariant value)
{
    // Older portals wrap the setting's variant in a second variant.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<bool> portalPrefersDark()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.Settings"),
        QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint scheme = unwrapped(reply.arguments().constFirst()).toUInt(&ok);
    // 1 prefers dark, 2 prefers light, 0 states no preference.
    if (!ok || (scheme != 1 && scheme != 2))
        return std::nullopt;
    return scheme == 1;
}

bool paletteIsDark()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

} // namespace

bool isDark()
{
    return portalPrefersDark().value_or(paletteIsDark());
}

QColor color(SystemColor name, bool dark)
{
    struct Variants {
        QColor light;
        QColor dark;
    };
    auto pick = [dark](const Variants& variants) { return dark ? variants.dark : variants.light; };
    switch (name) {
    case SystemColor::red:
        return pick({QColor(255, 59, 48), QColor(255, 69, 58)});
    case SystemColor::orange:
        return pick({QColor(255, 149, 0), QColor(255, 159, 10)});
    case SystemColor::yellow:
        return pick({QColor(255, 204, 0), QColor(255, 214, 10)});
    case SystemColor::green:
        return pick({QColor(40, 205, 65), QColor(50, 215, 75)});
    case SystemColor::blue:
        return pick({QColor(0, 122, 255), QColor(10, 132, 255)});
    case SystemColor::purple:
        return pick({QColor(175, 82, 222), QColor(191, 90, 242)});
    case SystemColor::teal:
        return pick({QColor(89, 173, 196), QColor(106, 196, 220)});
    case SystemColor::gray:
        return pick({QColor(142, 142, 147), QColor(152, 152, 157)});
    }
    return {};
}

} // namespace bw::SystemAppearance
