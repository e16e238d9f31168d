/*
 * Tests the spelling menu and the paste command: their titles and keys, when they are enabled, and
 * how they reach the text view. The toggles and the settings store are tied both ways, so a test
 * writes a key and reads the action, or triggers the action and reads the key. Uses of writing
 * help arrive through the callback given to the commands, and the last test replaces a hook of the
 * view to see whether commands get there from the focused widget.
 */
#include "editor/actions/PasteCommands.h"
#include "editor/coordinator/WritingHelp.h"
#include "editor/proofreading/SpellingCommands.h"
#include "editor/view/MarkdownTextView.h"
#include "platform/UserDefaults.h"
#include "support/StandaloneEngine.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace bw {
namespace {

struct SpellingCommandsTest : ::testing::Test {
    // Declared first, so the folder exists before the defaults file in it is used and is removed
    // after the defaults are gone.
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    // Declared before the commands, whose callback writes to it, so it outlives them.
    std::vector<UsageFeature> counted;
    SpellingCommands commands{defaults, [this](UsageFeature f) { counted.push_back(f); }};
    PasteCommands paste;
};

TEST_F(SpellingCommandsTest, OffersTheItemsWithTheirKeys)
{
    EXPECT_EQ(commands.submenu().title(), QStringLiteral("Spelling and Grammar"));
    QStringList items;
    // Text and shortcut are joined by a space, so an item without a shortcut ends in one, as the
    // last three below do.
    for (const QAction* action : commands.submenu().actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text() + " " + action->shortcut().toString());
    EXPECT_EQ(items,
        (QStringList{"Show Spelling and Grammar Ctrl+Shift+;", "Check Document Now Ctrl+;", "-",
            "Check Spelling While Typing ", "Check Grammar With Spelling ", "Correct Spelling Automatically "}));
    EXPECT_EQ(commands.menuActions(), (QList<QAction*>{commands.submenu().menuAction(), &commands.writingHelp()}));
    EXPECT_EQ(commands.writingHelp().shortcut().toString(), QStringLiteral("Ctrl+Alt+;"));
    EXPECT_EQ(paste.pasteAndMatchStyle().text(), QStringLiteral("Paste and Match Style"));
    EXPECT_EQ(paste.pasteAndMatchStyle().shortcut().toString(), QStringLiteral("Ctrl+Alt+Shift+V"));
}

TEST_F(SpellingCommandsTest, TogglesFollowTheSettingsBothWays)
{
    EXPECT_FALSE(commands.writingHelp().isChecked());
    // Writing help shows as on when either key is set: here with grammar alone, further down with
    // writing tools alone.
    defaults.setBool(true, QStringLiteral("grammarEnabled"));
    EXPECT_TRUE(commands.checkGrammar().isChecked());
    EXPECT_TRUE(commands.writingHelp().isChecked());
    defaults.setBool(true, QStringLiteral("writingToolsEnabled"));
    defaults.setBool(false, QStringLiteral("grammarEnabled"));
    EXPECT_FALSE(commands.checkGrammar().isChecked());
    EXPECT_TRUE(commands.writingHelp().isChecked());

    commands.checkWhileTyping().trigger();
    commands.correctAutomatically().trigger();
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("spellingEnabled")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("autocompleteEnabled")));
    // The second trigger must write false again, so the action toggles the setting rather than
    // just setting it.
    commands.checkWhileTyping().trigger();
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("spellingEnabled")));
}

TEST_F(SpellingCommandsTest, ASprintWithoutAssistanceDisablesSpellingButNotPaste)
{
    defaults.setBool(true, QStringLiteral("sprintActive"));
    EXPECT_FALSE(commands.submenu().menuAction()->isEnabled());
    EXPECT_FALSE(commands.checkDocument().isEnabled());
    EXPECT_FALSE(commands.writingHelp().isEnabled());
    EXPECT_TRUE(paste.pasteAndMatchStyle().isEnabled());

    // The sprint is still active; this key alone gives the commands back, and the existing actions
    // follow it.
    defaults.setBool(true, QStringLiteral("sprintWritingAssistance"));
    EXPECT_TRUE(commands.submenu().menuAction()->isEnabled());
    EXPECT_TRUE(commands.checkDocument().isEnabled());
    EXPECT_TRUE(commands.writingHelp().isEnabled());
}

TEST_F(SpellingCommandsTest, OnlyTheMenuCountsWritingHelp)
{
    commands.writingHelp().trigger();
    EXPECT_TRUE(WritingHelp::isOn(defaults));
    EXPECT_TRUE(commands.writingHelp().isChecked());
    // Toggled outside the menu, with false as the second argument, the same callback is not
    // called: the setting changes three times but counted ends with two entries.
    WritingHelp::toggle(defaults, false, [this](UsageFeature f) { counted.push_back(f); });
    EXPECT_FALSE(commands.writingHelp().isChecked());
    commands.writingHelp().trigger();
    EXPECT_EQ(counted, (std::vector<UsageFeature>{UsageFeature::writingHelpToggle, UsageFeature::writingHelpToggle}));
}

TEST_F(SpellingCommandsTest, ActionsReachTheFocusedWidgetOrTheAncestorThatImplementsThem)
{
    test::StandaloneEngine standalone;
    MarkdownTextView view(standalone.engine);
    view.resize(400, 300);
    view.show();
    QApplication::setActiveWindow(&view);
    int checks = 0;
    // Reports no issue; what matters here is how often the commands ask.
    view.nextProofreadingIssue = [&checks](qsizetype) {
        ++checks;
        return std::optional<MarkdownTextView::ProofreadingIssue>{};
    };

    view.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("the dog"));
    paste.pasteAndMatchStyle().trigger();
    EXPECT_EQ(view.text(), QStringLiteral("the dog"));

    // A field inside the view has none of the actions; the view has.
    auto* field = new QLineEdit(&view);
    field->show();
    field->setFocus();
    // With the focus still on the view, the commands would arrive without any ancestor being
    // searched and the test would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), field);
    commands.checkDocument().trigger();
    commands.showSpelling().trigger();
    // Each of the two commands asks the view for an issue once.
    EXPECT_EQ(checks, 2);
}

} // namespace
} // namespace bw
