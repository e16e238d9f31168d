#include "engine/DocumentEngine.h"

#include "engine/HiddenMarkdown.h"

#include "layout/TextLayout.h"
#include "settings/TypeKeys.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "support/FullStyleComparison.h"
#include "support/RealLookingDocuments.h"
#include "support/StylingDump.h"
#include "support/StylingHarness.h"
#include "support/TestOutput.h"
#include "text/AttributedText.h"
#include "text/TextMarks.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace bw {
namespace {

// The map of hidden markup the engine carries from step to step is the one built afresh from its
// result.
void expectMapAsBuiltAfresh(const DocumentEngine& engine, const QString& step)
{
    const HiddenMarkdown& map = engine.hiddenMarkdown();
    const auto& screenplay = engine.document().screenplay();
    const bool literal = engine.styler().showsMarkdown;
    const HiddenMarkdown fresh(engine.result(), engine.string(), literal, screenplay.has_value(),
        screenplay && !literal ? screenplay->titleGap(engine.text().length()) : std::nullopt);
    const std::pair<const char*, bool> fields[] = {
        {"text", map.text == fresh.text},
        {"runs", std::ranges::equal(map.runs, fresh.runs)},
        {"atoms", std::ranges::equal(map.atoms, fresh.atoms)},
        {"pairs", std::ranges::equal(map.pairs, fresh.pairs)},
        {"block objects", std::ranges::equal(map.blockOnly, fresh.blockOnly)},
        {"dividers", std::ranges::equal(map.dividers, fresh.dividers)},
        {"code", std::ranges::equal(map.code, fresh.code)},
        // Queries rely on no entry being longer than the map's bounds.
        {"length bounds",
            map.longestAtom >= fresh.longestAtom && map.longestPair >= fresh.longestPair
                && map.longestCode >= fresh.longestCode},
        {"settings",
            std::tuple(map.literal, map.keepsLineMarks, map.titleGap)
                == std::tuple(fresh.literal, fresh.keepsLineMarks, fresh.titleGap)},
    };
    for (const auto& [field, same] : fields)
        EXPECT_TRUE(same) << step.toStdString() << ": the map's " << field << " differ";
}

// The engine's map answers the caret, selection, newline and deletion queries as the map built
// afresh does, at positions spread over the text.
void expectQueriesAsBuiltAfresh(const DocumentEngine& engine, const QString& step)
{
    const HiddenMarkdown& map = engine.hiddenMarkdown();
    const HiddenMarkdown fresh(engine.result(), engine.string(), map.literal, map.keepsLineMarks, map.titleGap);
    const qsizetype length = engine.text().length();
    for (qsizetype p = 1; p + 1 < length; p += 3) {
        const TextRange pair{p - 1, 2};
        EXPECT_EQ(map.caret(p, p - 1), fresh.caret(p, p - 1)) << step.toStdString() << " at " << p;
        EXPECT_EQ(map.caret(p, p + 1), fresh.caret(p, p + 1)) << step.toStdString() << " at " << p;
        EXPECT_EQ(map.selection(pair), fresh.selection(pair)) << step.toStdString() << " at " << p;
        EXPECT_EQ(map.newlinePoint(p), fresh.newlinePoint(p)) << step.toStdString() << " at " << p;
        EXPECT_EQ(map.edit({p - 1, 1}, QString(), {p, 0}), fresh.edit({p - 1, 1}, QString(), {p, 0}))
            << step.toStdString() << " at " << p;
        EXPECT_EQ(map.edit(pair, QString(), pair), fresh.edit(pair, QString(), pair))
            << step.toStdString() << " at " << p;
        EXPECT_EQ(map.edit({p, 0}, QStringLiteral("x"), {p, 0}), fresh.edit({p, 0}, QStringLiteral("x"), {p, 0}))
            << step.toStdString() << " at " << p;
        if (::testing::Test::HasFailure())
            return;
    }
}

// Compares the engine's state with a full style of the same text and caret by a fresh styler
// with the same settings, and its map of hidden markup with one built afresh.
void expectSameAsFullStyle(const DocumentEngine& engine, const QString& step)
{
    expectMapAsBuiltAfresh(engine, step);
    const test::FullStyle full = test::fullStyleOf(engine);
    const QString difference = test::differenceFromFullStyle(engine, full);
    EXPECT_TRUE(difference.isEmpty()) << step.toStdString() << ": " << difference.toStdString() << "\n"
                                      << StylingDump::result(engine.result(), engine.string()).toStdString()
                                      << "\n---\n"
                                      << StylingDump::result(full.result, engine.string()).toStdString() << "\n"
                                      << StylingDump::attributes(engine.text(), engine.styler().theme).toStdString()
                                      << "\n---\n"
                                      << StylingDump::attributes(full.text, engine.styler().theme).toStdString();
}

QString randomSnippet(QRandomGenerator& random)
{
    const QStringList snippets{QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\n\n"),
        QStringLiteral("*"), QStringLiteral("**"), QStringLiteral("_"), QStringLiteral("`"), QStringLiteral("# "),
        QStringLiteral("- "), QStringLiteral("> "), QStringLiteral("1. "), QStringLiteral("["), QStringLiteral("]"),
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral("!"), QStringLiteral("$"), QStringLiteral("|"),
        QStringLiteral("---"), QStringLiteral("```"), QStringLiteral("=="), QStringLiteral("~~"), QStringLiteral("\\"),
        QStringLiteral("word"), QStringLiteral("é"), QStringLiteral("[^2]"), QStringLiteral("[x]: http://ref"),
        QStringLiteral("[x]"), QStringLiteral("<!--"), QStringLiteral("-->")};
    return snippets.at(random.bounded(snippets.size()));
}

QString randomScreenplaySnippet(QRandomGenerator& random)
{
    const QStringList snippets{QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\n\n"),
        QStringLiteral("INT. "), QStringLiteral("BOB"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("*"),
        QStringLiteral("_"), QStringLiteral("TO:"), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("/*"),
        QStringLiteral("*/"), QStringLiteral("[["), QStringLiteral("]]"), QStringLiteral("Title: "),
        QStringLiteral("#"), QStringLiteral("="), QStringLiteral("~"), QStringLiteral("@"), QStringLiteral("!")};
    return snippets.at(random.bounded(snippets.size()));
}

struct Configuration {
    const char* name;
    bool screenplay;
    bool dims;
    qreal firstLineIndent;
};

MarkdownTheme themeFor(const Configuration& configuration, bool dark)
{
    MarkdownTheme theme = configuration.screenplay
        ? MarkdownTheme::make(TypeKeys::screen().defaults, dark ? ColorTheme::dark() : ColorTheme::light())
              .forScreenplay()
        : test::stylingTheme();
    if (!configuration.screenplay && dark)
        theme = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::dark());
    theme.firstLineIndent = configuration.firstLineIndent;
    return theme;
}

// Random edits, caret moves and changes of every setting the styler reads; after each step the
// engine's text attributes and result equal a full style of the same text.
TEST(DocumentEngine, RandomEditsCaretMovesAndSettingChangesMatchAFullStyle)
{
    const Configuration configurations[] = {
        {"markdown", false, false, 0},
        {"markdown with focus dimming and indents", false, true, 18},
        {"screenplay", true, false, 0},
        {"screenplay with focus dimming", true, true, 0},
    };
    for (const Configuration& configuration : configurations) {
        for (quint32 seed = 1; seed <= 8; ++seed) {
            QRandomGenerator random(seed);
            bool dark = false;
            StylingStores stores;
            auto styler = std::make_shared<MarkdownStyler>(themeFor(configuration, dark), stores.context());
            styler->dimsUnfocusedBlocks = configuration.dims;
            styler->columnWidth = 600;
            const QString text
                = configuration.screenplay ? test::realLookingScreenplay(random) : test::realLookingDocument(random);
            DocumentEngine engine(text, configuration.screenplay, styler, TextRange{0, 0});
            expectSameAsFullStyle(engine, QStringLiteral("opening"));

            for (int step = 0; step < 120; ++step) {
                const qsizetype length = engine.text().length();
                const int action = random.bounded(16);
                QString what;
                if (action < 6) {
                    const qsizetype at = random.bounded(length + 1);
                    const QString snippet
                        = configuration.screenplay ? randomScreenplaySnippet(random) : randomSnippet(random);
                    engine.apply(ProposedChange::replacing({at, 0}, snippet, at + snippet.size()), EditKind::command);
                    what = QStringLiteral("insert %1 at %2").arg(snippet).arg(at);
                } else if (action < 8 && length > 0) {
                    const qsizetype at = random.bounded(length);
                    const qsizetype count = std::min<qsizetype>(random.bounded(1, 12), length - at);
                    what = QStringLiteral("delete %1 at %2").arg(engine.string().mid(at, count)).arg(at);
                    engine.apply(ProposedChange::replacing({at, count}, QString(), at), EditKind::command);
                } else if (action < 10) {
                    const qsizetype at = random.bounded(length + 1);
                    engine.select(TextRange{at, 0});
                    what = QStringLiteral("caret to %1").arg(at);
                } else if (action == 10) {
                    engine.select(std::nullopt);
                    what = QStringLiteral("no caret");
                } else if (action == 11) {
                    styler->showsMarkdown = !styler->showsMarkdown;
                    engine.restyle();
                    what = QStringLiteral("markup shown: %1").arg(styler->showsMarkdown);
                } else if (action == 12) {
                    styler->hidesComments = !styler->hidesComments;
                    engine.restyle();
                    what = QStringLiteral("comments hidden: %1").arg(styler->hidesComments);
                } else if (action == 13) {
                    styler->columnWidth = qreal(random.bounded(100, 900));
                    engine.restyle();
                    what = QStringLiteral("column width %1").arg(*styler->columnWidth);
                } else if (action == 14) {
                    dark = !dark;
                    styler->theme = themeFor(configuration, dark);
                    engine.restyle();
                    what = QStringLiteral("dark: %1").arg(dark);
                } else {
                    // Two replacements in one change, the later one first in the text's order.
                    const qsizetype a = random.bounded(length + 1);
                    const qsizetype b = random.bounded(length + 1);
                    const qsizetype low = std::min(a, b);
                    const qsizetype high = std::max(a, b);
                    ProposedChange change;
                    change.replacements = {{{low, 0}, QStringLiteral("x")}, {{high, 0}, QStringLiteral("\n")}};
                    change.selection = {high + 2, 0};
                    engine.apply(change, EditKind::command);
                    what = QStringLiteral("two insertions at %1 and %2").arg(low).arg(high);
                }
                const QString label = QStringLiteral("%1, seed %2, step %3: %4")
                                          .arg(QLatin1String(configuration.name))
                                          .arg(seed)
                                          .arg(step)
                                          .arg(what);
                expectSameAsFullStyle(engine, label);
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

// The view paints callouts and code blocks faded outside the focus it is given; with focus
// highlighting turned off, the pass over the visible text leaves no focus behind.
TEST(DocumentEngine, TurningFocusHighlightingOffTakesTheFocusAwayAtOnce)
{
    QString text = QStringLiteral("Intro line.\n\n```\ncode\n```\n\n> [!note]\n> A callout\n\n");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Paragraph %1 with **bold** words.\n\n").arg(i);
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    styler->dimsUnfocusedBlocks = true;
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    engine.setVisibleRange(TextRange{0, 200});
    const qsizetype code = text.indexOf(u"code");
    ASSERT_TRUE(engine.result().focusRange);
    ASSERT_FALSE(engine.result().focusRange->contains(code));
    const QColor faded = *engine.text().attributesAt(code).foregroundColor;

    styler->dimsUnfocusedBlocks = false;
    engine.restyle();
    ASSERT_FALSE(engine.isFullyStyled());
    EXPECT_EQ(engine.result().focusRange, std::nullopt);
    EXPECT_NE(*engine.text().attributesAt(code).foregroundColor, faded);
    while (!engine.isFullyStyled())
        engine.styleSlice(1000);
    expectSameAsFullStyle(engine, QStringLiteral("focus highlighting off"));
}

// A writer who scrolls while a pass goes on has what the screen shows styled next.
TEST(DocumentEngine, ASliceStylesWhatIsVisibleFirst)
{
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("Paragraph %1 with **bold** words.\n\n").arg(i);
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    DocumentEngine engine(text, false, styler, TextRange{0, 0}, TextRange{0, 100});
    const qsizetype last = text.lastIndexOf(QStringLiteral("**bold**"));
    const auto hidden = [&] {
        const auto& ranges = engine.result().hiddenRanges;
        return std::find(ranges.begin(), ranges.end(), TextRange{last, 2}) != ranges.end();
    };
    ASSERT_FALSE(hidden());
    engine.setVisibleRange(TextRange{last - 40, 80});
    engine.styleSlice(0);
    EXPECT_TRUE(hidden());
    EXPECT_FALSE(engine.isFullyStyled());
}

// A full pass spread over slices, with edits, caret moves and a setting change between them,
// ends where one full pass does.
TEST(DocumentEngine, ASlicedFullPassEndsAsOneFullPass)
{
    for (const bool screenplay : {false, true}) {
        for (quint32 seed = 1; seed <= 6; ++seed) {
            QRandomGenerator random(seed);
            QString text;
            // Long enough for many slices.
            for (int i = 0; i < 30; ++i)
                text += screenplay ? test::realLookingScreenplay(random) : test::realLookingDocument(random);
            StylingStores stores;
            const Configuration configuration{"sliced", screenplay, screenplay, 0};
            auto styler = std::make_shared<MarkdownStyler>(themeFor(configuration, false), stores.context());
            styler->dimsUnfocusedBlocks = screenplay;
            styler->columnWidth = 600;
            const TextRange visible{text.size() / 2, 1000};
            DocumentEngine engine(text, screenplay, styler, TextRange{visible.location, 0}, visible);
            ASSERT_FALSE(engine.isFullyStyled()) << "seed " << seed;
            for (int step = 0; !engine.isFullyStyled(); ++step) {
                ASSERT_LT(step, 10000) << "seed " << seed;
                engine.styleSlice(0);
                const qsizetype length = engine.text().length();
                const int action = random.bounded(8);
                if (action < 3) {
                    const qsizetype at = random.bounded(length + 1);
                    const QString snippet = screenplay ? randomScreenplaySnippet(random) : randomSnippet(random);
                    engine.apply(ProposedChange::replacing({at, 0}, snippet, at + snippet.size()), EditKind::command);
                } else if (action == 3 && length > 0) {
                    const qsizetype at = random.bounded(length);
                    engine.apply(ProposedChange::replacing({at, std::min<qsizetype>(5, length - at)}, QString(), at),
                        EditKind::command);
                } else if (action == 4) {
                    engine.select(TextRange{random.bounded(length + 1), 0});
                }
                // The map, once asked for, follows the slices, edits and caret moves between.
                if (step % 7 == 6)
                    expectMapAsBuiltAfresh(engine, QStringLiteral("seed %1, step %2").arg(seed).arg(step));
                if (step == 3) {
                    // A new setting midway starts the pass again from the visible blocks.
                    styler->theme = themeFor(configuration, true);
                    engine.restyle();
                    ASSERT_FALSE(engine.isFullyStyled());
                }
            }
            expectSameAsFullStyle(engine,
                QStringLiteral("%1, seed %2, after the last slice")
                    .arg(screenplay ? "screenplay" : "markdown")
                    .arg(seed));
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Pasting a whole chapter, or undoing a cut of one, must not hold the window while all of it is
// styled: the screen, the caret and the change's edges are styled at once and the rest in slices,
// with typing between them, ending as one full pass does.
TEST(DocumentEngine, ALongPasteIsStyledInSlicesAfterWhatIsOnScreen)
{
    for (const bool screenplay : {false, true}) {
        QRandomGenerator random(77);
        QString text;
        QString chapter;
        for (int i = 0; i < 6; ++i)
            text += screenplay ? test::realLookingScreenplay(random) : test::realLookingDocument(random);
        while (chapter.size() < 100000)
            chapter += screenplay ? test::realLookingScreenplay(random) : test::realLookingDocument(random);
        StylingStores stores;
        const Configuration configuration{"paste", screenplay, screenplay, 0};
        auto styler = std::make_shared<MarkdownStyler>(themeFor(configuration, false), stores.context());
        styler->columnWidth = 600;
        DocumentEngine engine(text, screenplay, styler, TextRange{0, 0}, TextRange{0, 1000});
        while (!engine.isFullyStyled())
            engine.styleSlice(1000);
        const QString label = QString::fromLatin1(screenplay ? "screenplay" : "markdown");

        const qsizetype at = text.indexOf(u'\n', text.size() / 2) + 1;
        const EngineUpdate pasted
            = engine.apply(ProposedChange::replacing({at, 0}, chapter, at + chapter.size()), EditKind::paste);
        qsizetype restyled = 0;
        for (const TextRange range : pasted.restyled)
            restyled += range.length;
        EXPECT_LT(restyled, chapter.size() / 2) << label.toStdString();
        EXPECT_FALSE(engine.isFullyStyled()) << label.toStdString();
        engine.styleSlice(0);
        const qsizetype caret = engine.selection()->location;
        engine.apply(ProposedChange::replacing({caret, 0}, QStringLiteral("x"), caret + 1), EditKind::typing);
        while (!engine.isFullyStyled())
            engine.styleSlice(1000);
        expectSameAsFullStyle(engine, label + QStringLiteral(" after the paste"));

        engine.apply(ProposedChange::replacing({at, chapter.size() + 1}, QString(), at), EditKind::cut);
        engine.apply(ProposedChange::replacing({at, 0}, chapter, at + chapter.size()), EditKind::paste);
        engine.select(TextRange{0, 0});
        while (!engine.isFullyStyled())
            engine.styleSlice(1000);
        expectSameAsFullStyle(engine, label + QStringLiteral(" after cutting and pasting it again"));
    }
}

TEST(DocumentEngine, ASliceReachingIntoABoneyardStylesItWhole)
{
    QString text = QStringLiteral("INT. HOUSE - DAY\n\nRain.\n\n/* cut\n\nscene */\n\n");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("More action, line %1.\n\n").arg(i);
    const TextRange boneyard{qsizetype(text.indexOf(QStringLiteral("/*"))), 16};
    StylingStores stores;
    const Configuration configuration{"boneyard", true, false, 0};
    auto styler = std::make_shared<MarkdownStyler>(themeFor(configuration, false), stores.context());
    // Only the boneyard's last group is on screen.
    DocumentEngine engine(text, true, styler, TextRange{0, 0}, TextRange{boneyard.location + 9, 4});
    ASSERT_FALSE(engine.isFullyStyled());
    const auto& elements = engine.result().inlineElements;
    EXPECT_TRUE(std::any_of(
        elements.begin(), elements.end(), [&](const InlineElement& element) { return element.fullRange == boneyard; }));
}

// The engine's layout after every step draws what a layout made afresh for the same text and
// substitutions draws: only glyph substitutions come from outside the text's own changes.
// Keys typed, deleted and taken back in a paragraph before a list, tables, quotes and code: each
// step styles as a full pass would, and restyles nothing of the copy of the text that follows.
TEST(DocumentEngine, KeysBeforeAListAndTablesMatchAFullStyleAndStayNearby)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    const QString neighbourhood = test::paragraphBeforeListAndTables();
    const QString text = neighbourhood + QStringLiteral("\n") + neighbourhood;
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    const qsizetype secondCopy = neighbourhood.size();
    const qsizetype paragraph = text.indexOf(QStringLiteral("You **on**"));
    const qsizetype middle = text.indexOf(QStringLiteral("Here most")) + 4;
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), paragraph);
    const struct {
        const char* name;
        TextRange range;
        QString typed;
    } keys[] = {
        {"a letter at the paragraph's start", {paragraph, 0}, QStringLiteral("x")},
        {"a letter mid-paragraph", {middle + 1, 0}, QStringLiteral("y")},
        {"a star opening emphasis", {middle + 2, 0}, QStringLiteral("*")},
        {"a star closing it", {middle + 6, 0}, QStringLiteral("*")},
        {"a letter at the paragraph's end", {end + 4, 0}, QStringLiteral("z")},
        {"a backspace at the paragraph's end", {end + 4, 1}, QString()},
        {"a backspace into the bold markers", {paragraph + 8, 1}, QString()},
        {"a new paragraph", {end + 3, 0}, QStringLiteral("\n\nNew words")},
        {"the paragraphs joined again", {end + 3, 2}, QString()},
    };
    std::vector<std::pair<TextRange, QString>> undo;
    for (const auto& key : keys) {
        undo.emplace_back(
            TextRange{key.range.location, key.typed.size()}, engine.string().mid(key.range.location, key.range.length));
        const EngineUpdate update = engine.apply(
            ProposedChange::replacing(key.range, key.typed, key.range.location + key.typed.size()), EditKind::typing);
        expectSameAsFullStyle(engine, QString::fromLatin1(key.name));
        for (const TextRange restyled : update.restyled)
            EXPECT_LT(restyled.max(), engine.string().size() - secondCopy) << key.name;
    }
    for (auto step = undo.rbegin(); step != undo.rend(); ++step) {
        engine.apply(ProposedChange::replacing(step->first, step->second, step->first.location), EditKind::command);
        expectSameAsFullStyle(engine, QStringLiteral("taken back"));
    }
    EXPECT_EQ(engine.string(), text);
}

// A caret at the start of a line whose block begins after a few spaces stands before the block's
// first character, yet on its line: the block's look follows it there, and when the caret leaves,
// by a key elsewhere or by a move, the block looks as it does without it.
TEST(DocumentEngine, ACaretInTheIndentOfABlocksFirstLineRestylesThatBlockWhenItLeaves)
{
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"a fenced code block", QStringLiteral("Intro words\n\n ```swift\nlet a = 1\n```\n\nOutro\n")},
        {"a fence after a list", QStringLiteral("- first\n- second\n ``` - x\ncode\n")},
        {"a heading", QStringLiteral("Intro words\n\n  ## A *heading*\n\nOutro\n")},
        {"a quote", QStringLiteral("Intro words\n\n > A **quote**\n\nOutro\n")},
    };
    for (const auto& c : cases) {
        for (const bool byKey : {true, false}) {
            StylingStores stores;
            auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
            const qsizetype lineStart = c.text.indexOf(QStringLiteral("\n ")) + 1;
            DocumentEngine engine(c.text, false, styler, TextRange{lineStart, 0});
            const QString step
                = QStringLiteral("%1, left by %2").arg(QLatin1String(c.name), byKey ? "a key" : "a move");
            expectSameAsFullStyle(engine, step + QStringLiteral(", caret in the indent"));
            if (byKey)
                engine.apply(ProposedChange::replacing({0, 0}, QStringLiteral("x"), 1), EditKind::typing);
            else
                engine.select(TextRange{1, 0});
            expectSameAsFullStyle(engine, step);
        }
    }
}

// An escaped mark at the very end of the text leaves an empty hidden range at the end; once the
// escape is gone, so is the range, as no block after it could hold it.
TEST(DocumentEngine, AnEscapeUndoneAtTheEndOfTheTextLeavesNoHiddenRangeBehind)
{
    const struct {
        const char* name;
        QString text;
        TextRange range;
        QString typed;
    } cases[] = {
        {"a space between the backslash and the star", QStringLiteral("Intro\n\n- =*\\*"), {12, 0},
            QStringLiteral(" ")},
        {"the escaped bracket deleted", QStringLiteral("Intro\n\nSome words \\]"), {19, 1}, QString()},
        {"the backslash deleted", QStringLiteral("Intro\n\nSome words \\*"), {18, 1}, QString()},
    };
    for (const auto& c : cases) {
        StylingStores stores;
        auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
        DocumentEngine engine(c.text, false, styler, TextRange{c.text.size(), 0});
        engine.apply(ProposedChange::replacing(c.range, c.typed, c.range.location + c.typed.size()), EditKind::typing);
        expectSameAsFullStyle(engine, QString::fromLatin1(c.name));
    }
}

// Lines joined by single line breaks make one long paragraph, as a novel pasted from plain text
// does. Letters, spaces and punctuation typed and deleted anywhere in it, beside and inside every
// kind of styled span, give what a full style gives; those typed between plain words restyle
// nothing.
TEST(DocumentEngine, KeysInALongParagraphOfLinesMatchAFullStyle)
{
    const QStringList lines{QStringLiteral("Plain words run along the line here"),
        QStringLiteral("Some *emphasis that spans"), QStringLiteral("two lines* and **strong** words"),
        QStringLiteral("A [link text](https://example.com/a) and `code span` here"),
        QStringLiteral("Marked ==highlight== and %%a comment%% and $x + y$ math"),
        QStringLiteral("See [[Wiki Page]] and a note[^1] and ^[inline note] here"),
        QStringLiteral("Visit www.example.com or https://example.org today"),
        QStringLiteral("An {==old==}{>>remark<<} and &amp; and an &ap; there"),
        QStringLiteral("Naïve café words and 😀 faces in them"), QStringLiteral("Trailing spaces break  "),
        QStringLiteral("A label [rf] and [ref] here"), QStringLiteral("![picture](p.png)"),
        QStringLiteral("Its caption line under it"),
        QStringLiteral("A broken [link](to some) page and a well-known — dash, said she.")};
    const QString paragraph = test::paragraphOfLines(lines, 6000);
    const QString text = QStringLiteral("# Title\n\n") + paragraph
        + QStringLiteral("\n[ref]: https://example.com/ref\n\n[^1]: The note.\n");
    const QStringList typed{QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("é"), QStringLiteral("w"),
        QStringLiteral("m"), QStringLiteral("e"), QStringLiteral("."), QStringLiteral(","), QStringLiteral("7"),
        QStringLiteral("—")};
    for (const bool dims : {false, true}) {
        StylingStores stores;
        auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
        styler->dimsUnfocusedBlocks = dims;
        DocumentEngine engine(text, false, styler, TextRange{0, 0});
        QRandomGenerator random(dims ? 7 : 3);
        for (int step = 0; step < 150; ++step) {
            const qsizetype at = 10 + random.bounded(engine.string().size() - 60);
            QString what;
            if (random.bounded(3) == 0) {
                what = QStringLiteral("delete %1 at %2").arg(engine.string().mid(at, 1)).arg(at);
                engine.apply(ProposedChange::replacing({at, 1}, QString(), at), EditKind::typing);
            } else {
                const QString key = typed.at(random.bounded(typed.size()));
                what = QStringLiteral("type %1 at %2").arg(key).arg(at);
                engine.apply(ProposedChange::replacing({at, 0}, key, at + 1), EditKind::typing);
            }
            expectSameAsFullStyle(engine, QStringLiteral("dims %1, step %2: %3").arg(dims).arg(step).arg(what));
            if (::testing::Test::HasFailure())
                return;
        }
        // Words typed at the end of a line and at the paragraph's end, as a writer goes on writing.
        const auto lineEnd = [&] { return engine.string().indexOf(u'\n', engine.string().indexOf(u"faces in")); };
        const auto paragraphEnd = [&] { return engine.string().indexOf(QStringLiteral("\n\n[ref]")); };
        for (const auto& end : {std::function<qsizetype()>(lineEnd), std::function<qsizetype()>(paragraphEnd)}) {
            for (const QString& key : {QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("y"), QString()}) {
                const qsizetype at = end();
                const TextRange range = key.isEmpty() ? TextRange{at - 1, 1} : TextRange{at, 0};
                engine.apply(ProposedChange::replacing(range, key, range.location + key.size()), EditKind::typing);
                expectSameAsFullStyle(engine, QStringLiteral("dims %1: \"%2\" at a line's end").arg(dims).arg(key));
            }
        }
        const qsizetype between = engine.string().indexOf(QStringLiteral("run along")) + 5;
        ASSERT_GT(between, 5);
        engine.select(TextRange{between, 0});
        const EngineUpdate update
            = engine.apply(ProposedChange::replacing({between, 0}, QStringLiteral("q"), between + 1), EditKind::typing);
        EXPECT_TRUE(update.restyled.empty());
        EXPECT_FALSE(update.placementsChanged);
        expectSameAsFullStyle(engine, QStringLiteral("a key between plain words"));
        // The same kind of key with the caret coming from the heading, which may move the focus.
        engine.select(TextRange{0, 0});
        engine.apply(ProposedChange::replacing({between, 0}, QStringLiteral("r"), between + 1), EditKind::command);
        expectSameAsFullStyle(engine, QStringLiteral("a key with the caret coming from the heading"));
    }
}

// An outline of many items (tasks, steps under some, a few styled words) and a schedule of many
// rows, each one long block.
QString longListAndTable()
{
    QString text = QStringLiteral("# Plan\n\n");
    for (int item = 0; item < 160; ++item) {
        if (item % 10 == 3)
            text += QStringLiteral("- [ ] call %1 about the venue\n").arg(item);
        else if (item % 20 == 7)
            text += QStringLiteral("- item %1 is **bold** about the plan\n").arg(item);
        else
            text += QStringLiteral("- item %1 is about the plan of day %1\n").arg(item);
        if (item % 15 == 5)
            text += QStringLiteral("  - nested step %1 under it\n").arg(item);
    }
    text += QStringLiteral("\n| Day | Place | Note |\n|---|:-:|--:|\n");
    for (int row = 0; row < 160; ++row)
        text += QStringLiteral("| day %1 | town %1 | noted here |\n").arg(row);
    return text + QStringLiteral("\nAfter them the text goes on.\n");
}

// A key typed at an offset from where a phrase of the text starts, replacing length characters.
struct KeyAtPhrase {
    const char* name;
    const char* phrase;
    qsizetype offset;
    qsizetype length;
    QString typed;
};

// Keys inside a long list and a long table, those that change only an item's or a cell's words
// and those that change what the list or table is (its kind, its looseness, its columns, its
// delimiter row), match a full style; so does the block once the caret leaves it, styled from the
// tree the keys left. A word typed between an item's words restyles nothing.
TEST(DocumentEngine, KeysInALongListAndTableMatchAFullStyle)
{
    const QString text = longListAndTable();
    const KeyAtPhrase keys[] = {
        {"a letter between an item's words", "plan of day 80", 5, 0, QStringLiteral("x")},
        {"a space there", "plan xof day 80", 6, 0, QStringLiteral(" ")},
        {"a backspace there", "plan x of day 80", 6, 1, QString()},
        {"a letter at an item's end", "day 81\n", 6, 0, QStringLiteral("s")},
        {"a backspace at an item's end", "day 81s\n", 6, 1, QString()},
        {"a letter at an item's first word", "item 82 ", 0, 0, QStringLiteral("w")},
        {"a letter in a nested step", "step 95 under", 6, 0, QStringLiteral("y")},
        {"a letter in a task", "call 83 about", 6, 0, QStringLiteral("z")},
        {"a letter beside bold", "**bold** about the plan", 8, 0, QStringLiteral("e")},
        {"a star opening emphasis in an item", "plan of day 84", 5, 0, QStringLiteral("*")},
        {"Return making a new item", "day 85\n", 6, 0, QStringLiteral("\n- ")},
        {"Backspace joining two items", "day 86\n- ", 6, 3, QString()},
        {"a dash turned into 1.", "- item 88 ", 0, 1, QStringLiteral("1.")},
        {"the dash back", "1. item 88 ", 0, 2, QStringLiteral("-")},
        {"a blank line making the list loose", "day 89\n", 6, 0, QStringLiteral("\n")},
        {"the blank line taken away", "day 89\n\n", 6, 1, QString()},
        {"a letter in a cell", "town 60 ", 5, 0, QStringLiteral("x")},
        {"a backspace in a cell", "town x60 ", 5, 1, QString()},
        {"a word widening the first column", "day 63 ", 4, 0, QStringLiteral("wide ")},
        {"a letter widening it further", "day wide 63 ", 5, 0, QStringLiteral("w")},
        {"a letter in a narrower cell of it", "day 64 ", 5, 0, QStringLiteral("x")},
        {"a backspace narrowing the widest cell", "day wwide 63 ", 5, 1, QString()},
        {"a word in the header's first cell", "| Day |", 3, 0, QStringLiteral("s of")},
        {"a word widening the centred column", "town 65 ", 5, 0, QStringLiteral("wide ")},
        {"a word widening the right-aligned column", "noted here |\n| day 66", 3, 0, QStringLiteral("wide ")},
        {"a long word making the table too wide", "town 67 ", 5, 0, QString(100, u'm') + u' '},
        {"a letter in the wide table", "town 68 ", 5, 0, QStringLiteral("x")},
        {"the long word taken away", "town mmmm", 5, 101, QString()},
        {"a pipe adding a column", "| noted here |\n| day 61", 12, 0, QStringLiteral(" extra |")},
        {"Return making a new row", "town 62 | noted here |\n", 22, 0, QStringLiteral("\n| new | row | here |")},
        {"the delimiter row broken", "|---|:-:|", 2, 0, QStringLiteral("x")},
        {"the delimiter row mended", "|-x--|:-:|", 2, 1, QString()},
        {"an alignment changed", "|---|:-:|", 5, 1, QString()},
    };
    for (const bool dims : {false, true}) {
        StylingStores stores;
        auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
        styler->dimsUnfocusedBlocks = dims;
        styler->columnWidth = 700;
        DocumentEngine engine(text, false, styler, TextRange{0, 0});
        for (const auto& key : keys) {
            const qsizetype found = engine.string().indexOf(QLatin1String(key.phrase));
            ASSERT_GE(found, 0) << key.name;
            const TextRange range{found + key.offset, key.length};
            const QString label = QStringLiteral("dims %1: %2").arg(dims).arg(QLatin1String(key.name));
            engine.select(TextRange{range.location, 0});
            engine.apply(
                ProposedChange::replacing(range, key.typed, range.location + key.typed.size()), EditKind::typing);
            expectSameAsFullStyle(engine, label);
            engine.select(TextRange{0, 0});
            expectSameAsFullStyle(engine, label + QStringLiteral(", the caret gone to the heading"));
            if (::testing::Test::HasFailure())
                return;
        }
        const qsizetype between = engine.string().indexOf(QStringLiteral("plan of day 120")) + 5;
        engine.select(TextRange{between, 0});
        const EngineUpdate update
            = engine.apply(ProposedChange::replacing({between, 0}, QStringLiteral("q"), between + 1), EditKind::typing);
        EXPECT_TRUE(engine.document().editedTextRunOnly());
        EXPECT_TRUE(update.restyled.empty());
        expectSameAsFullStyle(engine, QStringLiteral("a word typed in an item"));

        // A word typed in a cell restyles nothing: its row is lined up again.
        const qsizetype inCell = engine.string().indexOf(QStringLiteral("town 150 ")) + 5;
        engine.select(TextRange{inCell, 0});
        const EngineUpdate cellUpdate
            = engine.apply(ProposedChange::replacing({inCell, 0}, QStringLiteral("q"), inCell + 1), EditKind::typing);
        EXPECT_TRUE(engine.document().editedTextRunOnly());
        EXPECT_TRUE(cellUpdate.restyled.empty());
        expectSameAsFullStyle(engine, QStringLiteral("a word typed in a cell"));

        // Keys that narrow a column's widest cell, or widen or narrow a centred or right-aligned
        // column, restyle nothing either: the table is lined up again from the widths it keeps.
        const KeyAtPhrase linedUp[] = {
            {"a backspace in the widest cell of the first column", "day wide 63 ", 7, 1, QString()},
            {"the rest of the word deleted", "day wid 63 ", 4, 3, QString()},
            {"a word widening the header's cell", "| Ds ofay |", 6, 0, QStringLiteral("xx")},
            {"a backspace in the widest header cell", "| Ds oxxfay |", 7, 1, QString()},
            {"a word widening the centred column", "town 70 ", 5, 0, QStringLiteral("wider ")},
            {"a backspace narrowing it", "town wider 70 ", 8, 1, QString()},
            {"a word widening the right-aligned column", "noted here |\n| day 71", 6, 0, QStringLiteral("wider ")},
            {"a backspace narrowing it", "noted wider here |\n| day 71", 8, 1, QString()},
        };
        for (const auto& key : linedUp) {
            const qsizetype found = engine.string().indexOf(QLatin1String(key.phrase));
            ASSERT_GE(found, 0) << key.name;
            const TextRange range{found + key.offset, key.length};
            engine.select(TextRange{range.location, 0});
            const EngineUpdate update = engine.apply(
                ProposedChange::replacing(range, key.typed, range.location + key.typed.size()), EditKind::typing);
            const QString label = QStringLiteral("dims %1: %2").arg(dims).arg(QLatin1String(key.name));
            EXPECT_TRUE(update.restyled.empty()) << label.toStdString();
            expectSameAsFullStyle(engine, label);
        }
    }
}

// A place inside the words of a cell of the table, at random, and the cell's words; none when the
// keys so far left no such cell there.
std::optional<std::pair<qsizetype, TextRange>> placeInACell(const QString& text, QRandomGenerator& random)
{
    const qsizetype start = text.indexOf(QStringLiteral("| Day"));
    const qsizetype end = text.indexOf(QStringLiteral("\nAfter them"));
    if (start < 0 || end <= start)
        return std::nullopt;
    const qsizetype at = start + random.bounded(end - start);
    const qsizetype open = text.lastIndexOf(u'|', at);
    const qsizetype close = text.indexOf(u'|', at + 1);
    if (open < start || close < 0 || text.mid(open, close - open).contains(u'\n'))
        return std::nullopt;
    qsizetype first = open + 1;
    while (first < close && text[first] == u' ')
        ++first;
    qsizetype last = close;
    while (last > first && text[last - 1] == u' ')
        --last;
    if (last - first < 2)
        return std::nullopt;
    return std::pair{first + 1 + random.bounded(last - first - 1), TextRange{first, last - first}};
}

// Keys of every kind at random places in the list and the table, words typed into the table's
// cells that widen their columns and letters taken out of them that narrow them, the caret now
// and then leaving for the heading; then keys among the cells' words alone.
TEST(DocumentEngine, RandomKeysInALongListAndTableMatchAFullStyle)
{
    const QStringList typed{QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("é"), QStringLiteral("."),
        QStringLiteral("*"), QStringLiteral("\n"), QStringLiteral("- "), QStringLiteral("1. "), QStringLiteral("|"),
        QStringLiteral("-"), QStringLiteral("["), QStringLiteral("\n\n")};
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    styler->columnWidth = 700;
    DocumentEngine engine(longListAndTable(), false, styler, TextRange{0, 0});
    QRandomGenerator random(11);
    for (int step = 0; step < 200; ++step) {
        const qsizetype at = 10 + random.bounded(engine.string().size() - 40);
        QString what;
        const int action = random.bounded(10);
        const auto cell = action >= 8 ? placeInACell(engine.string(), random) : std::nullopt;
        if (cell && action == 8) {
            const QStringList words{QStringLiteral("w"), QStringLiteral("wide"), QStringLiteral("widening words")};
            const QString word = words.at(random.bounded(words.size()));
            what = QStringLiteral("type %1 in a cell at %2").arg(word).arg(cell->first);
            engine.select(TextRange{cell->first, 0});
            engine.apply(
                ProposedChange::replacing({cell->first, 0}, word, cell->first + word.size()), EditKind::typing);
        } else if (cell) {
            what = QStringLiteral("delete %1 in a cell at %2")
                       .arg(engine.string().mid(cell->first - 1, 1))
                       .arg(cell->first - 1);
            engine.select(TextRange{cell->first, 0});
            engine.apply(ProposedChange::replacing({cell->first - 1, 1}, QString(), cell->first - 1), EditKind::typing);
        } else if (action < 2) {
            what = QStringLiteral("delete %1 at %2").arg(engine.string().mid(at, 1)).arg(at);
            engine.apply(ProposedChange::replacing({at, 1}, QString(), at), EditKind::typing);
        } else if (action < 7 || action >= 8) {
            // Mostly words, as a writer types.
            const QString key = typed.at(random.bounded(2) == 0 ? random.bounded(typed.size()) : 0);
            what = QStringLiteral("type %1 at %2").arg(key).arg(at);
            engine.apply(ProposedChange::replacing({at, 0}, key, at + key.size()), EditKind::typing);
        } else {
            engine.select(TextRange{0, 0});
            what = QStringLiteral("caret to the heading");
        }
        expectSameAsFullStyle(engine, QStringLiteral("step %1: %2").arg(step).arg(what));
        if (::testing::Test::HasFailure())
            return;
    }

    // Then keys among the cells' words alone, which keep the table whole: away from a cell's first
    // and last characters they restyle nothing while the table fits, whether they widen or narrow
    // its columns, which keep to the left, the centre and the right.
    DocumentEngine cells(longListAndTable(), false, styler, TextRange{0, 0});
    const QStringList words{QStringLiteral("x"), QStringLiteral("ide"), QStringLiteral("long")};
    for (int step = 0; step < 300; ++step) {
        const auto place = placeInACell(cells.string(), random);
        if (!place)
            continue;
        const auto [at, cellWords] = *place;
        const QString word = random.bounded(5) < 2 ? words.at(random.bounded(words.size())) : QString();
        const TextRange range = word.isEmpty() ? TextRange{at - 1, 1} : TextRange{at, 0};
        const QString what = QStringLiteral("cell key %1: \"%2\" for \"%3\" at %4")
                                 .arg(step)
                                 .arg(word, cells.string().mid(range.location, range.length))
                                 .arg(range.location);
        cells.select(TextRange{at, 0});
        const bool linedUp = !cells.result().tableRules.empty();
        const EngineUpdate update
            = cells.apply(ProposedChange::replacing(range, word, range.location + word.size()), EditKind::typing);
        if (linedUp && !cells.result().tableRules.empty() && range.location - 1 > cellWords.location
            && range.max() + 1 < cellWords.max()) {
            EXPECT_TRUE(update.restyled.empty()) << what.toStdString();
        }
        expectSameAsFullStyle(cells, what);
        if (::testing::Test::HasFailure())
            return;
    }
}

// Edits at the edges of styled spans, inside hidden markup, across paragraphs and of what a block
// is, then each taken back: the result and the map carried across each step are those of a full
// style. A block's look hangs on its neighbours (a paragraph's first-line indent on the block
// before it, the blank lines between two paragraphs on both), so the theme has both.
TEST(DocumentEngine, EditsAroundStyledSpansCarryTheResultAndTheMap)
{
    StylingStores stores;
    MarkdownTheme theme = test::stylingTheme();
    theme.firstLineIndent = 18;
    theme.blankLineScale = 0.5;
    auto styler = std::make_shared<MarkdownStyler>(theme, stores.context());
    const QString paragraphs = QStringLiteral("# Title\n\nIntro **bold** and *it* with [a link](http://x.org) and `code`.\n\n"
                                              "Next ~~struck~~ here[^1].\n\n---\n\n![p](p.png)\n\n"
                                              "[^1]: The note.\n\nLast **words**.\n");
    const QString text = paragraphs + QStringLiteral("\n") + paragraphs;
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    const auto at = [&](const char* marker) { return engine.string().indexOf(QString::fromUtf8(marker)); };
    const struct {
        const char* name;
        const char* marker;
        qsizetype offset;
        qsizetype removing;
        const char* typed;
    } edits[] = {
        {"before a span's opening markers", "**bold", 0, 0, "x"},
        {"just inside the opening markers", "bold**", 0, 0, "y"},
        {"at the end of a span's content", "** and", 0, 0, "z"},
        {"just past the closing markers", " and *it", 0, 0, "w"},
        {"inside a link's hidden address", "x.org", 1, 0, "q"},
        {"a closing marker deleted", "* with", 0, 1, ""},
        {"inside a footnote marker", "[^1].", 2, 1, "2"},
        {"across two paragraphs", "here", 2, 8, ""},
        {"a paragraph gap typed inside a span", "struck", 3, 0, "\n\n"},
        {"a thematic break's line", "---", 0, 1, ""},
        {"a heading's marks typed", "Next", 0, 0, "# "},
        {"a heading's marks deleted", "# Title", 0, 2, ""},
        {"an underline typed", "words**.", 8, 0, "\n==="},
        {"a block between two paragraphs deleted", "![p]", 0, 13, ""},
    };
    std::vector<std::pair<TextRange, QString>> undo;
    for (const auto& edit : edits) {
        const qsizetype found = at(edit.marker);
        ASSERT_GE(found, 0) << edit.name;
        const TextRange range{found + edit.offset, edit.removing};
        const QString typed = QString::fromUtf8(edit.typed);
        undo.emplace_back(TextRange{range.location, typed.size()}, engine.string().mid(range.location, range.length));
        engine.apply(ProposedChange::replacing(range, typed, range.location + typed.size()), EditKind::command);
        expectSameAsFullStyle(engine, QString::fromLatin1(edit.name));
    }
    for (auto step = undo.rbegin(); step != undo.rend(); ++step) {
        engine.apply(ProposedChange::replacing(step->first, step->second, step->first.location), EditKind::command);
        expectSameAsFullStyle(engine, QStringLiteral("taken back"));
    }
    EXPECT_EQ(engine.string(), text);
}

// A document whose map keeps several chunks of runs and spans: edits where one chunk ends and the
// next begins, edits that add and remove runs, a paste of many spans, a deletion across a chunk's
// end and entries longer than any before, each taken back; the map carried across every step is
// the one built afresh and answers as it does.
TEST(DocumentEngine, TheMapStaysAsBuiltAfreshAcrossItsChunks)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    const QString paragraph = QStringLiteral("Some **bold** and *it* with [a link](http://x.org) and `code`.\n\n");
    QString text;
    for (int i = 0; i < 160; ++i)
        text += paragraph;
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    const HiddenMarkdown::Ranges& runs = engine.hiddenMarkdown().runs;
    ASSERT_GE(runs.chunks().size(), 3u);
    // Where the second and third chunks of runs begin.
    const qsizetype second = runs[runs.chunks()[1].first].location;
    const qsizetype third = runs[runs.chunks()[2].first].location;
    QString manySpans;
    for (int i = 0; i < 300; ++i)
        manySpans += QStringLiteral("*s%1* ").arg(i);
    const struct {
        const char* name;
        TextRange range;
        QString typed;
    } edits[] = {
        {"a letter right before a chunk's first run", {second, 0}, QStringLiteral("x")},
        {"a letter inside a chunk's first run", {second + 2, 0}, QStringLiteral("y")},
        {"a chunk's first marker deleted", {second, 1}, QString()},
        {"runs added where a chunk begins", {third, 0}, QStringLiteral("**new** `one` ")},
        {"a chunk's last run before the next removed with its span", {second - 40, 40}, QString()},
        {"a paste of more spans than a chunk holds", {third + 120, 0}, QStringLiteral("\n\n") + manySpans},
        {"a deletion across a chunk's end", {second - 200, 400}, QString()},
        {"the first paragraph typed into", {5, 0}, QStringLiteral("z")},
        {"text appended at the end", {-1, 0}, QStringLiteral("End **here**.")},
        {"a span and a note marker longer than any before", {third + 30, 0},
            QStringLiteral(" [a link with a much longer text](http://example.org/a/long/address) "
                           "and a note[^a-rather-long-footnote-name] ")},
    };
    std::vector<std::pair<TextRange, QString>> undo;
    for (const auto& edit : edits) {
        const TextRange range = edit.range.location < 0 ? TextRange{engine.text().length(), 0} : edit.range;
        undo.emplace_back(
            TextRange{range.location, edit.typed.size()}, engine.string().mid(range.location, range.length));
        engine.apply(
            ProposedChange::replacing(range, edit.typed, range.location + edit.typed.size()), EditKind::typing);
        expectSameAsFullStyle(engine, QString::fromLatin1(edit.name));
        expectQueriesAsBuiltAfresh(engine, QString::fromLatin1(edit.name));
    }
    for (auto step = undo.rbegin(); step != undo.rend(); ++step) {
        engine.apply(ProposedChange::replacing(step->first, step->second, step->first.location), EditKind::command);
        expectSameAsFullStyle(engine, QStringLiteral("taken back"));
        expectQueriesAsBuiltAfresh(engine, QStringLiteral("taken back"));
    }
    EXPECT_EQ(engine.string(), text);
}

// The chunks of the map's runs, by the items they share with the maps of other steps.
std::set<const void*> runChunks(const HiddenMarkdown& map)
{
    std::set<const void*> chunks;
    for (const auto& chunk : map.runs.chunks())
        chunks.insert(chunk.items.get());
    return chunks;
}

// The chunks of runs that lie well away from every stretch that changed are those of the map
// before: the map was updated near what changed, not read again across the text between.
void expectChunksKeptAwayFrom(
    const HiddenMarkdown& map, const std::set<const void*>& before, std::vector<TextRange> changed, const QString& step)
{
    constexpr qsizetype margin = 4000;
    int kept = 0;
    for (const auto& chunk : map.runs.chunks()) {
        const TextRange spanned = map.runs[chunk.first].unionWith(map.runs[chunk.end() - 1]);
        const bool away = std::ranges::none_of(changed, [&](TextRange range) {
            return spanned.location < range.max() + margin && range.location < spanned.max() + margin;
        });
        if (!away)
            continue;
        EXPECT_TRUE(before.contains(chunk.items.get()))
            << step.toStdString() << ": the chunk of runs from " << spanned.location << " was built again";
        ++kept;
    }
    EXPECT_GT(kept, 0) << step.toStdString() << ": no chunk lies away from what changed";
}

QString longDocumentOfSpans()
{
    QString text;
    for (int i = 0; i < 1200; ++i)
        text += QStringLiteral("Paragraph %1 with **bold** and *it* and `code` words.\n\n").arg(i);
    return text;
}

// A caret jump (Ctrl+End, a click far away, Find) restyles the blocks the caret left and entered:
// the key after it updates the map near both, and the map stays as one built afresh, also when
// many jumps and keys come before the map is asked for again.
TEST(DocumentEngine, TheKeyAfterACaretJumpUpdatesTheMapNearBothCarets)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    const QString text = longDocumentOfSpans();
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    const qsizetype end = text.size();
    const struct {
        const char* name;
        qsizetype to;
        QString typed;
    } jumps[] = {
        {"to the end", end, QStringLiteral("x")},
        {"back to the start", 0, QStringLiteral("**y** ")},
        {"to the middle", end / 2, QStringLiteral("\n\n# Heading\n\n")},
        {"to a span near the end", text.lastIndexOf(QStringLiteral("**bold**")) + 3, QString()},
    };
    for (const auto& jump : jumps) {
        const QString step = QString::fromLatin1(jump.name);
        const std::set<const void*> before = runChunks(engine.hiddenMarkdown());
        const qsizetype from = engine.selection()->location;
        engine.select(TextRange{jump.to, 0});
        if (jump.typed.isEmpty())
            engine.apply(ProposedChange::replacing({jump.to - 1, 1}, QString(), jump.to - 1), EditKind::typing);
        else
            engine.apply(
                ProposedChange::replacing({jump.to, 0}, jump.typed, jump.to + jump.typed.size()), EditKind::typing);
        expectChunksKeptAwayFrom(engine.hiddenMarkdown(), before, {{from, 0}, {jump.to, 0}}, step);
        expectSameAsFullStyle(engine, step);
    }

    QRandomGenerator random(5);
    for (int i = 0; i < 40; ++i) {
        const qsizetype at = random.bounded(engine.text().length() + 1);
        engine.select(TextRange{at, 0});
        const QString snippet = randomSnippet(random);
        engine.apply(ProposedChange::replacing({at, 0}, snippet, at + snippet.size()), EditKind::typing);
    }
    expectSameAsFullStyle(engine, QStringLiteral("after keys at forty places"));
    expectQueriesAsBuiltAfresh(engine, QStringLiteral("after keys at forty places"));
}

// A slice of a full pass restyles its own stretch: the key after it updates the map there and
// near the key, and the map stays as one built afresh while the pass goes on.
TEST(DocumentEngine, TheKeyAfterASliceUpdatesTheMapNearTheSliceAndTheKey)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    const QString text = longDocumentOfSpans();
    DocumentEngine engine(text, false, styler, TextRange{0, 0}, TextRange{0, 1000});
    ASSERT_FALSE(engine.isFullyStyled());
    engine.hiddenMarkdown();
    for (int step = 0; !engine.isFullyStyled(); ++step) {
        ASSERT_LT(step, 10000);
        const QString label = QStringLiteral("slice %1").arg(step);
        const std::set<const void*> before = runChunks(engine.hiddenMarkdown());
        const EngineUpdate slice = engine.styleSlice(0);
        const qsizetype at = engine.selection()->location;
        engine.apply(ProposedChange::replacing({at, 0}, QStringLiteral("k"), at + 1), EditKind::typing);
        std::vector<TextRange> changed = slice.restyled;
        changed.push_back({at, 0});
        // Once the pass has styled enough of the text for runs to lie away from both.
        if (step >= 10 && step % 10 == 0) {
            expectChunksKeptAwayFrom(engine.hiddenMarkdown(), before, changed, label);
            expectMapAsBuiltAfresh(engine, label);
        }
        if (::testing::Test::HasFailure())
            return;
    }
    expectSameAsFullStyle(engine, QStringLiteral("after the last slice"));
}

