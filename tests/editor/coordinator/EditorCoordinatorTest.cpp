#include "EditorFixture.h"
#include "FakeClient.h"
#include "PaintCounter.h"

#include "canvas/TextCanvas.h"
#include "commands/InlineStyleCommands.h"
#include "corpus/MarkdownCorpus.h"
#include "editor/coordinator/EditorController.h"
#include "editor/view/TextViewScrolling.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "platform/UserDefaults.h"
#include "rendering/ImageStoreDidLoad.h"
#include "settings/TypeSettings.h"
#include "styling/Checkbox.h"
#include "styling/MarkdownStyler.h"
#include "styling/theme/ColorTheme.h"
#include "support/FullStyleComparison.h"
#include "support/SteppingClock.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::EditorFixture;

std::optional<ProposedChange> continueList(const QString& text, TextRange at)
{
    if (!text.startsWith(QStringLiteral("- ")))
        return std::nullopt;
    return ProposedChange::replacing(at, QStringLiteral("\n- "), at.location + 3);
}

std::optional<ProposedChange> completeBox(const QString& text, TextRange at)
{
    if (!text.left(at.location).endsWith(QStringLiteral("- []")))
        return std::nullopt;
    return ProposedChange::replacing({at.location - 2, 2}, QStringLiteral("[ ] "), at.location + 2);
}

// The engine works on the document the window read, parsed once; each write is one change from
// the document before it, so the window follows it without comparing texts.
TEST(EditorCoordinator, TheEngineTakesTheBoundDocumentAndWritesOneChangeAtATime)
{
    EditorFixture f(QStringLiteral("# Title\n\nSome body text"));
    EXPECT_EQ(f.coordinator().engine().document().changeSince(f.binding.bound), TextChange{});
    const MarkdownDocument opened = f.binding.bound;
    f.select(14);
    f.type(QStringLiteral("x"));
    ASSERT_EQ(f.binding.writes, 1);
    const std::optional<TextChange> change = f.binding.bound.changeSince(opened);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->range, (TextRange{14, 1}));
    EXPECT_EQ(change->oldLength, 0);
}

TEST(EditorCoordinator, EachEditUndoesInOneStepRestoringTextAndSelection)
{
    {
        EditorFixture f(QStringLiteral("- one"));
        f.handlers->list = continueList;
        f.select(5);
        QTest::keyClick(&f.view(), Qt::Key_Return);
        EXPECT_EQ(f.text(), QStringLiteral("- one\n- "));
        EXPECT_EQ(f.binding.bound.text(), f.text());
        f.view().undo();
        EXPECT_EQ(f.text(), QStringLiteral("- one"));
        EXPECT_EQ(f.view().selectedRange(), (TextRange{5, 0}));
    }
    {
        // The click keeps the writer's selection and leaves the caret out of the box.
        EditorFixture f(QStringLiteral("- [ ] task\n\nsome words"));
        f.select(14, 4);
        f.coordinator().checkboxClicked(3);
        EXPECT_EQ(f.text(), QStringLiteral("- [x] task\n\nsome words"));
        EXPECT_EQ(f.view().selectedRange(), (TextRange{14, 4}));
        f.view().undo();
        EXPECT_EQ(f.text(), QStringLiteral("- [ ] task\n\nsome words"));
        EXPECT_EQ(f.view().selectedRange(), (TextRange{14, 4}));
    }
    {
        // A mark of two units is cleared whole, and the selection after it moves back with its words.
        EditorFixture f(u"- [🙂] task\n\nsome words"_qs);
        f.select(15, 4);
        f.coordinator().checkboxClicked(3);
        EXPECT_EQ(f.text(), QStringLiteral("- [ ] task\n\nsome words"));
        EXPECT_EQ(f.view().selectedRange(), (TextRange{14, 4}));
    }
    {
        EditorFixture f(QStringLiteral("plain words"));
        f.select(0, 5);
        const int writes = f.binding.writes;
        f.coordinator().commands().applyCommand(ProposedChange::replacing({0, 5}, QStringLiteral("**plain**"), TextRange{2, 5}));
        EXPECT_EQ(f.text(), QStringLiteral("**plain** words"));
        EXPECT_EQ(f.view().selectedRange(), (TextRange{2, 5}));
        EXPECT_GT(f.binding.writes, writes);
        EXPECT_TRUE(f.view().hasFocus());
        f.view().undo();
        EXPECT_EQ(f.text(), QStringLiteral("plain words"));
        EXPECT_EQ(f.view().selectedRange(), (TextRange{0, 5}));
    }
}

