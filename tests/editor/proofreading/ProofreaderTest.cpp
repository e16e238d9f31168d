/*
 * Drives the proofreader inside an editor fixture with a fake timer and a fake spelling checker,
 * so a test decides when a delay ends and when an answer arrives. Edits and setting changes start
 * the timer, firing it sends the text to the checker, and the answer updates the marks in the
 * engine and the summary read from the controller. Later tests work the spelling panel on top of
 * this: its steps through the issues, its placement, its keys and its end with the document. Each
 * test calls open before using the editor, the timer or the proofreader, which do not exist until
 * then.
 */
#include "EditorFixture.h"
#include "FakeSpelling.h"
#include "PaintCounter.h"
#include "editor/coordinator/EditorController.h"
#include "editor/proofreading/SpellingPanel.h"
#include "engine/DocumentEngine.h"
#include "platform/UserDefaults.h"
#include "settings/TypeSettings.h"
#include "styling/theme/ColorTheme.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace bw {
namespace {

const QString spellingKey = QStringLiteral("spellingEnabled");

struct ProofreaderTest : ::testing::Test {
    // Outlive the editor.
    test::FakeSpelling spelling;
    EditorController controller{[](UsageFeature) {}};
    std::unique_ptr<test::EditorFixture> editor;
    // Owned by the coordinator's side once open has handed it over; this pointer is for firing the
    // timer and reading its delay, and must not be used after the editor is gone.
    test::FakeTimer* timer = nullptr;
    // One entry for each proofreadingChanged signal, with "(none)" for an absent summary, so a
    // test can compare the whole sequence and notice a status that showed only briefly.
    QStringList statuses;

    // The spelling setting is written last, after the signal is connected, so that a status it
    // leads to is recorded. It is written for false as well, so a test does not depend on the
    // value already in the standard defaults.
    void open(const QString& text, bool spellingOn = true)
    {
        EditorInputs inputs;
        inputs.editor = &controller;
        editor = std::make_unique<test::EditorFixture>(text, false, inputs);
        auto owned = std::make_unique<test::FakeTimer>();
        // Taken before the move below, which leaves owned empty.
        timer = owned.get();
        editor->coordinator().startProofreading(spelling, std::move(owned));
        QObject::connect(&controller, &EditorController::proofreadingChanged, [this] {
            statuses << EditorController::summary(controller.proofreading()).value_or(QStringLiteral("(none)"));
        });
        UserDefaults::standard().setBool(spellingOn, spellingKey);
    }
    // The first check after opening, answered.
    void checkOnce()
    {
        timer->fire();
        spelling.answerLast();
    }
    // Dereferences without a check, so it may be called only after open.
    Proofreader& proofreader() const { return *editor->coordinator().proofreader(); }
    // Show Spelling and Grammar from the document's window, on the first word.
    SpellingPanel& showPanel() const
    {
        // The document's window has to be active before the command runs, and the panel before the
        // caller sends keys to the focus widget; hence the two waits.
        QApplication::setActiveWindow(editor->editor.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor->editor.get()));
        editor->select(0);
        editor->view().showGuessPanel();
        SpellingPanel& panel = SpellingPanel::shared();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
        return panel;
    }
    // Cuts the words out of the current text at the ranges the engine holds, so a mark that failed
    // to move with an edit shows up as a wrong word.
    QStringList marked() const
    {
        QStringList words;
        for (const TextRange r : editor->coordinator().engine().spellingMarks().ranges())
            words << editor->text().mid(r.location, r.length);
        return words;
    }
    std::optional<QString> status() const { return EditorController::summary(controller.proofreading()); }
};

TEST_F(ProofreaderTest, ChecksOnlyOnceTypingHasPausedForOneSecond)
{
    open(QStringLiteral("the dog"));
    // Opening schedules its check with the short delay of 100, while each key typed below asks for
    // the full 1000.
    EXPECT_EQ(timer->running, 100);
    checkOnce();
    ASSERT_EQ(spelling.calls.size(), 1u);

    // Offset 7 is the end of the text, so the three keys append to it and the one request after
    // the pause carries "the dog xy".
    editor->select(7);
    for (const QString& key : {QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("y")}) {
        editor->type(key);
        EXPECT_EQ(timer->running, 1000);
        EXPECT_EQ(spelling.calls.size(), 1u);
    }
    timer->fire();
    ASSERT_EQ(spelling.calls.size(), 2u);
    EXPECT_EQ(spelling.calls.back().text, QStringLiteral("the dog xy"));
}

