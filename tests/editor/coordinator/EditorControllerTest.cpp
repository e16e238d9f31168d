/*
 * Drives the controller between the editor's toolbar state and its text, with a fake host in place
 * of the real editor. Actions go from the controller to the host as edits or requests and are
 * counted as used features, while `refresh` reads the host's text and selection back into
 * properties such as the block style, inline styles and comment action. Loading text into the host
 * does not update those properties, so tests call `refresh` after a load. The pen colour lives in
 * the user defaults and is shared by controllers that use the same ones. The last tests compare
 * the inline styles with those of a parse of the whole text, at random selections.
 */
#include "editor/coordinator/EditorController.h"
#include "ControlledEditor.h"
#include "commands/InlineStyleCommands.h"
#include "commands/StyleSpanFinder.h"
#include "corpus/MarkdownCorpus.h"
#include "document/markdown/FrontMatter.h"
#include "document/markdown/MarkdownParser.h"
#include "platform/UserDefaults.h"
#include "support/MarkedText.h"
#include "support/RealLookingDocuments.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace bw {
namespace {

using MarkdownCommands::BlockStyle;
using MarkdownCommands::InlineStyle;
using MarkdownExtensions::HighlightColour;
using test::FakeCommandHost;
using Proofreading = EditorController::Proofreading;
using CommentAction = EditorController::CommentAction;

using Window = test::ControlledEditor;

TEST(EditorController, ActionsEditCountAndPlaceTheCaret)
{
    using Action = std::function<void(EditorController&)>;
    const struct {
        const char* name;
        // The ‸ marks a caret and ⟦ ⟧ a selection, here and in `after`, so one comparison covers
        // both the text and where the caret ends up.
        const char16_t* before;
        Action action;
        const char16_t* after;
        // Features counted, in order. Some actions count even when the text stays as it was, such
        // as highlight at a bare caret; ticking a box or resolving a thread counts just when there
        // was something to change.
        QStringList counted;
        // Rows that don't name a pen use yellow, whose markers carry no colour emoji.
        HighlightColour pen = HighlightColour::yellow;
    } cases[] = {
        {"bold at a caret inserts an empty pair", u"a ‸b", [](auto& c) { c.toggle(InlineStyle::bold); }, u"a **‸**b",
            {"bold"}},
        {"bold on a bold word takes it off", u"**⟦word⟧**", [](auto& c) { c.toggle(InlineStyle::bold); }, u"⟦word⟧",
            {"bold"}},
        {"highlight at a caret outside a run only counts", u"a ‸b", [](auto& c) { c.toggle(InlineStyle::highlight); },
            u"a ‸b", {"highlight"}},
        {"a red pen highlights in red, caret before the closing pair", u"a ⟦word⟧ b",
            [](auto& c) { c.toggle(InlineStyle::highlight); }, u"a ==🔴word‸== b", {"highlight"}, HighlightColour::red},
        {"a yellow pen writes plain markers", u"a ⟦word⟧ b", [](auto& c) { c.toggle(InlineStyle::highlight); },
            u"a ==word‸== b", {"highlight"}},
        {"highlight inside a red run takes it off whatever the pen", u"==🔴⟦word⟧==",
            [](auto& c) { c.toggle(InlineStyle::highlight); }, u"⟦word⟧", {"highlight"}, HighlightColour::blue},
        {"a colour at a caret outside a run only changes the pen", u"a ‸b",
            [](auto& c) { c.setHighlightColour(HighlightColour::green); }, u"a ‸b", {}},
        {"a colour inside a run recolours it", u"==wo‸rd==",
            [](auto& c) { c.setHighlightColour(HighlightColour::blue); }, u"==🔵wo‸rd==", {"highlight"}},
        {"a colour on a selection highlights it", u"⟦word⟧",
            [](auto& c) { c.setHighlightColour(HighlightColour::purple); }, u"==🟣word‸==", {"highlight"}},
        {"the line's own block style gives body text", u"## Hea‸d",
            [](auto& c) { c.setBlockStyle(BlockStyle::heading); }, u"Hea‸d", {"heading"}},
        {"a block style on body text", u"Hea‸d", [](auto& c) { c.setBlockStyle(BlockStyle::quote); }, u"> Hea‸d",
            {"quote"}},
        {"a box is ticked", u"- [ ] ta‸sk", [](auto& c) { c.toggleChecked(); }, u"- [x] ta‸sk", {"checkItem"}},
        {"a ticked box is cleared", u"- [X] ‸task", [](auto& c) { c.toggleChecked(); }, u"- [ ] ‸task", {"checkItem"}},
        {"an emoji mark is replaced whole", u"- [🙂] task‸", [](auto& c) { c.toggleChecked(); }, u"- [ ] task‸",
            {"checkItem"}},
        {"a line without a box counts nothing", u"- ta‸sk", [](auto& c) { c.toggleChecked(); }, u"- ta‸sk", {}},
        {"a divider goes after the selection", u"⟦ab⟧ cd", [](auto& c) { c.insertDivider(); }, u"ab\n\n---\n\n‸ cd",
            {"divider"}},
        {"inline code", u"a ⟦b⟧", [](auto& c) { c.insertCode(); }, u"a `⟦b⟧`", {"code"}},
        {"a footnote", u"word‸", [](auto& c) { c.insertFootnote(); }, u"word[^1]\n\n[^1]: ‸\n", {"footnote"}},
        {"a thread is resolved to its words", u"{==wo‸rds==}{>>Ann: x<<}", [](auto& c) { c.resolveComment(); },
            u"words‸", {"commentResolve"}},
        {"a thread inside code is not resolved", u"`{==wo‸rds==}{>>Ann: x<<}`", [](auto& c) { c.resolveComment(); },
            u"`{==wo‸rds==}{>>Ann: x<<}`", {}},
    };
    for (const auto& c : cases) {
        Window window(QString::fromUtf16(c.before));
        window.controller.setPenColour(c.pen);
        // Brings the state up to date before the action, as it would be when a user reaches for
        // the toolbar.
        window.controller.refresh();
        c.action(window.controller);
        EXPECT_EQ(window.host.written(), QString::fromUtf16(c.after)) << c.name;
        EXPECT_EQ(window.counted, c.counted) << c.name;
    }
}

// The composed "def" is not yet in the text when the command starts. It has to be committed first,
// or the command would work from offsets and text that the commit then changes.
TEST(EditorController, ACommandEditsTheTextAsTheCompositionLeavesIt)
{
    Window window(QStringLiteral("abc ‸"));
    window.host.composing = QStringLiteral("def");
    window.controller.setBlockStyle(BlockStyle::quote);
    EXPECT_EQ(window.host.written(), QStringLiteral("> abc def‸"));
}

TEST(EditorController, APendingStyleIsDroppedWithoutAnEditOrARefresh)
{
    // The controller reads its state from this plain text. The bold text is loaded afterwards with
    // no refresh, so the controller still believes that no style is on.
    Window window(u"plain‸"_qs);
    window.host.load(u"**bo‸ld**"_qs);
    // A style switched on at a caret with nothing typed in it yet. Toggling it again just clears
    // the marker, although the use is still counted.
    window.host.pendingMarker = QStringLiteral("**");
    window.controller.toggle(InlineStyle::bold);
    EXPECT_TRUE(window.host.applied.empty());
    // Shows that no refresh ran: one would have found the caret inside the bold word and listed
    // bold.
    EXPECT_TRUE(window.controller.inlineStyles().empty());
    EXPECT_EQ(window.counted, QStringList{"bold"});
    EXPECT_TRUE(window.host.pendingMarker.isEmpty());
}

// Without a host some actions still count, since they count before they look for an editor.
// Comments, resolving, ticking a box and the highlight colour are missing from the list, because
// they count nothing until they have an editor to act on.
TEST(EditorController, WithoutAnEditorOnlyTheFirstCountsHappen)
{
    // The task and its selected word would give most of these actions something to do, so the
    // empty `applied` list shows that the detached host was left alone.
    Window window(u"- [ ] ⟦task⟧"_qs);
    window.controller.setHost(nullptr);
    for (const InlineStyle style : MarkdownCommands::allInlineStyles)
        window.controller.toggle(style);
    window.controller.setBlockStyle(BlockStyle::title);
    window.controller.insertCode();
    window.controller.insertFootnote();
    window.controller.insertDivider();
    window.controller.editLink();
    window.controller.insertMedia();
    window.controller.setScreenplayElement(ScreenplayElementStyle::action);
    window.controller.comment();
    window.controller.resolveComment();
    window.controller.toggleChecked();
    window.controller.setHighlightColour(HighlightColour::red);
    EXPECT_EQ(window.counted,
        (QStringList{"bold", "italic", "strikethrough", "highlight", "title", "code", "footnote", "divider", "link",
            "media", "screenplayElement"}));
    EXPECT_TRUE(window.host.applied.empty());
    EXPECT_TRUE(window.host.requests.isEmpty());
    // The pen belongs to the controller and its defaults, not to the editor, so it changes even
    // with no host.
    EXPECT_EQ(window.controller.penColour(), HighlightColour::red);
}

// The controller does not own its host, and an editor may be destroyed first. It then has to
// report no host, and later actions and refreshes must do nothing instead of reaching a dead
// object.
TEST(EditorController, TheHostGoesWithTheEditor)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    // The defaults are passed by pointer and declared before the controller, so they outlive it.
    EditorController controller([](UsageFeature) {}, &defaults);
    auto host = std::make_unique<FakeCommandHost>(u"‸"_qs);
    controller.setHost(host.get());
    EXPECT_EQ(controller.host(), host.get());
    host.reset();
    EXPECT_EQ(controller.host(), nullptr);
    controller.toggle(InlineStyle::bold);
    controller.refresh();
}