TEST(EditorCoordinator, AnEmptyCommandStillRunsTheWholeSequence)
{
    EditorFixture f(QStringLiteral("some words"));
    f.select(2);
    const int writes = f.binding.writes;
    f.coordinator().commands().applyCommand(ProposedChange::replacing({4, 0}, QString(), TextRange{5, 5}));
    EXPECT_EQ(f.text(), QStringLiteral("some words"));
    EXPECT_EQ(f.binding.writes, writes + 1);
    EXPECT_EQ(f.view().selectedRange(), (TextRange{5, 5}));
    EXPECT_FALSE(f.view().canUndo());
}

TEST(EditorCoordinator, TypingPastABoldWordUndoesWithTheTypingAroundIt)
{
    EditorFixture f(QStringLiteral("**b**\n\nend"));
    f.select(3);
    f.type(QStringLiteral(" more"));
    EXPECT_EQ(f.text(), QStringLiteral("**b more**\n\nend"));
    f.view().undo();
    EXPECT_EQ(f.text(), QStringLiteral("**b**\n\nend"));
    EXPECT_EQ(f.view().selectedRange(), (TextRange{3, 0}));
    EXPECT_FALSE(f.view().canUndo());
}

TEST(EditorCoordinator, UndoIsNeverRewritten)
{
    EditorFixture f(QStringLiteral("- [] a"));
    f.handlers->space = completeBox;
    f.select(5);
    QTest::keyClick(&f.view(), Qt::Key_Backspace);
    ASSERT_EQ(f.text(), QStringLiteral("- []a"));
    f.view().undo();
    EXPECT_EQ(f.text(), QStringLiteral("- [] a"));
    EXPECT_FALSE(f.handlers->asked.contains(QStringLiteral("listSpace")));
}