TEST_F(ProofreaderTest, ShowsCheckingOnlyBeforeTheFirstCount)
{
    open(QStringLiteral("the xyzzy dog"));
    checkOnce();
    editor->select(13);
    editor->type(QStringLiteral(" teh"));
    checkOnce();
    editor->type(QStringLiteral(" plugh"));
    checkOnce();
    // "Checking…" comes once: a later check leaves the old count standing until its answer
    // replaces it, so the status goes straight from one count to the next.
    EXPECT_EQ(statuses, (QStringList{"Checking…", "1 issue", "2 issues", "3 issues"}));
    EXPECT_EQ(marked(), (QStringList{"xyzzy", "teh", "plugh"}));
}

TEST_F(ProofreaderTest, SwitchingSpellingOffClearsStatusAndMarksAndOnChecksAgainSoon)
{
    open(QStringLiteral("the xyzzy dog"));
    checkOnce();
    ASSERT_EQ(marked(), QStringList{"xyzzy"});

    UserDefaults::standard().setBool(false, spellingKey);
    // Either switch schedules a run with the short delay instead of the typing pause, and the test
    // fires it before looking at the status and the marks.
    EXPECT_EQ(timer->running, 100);
    timer->fire();
    EXPECT_EQ(status(), std::nullopt);
    EXPECT_TRUE(marked().isEmpty());

    UserDefaults::standard().setBool(true, spellingKey);
    EXPECT_EQ(timer->running, 100);
    checkOnce();
    // Switching off drops the count, which is why "Checking…" shows a second time here although it
    // does not after an edit.
    EXPECT_EQ(statuses, (QStringList{"Checking…", "1 issue", "(none)", "Checking…", "1 issue"}));
    EXPECT_EQ(marked(), QStringList{"xyzzy"});
}

TEST_F(ProofreaderTest, RedrawsTheTextOnlyWhenTheMarksChange)
{
    open(QStringLiteral("the xyzzy dog"));
    checkOnce();
    // A blinking caret would repaint the viewport by itself and spoil the count.
    editor->view().setCaretBlinks(false);
    test::PaintCounter counter(*editor->view().viewport());
    // Uses up the paints still pending from opening before anything is counted.
    QCoreApplication::processEvents();
    // A requested repaint is delivered by the event loop, so the counter is read after the events
    // the step left behind have been processed.
    const auto paintsAfter = [&](const std::function<void()>& step) {
        counter.paints = 0;
        step();
        QCoreApplication::processEvents();
        return counter.paints;
    };

    // The same text gives the same marks, so the answer must not cause a paint.
    EXPECT_EQ(paintsAfter([this] { checkOnce(); }), 0);
    EXPECT_GT(paintsAfter([this] {
        UserDefaults::standard().setBool(false, spellingKey);
        timer->fire();
    }),
        0);
    // Spelling is still off and the mark is already gone, so another run has nothing to change.
    EXPECT_EQ(paintsAfter([this] { timer->fire(); }), 0);
}

TEST_F(ProofreaderTest, DropsResultsForAnOlderTextOrAnOlderRequest)
{
    open(QStringLiteral("the xyzzy dog"));
    checkOnce();
    editor->select(13);
    editor->type(QStringLiteral(" teh"));
    timer->fire();
    editor->type(QStringLiteral(" plugh"));
    // Call 0 was the check after opening; call 1 carries the text ending in "teh". Typing "plugh"
    // has made that text old, so its answer is dropped and the mark and count from call 0 remain.
    spelling.answer(1);
    EXPECT_EQ(marked(), QStringList{"xyzzy"});
    EXPECT_EQ(status(), QStringLiteral("1 issue"));

    timer->fire();
    // Calls 2 and 3 ask about the same text, so comparing texts cannot tell their answers apart:
    // the answer to call 2 must be refused because a newer request exists.
    proofreader().checkNow();
    ASSERT_EQ(spelling.calls.size(), 4u);
    spelling.answer(2);
    EXPECT_EQ(marked(), QStringList{"xyzzy"});
    spelling.answer(3);
    EXPECT_EQ(marked(), (QStringList{"xyzzy", "teh", "plugh"}));
    EXPECT_EQ(status(), QStringLiteral("3 issues"));
}