TEST(EditorController, CommentsLinksAndMediaReachTheEditor)
{
    Window window(u"a ⟦word⟧ b"_qs);
    EXPECT_EQ(window.controller.commentAction(), CommentAction::add);
    window.controller.comment();
    window.controller.editLink();
    window.controller.insertMedia();
    // The controller only asks for these three, and the editor carries them out. A comment makes a
    // request but is not counted at this point.
    EXPECT_EQ(window.host.requests, (QStringList{"editComment", "editLink", "insertMedia"}));
    EXPECT_EQ(window.counted, (QStringList{"link", "media"}));

    // The second argument makes the document a screenplay. The same thread would offer a reply in
    // Markdown; in a script there is no comment action, and calling it anyway requests nothing.
    Window screenplay(u"INT. HOUSE - DAY\n\nJohn {==wa‸its==}{>>Ann: x<<}\n"_qs, true);
    EXPECT_EQ(screenplay.controller.commentAction(), CommentAction::none);
    screenplay.controller.comment();
    EXPECT_TRUE(screenplay.host.requests.isEmpty());
}

TEST(EditorController, RefreshReadsTheStateAtTheCaret)
{
    // The caret is inside both bold and italic, on a line that also holds a highlight, and above a
    // table. Just what encloses the caret may show up, not what shares its line or document.
    Window window(
        u"# Title\n\n- [ ] a **bold *and ita‸lic*** ==🟢green== item\n\n| a | b |\n|---|---|\n| c | d |\n"_qs);
    const EditorController& c = window.controller;
    EXPECT_EQ(c.blockStyle(), BlockStyle::checklist);
    EXPECT_EQ(c.inlineStyles(), (EditorController::InlineStyles{InlineStyle::bold, InlineStyle::italic}));
    EXPECT_EQ(c.highlightColour(), std::nullopt);
    EXPECT_FALSE(c.isInTable());
    EXPECT_EQ(c.selectionStatistics(), std::nullopt);

    window.host.load(u"- [ ] a **bold *and italic*** ==🟢gr⟦ee⟧n== item\n\n| a | b |\n"_qs);
    window.controller.refresh();
    EXPECT_EQ(c.inlineStyles(), EditorController::InlineStyles{InlineStyle::highlight});
    EXPECT_EQ(c.highlightColour(), HighlightColour::green);
    ASSERT_TRUE(c.selectionStatistics());
    // The two selected letters "ee" are counted, without the markers or the colour emoji of the
    // run around them.
    EXPECT_EQ(c.selectionStatistics()->characters, 2);

    window.host.load(u"| a | b |\n|---|---|\n| ‸c | d |\n"_qs);
    // Whether there are headings comes from the host, not from the text, which has none here.
    window.host.headings = true;
    window.controller.refresh();
    EXPECT_TRUE(c.isInTable());
    EXPECT_TRUE(c.hasHeadings());

    // The words of a comment thread are no highlight.
    window.host.load(u"{==the wo‸rds==}{>>Ann: x<<}"_qs);
    window.controller.refresh();
    EXPECT_FALSE(c.inlineStyles().contains(InlineStyle::highlight));
    EXPECT_EQ(c.highlightColour(), std::nullopt);
    EXPECT_EQ(c.commentAction(), CommentAction::reply);
    // Not inside code, which the resolve command and the comment editor skip too.
    window.host.load(u"`{==the wo‸rds==}{>>Ann: x<<}`"_qs);
    window.controller.refresh();
    EXPECT_EQ(c.commentAction(), CommentAction::none);
}