TEST(EditorCoordinator, TheFloorRefusesEditsUndoAndClicksBeforeIt)
{
    EditorInputs inputs;
    inputs.allowsEarlierParagraphs = false;
    inputs.showsMarkdown = true;
    EditorFixture f(QString(), false, inputs);
    QSignalSpy beeps(&f.coordinator(), &EditorCoordinator::beeped);
    QSignalSpy viewBeeps(&f.view(), &MarkdownTextView::beeped);
    f.type(QStringLiteral("one"));
    QTest::keyClick(&f.view(), Qt::Key_Return);
    f.type(QStringLiteral("two"));
    ASSERT_EQ(f.view().editingFloor(), 4);
    f.view().undo();
    EXPECT_EQ(f.text(), QStringLiteral("one\n"));
    f.view().undo();
    EXPECT_EQ(f.text(), QStringLiteral("one\n"));
    EXPECT_EQ(viewBeeps.count(), 1);
    EXPECT_TRUE(f.view().canUndo());
    f.view().redo();
    EXPECT_EQ(f.text(), QStringLiteral("one\ntwo"));

    f.view().setSelectedRange({1, 0});
    EXPECT_EQ(f.view().selectedRange(), (TextRange{4, 0}));
    f.coordinator().commands().applyCommand(ProposedChange::replacing({0, 3}, QStringLiteral("ONE"), TextRange{0, 0}));
    EXPECT_EQ(f.text(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(beeps.count(), 1);
}

TEST(EditorCoordinator, AnOutsideReplacementStartsTheFloorAfreshAtTheTop)
{
    EditorInputs inputs;
    inputs.allowsEarlierParagraphs = false;
    EditorFixture f(QStringLiteral("one\n\ntwo\n\nthree"), false, inputs);
    f.select(12);
    f.view().advanceEditingFloor();
    ASSERT_EQ(f.view().editingFloor(), 10);
    f.replaceFromOutside(QStringLiteral("alpha\n\nbeta"));
    EXPECT_EQ(f.text(), QStringLiteral("alpha\n\nbeta"));
    EXPECT_EQ(f.view().selectedRange(), (TextRange{0, 0}));
    EXPECT_EQ(f.view().editingFloor(), 0);
}

// Another program changed the open file (a sync, an append): the writer's next words go where
// the writer was, not at the top.
TEST(EditorCoordinator, AnOutsideReplacementKeepsTheWritersPlace)
{
    const QString text = QStringLiteral("# Chapter\n\nFirst.\n\nSecond where I am writing\n");
    const qsizetype writing = text.indexOf(QStringLiteral("writing")) + 7;
    struct Case {
        const char* name;
        QString replacement;
        QString typed;
    };
    const Case cases[] = {
        {"appended after", text + QStringLiteral("Appended by sync.\n"),
            QStringLiteral("# Chapter\n\nFirst.\n\nSecond where I am writing on\nAppended by sync.\n")},
        {"inserted before", QStringLiteral("Above.\n\n") + text,
            QStringLiteral("Above.\n\n# Chapter\n\nFirst.\n\nSecond where I am writing on\n")},
        {"the writer's line rewritten", QStringLiteral("# Chapter\n\nFirst.\n\nSecond, done elsewhere\n"),
            QStringLiteral("# Chapter\n\nFirst.\n\nSecond, done elsewhere on\n")},
        {"all of it replaced", QStringLiteral("Other"), QStringLiteral(" onOther")},
    };
    for (const Case& c : cases) {
        EditorFixture f(text);
        f.select(writing);
        f.replaceFromOutside(c.replacement);
        f.type(QStringLiteral(" on"));
        EXPECT_EQ(f.text(), c.typed) << c.name;
    }
}

// A text opened or reloaded with its caret at the top, where a heading's or a quote's mark is
// hidden: the first words typed go into that line, after the mark the writer cannot see.
TEST(EditorCoordinator, TheFirstWordsTypedAtTheTopGoAfterTheHiddenLineMark)
{
    struct Case {
        QString text;
        QString typed;
    };
    const Case cases[] = {
        {QStringLiteral("# Title\n\nText.\n"), QStringLiteral("# ZTitle\n\nText.\n")},
        {QStringLiteral("> Quoted\n\nText.\n"), QStringLiteral("> ZQuoted\n\nText.\n")},
        {QStringLiteral("Plain\n"), QStringLiteral("ZPlain\n")},
    };
    for (const Case& c : cases) {
        EditorFixture opened(c.text);
        opened.type(QStringLiteral("Z"));
        EXPECT_EQ(opened.text(), c.typed) << "opened " << c.text.toStdString();

        EditorFixture reloaded(QStringLiteral("Other words\n"));
        reloaded.replaceFromOutside(c.text);
        reloaded.type(QStringLiteral("Z"));
        EXPECT_EQ(reloaded.text(), c.typed) << "reloaded " << c.text.toStdString();
    }
}

// A chapter cut whole and pasted where the caret rests at another chapter's heading goes in front
// of that heading, and both headings stay headings.
TEST(EditorCoordinator, AChapterPastedAtAHeadingGoesBeforeItsMark)
{
    EditorFixture f(QStringLiteral("# One\n\nFirst.\n\n# Two\n\nSecond.\n\n# Three\n"));
    f.select(15, 16);
    f.view().cut();
    ASSERT_EQ(f.text(), QStringLiteral("# One\n\nFirst.\n\n# Three\n"));
    f.select(2);
    f.view().paste();
    EXPECT_EQ(f.text(), QStringLiteral("# Two\n\nSecond.\n\n# One\n\nFirst.\n\n# Three\n"));
    EXPECT_EQ(f.view().selectedRange(), (TextRange{18, 0}));
    f.view().undo();
    EXPECT_EQ(f.text(), QStringLiteral("# One\n\nFirst.\n\n# Three\n"));
}

TEST(EditorCoordinator, EditsThatNoLongerFitTheTextAreRefused)
{
    EditorFixture f(QStringLiteral("a \U0001F600 b"));
    QSignalSpy beeps(&f.coordinator(), &EditorCoordinator::beeped);
    const ProposedChange edits[] = {
        ProposedChange::replacing({4, 10}, QStringLiteral("x"), 5),
        ProposedChange::replacing({3, 1}, QStringLiteral("x"), 4),
        ProposedChange::replacing({0, 3}, QStringLiteral("x"), 1),
    };
    for (const ProposedChange& edit : edits)
        f.coordinator().commands().applyCommand(edit);
    EXPECT_EQ(f.text(), QStringLiteral("a \U0001F600 b"));
    EXPECT_EQ(beeps.count(), 3);
    EXPECT_FALSE(f.view().canUndo());
}

TEST(EditorCoordinator, AnOutsideReplacementTakesOverAtOnce)
{
    EditorFixture f(QStringLiteral("**b**\n\nend"));
    f.select(3);
    f.type(QStringLiteral(" "));
    ASSERT_TRUE(f.coordinator().typing().pending());
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(&f.view(), &composing);
    ASSERT_TRUE(f.view().hasMarkedText());

    f.replaceFromOutside(QStringLiteral("new text here"));
    EXPECT_FALSE(f.view().hasMarkedText());
    EXPECT_EQ(f.text(), QStringLiteral("new text here"));
    EXPECT_FALSE(f.view().canUndo());
    EXPECT_FALSE(f.coordinator().typing().pending());

    f.select(3);
    f.type(QStringLiteral("x"));
    EXPECT_EQ(f.text(), QStringLiteral("newx text here"));
    EXPECT_EQ(f.binding.bound.text(), f.text());
}

TEST(EditorCoordinator, ACommandEndsACompositionAndReachesTheDocumentBeforeTheNextInputs)
{
    const struct {
        const char* name;
        std::function<void(EditorController&, EditorCoordinator&)> command;
    } cases[] = {
        {"a menu command", [](EditorController& c, EditorCoordinator&) { c.toggle(MarkdownCommands::InlineStyle::bold); }},
        {"an edit made by the editor", [](EditorController&, EditorCoordinator& c) {
             c.commands().applyCommand(ProposedChange::replacing({4, 3}, QStringLiteral("**def**"), TextRange{6, 3}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorController controller{[](UsageFeature) {}};
        EditorInputs inputs;
        inputs.editor = &controller;
        EditorFixture f(QStringLiteral("abc def"), false, inputs);
        f.select(4, 3);
        QInputMethodEvent composing(QStringLiteral("ni"), {});
        QCoreApplication::sendEvent(&f.view(), &composing);
        ASSERT_TRUE(f.view().hasMarkedText());

        c.command(controller, f.coordinator());
        EXPECT_FALSE(f.view().hasMarkedText());
        EXPECT_EQ(f.text(), QStringLiteral("abc **def**"));
        EXPECT_EQ(f.binding.bound.text(), f.text());

        // A theme, sprint or toggle change pushes the inputs again.
        f.editor->setInputs(f.editor->inputs());
        EXPECT_EQ(f.text(), QStringLiteral("abc **def**"));
        ASSERT_TRUE(f.view().canUndo());
        f.view().undo();
        EXPECT_EQ(f.text(), QStringLiteral("abc def"));
        EXPECT_EQ(f.binding.bound.text(), f.text());
    }
}

TEST(EditorCoordinator, ARestyleKeepsTheSelectionAndTheScroll)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Paragraph %1 with **bold** words.\n\n").arg(i);
    EditorFixture f(text);
    f.select(3000, 12);
    f.view().setScrollY(2000);
    const qreal scroll = f.view().scrollY();
    f.coordinator().restyling().restyle(true);
    EXPECT_EQ(f.view().selectedRange(), (TextRange{3000, 12}));
    EXPECT_EQ(f.view().scrollY(), scroll);
}

TEST(EditorCoordinator, ARestyleRedrawsOnlyWhenWhatIsDrawnOverTheTextChanged)
{
    EditorFixture f(QStringLiteral("words\n\n---\n\nmore"));
    // A blink would paint whenever a loaded machine lets its timer fire in between.
    f.view().setCaretBlinks(false);
    test::PaintCounter counter(*f.view().viewport());
    QCoreApplication::processEvents();
    counter.paints = 0;
    f.coordinator().restyling().restyle(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    ASSERT_EQ(f.view().canvas().thematicBreakRanges.size(), 1u);
    f.coordinator().commands().applyCommand(ProposedChange::replacing({7, 3}, QStringLiteral("x"), 7));
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_TRUE(f.view().canvas().thematicBreakRanges.empty());
}

// The canvas moves what is drawn over the text along with a key instead of copying it afresh: after
// each key it holds what the engine's styling places, wherever the key lands.
TEST(EditorCoordinator, PlacementsFollowEveryKeyAsTheStylingPlacesThem)
{
    struct Case {
        const char* name;
        qsizetype at;
        QString keys;
    };
    const QString text = QStringLiteral("- [ ] task\n\nwords\n\n---\n\n```\ncode\n```\n\n- [x] done\n\nend");
    const Case cases[] = {
        {"before every placement", 0, QStringLiteral("ab")},
        {"inside a task's words", 8, QStringLiteral("xy")},
        {"between two placements", 15, QStringLiteral("more ")},
        {"inside the code block", 29, QStringLiteral("z")},
        {"a new rule typed", 14, QStringLiteral("\n***\n")},
        {"after every placement", text.size(), QStringLiteral(" tail")},
    };
    for (const Case& c : cases) {
        EditorFixture f(text);
        f.select(c.at);
        for (const QChar key : c.keys) {
            if (key == u'\n')
                QTest::keyClick(&f.view(), Qt::Key_Return);
            else
                f.type(QString(key));
            const StylingResult& result = f.coordinator().engine().result();
            const TextCanvas& canvas = f.view().canvas();
            ASSERT_EQ(canvas.checkboxHitRanges, hitRanges(result.checkboxes)) << c.name;
            ASSERT_EQ(canvas.thematicBreakRanges, result.thematicBreaks) << c.name;
            ASSERT_EQ(canvas.codeBlockRanges, result.codeBlockBackgrounds) << c.name;
        }
        EXPECT_FALSE(f.view().canvas().checkboxHitRanges.empty()) << c.name;
    }
}

// A change is decided, made and shown without the view asking about the selection after it; only
// the writer's own caret moves are put to the client.
TEST(EditorCoordinator, OnlyTheWritersCaretMovesAskTheClientToPlaceTheSelection)
{
    EditorFixture f(QStringLiteral("**bold** words"));
    test::FakeClient client(&f.coordinator());
    f.view().setClient(&client);
    int asked = 0;
    client.onSelection = [&] { ++asked; };
    f.select(14);
    EXPECT_EQ(asked, 1);
    f.type(QStringLiteral("x"));
    QTest::keyClick(&f.view(), Qt::Key_Backspace);
    f.view().undo();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.text(), QStringLiteral("**bold** wordsx"));
    QTest::keyClick(&f.view(), Qt::Key_Left);
    EXPECT_EQ(asked, 2);
    f.view().setClient(&f.coordinator());
}

TEST(EditorCoordinator, PicturesThatArriveTogetherMakeOneRestyle)
{
    EditorFixture f(QStringLiteral("words and more words"));
    QSignalSpy restyles(&f.coordinator().restyling(), &RestyleScheduler::restyled);
    ImageStoreDidLoad::center().posted(QUrl());
    ImageStoreDidLoad::center().posted(QUrl());
    ImageStoreDidLoad::center().posted(QUrl());
    QCoreApplication::processEvents();
    EXPECT_EQ(restyles.count(), 1);

    // One that arrives while the editor writes the document is styled after it.
    f.binding.onWrite = [] { ImageStoreDidLoad::center().posted(QUrl()); };
    f.select(5);
    f.type(QStringLiteral("x"));
    EXPECT_EQ(restyles.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(restyles.count(), 2);
}

// A red picture of the size saved in the folder; its path, or nothing when it could not be saved.
QString savedPicture(const QTemporaryDir& folder, QSize size)
{
    const QString path = folder.filePath(QStringLiteral("p.png"));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image.save(path) ? path : QString();
}

TEST(EditorCoordinator, AWidthChangeRestylesOnceSettledOnlyWhatDependsOnIt)
{
    struct Case {
        const char* name;
        QString text;
        bool screenplay;
        bool restyled;
    };
    QTemporaryDir folder;
    const QString picture = savedPicture(folder, {40, 20});
    ASSERT_FALSE(picture.isEmpty());
    const Case cases[] = {
        {"an inline picture", QStringLiteral("Look ![p](%1) here.").arg(picture), false, true},
        {"a screenplay", QStringLiteral("INT. HOUSE - DAY\n\nShe waits.\n"), true, true},
        {"plain text", QStringLiteral("Just some words."), false, false},
    };
    for (const Case& c : cases) {
        EditorFixture f(c.text, c.screenplay);
        const std::optional<qreal> before = f.coordinator().styler().columnWidth;
        for (int width = 690; width >= 600; width -= 30)
            f.editor->resize(width, 500);
        QCoreApplication::processEvents();
        ASSERT_TRUE(f.coordinator().restyling().isSettlingWidth()) << c.name;
        EXPECT_EQ(f.coordinator().styler().columnWidth, before) << c.name << ": restyled before the width settled";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.coordinator().restyling().isSettlingWidth(); }, 10000)) << c.name;
        const std::optional<qreal> after = f.coordinator().styler().columnWidth;
        EXPECT_EQ(after != before, c.restyled) << c.name;
        if (c.restyled) {
            EXPECT_EQ(after, f.view().columnWidth()) << c.name;
        }
    }
}

// A new width restyles only what is fitted to the column, not the whole text again while the
// writer may be typing.
TEST(EditorCoordinator, ANewWidthRefitsOnlyWhatIsFittedToTheColumn)
{
    QTemporaryDir folder;
    const QString picture = savedPicture(folder, {800, 200});
    ASSERT_FALSE(picture.isEmpty());
    QString text = QStringLiteral("![p](%1)\n\n").arg(picture);
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("Paragraph %1 with **bold** words.\n\n").arg(i);
    EditorFixture f(text);
    const DocumentEngine& engine = f.coordinator().engine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.result().images.empty() && engine.isFullyStyled(); }, 20000));

    f.editor->resize(340, 500);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.coordinator().restyling().isSettlingWidth());
    f.coordinator().restyling().settleWidth();
    const qreal column = f.view().columnWidth();
    EXPECT_EQ(f.coordinator().styler().columnWidth, column);
    EXPECT_TRUE(engine.isFullyStyled());
    ASSERT_EQ(engine.result().images.size(), 1u);
    EXPECT_LE(engine.result().images.front().size.width(), column);
    EXPECT_EQ(test::differenceFromFullStyle(engine), QString());
}

