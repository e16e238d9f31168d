/*
 * Defines the features that can be counted from a single macro list that is expanded several
 * times: into the enum, into the number of features, and into the table of names behind the
 * lookups. Adding a line to the list therefore updates all of them together. Renaming an entry
 * changes the text that rawValue() gives, and usageFeature() then no longer finds the old text.
 * Moving an entry changes only numbers, which the name table follows. An entry has to be a valid
 * C++ identifier that occurs once in the list.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace bw {

// The countable features; the raw value of each is its own name, which is also the name sent.
#define BW_USAGE_FEATURES(X)                                                                                           \
    X(documentNew)                                                                                                     \
    X(documentOpened)                                                                                                  \
    X(screenplayNew)                                                                                                   \
    X(screenplayElement)                                                                                               \
    X(screenplayPDF)                                                                                                   \
    X(sprintStarted)                                                                                                   \
    X(sprintFinished)                                                                                                  \
    X(sprintEndedEarly)                                                                                                \
    X(timerStarted)                                                                                                    \
    X(timerFinished)                                                                                                   \
    X(offlineOn)                                                                                                       \
    X(offlineSetUp)                                                                                                    \
    X(find)                                                                                                            \
    X(textFormatPanel)                                                                                                 \
    X(bold)                                                                                                            \
    X(italic)                                                                                                          \
    X(strikethrough)                                                                                                   \
    X(highlight)                                                                                                       \
    X(title)                                                                                                           \
    X(heading)                                                                                                         \
    X(subheading)                                                                                                      \
    X(body)                                                                                                            \
    X(bulleted)                                                                                                        \
    X(numbered)                                                                                                        \
    X(checklist)                                                                                                       \
    X(quote)                                                                                                           \
    X(link)                                                                                                            \
    X(code)                                                                                                            \
    X(checkItem)                                                                                                       \
    X(footnote)                                                                                                        \
    X(table)                                                                                                           \
    X(divider)                                                                                                         \
    X(media)                                                                                                           \
    X(comment)                                                                                                         \
    X(commentReply)                                                                                                    \
    X(commentResolve)                                                                                                  \
    X(outline)                                                                                                         \
    X(typewriterToggle)                                                                                                \
    X(focusToggle)                                                                                                     \
    X(markdownToggle)                                                                                                  \
    X(exportPlainText)                                                                                                 \
    X(exportHTML)                                                                                                      \
    X(exportWord)                                                                                                      \
    X(exportGoogleDocs)                                                                                                \
    X(exportMarkdown)                                                                                                  \
    X(print)                                                                                                           \
    X(copyPlainText)                                                                                                   \
    X(copyHTML)                                                                                                        \
    X(writingHelpToggle)                                                                                               \
    X(fixIssues)                                                                                                       \
    X(openQuickly)                                                                                                     \
    X(settingsOpened)

// Turns each list entry into one enumerator. The comma belongs to the macro because the list has
// no separators of its own; the one left after the last entry is legal in an enum. The macro is
// undefined right after its use, so that the helper does not leak into files that include this
// header.
#define BW_USAGE_FEATURE_CASE(name) name,
// Enumerators get no explicit values, so they run from 0 without gaps: documentNew is 0,
// documentOpened 1, find 12 and settingsOpened 51. rawValue() uses these numbers as array
// positions, so a value set by hand could pick a wrong name or run past the table. The enum is
// scoped, which keeps short names such as find, link and print out of the surrounding namespace.
enum class UsageFeature { BW_USAGE_FEATURES(BW_USAGE_FEATURE_CASE) };
#undef BW_USAGE_FEATURE_CASE

// Ignores the name and contributes a bare +1, so that the list entries, placed one after another,
// form a sum.
#define BW_USAGE_FEATURE_ONE(name) +1
// Expands to 0 +1 +1 and so on, which makes 52 for this list; the leading 0 keeps the expression
// valid even if the list were empty. It has to be a compile-time constant because it sizes the
// std::array tables, and it is one more than the highest enumerator.
inline constexpr std::size_t usageFeatureCount = 0 BW_USAGE_FEATURES(BW_USAGE_FEATURE_ONE);
#undef BW_USAGE_FEATURE_ONE

// Every feature, in declaration order.
const std::array<UsageFeature, usageFeatureCount>& allUsageFeatures();

// The feature's name as written in the list, and the inverse of usageFeature(): textFormatPanel
// gives "textFormatPanel", and passing that text back gives the same feature. The argument must be
// a declared enumerator, since it is used as an index without a range check.
QString rawValue(UsageFeature feature);

// The feature whose name is exactly `raw`; nothing for any other text.
std::optional<UsageFeature> usageFeature(const QString& raw);

} // namespace bw
