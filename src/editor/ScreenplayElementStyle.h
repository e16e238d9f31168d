#pragma once

#include "document/Screenplay.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace bw {

// What a screenplay line is, as the Format menu, the popover and the controller name it; listed
// in the order they show the styles.
enum class ScreenplayElementStyle { sceneHeading, action, character, parenthetical, dialogue, transition, centered };

inline constexpr ScreenplayElementStyle allScreenplayElementStyles[]{ScreenplayElementStyle::sceneHeading,
    ScreenplayElementStyle::action, ScreenplayElementStyle::character, ScreenplayElementStyle::parenthetical,
    ScreenplayElementStyle::dialogue, ScreenplayElementStyle::transition, ScreenplayElementStyle::centered};

QString rawValue(ScreenplayElementStyle style);
std::optional<ScreenplayElementStyle> screenplayElementStyle(QStringView rawValue);
// The style of a parsed line: a lyric reads as dialogue; sections, the title page, synopses, page
// breaks, boneyards and blank lines have none.
std::optional<ScreenplayElementStyle> screenplayElementStyle(Screenplay::Element::Kind kind);

} // namespace bw
