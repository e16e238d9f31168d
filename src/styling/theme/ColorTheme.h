#pragma once

#include "settings/AppTheme.h"

#include <QColor>

#include <optional>

namespace bw {

// One palette of colours; the theme turns it, with the type settings, into fonts and colours.
struct ColorTheme {
    QColor page;
    QColor text;
    QColor caret;
    QColor link;
    QColor codeBackground;
    // A plain highlight; also the tint of screenplay notes.
    QColor highlight;
    // Applied to the alpha of text outside the focused block.
    qreal focusDimOpacity = 0.25;
    bool isDark = false;
    std::optional<QColor> accent;
    // Absent code colours fall back to the text colour.
    std::optional<QColor> codeKeyword;
    std::optional<QColor> codeString;
    std::optional<QColor> codeNumber;

    static const ColorTheme& light();
    static const ColorTheme& dark();
    static const ColorTheme& amber();
    // For printing only; never chosen by the user.
    static const ColorTheme& paper();

    // The screen palette for a choice: automatic follows the desktop's appearance.
    static const ColorTheme& forScreen(AppTheme choice, bool systemIsDark);

    bool operator==(const ColorTheme&) const = default;
};

} // namespace bw
