/*
 * Turns the theme into the text kept in the user defaults and back, falling back to automatic when
 * reading.
 */
#include "settings/AppTheme.h"

#include "platform/UserDefaults.h"

namespace bw::AppThemes {

QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::automatic:
        return QStringLiteral("auto");
    case AppTheme::light:
        return QStringLiteral("light");
    case AppTheme::dark:
        return QStringLiteral("dark");
    case AppTheme::amber:
        return QStringLiteral("amber");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return {};
}

std::optional<AppTheme> fromRawValue(const QString& rawValue)
{
    // Searches through rawValue(), so both directions share one set of names.
    for (AppTheme theme : allCases)
        if (AppThemes::rawValue(theme) == rawValue)
            return theme;
    return std::nullopt;
}

AppTheme stored()
{
    return stored(UserDefaults::standard());
}

AppTheme stored(const UserDefaults& defaults)
{
    const std::optional<QString> raw = defaults.stringForKey(QStringLiteral("appTheme"));
    // A missing entry and an unknown text such as "Dark" both give automatic.
    return raw ? fromRawValue(*raw).value_or(AppTheme::automatic) : AppTheme::automatic;
}

} // namespace bw::AppThemes
