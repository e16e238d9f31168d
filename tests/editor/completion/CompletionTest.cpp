/*
 * Drives the completion list through a real editor, with keys and clicks, and checks the text, the
 * list and the undo behaviour. Screenplay tests start from one short script whose heading and
 * character names are the source of the words offered. Offers are queued, so after typing that
 * should open the list a test lets pending events run before looking. The wiki tests install a
 * fixed set of names and mostly ask for the offers directly, opening the list only where keys
 * matter.
 */
#include "EditorFixture.h"

#include "document/WikiLinks.h"
#include "editor/completion/CompletionList.h"
#include "editor/completion/CompletionOffers.h"
#include "editor/completion/ScreenplayCompletion.h"
#include "support/TestOutput.h"

#include <QTest>
#include <gtest/gtest.h>

namespace bw {
namespace {

// Ends in a blank line so that what a test types starts a new paragraph. KITCHEN, SAM and SARAH
// below come from here.
const QString script = QStringLiteral("INT. KITCHEN - DAY\n\nSARAH\nHello.\n\nSAM\nHi.\n\n");

// A screenplay editor with the caret at the end of the script.
struct ScreenplayEditor : test::EditorFixture {
    explicit ScreenplayEditor(EditorInputs inputs = {})
        : EditorFixture(script, true, inputs)
    {
        // The fixture is told only the text, so the caret is moved here before any typing.
        select(text().size());
    }

    CompletionList& list() const { return view().completionList(); }
    bool listShown() const { return view().isShowingCompletions(); }
    // Types and lets the queued offers run.
    void typeAndSettle(const QString& keys) const
    {
        type(keys);
        QCoreApplication::processEvents();
    }
    void press(Qt::Key key) const { QTest::keyClick(&view(), key); }
};

TEST(CompletionList, OpensUnderTheCaretWithNothingChosenAndAcceptsAsOneUndoStep)
{
    ScreenplayEditor editor;
    editor.typeAndSettle(QStringLiteral("EXT. KIT"));
    ASSERT_TRUE(editor.listShown());
    // The typed part after "EXT. " is KIT, which begins the place named in the script's heading.
    EXPECT_EQ(editor.list().words(), QStringList{QStringLiteral("KITCHEN")});
    EXPECT_EQ(editor.list().chosenRow(), -1);
    EXPECT_GE(editor.list().geometry().top(), editor.view().caretViewportRect().bottom());
    // The view has to keep the focus, as further typing still goes to the text.
    EXPECT_FALSE(editor.list().hasFocus());

    editor.press(Qt::Key_Down);
    EXPECT_EQ(editor.list().chosenRow(), 0);
    editor.press(Qt::Key_Return);
    EXPECT_FALSE(editor.listShown());
    EXPECT_EQ(editor.text(), script + QStringLiteral("EXT. KITCHEN"));
    EXPECT_EQ(editor.view().selectedRange(), (TextRange{editor.text().size(), 0}));

    // One undo takes back only the accepted ending, KIT to KITCHEN, and leaves the typed letters.
    editor.view().undo();
    EXPECT_EQ(editor.text(), script + QStringLiteral("EXT. KIT"));
    // Runs whatever the undo may have queued; without this the check below could pass before a
    // late offer opened the list.
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor.listShown());
}

TEST(CompletionList, TypingNarrowsAndEscapeKeepsItClosedUntilTheTextChanges)
{
    ScreenplayEditor editor;
    editor.typeAndSettle(QStringLiteral("SA"));
    ASSERT_TRUE(editor.listShown());
    // SARAH comes first in the script, so this also pins the order of the list.
    EXPECT_EQ(editor.list().words(), (QStringList{QStringLiteral("SAM"), QStringLiteral("SARAH")}));

    editor.press(Qt::Key_Down);
    editor.press(Qt::Key_Down);
    EXPECT_EQ(editor.list().chosenRow(), 1);
    editor.press(Qt::Key_Up);
    EXPECT_EQ(editor.list().chosenRow(), 0);

    editor.press(Qt::Key_Escape);
    EXPECT_FALSE(editor.listShown());
    EXPECT_EQ(editor.text(), script + QStringLiteral("SA"));
    // Even asking outright does not reopen the list while the text is the one Escape was pressed
    // on.
    editor.view().showCompletions();
    EXPECT_FALSE(editor.listShown());

    editor.typeAndSettle(QStringLiteral("R"));
    EXPECT_EQ(editor.text(), script + QStringLiteral("SAR"));
    ASSERT_TRUE(editor.listShown());
    EXPECT_EQ(editor.list().words(), QStringList{QStringLiteral("SARAH")});

    // Open, the list follows typing at once.
    editor.type(QStringLiteral("A"));
    EXPECT_EQ(editor.list().words(), QStringList{QStringLiteral("SARAH")});
    // No name begins with SARAX, so the list closes instead of standing empty. No events are run
    // here, unlike when it first opens.
    editor.type(QStringLiteral("X"));
    EXPECT_FALSE(editor.listShown());
}

TEST(CompletionList, ReturnWithNothingChosenIsAnOrdinaryReturn)
{
    ScreenplayEditor editor;
    editor.typeAndSettle(QStringLiteral("SA"));
    ASSERT_TRUE(editor.listShown());
    // Typing may already have put questions on the list; clearing it ties the check below to
    // Return alone.
    editor.handlers->asked.clear();
    editor.press(Qt::Key_Return);
    EXPECT_FALSE(editor.listShown());
    EXPECT_TRUE(editor.handlers->asked.contains(QStringLiteral("screenplayNewline")));
    // Only the beginning is compared, so whatever may follow the line break is left open.
    EXPECT_TRUE(editor.text().startsWith(script + QStringLiteral("SA\n")));
}

TEST(CompletionList, AClickAcceptsTheRow)
{
    ScreenplayEditor editor;
    editor.typeAndSettle(QStringLiteral("SA"));
    ASSERT_TRUE(editor.listShown());
    // Row 0 is SAM and row 1 SARAH. Clicking the second one shows that the row under the mouse is
    // taken, without choosing it by key first.
    QListWidgetItem* sarah = editor.list().item(1);
    QTest::mouseClick(editor.list().viewport(), Qt::LeftButton, {}, editor.list().visualItemRect(sarah).center());
    EXPECT_FALSE(editor.listShown());
    EXPECT_EQ(editor.text(), script + QStringLiteral("SARAH"));
}

TEST(CompletionList, NotOfferedWhileAllMarkupIsShown)
{
    EditorInputs inputs;
    inputs.showsMarkdown = true;
    ScreenplayEditor editor(inputs);
    editor.typeAndSettle(QStringLiteral("SA"));
    EXPECT_FALSE(editor.listShown());
}

TEST(CompletionList, LeavesAPictureOverAScreenplay)
{
    ScreenplayEditor editor;
    // Keeps the picture from depending on the moment in the blink at which it is taken.
    editor.view().setCaretBlinks(false);
    // After the place and the dash the times of day are offered, in full because nothing of one
    // has been typed yet.
    editor.typeAndSettle(QStringLiteral("EXT. KITCHEN - "));
    ASSERT_TRUE(editor.listShown());
    EXPECT_EQ(editor.list().words(), ScreenplayCompletion::times());
    editor.press(Qt::Key_Down);
    const QImage picture = editor.editor->grab().toImage();
    EXPECT_TRUE(picture.save(test::outputPath(QStringLiteral("completion-list.png"))));
}

// Wiki names in a Markdown document.
struct WikiEditor : test::EditorFixture {
    explicit WikiEditor(const QString& text, bool screenplay = false, EditorInputs inputs = {})
        : EditorFixture(text, screenplay, inputs)
    {
        // The same three names for any document address. Notes is there to show that a name not
        // beginning with the typed letters is left out.
        coordinator().completionOffers().wikiNames = [](const QUrl&) {
            return QStringList{QStringLiteral("Chapter One"), QStringLiteral("Chapter Two"), QStringLiteral("Notes")};
        };
    }