// Typing before front matter makes it text: its background goes, and the repaint reaches over the
// padding the background stood above its first line, which no placement holds any more.
TEST(EditorCoordinator, AnEditThatTakesABackgroundAwayRepaintsWhereItStood)
{
    EditorFixture f(QStringLiteral("---\ntitle: Notes\n---\n\nSome words.\n"));
    const TextCanvas& canvas = f.view().canvas();
    ASSERT_FALSE(canvas.codeBlockRanges.empty());
    const QRectF firstLine = f.view().viewportRect(canvas.lineRect(0));
    const QPoint aboveIt(int(firstLine.center().x()), int(std::floor(firstLine.top() - canvas.containerReach() + 1)));

    test::PaintCounter painted(*f.view().viewport());
    f.select(0);
    QCoreApplication::processEvents();
    painted.region = QRegion();
    f.type(QStringLiteral("Hi "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.region.isEmpty(); }, 5000));
    EXPECT_TRUE(canvas.codeBlockRanges.empty());
    EXPECT_TRUE(painted.region.contains(aboveIt)) << aboveIt.y();
}

// A long document opens with what the view shows styled; the rest follows a slice at a time
// while the editor is idle, what the writer scrolls to first, and ends as one full pass would.
TEST(EditorCoordinator, ALongDocumentIsStyledInSlicesWhatIsShownFirst)
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("Paragraph %1 with **bold** words.\n\n").arg(i);
    EditorFixture f(text);
    const DocumentEngine& engine = f.coordinator().engine();
    const auto hidden = [&](qsizetype location) {
        const auto& ranges = engine.result().hiddenRanges;
        return std::find(ranges.begin(), ranges.end(), TextRange{location, 2}) != ranges.end();
    };
    const qsizetype last = text.lastIndexOf(QStringLiteral("**bold**"));
    EXPECT_TRUE(hidden(text.indexOf(QStringLiteral("**bold**"))));
    ASSERT_FALSE(engine.isFullyStyled());
    ASSERT_FALSE(hidden(last));

    f.view().scrollRangeToVisible({text.size(), 0});
    f.coordinator().restyling().styleSlice(0);
    EXPECT_TRUE(hidden(last));
    EXPECT_FALSE(engine.isFullyStyled());

    for (int turn = 0; !engine.isFullyStyled() && turn < 100000; ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(engine.isFullyStyled());
    EXPECT_EQ(test::differenceFromFullStyle(engine), QString());
    // The pass let go of the map of hidden markup; it is made again before the writer's first key
    // asks for it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine.isMapCurrent());
}