TEST_F(ProofreaderTest, AnEmptyDocumentHasNoIssuesWithoutAskingTheChecker)
{
    open(QString());
    timer->fire();
    EXPECT_TRUE(spelling.calls.empty());
    // The result is known without a request, so no "Checking…" comes before it.
    EXPECT_EQ(statuses, QStringList{"No issues"});
}

TEST_F(ProofreaderTest, WithoutADictionaryTheStatusStaysAbsentAndNothingIsMarked)
{
    // Set before open, so the dictionary is already absent when proofreading starts.
    spelling.fake.available = false;
    open(QStringLiteral("the xyzzy dog"));
    timer->fire();
    EXPECT_TRUE(spelling.calls.empty());
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_EQ(proofreader().next(0), std::nullopt);
}

TEST_F(ProofreaderTest, GrammarAloneChecksNothing)
{
    open(QStringLiteral("the xyzzy dog"), false);
    UserDefaults::standard().setBool(true, QStringLiteral("grammarEnabled"));
    timer->fire();
    EXPECT_TRUE(spelling.calls.empty());
    EXPECT_EQ(status(), std::nullopt);
}

TEST_F(ProofreaderTest, NextWrapsAroundFromTheMarksAndIsNoneWhenClean)
{
    open(QStringLiteral("xyzzy the `plugh` teh dog"));
    checkOnce();
    // The next issue is the first that starts at or after the given offset. From 0 that is "xyzzy"
    // at 0; from 1 it is "teh" at 18, because "plugh" at 11 is code; from 21, the end of "teh",
    // nothing follows and the search begins again at the top.
    EXPECT_EQ(proofreader().next(0), (TextRange{0, 5}));
    EXPECT_EQ(proofreader().next(1), (TextRange{18, 3}));
    EXPECT_EQ(proofreader().next(21), (TextRange{0, 5}));

    editor->replaceFromOutside(QStringLiteral("the dog"));
    checkOnce();
    EXPECT_EQ(proofreader().next(0), std::nullopt);
}

TEST_F(ProofreaderTest, NextScansTheTextWhenTheMarksAreStale)
{
    open(QStringLiteral("the xyzzy dog `teh`"));
    checkOnce();
    editor->select(0);
    editor->type(QStringLiteral("plugh "));
    // The marks moved with the edit but know nothing of the new word; the code stays skipped.
    EXPECT_EQ(marked(), QStringList{"xyzzy"});
    // "plugh" is found at 0 although it has no mark. The six characters typed moved "xyzzy" from 4
    // to 10, where the search from 6 meets it; after 11 only the "teh" in code is left, so the
    // search wraps to 0.
    EXPECT_EQ(proofreader().next(0), (TextRange{0, 5}));
    EXPECT_EQ(proofreader().next(6), (TextRange{10, 5}));
    EXPECT_EQ(proofreader().next(11), (TextRange{0, 5}));
}

TEST_F(ProofreaderTest, AMarkStaysOnItsWordAfterAnEditBeforeItAndARestyle)
{
    open(QStringLiteral("the dog\n\nxyzzy the dog"));
    checkOnce();
    editor->select(0);
    // The typed prefix turns the first paragraph into a heading, so the restyle has attributes to
    // change, while "xyzzy" sits in a paragraph of its own further down.
    editor->type(QStringLiteral("# A heading "));
    editor->coordinator().restyling().restyle(true);
    EXPECT_EQ(marked(), QStringList{"xyzzy"});
    // Typing inside the word takes its mark away until the next check.
    editor->select(editor->text().indexOf(QStringLiteral("xyzzy")) + 2);
    editor->type(QStringLiteral("z"));
    EXPECT_TRUE(marked().isEmpty());
}