// A style for the line needs a script element at the caret, so the empty line after the title page
// has none. A title page can be inserted just while the script lacks one.
TEST(EditorController, TheScreenplayStateComesFromTheScript)
{
    Window window(u"INT. HOUSE - DAY\n\nJOHN\n(quietly)\nHel‸lo.\n"_qs, true);
    const EditorController& c = window.controller;
    EXPECT_EQ(c.screenplayStyle(), ScreenplayElementStyle::dialogue);
    EXPECT_TRUE(c.canInsertTitlePage());
    window.host.load(u"Title: A Play\n\n‸\n"_qs, true);
    window.controller.refresh();
    EXPECT_EQ(c.screenplayStyle(), std::nullopt);
    EXPECT_FALSE(c.canInsertTitlePage());
}

TEST(EditorController, PropertiesChangeOnlyWhenTheirValuesDo)
{
    Window window(u"plain‸ text"_qs);
    const EditorController* c = &window.controller;
    QSignalSpy block(c, &EditorController::blockStyleChanged);
    QSignalSpy styles(c, &EditorController::inlineStylesChanged);
    QSignalSpy comment(c, &EditorController::commentActionChanged);
    QSignalSpy statistics(c, &EditorController::selectionStatisticsChanged);
    // The window has already read this text, so a second reading finds the same values and must
    // emit nothing, or the toolbar would be updated at each caret move for no reason.
    window.controller.refresh();
    for (const QSignalSpy* spy : {&block, &styles, &comment, &statistics})
        EXPECT_EQ(spy->count(), 0);

    // Changes all four properties at once: body text becomes a heading, bold comes on, and the
    // selection brings statistics and the chance to add a comment.
    window.host.load(u"# **⟦plain⟧** text"_qs);
    window.controller.refresh();
    // The repeated refresh has nothing new to tell, so each count below stays at 1.
    window.controller.refresh();
    for (const QSignalSpy* spy : {&block, &styles, &comment, &statistics})
        EXPECT_EQ(spy->count(), 1);
}