    // What the list shows for the name being typed up to the caret.
    QStringList offered(qsizetype caret) const
    {
        // Skips the list and asks for the words directly, so a caret inside a closed link can be
        // tried without showing the markup. No name being typed means no words.
        const auto partial = WikiLinks::partial(text(), caret);
        return partial ? coordinator().completionOffers().completions(*partial).words : QStringList();
    }
};

TEST(WikiNameCompletion, ClosesTheLinkOnlyWhenItIsOpen)
{
    // An unclosed link gets its brackets from the chosen name. Where the link already ends in
    // brackets, even after a bar or a heading part, the name comes alone so they are not doubled.
    const QStringList closing{QStringLiteral("Chapter One]]"), QStringLiteral("Chapter Two]]")};
    const QStringList alone{QStringLiteral("Chapter One"), QStringLiteral("Chapter Two")};
    struct Case {
        QString text;
        QStringList expected;
    };
    for (const Case& c : {
             Case{QStringLiteral("See [[Ch"), closing},
             Case{QStringLiteral("See [[Ch and more"), closing},
             Case{QStringLiteral("See [[Ch]]"), alone},
             Case{QStringLiteral("See [[Ch|the chapter]]"), alone},
             Case{QStringLiteral("See [[Ch#Start]]"), alone},
             Case{QStringLiteral("See Ch"), {}},
         }) {
        WikiEditor editor(c.text);
        // Offset 8 lies right behind Ch in the texts with a link: four characters of "See ", two
        // brackets and two letters.
        EXPECT_EQ(editor.offered(8), c.expected) << c.text.toStdString();
    }
}

TEST(WikiNameCompletion, ChoosingANameInsideAClosedLinkKeepsItWhole)
{
    // With the markup shown the caret can stand before the link's closing brackets.
    EditorInputs shown;
    shown.showsMarkdown = true;
    WikiEditor editor(QStringLiteral("See [[Cha]] here."), false, shown);
    // Offset 9 is between Cha and the closing brackets. The check that follows makes sure the
    // caret really stayed there, as the rest would otherwise test another place.
    editor.select(9);
    ASSERT_EQ(editor.view().selectedRange(), (TextRange{9, 0}));
    editor.view().showCompletions();
    ASSERT_TRUE(editor.view().isShowingCompletions());
    QTest::keyClick(&editor.view(), Qt::Key_Down);
    // Tab accepts the chosen row just as Return does.
    QTest::keyClick(&editor.view(), Qt::Key_Tab);
    // Only Cha was replaced; the brackets already there are kept and no second pair is added.
    EXPECT_EQ(editor.text(), QStringLiteral("See [[Chapter One]] here."));
}

TEST(WikiNameCompletion, AScreenplayShowsNoWikiList)
{
    WikiEditor editor(QStringLiteral("Rain.\n\nHe reads [[Ch"), true);
    // Checked on the offers first and then in the view, so neither asking directly nor typing on
    // brings up wiki names.
    EXPECT_TRUE(editor.offered(editor.text().size()).isEmpty());
    editor.type(QStringLiteral("a"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor.view().isShowingCompletions());
}

} // namespace
} // namespace bw