// A restyle that leaves the text as it is changes attributes only: the marks stay on their words
// and agree with the count, however many attributes a long document's pass changes.
TEST_F(ProofreaderTest, MarksStayThroughRestylesOfALongDocument)
{
    QString text;
    // Each paragraph holds one misspelling, "teh", so 2000 paragraphs must give 2000 marks; the
    // markup around it gives the restyles many attributes to change.
    for (int paragraph = 0; paragraph < 2000; ++paragraph)
        text += QStringLiteral("Some *teh* words with **bold**, `code` and [a link](https://example.com).\n\n");
    open(text);
    DocumentEngine& engine = editor->coordinator().engine();
    // Styling a long document goes on in the event loop, so events are processed until the engine
    // reports the end. The limit on turns makes a pass that never finishes fail instead of
    // hanging.
    const auto styleAll = [&] {
        for (int turn = 0; !engine.isFullyStyled() && turn < 1'000'000; ++turn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(engine.isFullyStyled());
    };
    styleAll();
    checkOnce();
    // A copy, because the engine's own list is what the restyles below might change.
    const std::vector<TextRange> marks = engine.spellingMarks().ranges();
    ASSERT_EQ(marks.size(), 2000u);
    ASSERT_EQ(status(), QStringLiteral("2000 issues"));

    TypeSettings largerType;
    largerType.baseSize = 28;
    const struct {
        const char* what;
        std::function<void(EditorInputs&)> change;
    } restyles[] = {
        {"dark theme", [](EditorInputs& in) { in.theme = MarkdownTheme::make(TypeSettings{}, ColorTheme::dark()); }},
        {"amber theme", [](EditorInputs& in) { in.theme = MarkdownTheme::make(TypeSettings{}, ColorTheme::amber()); }},
        {"larger type", [&](EditorInputs& in) { in.theme = MarkdownTheme::make(largerType, ColorTheme::amber()); }},
        {"markup shown", [](EditorInputs& in) { in.showsMarkdown = true; }},
        {"focus highlighting", [](EditorInputs& in) { in.focusHighlighting = true; }},
    };
    for (const auto& restyle : restyles) {
        // A new answer sets the marks afresh, so marks lost in one case are not blamed on the
        // next.
        checkOnce();
        // Starts from the editor's present inputs, so the changes add up: the last two cases run
        // with the larger amber theme still set.
        EditorInputs inputs = editor->editor->inputs();
        restyle.change(inputs);
        editor->editor->setInputs(inputs);
        styleAll();
        const std::vector<TextRange>& shown = engine.spellingMarks().ranges();
        // The count is compared by itself and the lists only as equal or not, so a failure prints
        // a short message rather than 2000 ranges.
        EXPECT_EQ(shown.size(), marks.size()) << restyle.what;
        EXPECT_TRUE(shown == marks) << restyle.what;
        EXPECT_EQ(status(), QStringLiteral("2000 issues")) << restyle.what;
    }
}

TEST_F(ProofreaderTest, TheSpellingPanelStepsThroughIssuesAndChangesIgnoresAndLearns)
{
    open(QStringLiteral("teh dog and xyzzy with plugh"));
    checkOnce();
    SpellingPanel& panel = SpellingPanel::shared();
    // The panel is shared and might already be open; hidden first, it can only be visible below
    // because the command showed it.
    panel.hide();
    editor->select(0);
    editor->view().showGuessPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.word(), QStringLiteral("teh"));
    EXPECT_EQ(editor->view().selectedRange(), (TextRange{0, 3}));
    EXPECT_EQ(panel.suggestionList().count(), 2);
    EXPECT_EQ(panel.replacementField().text(), QStringLiteral("the"));
    EXPECT_EQ(timer->running, 300);
    const QImage grab = panel.grab().toImage();
    EXPECT_TRUE(grab.save(test::outputPath(QStringLiteral("spelling-panel.png"))));

    QTest::mouseClick(&panel.changeButton(), Qt::LeftButton);
    EXPECT_EQ(editor->text(), QStringLiteral("the dog and xyzzy with plugh"));
    // No timer is fired and no answer given between the clicks, so the panel has to find each next
    // issue without waiting for a new check.
    EXPECT_EQ(panel.word(), QStringLiteral("xyzzy"));

    QTest::mouseClick(&panel.ignoreButton(), Qt::LeftButton);
    EXPECT_EQ(panel.word(), QStringLiteral("plugh"));
    QTest::mouseClick(&panel.learnButton(), Qt::LeftButton);
    // "plugh" was the last issue, so the panel is left with an empty word and nothing to change.
    EXPECT_EQ(panel.word(), QString());
    EXPECT_FALSE(panel.changeButton().isEnabled());

    // What was ignored and learned stays accepted when the text is checked again.
    checkOnce();
    EXPECT_EQ(status(), QStringLiteral("No issues"));
    editor->view().checkSpelling();
    EXPECT_EQ(panel.word(), QString());
    // The shared panel would stand over the windows of later tests and take their pointer.
    panel.hide();
}