TEST(EditorController, ProofreadingIsWrittenOnlyWhenItDiffers)
{
    Window window;
    QSignalSpy changed(&window.controller, &EditorController::proofreadingChanged);
    const std::optional<Proofreading> steps[] = {std::nullopt, Proofreading::checking(), Proofreading::checking(),
        Proofreading::found(2), Proofreading::found(2), Proofreading::found(3), std::nullopt, std::nullopt};
    for (const auto& step : steps)
        window.controller.setProofreading(step);
    // The state starts as none, so the first step changes nothing. The four changes are to
    // checking, to 2 found, to 3 found and back to none; a new count is a change even though the
    // phase is the same.
    EXPECT_EQ(changed.count(), 4);
}

// No proofreading gives no summary at all, which differs from a finished check that found nothing.
// One issue takes the singular.
TEST(EditorController, SummarisesProofreading)
{
    EXPECT_EQ(EditorController::summary(std::nullopt), std::nullopt);
    EXPECT_EQ(EditorController::summary(Proofreading::checking()), u"Checking\u2026"_qs);
    EXPECT_EQ(EditorController::summary(Proofreading::found(0)), u"No issues"_qs);
    EXPECT_EQ(EditorController::summary(Proofreading::found(1)), u"1 issue"_qs);
    EXPECT_EQ(EditorController::summary(Proofreading::found(2)), u"2 issues"_qs);
}