TEST(DocumentEngine, TheLayoutFollowsEveryStep)
{
    QRandomGenerator random(7);
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    DocumentEngine engine(test::realLookingDocument(random), false, styler, TextRange{0, 0});
    engine.layout().setContainerWidth(500);
    for (int step = 0; step < 60; ++step) {
        const qsizetype length = engine.text().length();
        const qsizetype at = random.bounded(length + 1);
        if (step % 3 == 2)
            engine.select(TextRange{at, 0});
        else
            engine.apply(ProposedChange::replacing({at, 0}, randomSnippet(random), at), EditKind::command);
        const AttributedText copy = engine.text();
        TextLayout fresh(&copy);
        fresh.setContainerWidth(500);
        fresh.setDefaultFont(engine.layout().defaultFont());
        fresh.setGlyphSubstitutions(&engine.result().glyphSubstitutions);
        for (qsizetype i = 0; i < copy.length(); ++i)
            ASSERT_EQ(engine.layout().glyphRect(i), fresh.glyphRect(i)) << "step " << step << ", index " << i;
    }
}

TEST(DocumentEngine, ApplyAnswersTheChangesMadeAndRecordsTheirUndo)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    DocumentEngine engine(QStringLiteral("one two three"), false, styler, TextRange{0, 0});
    ProposedChange change;
    change.replacements = {{{0, 3}, QStringLiteral("ONE!")}, {{8, 5}, QString()}};
    change.selection = {4, 0};
    const EngineUpdate update = engine.apply(change, EditKind::command);
    EXPECT_EQ(engine.string(), QStringLiteral("ONE! two "));
    EXPECT_EQ(engine.selection(), (TextRange{4, 0}));
    EXPECT_EQ(update.selection, (TextRange{4, 0}));
    // The later replacement is made first, so the earlier one's range still holds.
    ASSERT_EQ(update.textChanges.size(), 2u);
    EXPECT_EQ(update.textChanges[0].range, (TextRange{8, 0}));
    EXPECT_EQ(update.textChanges[0].oldLength, 5);
    EXPECT_EQ(update.textChanges[1].range, (TextRange{0, 4}));
    EXPECT_EQ(update.textChanges[1].oldLength, 3);

    // A change of the selection alone is no step of the history.
    engine.apply(ProposedChange::selecting({2, 0}), EditKind::command);
    ASSERT_TRUE(engine.history().canUndo());
    engine.apply(engine.history().nextUndo()->undoChange(), EditKind::undo);
    EXPECT_EQ(engine.string(), QStringLiteral("one two three"));
    EXPECT_EQ(engine.selection(), (TextRange{0, 0}));
    EXPECT_EQ(engine.document().text(), engine.string());
    EXPECT_FALSE(engine.history().canUndo());
    ASSERT_TRUE(engine.history().canRedo());
    engine.apply(engine.history().nextRedo()->redoChange(), EditKind::redo);
    EXPECT_EQ(engine.string(), QStringLiteral("ONE! two "));
    EXPECT_EQ(engine.selection(), (TextRange{4, 0}));
    EXPECT_FALSE(engine.history().canRedo());

    // A reload starts the history afresh.
    engine.apply(
        ProposedChange::replacing({0, engine.string().size()}, QStringLiteral("one two three"), 0), EditKind::reload);
    EXPECT_FALSE(engine.history().canUndo());
    EXPECT_FALSE(engine.history().canRedo());

    // Changes made against another text are refused whole.
    for (const ProposedChange& misfit : {ProposedChange::replacing({10, 9}, QStringLiteral("x"), 0),
             ProposedChange{{{{5, 2}, QStringLiteral("a")}, {{0, 1}, QStringLiteral("b")}}, {0, 0}},
             ProposedChange{{{{0, 4}, QStringLiteral("a")}, {{2, 1}, QStringLiteral("b")}}, {0, 0}}}) {
        EXPECT_TRUE(engine.apply(misfit, EditKind::command).textChanges.empty());
        EXPECT_EQ(engine.string(), QStringLiteral("one two three"));
    }
    EXPECT_FALSE(engine.history().canUndo());
}

