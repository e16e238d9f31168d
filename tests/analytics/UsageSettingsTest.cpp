/*
 * Checks how the settings store is turned into a flat map of text entries. Each case fills a store
 * of its own, takes a snapshot and compares entries by key. Theme and type settings reach the
 * snapshot through the styling sources, the state of the offline helper and the updater through
 * callbacks, and settings such as the statistics switch straight from the store.
 */
#include "support/StyleSources.h"

#include "analytics/UsageSettings.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace bw {
namespace {

// The folder is declared first because the path of defaults is built from it; being destroyed
// last, it also outlives the store kept in it.
struct Store {
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};

    QMap<QString, QString> snapshot() const { return UsageSettings::snapshot(defaults, test::styleSources(defaults)); }
};

TEST(UsageSettings, EmptySettingsGiveEveryDefault)
{
    Store store;
    const QMap<QString, QString> expected{
        {"setting.theme", "auto"},
        {"setting.font", "Gelasio"},
        {"setting.fontSize", "20"},
        {"setting.lineHeight", "1.15"},
        {"setting.paragraphSpacing", "0"},
        {"setting.measure", "65"},
        {"setting.bookFormatting", "false"},
        {"setting.print.font", "Gelasio"},
        {"setting.print.fontSize", "12"},
        {"setting.print.lineHeight", "1"},
        {"setting.print.paragraphSpacing", "0"},
        {"setting.print.measure", "80"},
        {"setting.print.bookFormatting", "false"},
        {"setting.writingTools", "false"},
        {"setting.spelling", "false"},
        {"setting.grammar", "false"},
        {"setting.autocomplete", "false"},
        {"setting.fadeToolbar", "true"},
        {"setting.typewriterScrolling", "false"},
        {"setting.focusHighlighting", "false"},
        {"setting.statistics", "true"},
        {"setting.writingPrompt", "true"},
        {"setting.writingPromptChanged", "false"},
        {"setting.sprint.minutes", "25"},
        {"setting.sprint.typewriterScrolling", "true"},
        {"setting.sprint.focusHighlighting", "true"},
        {"setting.sprint.offline", "false"},
        {"setting.sprint.statistics", "false"},
        {"setting.sprint.writingAssistance", "false"},
        {"setting.sprint.scrolling", "false"},
        {"setting.sprint.paste", "false"},
        {"setting.sprint.earlierParagraphs", "false"},
        {"setting.sprint.toolbar", "false"},
        {"setting.sprint.fullScreen", "true"},
        {"setting.sprint.warn", "true"},
        {"setting.offline.warn", "true"},
        {"setting.offline.setUp", "false"},
        {"setting.autoUpdate", "false"},
    };
    // Duplicate keys in the list above would collapse in the map, so the size is checked first.
    // Adding a setting changes this number and the 38 in the test without styling sources.
    ASSERT_EQ(expected.size(), 38);
    EXPECT_EQ(store.snapshot(), expected);
}