// Swallows a widget's paints.
class PaintHold final : public QObject {
public:
    explicit PaintHold(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Paint; }
};

// Between a window's showing and its first paint, the rest of an opening pass waits, so that the
// words styled already reach the screen first; a view shown but never painted holds it only a
// while, and the pass then ends as one full pass would.
TEST(EditorCoordinator, TheRestOfAnOpeningPassWaitsForTheFirstPaint)
{
    QTemporaryDir defaults;
    UserDefaults::setStorageDirectory(defaults.path());
    test::TestStyler styler;
    test::FakeBinding binding;
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("Paragraph %1 with **bold** words.\n\n").arg(i);
    binding.bound = MarkdownDocument(text, false);
    EditorInputs inputs;
    inputs.document = &binding;
    inputs.theme = MarkdownTheme::make(TypeSettings{}, ColorTheme::light());
    MarkdownEditorView editor(inputs, styler.stores.context());
    DocumentEngine& engine = editor.coordinator().engine();
    // A clock that stands still: one idle slice would end the whole pass.
    engine.setSliceClock(test::steppingClock(std::chrono::microseconds(0)));
    // Shown, but its paints held back, as a window's are until the display exposes it.
    PaintHold hold(*editor.textView().viewport());
    editor.resize(700, 500);
    editor.show();
    ASSERT_TRUE(editor.textView().isVisible());
    ASSERT_FALSE(engine.isFullyStyled());

    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }));
    EXPECT_FALSE(engine.isFullyStyled()) << "an idle slice ran before the view's first paint";

    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.isFullyStyled(); }, 20000));
    EXPECT_EQ(test::differenceFromFullStyle(engine), QString());
    UserDefaults::setStorageDirectory(defaults.path() + QStringLiteral("/gone"));
}