// Two controllers on the same defaults have to agree on the pen at once, and a controller made
// later from the same file has to find it again.
TEST(EditorController, ThePenIsSharedAndKept)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("defaults.json"));
    {
        // The scope ends the first defaults and both controllers before the file is read again, so
        // the colour below can come from nowhere but the file.
        UserDefaults defaults(file);
        EditorController first([](UsageFeature) {}, &defaults);
        EditorController second([](UsageFeature) {}, &defaults);
        EXPECT_EQ(second.penColour(), HighlightColour::yellow);
        QSignalSpy followed(&second, &EditorController::penColourChanged);
        first.setPenColour(HighlightColour::red);
        first.setPenColour(HighlightColour::red);
        // The second controller is told of the change made through the first, and just once,
        // because setting red again changes nothing.
        EXPECT_EQ(followed.count(), 1);
        EXPECT_EQ(second.penColour(), HighlightColour::red);
    }
    UserDefaults reloaded(file);
    EditorController later([](UsageFeature) {}, &reloaded);
    EXPECT_EQ(later.penColour(), HighlightColour::red);
    // A name that is no pen colour, as a damaged or foreign file might hold. The controller reads
    // the value through to the defaults and falls back to yellow.
    reloaded.setString(QStringLiteral("magenta"), QStringLiteral("highlightColour"));
    EXPECT_EQ(later.penColour(), HighlightColour::yellow);
}

// In a paragraph of many lines only the lines of the selection are read for its styles; emphasis
// and comment threads that open lines before the caret still hold it.
TEST(EditorController, StylesAndThreadsAreReadAcrossTheLinesOfALongParagraph)
{
    // No blank line separates these lines, so with the marked text between two copies they form a
    // single paragraph of more than 400 lines.
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("plain words on a line\n");
    // The rows come in pairs: the caret inside a span opened on an earlier line, then the caret
    // past the end of one. Reading just the caret's own line would miss the opener in the first
    // and might take the closing marker for an opener in the second.
    const struct {
        const char16_t* marked;
        EditorController::InlineStyles styles;
        CommentAction action;
    } cases[] = {
        {u"*italic\nover\nlines wo‸rds* after", {InlineStyle::italic}, CommentAction::none},
        {u"**bold\nover lines** and on‸ after", {}, CommentAction::none},
        {u"{==marked\nwo‸rds==}{>>Ann: x<<}", {}, CommentAction::reply},
        {u"{==marked\nwords==}{>>Ann: x<<} and‸ after", {}, CommentAction::none},
    };
    for (const auto& c : cases) {
        Window window(lines + QString::fromUtf16(c.marked) + u'\n' + lines);
        EXPECT_EQ(window.controller.inlineStyles(), c.styles) << QString::fromUtf16(c.marked).toStdString();
        EXPECT_EQ(window.controller.commentAction(), c.action) << QString::fromUtf16(c.marked).toStdString();
    }
}

// A reply needs a whole thread, the marked words and the comment after them, around the caret.
// Adding needs a selection with more than spaces in it. Code, inline or fenced, rules out both.
TEST(EditorController, CommentActionLeavesCodeOut)
{
    const struct {
        const char16_t* marked;
        CommentAction action;
    } cases[] = {
        {u"no braces‸", CommentAction::none},
        {u"a ⟦word⟧", CommentAction::add},
        {u"⟦  ⟧", CommentAction::none},
        {u"{==wo‸rds==}{>>Ann: x<<}", CommentAction::reply},
        {u"{==wo‸rds==}", CommentAction::none},
        {u"`{==wo‸rds==}{>>Ann: x<<}`", CommentAction::none},
        {u"```\n{==wo‸rds==}{>>Ann: x<<}\n```", CommentAction::none},
    };
    for (const auto& c : cases) {
        const test::MarkedText text = test::MarkedText::parse(QString::fromUtf16(c.marked));
        // The static function is given the code ranges and does not find them itself, so they must
        // come from the same text as the selection.
        const auto code = CodeRangeCollector::codeRanges(text.text);
        EXPECT_EQ(EditorController::commentAction(text.text, text.selection, code), c.action)
            << text.written().toStdString();
    }
}

