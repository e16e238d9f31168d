/*
 * Checks how the look settings travel between the standard store and a suite store. share() copies
 * one way and adopt() the other, and in both a shared key missing from the source is removed from
 * the target while unrelated keys stay. These tests use two stores in a temporary folder. The last
 * one uses ScopedDefaults instead, because startSharing() takes no stores and finds them itself.
 */
#include "support/QtPrinting.h"
#include "support/ScopedDefaults.h"

#include "platform/UserDefaults.h"
#include "settings/LookSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bw {
namespace {

// Gives an empty array when the file can't be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must be declared first: the stores build their paths from it, and it is removed only
// after they are destroyed.
struct Stores {
    QTemporaryDir folder;
    UserDefaults standard{folder.filePath(QStringLiteral("standard.json"))};
    UserDefaults suite{folder.filePath(QStringLiteral("suite.json"))};
};

TEST(LookSettings, SharesTheScreenTypeKeysAndThemeOnly)
{
    EXPECT_EQ(LookSettings::keys(),
        QStringList({"fontFamily", "baseSize", "lineHeight", "paragraphSpacing", "measure", "bookFormatting", "appTheme"}));

    // suiteBefore is put in place before sharing and suiteAfter is the whole content expected
    // afterwards. In the second case fontFamily exists only in the suite, so it goes, while
    // somethingElse in the third is not a shared key and stays.
    const struct {
        const char* name;
        QVariantMap standard;
        QVariantMap suiteBefore;
        QVariantMap suiteAfter;
    } cases[] = {
        {"copies the seven as they stand",
            {{"fontFamily", "Inter"}, {"baseSize", 18.5}, {"measure", 72.9}, {"appTheme", "amber"}, {"bookFormatting", true}},
            {}, {{"fontFamily", "Inter"}, {"baseSize", 18.5}, {"measure", 72.9}, {"appTheme", "amber"}, {"bookFormatting", true}}},
        {"a key removed from the standard store leaves the suite", {{"appTheme", "dark"}},
            {{"fontFamily", "Inter"}, {"appTheme", "dark"}}, {{"appTheme", "dark"}}},
        {"other settings are neither written nor removed",
            {{"printFontFamily", "Inter"}, {"spellingEnabled", true}, {"lineHeight", 1.5}},
            {{"somethingElse", 3}}, {{"somethingElse", 3}, {"lineHeight", 1.5}}},
    };
    for (const auto& c : cases) {
        Stores stores;
        for (auto it = c.standard.begin(); it != c.standard.end(); ++it)
            stores.standard.setValue(it.value(), it.key());
        for (auto it = c.suiteBefore.begin(); it != c.suiteBefore.end(); ++it)
            stores.suite.setValue(it.value(), it.key());
        LookSettings::share(stores.standard, stores.suite);
        EXPECT_EQ(stores.suite.dictionaryRepresentation(), c.suiteAfter) << c.name;
    }
}

TEST(LookSettings, SharingUnchangedValuesWritesNothing)
{
    Stores stores;
    stores.standard.setString(QStringLiteral("dark"), QStringLiteral("appTheme"));
    LookSettings::share(stores.standard, stores.suite);
    const QByteArray before = contents(stores.suite.filePath());
    // Created after the first share, so that only signals from the second one are counted.
    QSignalSpy changes(&stores.suite, &UserDefaults::changed);

    // Neither write may reach the suite: the theme has the same value as before, and
    // spellingEnabled is not a shared key.
    stores.standard.setString(QStringLiteral("dark"), QStringLiteral("appTheme"));
    stores.standard.setBool(true, QStringLiteral("spellingEnabled"));
    LookSettings::share(stores.standard, stores.suite);

    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(contents(stores.suite.filePath()), before);
}

TEST(LookSettings, AdoptingCopiesTheSuiteAndDropsWhatItLacks)
{
    Stores stores;
    stores.suite.setString(QStringLiteral("amber"), QStringLiteral("appTheme"));
    stores.standard.setString(QStringLiteral("Inter"), QStringLiteral("fontFamily"));
    stores.standard.setBool(true, QStringLiteral("spellingEnabled"));
    LookSettings::adopt(stores.suite, stores.standard);
    EXPECT_EQ(stores.standard.dictionaryRepresentation(),
        QVariantMap({{"appTheme", "amber"}, {"spellingEnabled", true}}));
}

TEST(LookSettings, SharingFollowsTheStandardStoreWithOneObserver)
{
    test::ScopedDefaults defaults;
    UserDefaults& standard = defaults.standard();
    standard.setString(QStringLiteral("Inter"), QStringLiteral("fontFamily"));
    LookSettings::startSharing();
    // A second call must not add another observer. The observer is a child of the standard store,
    // which is how it is counted here by object name.
    LookSettings::startSharing();
    EXPECT_EQ(standard.findChildren<QObject*>(QStringLiteral("LookSettingsObserver")).size(), 1);

    UserDefaults* suite = LookSettings::suite();
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->stringForKey(QStringLiteral("fontFamily")), QStringLiteral("Inter"));
    // No share() follows these two changes, so the observer has to carry both over. It must do so
    // at once, since no event loop runs before the file is read.
    standard.setDouble(24, QStringLiteral("baseSize"));
    standard.removeObjectForKey(QStringLiteral("fontFamily"));

    // Another process reads the suite from its file.
    const UserDefaults reader(suite->filePath());
    EXPECT_EQ(reader.dictionaryRepresentation(), QVariantMap({{"baseSize", 24.0}}));
}

} // namespace
} // namespace bw