// Slices that restyle text off screen, and find what is drawn over it there, leave the screen
// alone; the last one repaints it, and that paint starts the layout of the restyled text.
TEST(EditorCoordinator, SlicesRepaintOnlyWhatTheyRestyleOnScreen)
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("Paragraph %1 with **bold** words.\n\n- [ ] a task\n\n---\n\n");
    EditorFixture f(text);
    f.view().setCaretBlinks(false);
    // The test styles the slices itself; the idle ones would add turns of their own.
    f.coordinator().restyling().setSliceInterval(24 * 3600 * 1000);
    const DocumentEngine& engine = f.coordinator().engine();
    test::PaintCounter counter(*f.view().viewport());
    f.coordinator().restyling().styleSlice(0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(engine.isFullyStyled());

    counter.paints = 0;
    int turns = 0;
    for (; !engine.isFullyStyled() && turns < 100000; ++turns) {
        f.coordinator().restyling().styleSlice(0);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(engine.isFullyStyled());
    ASSERT_GT(turns, 3);
    const int duringPass = counter.paints;
    QCoreApplication::processEvents();
    EXPECT_LE(duringPass, 1);
    EXPECT_GE(counter.paints, 1) << "the end of the pass was not painted";
    const TextLayout& layout = f.view().canvas().layout();
    for (int turn = 0; !layout.isFullyLaidOut() && turn < 1'000'000; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(layout.isFullyLaidOut());
}

// A theme change on a long document restyles what the view shows at once and hands the rest to
// the idle slices: the event loop runs before the pass ends, each block keeps its old colours until
// its turn, and the end is what one full pass gives. The layout of the text off screen waits for the
// pass, which would lay it out a second time, and follows once it ends.
TEST(EditorCoordinator, AThemeChangeOnALongDocumentGoesOnInSlices)
{
    EditorFixture f(MarkdownCorpus::generated(1'000'000));
    const DocumentEngine& engine = f.coordinator().engine();
    const auto styleAll = [&] {
        for (int turn = 0; !engine.isFullyStyled() && turn < 1'000'000; ++turn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(engine.isFullyStyled());
    };
    styleAll();
    const auto colourAt = [&](qsizetype index) { return engine.text().attributesAt(index).foregroundColor; };
    const qsizetype shown = f.view().scrolling().anchor().character;
    const qsizetype far = f.text().size() - 2;
    ASSERT_EQ(colourAt(shown), ColorTheme::light().text);
    ASSERT_EQ(colourAt(far), ColorTheme::light().text);

    EditorInputs inputs = f.editor->inputs();
    inputs.theme = MarkdownTheme::make(TypeSettings{}, ColorTheme::dark());
    f.editor->setInputs(inputs);
    EXPECT_FALSE(engine.isFullyStyled());
    EXPECT_EQ(colourAt(shown), ColorTheme::dark().text);
    EXPECT_EQ(colourAt(far), ColorTheme::light().text);

    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    for (int turn = 0; !turned && turn < 100; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(turned);
    EXPECT_FALSE(engine.isFullyStyled()) << "the event loop ran only after the whole pass";

    const TextLayout& layout = f.view().canvas().layout();
    // The screen, restyled at once, is laid out again by its paint.
    f.view().viewport()->repaint();
    const size_t laidOut = layout.laidOutParagraphCount();
    for (int turn = 0; !engine.isFullyStyled() && turn < 1'000'000; ++turn) {
        QCoreApplication::processEvents();
        ASSERT_LE(layout.laidOutParagraphCount(), laidOut) << "laid out ahead of the pass, turn " << turn;
    }
    ASSERT_TRUE(engine.isFullyStyled());
    EXPECT_EQ(colourAt(far), ColorTheme::dark().text);
    EXPECT_EQ(test::differenceFromFullStyle(engine), QString());

    for (int turn = 0; !layout.isFullyLaidOut() && turn < 1'000'000; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(layout.isFullyLaidOut());
}

} // namespace
} // namespace bw
