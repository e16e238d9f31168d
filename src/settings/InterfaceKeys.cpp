/*
 * Answers the shell's on/off switches by handing each key and its absent value to
 * SprintKeys::flag(), so with nothing stored statistics are on and typewriter scrolling is off.
 */
#include "settings/InterfaceKeys.h"

namespace bw::InterfaceKeys {

bool isUiFadeoutOn(const UserDefaults& defaults)
{
    return SprintKeys::flag(defaults, uiFadeout, uiFadeoutWhenAbsent);
}

bool isStatisticsOn(const UserDefaults& defaults)
{
    return SprintKeys::flag(defaults, statistics, statisticsWhenAbsent);
}

bool isTypewriterScrollingOn(const UserDefaults& defaults)
{
    return SprintKeys::flag(defaults, typewriterScrolling, typewriterScrollingWhenAbsent);
}

bool isFocusHighlightingOn(const UserDefaults& defaults)
{
    return SprintKeys::flag(defaults, focusHighlighting, focusHighlightingWhenAbsent);
}

} // namespace bw::InterfaceKeys
