#pragma once

#include "settings/SprintKeys.h"

#include <QLatin1String>

namespace bw {

class UserDefaults;

// The shell's own settings keys, with the value each stands for while it holds nothing; a stored
// value of another kind is read as a Boolean the way the store converts it.
namespace InterfaceKeys {

inline constexpr QLatin1String appTheme{"appTheme"};
inline constexpr QLatin1String uiFadeout{"uiFadeoutEnabled"};
inline constexpr QLatin1String statistics = SprintKeys::statisticsEnabled;
inline constexpr QLatin1String typewriterScrolling = SprintKeys::typewriterScrollingEnabled;
inline constexpr QLatin1String focusHighlighting = SprintKeys::focusHighlightingEnabled;
inline constexpr QLatin1String commentAuthor{"commentAuthor"};

inline constexpr bool uiFadeoutWhenAbsent = true;
inline constexpr bool statisticsWhenAbsent = true;
inline constexpr bool typewriterScrollingWhenAbsent = false;
inline constexpr bool focusHighlightingWhenAbsent = false;

bool isUiFadeoutOn(const UserDefaults& defaults);
bool isStatisticsOn(const UserDefaults& defaults);
bool isTypewriterScrollingOn(const UserDefaults& defaults);
bool isFocusHighlightingOn(const UserDefaults& defaults);

} // namespace InterfaceKeys
} // namespace bw
