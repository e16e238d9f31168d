/*
 * Switches the writing helps off and on through WritingHelp::toggle and reads the outcome back
 * from the stored defaults. Switching off stores the keys that were on under
 * "writingHelpRemembered"; switching on reads that list again. Each test gets a fresh fixture, so
 * neither settings nor the count carry over.
 */
#include "editor/coordinator/WritingHelp.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bw {
namespace {

struct WritingHelpTest : ::testing::Test {
    QTemporaryDir folder;
    // Members are built in order, so the folder has to stand before the defaults whose path it
    // gives.
    UserDefaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    int counted = 0;

    void toggle(bool counting = false)
    {
        WritingHelp::toggle(defaults, counting, [this](UsageFeature feature) {
            EXPECT_EQ(feature, UsageFeature::writingHelpToggle);
            ++counted;
        });
    }
    // The keys come in the order of WritingHelp::keys(), whatever order they were remembered in.
    QStringList on() const
    {
        QStringList keys;
        for (const QString& key : WritingHelp::keys())
            if (defaults.boolForKey(key))
                keys << key;
        return keys;
    }
};

TEST_F(WritingHelpTest, OffRemembersWhatWasOnAndOnRestoresIt)
{
    defaults.setBool(true, QStringLiteral("spellingEnabled"));
    EXPECT_TRUE(WritingHelp::isOn(defaults));
    toggle();
    EXPECT_FALSE(WritingHelp::isOn(defaults));
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("writingHelpRemembered")), QVariantList{"spellingEnabled"});
    EXPECT_TRUE(on().isEmpty());
    toggle();
    EXPECT_EQ(on(), QStringList{"spellingEnabled"});

    // One turned off by hand: the rest keep it on, and the next switch-off remembers only them.
    defaults.setBool(true, QStringLiteral("grammarEnabled"));
    defaults.setBool(false, QStringLiteral("spellingEnabled"));
    EXPECT_TRUE(WritingHelp::isOn(defaults));
    toggle();
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("writingHelpRemembered")), QVariantList{"grammarEnabled"});
    toggle();
    EXPECT_EQ(on(), QStringList{"grammarEnabled"});
    // Every toggle here passed counting as false, so the callback never ran.
    EXPECT_EQ(counted, 0);
}

TEST_F(WritingHelpTest, OnWithNothingUsableRememberedTurnsAllFourOn)
{
    // Nothing stored, strings that are no known key ("spelling" lacks its "Enabled"), and values
    // that are not strings.
    const QVariantList remembered[] = {{}, {"fontFamily", "spelling"}, {42, true}};
    for (const QVariantList& list : remembered) {
        // All keys go off first, so that the toggle below switches on.
        for (const QString& key : WritingHelp::keys())
            defaults.setBool(false, key);
        if (list.isEmpty())
            defaults.removeObjectForKey(QStringLiteral("writingHelpRemembered"));
        else
            defaults.setArray(list, QStringLiteral("writingHelpRemembered"));
        toggle(true);
        EXPECT_EQ(on(), WritingHelp::keys()) << list.size();
    }
    EXPECT_EQ(counted, 3);
}

TEST_F(WritingHelpTest, OnRestoresOnlyTheKnownKeysAmongOtherStrings)
{
    defaults.setArray({"autocompleteEnabled", "other", "writingToolsEnabled"}, QStringLiteral("writingHelpRemembered"));
    toggle();
    // "other" is dropped, and the two known keys swap places to follow keys().
    EXPECT_EQ(on(), (QStringList{"writingToolsEnabled", "autocompleteEnabled"}));
}

} // namespace
} // namespace bw