TEST(UsageSettings, StoredValuesAreReadByTheirType)
{
    struct Case {
        const char* key;
        QVariant value;
        const char* entry;
        const char* reported;
    };
    // A value of the wrong type gives the default, as the text "18" does for baseSize, and so does
    // an unknown theme. Numbers are not held to a range, so 0 minutes is reported as 0. Free text
    // is not passed on: Georgia becomes other, an empty family becomes system, and a prompt shows
    // only whether it differs from the default.
    const Case cases[] = {
        {"fontFamily", QStringLiteral("Georgia"), "setting.font", "other"},
        {"fontFamily", QString(), "setting.font", "system"},
        {"fontFamily", QStringLiteral("IBM Plex Mono"), "setting.font", "IBM Plex Mono"},
        {"fontFamily", 12, "setting.font", "Gelasio"},
        {"printFontFamily", QStringLiteral("Inter"), "setting.print.font", "Inter"},
        {"baseSize", 18.5, "setting.fontSize", "18.5"},
        {"baseSize", QStringLiteral("18"), "setting.fontSize", "20"},
        {"printMeasure", 72, "setting.print.measure", "72"},
        // Whole characters, as the editor reads the measure.
        {"measure", 72.9, "setting.measure", "72"},
        {"lineHeight", 9.5, "setting.lineHeight", "9.5"},
        {"sprintMinutes", 0, "setting.sprint.minutes", "0"},
        {"statisticsEnabled", false, "setting.statistics", "false"},
        {"statisticsEnabled", QStringLiteral("false"), "setting.statistics", "true"},
        {"appTheme", QStringLiteral("amber"), "setting.theme", "amber"},
        {"appTheme", QStringLiteral("sepia"), "setting.theme", "auto"},
        {"writingPrompt", QStringLiteral("Begin anywhere."), "setting.writingPromptChanged", "true"},
        {"writingPrompt", QStringLiteral("Write like nobody's reading."), "setting.writingPromptChanged", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Several cases share a key, so the value is traced as well.
        SCOPED_TRACE(c.value.toString().toStdString());
        Store store;
        store.defaults.setValue(c.value, QLatin1String(c.key));
        EXPECT_EQ(store.snapshot().value(QLatin1String(c.entry)), QLatin1String(c.reported));
    }
}

TEST(UsageSettings, DuringASprintTheOverriddenSettingsComeFromItsSnapshot)
{
    struct Case {
        const char* name;
        QVariant active;
        QVariant snapshot;
        const char* typewriter;
    };
    // The live value is true in each case, so a reported false must come from the sprint's
    // snapshot or, where that lacks the key, from the default. Without an active sprint, or with a
    // snapshot that is no map, the live value counts.
    const Case cases[] = {
        {"sprint keeps the writer's false", true, QVariantMap{{"typewriterScrollingEnabled", false}}, "false"},
        {"snapshot without the key gives the default", true, QVariantMap{{"spellingEnabled", true}}, "false"},
        {"no sprint reads the live value", false, QVariantMap{{"typewriterScrollingEnabled", false}}, "true"},
        {"a snapshot of another type is not used", true, QStringLiteral("x"), "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store store;
        store.defaults.setValue(c.active, QStringLiteral("sprintActive"));
        store.defaults.setValue(c.snapshot, QStringLiteral("sprintSnapshot"));
        store.defaults.setBool(true, QStringLiteral("typewriterScrollingEnabled"));
        store.defaults.setBool(true, QStringLiteral("sprintToolbar"));
        const auto snapshot = store.snapshot();
        EXPECT_EQ(snapshot.value("setting.typewriterScrolling"), QLatin1String(c.typewriter));
        // Settings the sprint does not override always report their live value.
        EXPECT_EQ(snapshot.value("setting.sprint.toolbar"), "true");
    }
}

TEST(UsageSettings, HelperAndUpdaterAreAskedThroughTheirSources)
{
    for (const bool helper : {true, false}) {
        Store store;
        UsageSettings::Sources sources;
        // The two sources give opposite answers, so reading one in place of the other would fail.
        sources.offlineHelperEnabled = [helper] { return helper; };
        sources.checksForUpdatesAutomatically = [helper] { return !helper; };
        const auto snapshot = UsageSettings::snapshot(store.defaults, sources);
        EXPECT_EQ(snapshot.value("setting.offline.setUp"), helper ? "true" : "false");
        EXPECT_EQ(snapshot.value("setting.autoUpdate"), helper ? "false" : "true");
    }
}

TEST(UsageSettings, WithoutTheStylingSourcesThemeAndTypeAreLeftOut)
{
    Store store;
    // A theme is stored to show that it is left out for want of a source, and not because the
    // setting is absent.
    store.defaults.setValue(QStringLiteral("dark"), QStringLiteral("appTheme"));
    const auto snapshot = UsageSettings::snapshot(store.defaults);
    for (const QString& key : snapshot.keys())
        EXPECT_FALSE(key == "setting.theme" || key.contains("font") || key.contains("measure")) << key.toStdString();
    // The 13 are the theme plus six type entries each for screen and print: font, size, line
    // height, paragraph spacing, measure and book formatting. The loop above looks for only some
    // of them, so the count covers the others; 25 remain.
    EXPECT_EQ(snapshot.size(), 38 - 13);
    EXPECT_EQ(snapshot.value("setting.statistics"), "true");
}

} // namespace
} // namespace bw