TEST(DocumentEngine, PlacementsChangedOnlyWhenWhatIsDrawnChanges)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("Paragraph %1 with words.\n\n").arg(i, 2, 10, QLatin1Char('0'));
    text += QStringLiteral("- [ ] a task\n");
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    ASSERT_EQ(engine.result().checkboxes.size(), 1u);

    // Typing in the first paragraph moves the task box with the text: nothing new to draw.
    EXPECT_FALSE(
        engine.apply(ProposedChange::replacing({3, 0}, QStringLiteral("x"), 4), EditKind::command).placementsChanged);
    // Typing a thematic break makes one.
    const qsizetype middle = engine.string().indexOf(QStringLiteral("Paragraph 06"));
    EXPECT_TRUE(
        engine.apply(ProposedChange::replacing({middle, 0}, QStringLiteral("---\n\n"), middle + 5), EditKind::command)
            .placementsChanged);
    // Typing on the task's line styles its box again as it was; ticking it draws it ticked.
    const qsizetype task = engine.string().indexOf(QStringLiteral("a task"));
    EXPECT_FALSE(
        engine.apply(ProposedChange::replacing({task + 2, 0}, QStringLiteral("n"), task + 3), EditKind::command)
            .placementsChanged);
    const qsizetype box = engine.string().indexOf(QStringLiteral("[ ]")) + 1;
    EXPECT_TRUE(engine.apply(ProposedChange::replacing({box, 1}, QStringLiteral("x"), box + 1), EditKind::command)
                    .placementsChanged);
    EXPECT_TRUE(engine.result().checkboxes.front().checked);
}

