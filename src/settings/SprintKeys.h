#pragma once

#include <QLatin1String>

#include <array>

namespace bw {

class UserDefaults;

// The writing sprint's settings keys, with the value each stands for while it holds nothing. Every
// reader that tells "nothing stored" from a stored value goes through the functions below.
namespace SprintKeys {

inline constexpr QLatin1String minutes{"sprintMinutes"};
inline constexpr QLatin1String warn{"sprintWarn"};
inline constexpr QLatin1String offlineWarn{"offlineWarn"};
inline constexpr QLatin1String typewriterScrolling{"sprintTypewriterScrolling"};
inline constexpr QLatin1String focusHighlighting{"sprintFocusHighlighting"};
inline constexpr QLatin1String statistics{"sprintStatistics"};
inline constexpr QLatin1String writingAssistance{"sprintWritingAssistance"};
inline constexpr QLatin1String fullScreen{"sprintFullScreen"};
inline constexpr QLatin1String offline{"sprintOffline"};
inline constexpr QLatin1String scrolling{"sprintScrolling"};
inline constexpr QLatin1String paste{"sprintPaste"};
inline constexpr QLatin1String earlierParagraphs{"sprintEarlierParagraphs"};
inline constexpr QLatin1String toolbar{"sprintToolbar"};
inline constexpr QLatin1String active{"sprintActive"};
inline constexpr QLatin1String snapshot{"sprintSnapshot"};

inline constexpr int minutesWhenAbsent = 25;
// The settings stepper's range.
inline constexpr int shortestMinutes = 5;
inline constexpr int longestMinutes = 180;

inline constexpr bool typewriterScrollingWhenAbsent = true;
inline constexpr bool focusHighlightingWhenAbsent = true;
inline constexpr bool statisticsWhenAbsent = false;
inline constexpr bool writingAssistanceWhenAbsent = false;
inline constexpr bool fullScreenWhenAbsent = true;
inline constexpr bool offlineWhenAbsent = false;
inline constexpr bool warnWhenAbsent = true;

// The editor settings a sprint changes and gives back, in the order it saves them.
inline constexpr QLatin1String typewriterScrollingEnabled{"typewriterScrollingEnabled"};
inline constexpr QLatin1String focusHighlightingEnabled{"focusHighlightingEnabled"};
inline constexpr QLatin1String statisticsEnabled{"statisticsEnabled"};
inline constexpr std::array<QLatin1String, 4> writingAssistanceSettings{QLatin1String("writingToolsEnabled"),
    QLatin1String("spellingEnabled"), QLatin1String("grammarEnabled"), QLatin1String("autocompleteEnabled")};
inline constexpr std::array<QLatin1String, 7> savedSettings{typewriterScrollingEnabled, focusHighlightingEnabled,
    statisticsEnabled, writingAssistanceSettings[0], writingAssistanceSettings[1], writingAssistanceSettings[2],
    writingAssistanceSettings[3]};

// The sprint's length in minutes, within the stepper's range; a value that is not a number counts
// as nothing stored. A stored 0, a negative or a huge number would otherwise give a sprint that
// never starts its countdown or one whose seconds overflow.
int sprintMinutes(const UserDefaults& defaults);

// The stored value read as a Boolean when the key holds one of any kind, else `whenAbsent`.
bool flag(const UserDefaults& defaults, QLatin1String key, bool whenAbsent);

// Whether a confirmation asks: the stored value only when it is a Boolean, else `whenAbsent`.
bool warns(const UserDefaults& defaults, QLatin1String key, bool whenAbsent = warnWhenAbsent);

} // namespace SprintKeys
} // namespace bw
