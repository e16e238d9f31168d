/*
 * Stores settings under their literal key names and reads them back through the code that uses
 * them, so that a key, its type and its default stay in agreement. A table gives the key, a
 * reader, the value expected while nothing is stored, and a value to store. Four small lambdas
 * build readers for the sprint flags, the editor settings and the two sets of type settings, and
 * the other rows bring their own. One loop then takes the rows in turn: open a fresh scope, read
 * the default, store, read again.
 */
#include "AppTestSupport.h"
#include "support/ScopedDefaults.h"

#include "analytics/UsageData.h"
#include "settings/AppTheme.h"
#include "settings/CommentAuthor.h"
#include "settings/EditorSettings.h"
#include "settings/InterfaceKeys.h"
#include "settings/SprintKeys.h"
#include "settings/TypeKeys.h"
#include "settings/TypeSettings.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Every key the settings window edits, read by the reader that uses it: nothing stored gives the
// table's default, and a stored value of the key's type is read as stored.
TEST(SettingsKeys, EachReaderUsesTheDefaultOnlyWhileTheKeyHoldsNothing)
{
    using Reader = std::function<QVariant(const UserDefaults&)>;
    // The key and its fallback are captured by value, because the returned Reader is called long
    // after this lambda has returned.
    const auto flag = [](QLatin1String key, bool whenAbsent) -> Reader {
        return [key, whenAbsent](const UserDefaults& d) { return SprintKeys::flag(d, key, whenAbsent); };
    };
    // Takes a pointer to a member, so a row names only the field it wants. The reader loads the
    // whole EditorSettings and then picks that field out of it.
    const auto editor = [](bool EditorSettings::* field) -> Reader {
        return [field](const UserDefaults& d) { return EditorSettings::read(d).*field; };
    };
    // The auto in the member pointer lets one lambda serve text, double, int and bool fields.
    // stored() is handed only the keys and not the store, so these rows depend on the scope's
    // standard store being the one it reads.
    const auto screen = [](auto TypeSettings::* field) -> Reader {
        return [field](const UserDefaults&) { return QVariant::fromValue(TypeSettings::stored(TypeKeys::screen()).*field); };
    };
    // The same fields through the printing keys. A row such as printBaseSize, 12.0 against 20.0
    // for baseSize, would fail if the two sets shared a key or a default.
    const auto print = [](auto TypeSettings::* field) -> Reader {
        return [field](const UserDefaults&) { return QVariant::fromValue(TypeSettings::stored(TypeKeys::printing()).*field); };
    };
    // In the rows with fixed values, stored differs from whenAbsent, so a reader that ignored its
    // key could not pass both checks. The default author is not a fixed text, so that row works it
    // out with the same call its reader makes.
    const struct {
        const char* key;
        Reader read;
        QVariant whenAbsent;
        QVariant stored;
    } table[] = {
        {"appTheme", [](const UserDefaults& d) { return AppThemes::rawValue(AppThemes::stored(d)); }, "auto", "amber"},
        {"uiFadeoutEnabled", InterfaceKeys::isUiFadeoutOn, true, false},
        {"statisticsEnabled", InterfaceKeys::isStatisticsOn, true, false},
        {"shareUsageData", [](const UserDefaults& d) { return UsageData::isEnabled(d); }, true, false},
        {"writingToolsEnabled", editor(&EditorSettings::writingToolsEnabled), false, true},
        {"spellingEnabled", editor(&EditorSettings::spellingEnabled), false, true},
        {"grammarEnabled", editor(&EditorSettings::grammarEnabled), false, true},
        {"autocompleteEnabled", editor(&EditorSettings::autocompleteEnabled), false, true},
        {"typewriterScrollingEnabled", InterfaceKeys::isTypewriterScrollingOn, false, true},
        {"focusHighlightingEnabled", InterfaceKeys::isFocusHighlightingOn, false, true},
        {"writingPromptEnabled", editor(&EditorSettings::writingPromptEnabled), true, false},
        {"writingPrompt", [](const UserDefaults& d) { return EditorSettings::read(d).writingPrompt; },
            "Write like nobody's reading.", "Begin."},
        {"commentAuthor", [](const UserDefaults&) { return CommentAuthor::current().value_or(QString()); },
            CommentAuthor::current().value_or(QString()), "Grace"},
        {"offlineWarn", [](const UserDefaults& d) { return SprintKeys::warns(d, SprintKeys::offlineWarn); }, true, false},
        {"sprintMinutes", [](const UserDefaults& d) { return SprintKeys::sprintMinutes(d); }, 25, 45},
        {"sprintWarn", [](const UserDefaults& d) { return SprintKeys::warns(d, SprintKeys::warn); }, true, false},
        {"sprintTypewriterScrolling", flag(SprintKeys::typewriterScrolling, SprintKeys::typewriterScrollingWhenAbsent),
            true, false},
        {"sprintFocusHighlighting", flag(SprintKeys::focusHighlighting, SprintKeys::focusHighlightingWhenAbsent), true,
            false},
        {"sprintOffline", flag(SprintKeys::offline, SprintKeys::offlineWhenAbsent), false, true},
        {"sprintFullScreen", flag(SprintKeys::fullScreen, SprintKeys::fullScreenWhenAbsent), true, false},
        {"sprintWritingAssistance", flag(SprintKeys::writingAssistance, SprintKeys::writingAssistanceWhenAbsent), false,
            true},
        {"sprintStatistics", flag(SprintKeys::statistics, SprintKeys::statisticsWhenAbsent), false, true},
        {"sprintToolbar", flag(SprintKeys::toolbar, false), false, true},
        {"sprintScrolling", flag(SprintKeys::scrolling, false), false, true},
        {"sprintPaste", flag(SprintKeys::paste, false), false, true},
        {"sprintEarlierParagraphs", flag(SprintKeys::earlierParagraphs, false), false, true},
        {"fontFamily", screen(&TypeSettings::fontFamily), "Gelasio", "Inter"},
        {"baseSize", screen(&TypeSettings::baseSize), 20.0, 14.0},
        {"lineHeight", screen(&TypeSettings::lineHeight), 1.15, 1.5},
        {"paragraphSpacing", screen(&TypeSettings::paragraphSpacing), 0.0, -0.5},
        {"measure", screen(&TypeSettings::measure), 65, 72},
        {"bookFormatting", screen(&TypeSettings::bookFormatting), false, true},
        {"printFontFamily", print(&TypeSettings::fontFamily), "Gelasio", "IBM Plex Mono"},
        {"printBaseSize", print(&TypeSettings::baseSize), 12.0, 14.0},
        {"printLineHeight", print(&TypeSettings::lineHeight), 1.0, 1.5},
        {"printParagraphSpacing", print(&TypeSettings::paragraphSpacing), 0.0, 0.5},
        {"printMeasure", print(&TypeSettings::measure), 80, 72},
        {"printBookFormatting", print(&TypeSettings::bookFormatting), false, true},
    };
    // A new row belongs in the table if its reader needs nothing but this one key; the loop sets
    // no other key before it reads.
    for (const auto& row : table) {
        // The scope is opened inside the loop, so nothing stored for one row is present when the
        // next row reads its default.
        test::ScopedDefaults scoped;
        UserDefaults& defaults = scoped.standard();
        // This read has to come before setValue(), as it is the only moment at which the key holds
        // nothing.
        EXPECT_EQ(row.read(defaults), row.whenAbsent) << row.key;
        // Written under the literal name rather than the reader's constant. If the constant were
        // changed, the reader would look elsewhere, return the default, and fail the check below.
        defaults.setValue(row.stored, QString::fromLatin1(row.key));
        // Both sides are QVariants, so the row's own type decides what is compared: 45 for
        // sprintMinutes as a number, "amber" for appTheme as text.
        EXPECT_EQ(row.read(defaults), row.stored) << row.key;
    }
}

} // namespace
} // namespace bw