TEST(DocumentEngine, ASettingChangeGivesAFullPassAndNothingElseDoes)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    QString text;
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("p%1 %%comment%%\n\n").arg(i);
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    const std::vector<TextRange> whole{{0, engine.text().length()}};
    EXPECT_NE(engine.restyle().restyled, whole);
    styler->hidesComments = true;
    EXPECT_EQ(engine.restyle().restyled, whole);
    EXPECT_NE(engine.restyle().restyled, whole);
    // No picture, formula or table: the column width does not matter.
    styler->columnWidth = 300;
    EXPECT_NE(engine.restyle().restyled, whole);
    engine.invalidate();
    EXPECT_EQ(engine.restyle().restyled, whole);
}

// The editor asks for a restyle once its view is set up: with the document, caret and settings
// the opening pass had, nothing is styled again. A long list is one block, the caret's, which a
// restyle around the caret would style whole.
TEST(DocumentEngine, ARestyleWithNothingChangedStylesNothing)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    const QString text = QStringLiteral("- a\n").repeated(200);
    DocumentEngine engine(text, false, styler, TextRange{0, 0}, TextRange{0, 40});
    ASSERT_TRUE(engine.isFullyStyled());
    const StylingResult opened = engine.result();
    engine.hiddenMarkdown();
    EXPECT_TRUE(engine.restyle().restyled.empty());
    EXPECT_TRUE(engine.isMapCurrent());
    EXPECT_EQ(engine.result(), opened);
    // A caret that moved still restyles the blocks it left and entered.
    EXPECT_FALSE(engine.select(TextRange{text.size() - 1, 0}).restyled.empty());
}

