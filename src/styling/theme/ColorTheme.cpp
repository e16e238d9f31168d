/*
 * Keeps the palettes as function-local statics, each built on the first call that needs it and
 * handed out by const reference, so a caller may hold the reference while the program runs. The
 * screen choice maps to one of three palettes and consults the desktop's appearance just for the
 * automatic setting. The print palette is derived from the light one and stays out of that choice.
 */
#include "styling/theme/ColorTheme.h"

namespace bw {

const ColorTheme& ColorTheme::light()
{
    static const ColorTheme theme{
        .page = QColor(248, 248, 248),
        .text = QColor(29, 29, 29),
        .caret = QColor(0, 143, 255),
        .link = QColor(0, 143, 255),
        .codeBackground = QColor(235, 235, 235),
        .highlight = QColor(255, 226, 112),
        .focusDimOpacity = 0.25,
        .isDark = false,
        .accent = std::nullopt,
        .codeKeyword = QColor(0, 76, 153),
        .codeString = QColor(21, 88, 31),
        .codeNumber = QColor(128, 52, 0),
    };
    return theme;
}

const ColorTheme& ColorTheme::paper()
{
    // Copies the light palette and replaces just page and text, so a later change to the light
    // link, caret or code colours reaches print as well.
    static const ColorTheme theme = [] {
        ColorTheme paper = light();
        paper.page = QColor(255, 255, 255);
        paper.text = QColor(0, 0, 0);
        return paper;
    }();
    return theme;
}

const ColorTheme& ColorTheme::dark()
{
    static const ColorTheme theme{
        .page = QColor(29, 29, 29),
        .text = QColor(248, 248, 248),
        .caret = QColor(0, 143, 255),
        .link = QColor(0, 143, 255),
        .codeBackground = QColor(42, 42, 42),
        .highlight = QColor(102, 81, 0),
        .focusDimOpacity = 0.35,
        .isDark = true,
        .accent = std::nullopt,
        .codeKeyword = QColor(128, 196, 255),
        .codeString = QColor(143, 209, 158),
        .codeNumber = QColor(240, 168, 104),
    };
    return theme;
}

const ColorTheme& ColorTheme::amber()
{
    // Must stand before the palette, whose initialiser reads it for text, caret, link and accent.
    static const QColor amberText(255, 193, 112);
    static const ColorTheme theme{
        .page = QColor(22, 40, 55),
        .text = amberText,
        .caret = amberText,
        .link = amberText,
        .codeBackground = QColor(29, 29, 29),
        .highlight = QColor(47, 59, 70),
        .focusDimOpacity = 0.35,
        .isDark = true,
        .accent = amberText,
        .codeKeyword = std::nullopt,
        .codeString = std::nullopt,
        .codeNumber = std::nullopt,
    };
    return theme;
}

const ColorTheme& ColorTheme::forScreen(AppTheme choice, bool systemIsDark)
{
    // Without a default case a compiler can warn here when a theme is added to the enum.
    switch (choice) {
    case AppTheme::light:
        return light();
    case AppTheme::dark:
        return dark();
    case AppTheme::amber:
        return amber();
    case AppTheme::automatic:
        break;
    }
    // Automatic ends up here; the explicit choices have returned above without looking at
    // systemIsDark.
    return systemIsDark ? dark() : light();
}

} // namespace bw
