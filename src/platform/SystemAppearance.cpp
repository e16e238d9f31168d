/*
 * Works out whether the desktop prefers dark and maps named colours to their light or dark
 * variant. The preference comes from a D-Bus read of the portal, with the brightness of the
 * palette's window colour as the fallback. The watcher stores the portal's last answer: portal
 * signals replace it, while palette and theme events only prompt a new decision. Both ways end in
 * reread, which emits when the result differs. readAhead helps the watcher only if it runs before
 * the first call of shared.
 */
#include "SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <functional>
#include <future>
#include <optional>

namespace bw::SystemAppearance {

namespace {

QVariant unwrapped(QVariant value)
{
    // Older portals wrap the setting's variant in a second variant.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceSpace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// Empty means that the palette decides: for 0, for other unknown numbers and for a value that does
// not convert to a number.
std::optional<bool> schemePreference(const QVariant& setting)
{
    bool ok = false;
    const uint scheme = unwrapped(setting).toUInt(&ok);
    // 1 prefers dark, 2 prefers light, 0 states no preference.
    if (!ok || (scheme != 1 && scheme != 2))
        return std::nullopt;
    return scheme == 1;
}

// Blocks the calling thread until the reply or the timeout. No session bus, an error, a timeout
// and a reply without arguments all come back empty, the same as no preference.
std::optional<bool> portalPrefersDark(std::chrono::milliseconds timeout)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    call << kAppearanceSpace << kColorSchemeKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return schemePreference(reply.arguments().constFirst());
}

std::future<std::optional<bool>>& readingAhead()
{
    static std::future<std::optional<bool>> reading;
    return reading;
}

bool paletteIsDark()
{
    // Without a GUI application there is no palette to ask, which counts as light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

// The portal's change signal reaches us through a string-based D-Bus connection, which needs a
// slot; keeping it here keeps D-Bus out of the header.
class PortalListener : public QObject {
    Q_OBJECT

public:
    PortalListener(QObject* parent, std::function<void(std::optional<bool>)> changed)
        : QObject(parent)
        , m_changed(std::move(changed))
    {
        // The slot's argument type is looked up by name; until something registers it the
        // connection is refused without a word.
        qRegisterMetaType<QDBusVariant>();
        QDBusConnection::sessionBus().connect(kPortalService, kPortalPath, kSettingsInterface,
            QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    }

private slots:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
    {
        // The signal carries changes of other settings too. A change to no preference is passed on
        // as empty, so the palette takes over again.
        if (space == kAppearanceSpace && key == kColorSchemeKey)
            m_changed(schemePreference(value.variant()));
    }

private:
    std::function<void(std::optional<bool>)> m_changed;
};

} // namespace

Watcher& Watcher::shared()
{
    // Never deleted, so its destructor does not run after the application object is gone.
    static Watcher* watcher = new Watcher;
    return *watcher;
}

void Watcher::readAhead()
{
    // Replacing a future that std::async made waits for its task, so a second call before the
    // watcher exists blocks until the first read is done.
    readingAhead() = std::async(std::launch::async, [] { return portalPrefersDark(portalReadTimeout); });
}

// get waits for what is left of the early read and leaves the future invalid. Without readAhead
// the constructor does the blocking read itself.
Watcher::Watcher()
    : m_portalPrefersDark(readingAhead().valid() ? readingAhead().get() : portalPrefersDark(portalReadTimeout))
{
    m_isDark = m_portalPrefersDark.value_or(paletteIsDark());
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        new PortalListener(this, [this](std::optional<bool> prefersDark) { portalPreferenceChanged(prefersDark); });
    }
}

bool Watcher::eventFilter(QObject* watched, QEvent* event)
{
    // Palette changes reach the application object; theme changes reach its windows.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)
        reread();
    return QObject::eventFilter(watched, event);
}

void Watcher::portalPreferenceChanged(std::optional<bool> prefersDark)
{
    m_portalPrefersDark = prefersDark;
    reread();
}

// Does not ask the portal again. With a stored answer of dark, a palette turning light changes
// nothing.
void Watcher::reread()
{
    const bool dark = m_portalPrefersDark.value_or(paletteIsDark());
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    emit isDarkChanged(dark);
}

// Asks the portal anew at each call and may block for the timeout, unlike the watcher's stored
// answer.
bool isDark(std::chrono::milliseconds portalTimeout)
{
    return portalPrefersDark(portalTimeout).value_or(paletteIsDark());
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

#include "SystemAppearance.moc"