TEST(DocumentEngine, TheColumnWidthCountsForPictures)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    styler->columnWidth = 600;
    QString text = QStringLiteral("$$\n\\frac{a}{b}\n$$\n\n");
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("p%1\n\n").arg(i);
    DocumentEngine engine(text, false, styler, TextRange{text.size(), 0});
    ASSERT_FALSE(engine.result().images.empty());
    styler->columnWidth = 300;
    EXPECT_EQ(engine.restyle().restyled, (std::vector<TextRange>{{0, engine.text().length()}}));
}

// A new column width restyles only the blocks fitted to the column, and the engine ends as a full
// style at that width would; with anything else changed too, it styles everything.
TEST(DocumentEngine, ANewColumnWidthRestylesWhatIsFittedToIt)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    styler->documentURL
        = QUrl::fromLocalFile(test::fixturePath(QStringLiteral("picture-placement")) + QStringLiteral("/document.md"));
    styler->columnWidth = 600;
    const QString fitted = QStringLiteral(
        "![wide](wide.png)\n\nText with ![inline](wide.png) inside.\n\n"
        "- an item\n- ![listed](wide.png)\n\n"
        "| alpha | beta | gamma | delta | epsilon | zeta | eta | theta |\n"
        "|---|---|---|---|---|---|---|--:|\n| one | two | three | four | five | six | seven | eight |\n\n"
        "| first column | second column |\n|---|---|\n| one | two |\n\n"
        "$$\n\\frac{a}{b} + \\sqrt{a^2 + b^2 + c^2 + d^2 + e^2 + f^2 + g^2 + h^2}\n$$\n\n"
        "<!-- a comment\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n-->\n\n");
    QString text;
    for (int i = 0; i < 6; ++i)
        text
            += QStringLiteral("# Part %1\n\nPlain words with **bold** and a [link](http://x.org).\n\n").arg(i) + fitted;
    for (const std::optional<TextRange> caret : {std::optional<TextRange>{}, std::optional(TextRange{5, 0})}) {
        DocumentEngine engine(text, false, styler, caret);
        for (const qreal width : {300.0, 450.0, 120.0, 600.0}) {
            styler->columnWidth = width;
            const std::vector<TextRange> restyled = engine.refitToColumn().restyled;
            ASSERT_FALSE(restyled.empty());
            EXPECT_LT(restyled.front().location, text.indexOf(QStringLiteral("![wide]")) + 1);
            EXPECT_NE(restyled, (std::vector<TextRange>{{0, engine.text().length()}}));
            expectSameAsFullStyle(engine, QStringLiteral("column width %1").arg(width));
        }
        styler->columnWidth = 500;
        styler->showsMarkdown = true;
        EXPECT_EQ(engine.refitToColumn().restyled, (std::vector<TextRange>{{0, engine.text().length()}}));
        expectSameAsFullStyle(engine, QStringLiteral("markup shown"));
        styler->showsMarkdown = false;
        styler->columnWidth = 600;
    }
}

