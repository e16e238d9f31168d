#pragma once

#include "document/screenplay/Screenplay.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace bw {

// What a screenplay line is, as the Format menu and the popover offer it, in their order.
enum class ScreenplayElementStyle { sceneHeading, action, character, parenthetical, dialogue, transition, centered };

inline constexpr ScreenplayElementStyle allScreenplayElementStyles[]{ScreenplayElementStyle::sceneHeading,
    ScreenplayElementStyle::action, ScreenplayElementStyle::character, ScreenplayElementStyle::parenthetical,
    ScreenplayElementStyle::dialogue, ScreenplayElementStyle::transition, ScreenplayElementStyle::centered};

QString rawValue(ScreenplayElementStyle style);
// The name shown in the menu and the popover.
QString title(ScreenplayElementStyle style);
std::optional<ScreenplayElementStyle> screenplayElementStyle(QStringView rawValue);
// The style of a parsed line; none for the kinds no command makes (sections, the title page,
// synopses, page breaks, boneyards, blank lines). A lyric counts as dialogue.
std::optional<ScreenplayElementStyle> screenplayElementStyle(Screenplay::Element::Kind kind);

} // namespace bw
