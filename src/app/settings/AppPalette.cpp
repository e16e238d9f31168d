/*
 * Keeps QApplication's palette in step with the stored theme and the desktop's scheme. follow
 * applies it once and then reacts to both sources; each run goes through apply, which lets isDark
 * decide and builds the palette from that.
 */
#include "app/settings/AppPalette.h"

#include "app/window/WindowScheme.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "settings/AppTheme.h"
#include "settings/InterfaceKeys.h"
#include "styling/theme/MarkdownTheme.h"

#include <QApplication>

namespace bw::AppPalette {

bool isDark(const UserDefaults& defaults, bool systemIsDark)
{
    if (AppThemes::stored(defaults) == AppTheme::automatic)
        return systemIsDark;
    return MarkdownTheme::current(systemIsDark).prefersDarkAppearance;
}

bool apply(const UserDefaults& defaults, bool systemIsDark)
{
    const bool dark = isDark(defaults, systemIsDark);
    QApplication::setPalette(WindowScheme::palette(dark, MarkdownTheme::current(systemIsDark)));
    return dark;
}

void follow(UserDefaults& defaults)
{
    // Captured by reference and also used by the desktop's signal below, so the defaults must live
    // as long as that connection.
    const auto applyNow = [&defaults] { apply(defaults, SystemAppearance::Watcher::shared().isDark()); };
    applyNow();
    // Changes to other keys leave the palette alone.
    QObject::connect(&defaults, &UserDefaults::changed, qApp, [applyNow](const QString& key) {
        if (key == InterfaceKeys::appTheme)
            applyNow();
    });
    QObject::connect(&SystemAppearance::Watcher::shared(), &SystemAppearance::Watcher::isDarkChanged, qApp, applyNow);
}

} // namespace bw::AppPalette