TEST(DocumentEngine, TheMapOfHiddenMarkupFollowsEveryStep)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    DocumentEngine engine(QStringLiteral("a **b** c"), false, styler, std::nullopt);
    EXPECT_EQ(engine.hiddenMarkdown().text, engine.string());
    EXPECT_FALSE(engine.hiddenMarkdown().runs.empty());
    engine.apply(ProposedChange::replacing({0, 0}, QStringLiteral("z"), 1), EditKind::command);
    EXPECT_EQ(engine.hiddenMarkdown().text, engine.string());
    styler->showsMarkdown = true;
    engine.restyle();
    EXPECT_TRUE(engine.hiddenMarkdown().literal);
    EXPECT_TRUE(engine.hiddenMarkdown().runs.empty());
}

TEST(DocumentEngine, SpellingMarksSurviveARestyleAndFollowEdits)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    QString text;
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("p%1 wrod\n\n").arg(i);
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    TextMarks spelling(&engine.text());
    spelling.add({3, 4});
    // Moving the caret into the paragraph restyles it; typing before the mark restyles it again.
    engine.select(TextRange{1, 0});
    engine.apply(ProposedChange::replacing({0, 0}, QStringLiteral("x"), 1), EditKind::command);
    EXPECT_EQ(spelling.ranges(), (std::vector<TextRange>{{4, 4}}));
    EXPECT_EQ(engine.string().mid(4, 4), QStringLiteral("wrod"));
    styler->showsMarkdown = true;
    engine.restyle();
    EXPECT_EQ(spelling.ranges(), (std::vector<TextRange>{{4, 4}}));
}

