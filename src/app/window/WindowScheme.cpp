/*
 * Decides whether a window is dark and builds its palette. The flag picks the text, field and
 * button colours, while the window colour, and the accent where the theme has one, come from the
 * theme.
 */
#include "app/window/WindowScheme.h"

#include "settings/AppTheme.h"
#include "styling/theme/MarkdownTheme.h"

namespace bw::WindowScheme {

bool isDark(const QString& appThemeName, const MarkdownTheme& theme, bool systemIsDark)
{
    const std::optional<AppTheme> choice = AppThemes::fromRawValue(appThemeName);
    // An unknown name is handled like the automatic choice, before the theme is looked at.
    if (!choice || *choice == AppTheme::automatic)
        return systemIsDark;
    return theme.prefersDarkAppearance;
}

QPalette palette(bool dark, const MarkdownTheme& theme)
{
    const QColor text = dark ? QColor(235, 235, 235) : QColor(30, 30, 30);
    // Fields and check boxes are filled with it: in dark it stands out from the page.
    const QColor base = dark ? QColor(68, 68, 72) : QColor(255, 255, 255);
    const QColor button = dark ? QColor(58, 58, 60) : QColor(240, 240, 240);
    const QColor disabledText = dark ? QColor(120, 120, 122) : QColor(160, 160, 160);
    const QColor highlight = theme.accentColor.value_or(dark ? QColor(10, 132, 255) : QColor(0, 122, 255));

    // This constructor derives the roles not set below, such as the bevel shades, from the button
    // and window colours.
    QPalette palette(button, theme.backgroundColor);
    palette.setColor(QPalette::Window, theme.backgroundColor);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, button);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    // Must follow the calls above: setColor() without a group writes all groups, and would replace
    // the disabled colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

} // namespace bw::WindowScheme