// The old way: one fresh parse of the whole text per style.
EditorController::InlineStyles freshParse(const QString& text, TextRange selection)
{
    EditorController::InlineStyles styles;
    for (const InlineStyle style : {InlineStyle::bold, InlineStyle::italic, InlineStyle::strikethrough}) {
        // A new finder for each style, so that what was found for one cannot leak into the next.
        StyleSpanFinder finder{selection, LineIndex(text), text, 0, {}, {}};
        finder.visit(*MarkdownParser::parse(text));
        if (finder.foundFor(style))
            styles.insert(style);
    }
    // Highlight is looked up in the text by a finder of its own, not in the parsed document.
    if (MarkdownCommands::highlightSpan(text, selection))
        styles.insert(InlineStyle::highlight);
    return styles;
}

// The inline styles the controller reads at random selections from `from` on, against a parse of
// the whole text.
void expectInlineStylesAsAFreshParse(
    Window& window, QRandomGenerator& random, qsizetype from, int samples, qsizetype longest)
{
    // A reference, so it stays the host's current text. The loop moves the selection but does not
    // edit.
    const QString& text = window.host.current.text;
    for (int sample = 0; sample < samples; ++sample) {
        // The added 1 includes the end of the text, where a caret may stand after the last
        // character.
        const qsizetype location = from + random.bounded(text.size() - from + 1);
        // Each third sample is a caret. The others are cut to what is left of the text: at 90 in a
        // text of 100, with `longest` at 40, the length is between 0 and 10.
        const qsizetype length
            = sample % 3 == 0 ? 0 : random.bounded(std::min<qsizetype>(longest, text.size() - location) + 1);
        window.host.current.selection = {location, length};
        window.controller.refresh();
        // A failed assertion leaves just this helper, not the test that called it, so callers
        // check for a fatal failure themselves.
        ASSERT_EQ(window.controller.inlineStyles(), freshParse(text, {location, length}))
            << "at " << location << "+" << length << " in a text of " << text.size();
    }
}

std::vector<QString> differentialTexts()
{
    // One long generated text, joined by the input of each styling fixture, so that both size and
    // unusual markup are covered.
    std::vector<QString> texts{MarkdownCorpus::generated(60'000)};
    const QDir fixtures(test::fixturePath(QStringLiteral("styling")));
    for (const QString& name : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile input(fixtures.filePath(name + QStringLiteral("/input.md")));
        // A fixture folder without a readable input.md is passed over.
        if (input.open(QIODevice::ReadOnly))
            texts.push_back(QString::fromUtf8(input.readAll()));
    }
    return texts;
}

TEST(EditorController, TheBlockWalkAgreesWithAFreshParse)
{
    // A fixed seed, so that a disagreement turns up again at the same place on the next run.
    QRandomGenerator random(36);
    for (const QString& original : differentialTexts()) {
        Window window;
        window.host.set({original, {}});
        // Edits made through the document as the editor makes them, so that its blocks are the
        // incrementally reparsed ones.
        for (int edit = 0; edit < 3; ++edit) {
            const qsizetype at = random.bounded(window.host.current.text.size() + 1);
            window.host.current.selection = {at, 0};
            // Puts a small emphasis of its own at a random place, which can split or join the
            // markup around it. The caret goes behind the four inserted characters.
            window.host.applyCommand(ProposedChange::replacing({at, 0}, QStringLiteral("*x* "), at + 4));
        }
        const QString& text = window.host.current.text;
        // Worked out after the edits, since one of them may have lengthened the front matter or
        // broken it. Samples start behind it, or at 0 when there is none.
        const qsizetype bodyStart = FrontMatter::range(text) ? FrontMatter::range(text)->max() : 0;
        expectInlineStylesAsAFreshParse(window, random, bodyStart, 150, 40);
        // Stops at the first text that disagrees, as the assertion in the helper has ended just
        // the helper.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// A script's emphasis is read from the paragraphs at the selection alone; across scripts and
// selections that span paragraphs, the answer is a parse of the whole script's.
TEST(EditorController, AScriptsEmphasisAgreesWithAParseOfTheWholeScript)
{
    QRandomGenerator random(41);
    for (int script = 0; script < 4; ++script) {
        const QString text = test::realLookingScreenplay(random);
        // The mark at the end gives the window a caret to start from. The samples then set
        // selections of their own.
        Window window(text + QStringLiteral("‸"), true);
        // Starts at 0, so a title page is sampled too, and allows up to 60 characters so that
        // selections can cross from one paragraph into the next.
        expectInlineStylesAsAFreshParse(window, random, 0, 200, 60);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace bw