// Without a window manager nothing else places the panel: it opens beside the document's window,
// on the right where the screen has room, else on the left, else over the window's lower corner,
// never over the window's menus.
TEST_F(ProofreaderTest, TheSpellingPanelOpensBesideItsDocumentWindow)
{
    open(QStringLiteral("teh dog"));
    checkOnce();
    QWidget& window = *editor->editor;
    const QRect screen = window.screen()->availableGeometry();
    enum class Side { right, left, over };
    // The first window stands near the left edge and leaves the room on its right. The second
    // begins 320 before the right edge and is 300 wide, so about 20 remain there and the panel
    // must go left. The third leaves about 20 on either side, too little for the panel, which must
    // then lie over the window.
    const std::pair<QRect, Side> cases[] = {
        {QRect(screen.left() + 20, screen.top() + 40, 300, 400), Side::right},
        {QRect(screen.right() - 320, screen.top() + 40, 300, 400), Side::left},
        {QRect(screen.left() + 20, screen.top() + 40, screen.width() - 40, 400), Side::over},
    };
    for (const auto& [geometry, side] : cases) {
        SCOPED_TRACE(int(side));
        window.setGeometry(geometry);
        // A new panel for each case, so its place is chosen afresh and does not depend on where an
        // earlier one stood.
        SpellingPanel panel;
        panel.showWord(QStringLiteral("teh"), &proofreader());
        const QRect placed = panel.frameGeometry();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(screen.contains(placed));
        // Compared with the expected side instead of merely being true, so in the over case the
        // panel must be neither to the right nor to the left.
        EXPECT_EQ(placed.left() > frame.right(), side == Side::right);
        EXPECT_EQ(placed.right() < frame.left(), side == Side::left);
        // Beside the window the tops line up, over it the bottoms do. QRect::bottom is the last
        // row inside, hence the 1: a frame whose bottom is 439 and a panel 200 high give a top of
        // 240.
        EXPECT_EQ(placed.top(), side == Side::over ? frame.bottom() + 1 - placed.height() : frame.top());
    }
}

TEST_F(ProofreaderTest, EscapeOrCtrlWClosesTheSpellingPanelAndTheKeysGoBackToTheText)
{
    open(QStringLiteral("teh dog"));
    checkOnce();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        SpellingPanel& panel = showPanel();
        ASSERT_TRUE(panel.isVisible());
        // Sent to the widget that has the focus, where a real key press would arrive, so the panel
        // must handle the keys even while one of its fields is focused.
        QTest::keySequence(QApplication::focusWidget(), keys);
        EXPECT_FALSE(panel.isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor->editor.get()));
        EXPECT_EQ(QApplication::focusWidget(), &editor->view());
        EXPECT_EQ(editor->text(), QStringLiteral("teh dog"));
    }
}

TEST_F(ProofreaderTest, ReturnInTheSpellingPanelsReplacementChangesTheWord)
{
    open(QStringLiteral("teh dog"));
    checkOnce();
    SpellingPanel& panel = showPanel();
    ASSERT_EQ(QApplication::focusWidget(), &panel.replacementField());
    // The field already holds a suggestion, so it must open with its text selected; otherwise
    // "tea" would be added to the suggestion instead of replacing it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tea"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(editor->text(), QStringLiteral("tea dog"));
    panel.hide();
}

TEST_F(ProofreaderTest, TheSpellingPanelGoesWithItsDocument)
{
    open(QStringLiteral("teh dog"));
    checkOnce();
    SpellingPanel& panel = showPanel();
    ASSERT_TRUE(panel.isVisible());
    // Closes the document while the panel still shows one of its words. The panel does not belong
    // to the editor, so the reference can still be asked afterwards.
    editor.reset();
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
} // namespace bw