TEST(DocumentEngine, OnlyAttributesThatComeOutDifferentAreLogged)
{
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("Paragraph %1 with *words*.\n\n").arg(i, 2, 10, QLatin1Char('0'));
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    // A pass that restyles the blocks around the caret and finds them as they were logs nothing.
    engine.invalidate();
    EXPECT_TRUE(engine.restyle().changes.empty());
    // Typing a letter logs the letter, and attributes only in the paragraph typed in and the one
    // the caret left (its markup is hidden again).
    const qsizetype at = text.indexOf(QStringLiteral("Paragraph 10")) + 3;
    const EngineUpdate typed
        = engine.apply(ProposedChange::replacing({at, 0}, QStringLiteral("x"), at + 1), EditKind::command);
    const TextRange typedIn{at - 3, 29};
    const TextRange left{0, 28};
    ASSERT_FALSE(typed.changes.empty());
    for (const TextChange& change : typed.changes)
        EXPECT_TRUE(typedIn.contains(change.range) || left.contains(change.range)) << change.range.location;
}

// A document of thousands of like list items holds a few attribute sets between them, not one
// each: every item once took its own copy of the same paragraph style, hundreds of bytes a line.
TEST(DocumentEngine, LikeListItemsShareTheirAttributes)
{
    const QString text = QStringLiteral("- a\n").repeated(500);
    StylingStores stores;
    auto styler = std::make_shared<MarkdownStyler>(test::stylingTheme(), stores.context());
    DocumentEngine engine(text, false, styler, TextRange{0, 0});
    engine.restyle();
    std::set<const TextAttributes*> held;
    size_t runs = 0;
    engine.text().enumerateAttributes({0, text.size()}, [&](const TextAttributes& attributes, TextRange) {
        held.insert(&attributes);
        ++runs;
    });
    ASSERT_GT(runs, 500u);
    EXPECT_LE(held.size(), 8u);
}

} // namespace
} // namespace bw
