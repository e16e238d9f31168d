/*
 * Checks that restyling only what an edit or caret move touched leaves the same state as styling
 * the whole text afresh. Editing holds an attributed text, its parsed document and the styler;
 * replace changes the first two together, and restyle then hands both to the incremental styler,
 * which carries state from one call to the next. A randomised test compares the merged result and
 * the attributes with a fresh full pass after each step. The other tests pin which ranges a pass
 * touches, when it falls back to the whole text, and what it carries over.
 */
#include "styling/IncrementalStyler.h"

#include "platform/AttributedText.h"
#include "styling/MarkdownStyler.h"
#include "styling/support/StylingDump.h"
#include "styling/support/StylingHarness.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <tuple>

namespace bw {
namespace {

// An editor's view of one document: its storage, its parsed document and its incremental styler.
struct Editing {
    // Must stay declared before incremental: members are initialised in declaration order, and
    // incremental is constructed from this pointer. Both share the one styler, so a test can
    // change its theme or flags between passes.
    std::shared_ptr<MarkdownStyler> styler;
    IncrementalStyler incremental;
    MarkdownDocument document;
    AttributedText storage;

    explicit Editing(const QString& text, MarkdownTheme theme = test::stylingTheme())
        : styler(std::make_shared<MarkdownStyler>(std::move(theme)))
        , incremental(styler)
        , document(text)
        , storage(text)
    {
    }

    StylingResult restyle(std::optional<qsizetype> caret) { return incremental.restyle(storage, document, caret); }

    // The storage is edited first because the new document is derived from its string. Nothing is
    // restyled here, so the caller has to call restyle before looking at the result or the
    // attributes.
    void replace(TextRange range, const QString& replacement)
    {
        storage.replaceCharacters(range, replacement);
        document = document.updated(storage.string());
    }
};

// Equal ranges keep the order the passes found them in a full run but not in a merged one.
template <typename T, typename RangeOf> void normalise(std::vector<T>& items, RangeOf rangeOf)
{
    // Sorts by location, then by length. The sort is stable, so items with equal ranges stay in
    // the order they came in.
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return std::tuple(rangeOf(a).location, rangeOf(a).length) < std::tuple(rangeOf(b).location, rangeOf(b).length);
    });
}

// Takes its argument by value, so the caller's result keeps its own order. The glyph substitutions
// need no sorting, being a map ordered by position, and the focus range is not a list.
StylingResult normalised(StylingResult result)
{
    const auto itself = [](const TextRange& range) { return range; };
    normalise(result.hiddenRanges, itself);
    normalise(result.inlineElements, [](const InlineElement& e) { return e.fullRange; });
    normalise(result.checkboxes, [](const Checkbox& box) { return box.hitRange; });
    normalise(result.thematicBreaks, itself);
    normalise(result.pageBreaks, itself);
    normalise(result.codeRanges, itself);
    normalise(result.codeBlockBackgrounds, itself);
    normalise(result.images, [](const ImagePlacement& p) { return p.range; });
    normalise(result.tableRules, [](const TableRule& rule) { return rule.range; });
    normalise(result.callouts, [](const CalloutBox& box) { return box.range; });
    normalise(result.math, [](const MathPlacement& p) { return p.range; });
    return result;
}

// Copies the attribute runs into a vector that can be compared with ==. Two texts match only if
// their runs agree in both range and attributes.
std::vector<std::pair<TextRange, TextAttributes>> runsOf(const AttributedText& text)
{
    std::vector<std::pair<TextRange, TextAttributes>> runs;
    text.enumerateAttributes({0, text.length()},
        [&](const TextAttributes& attributes, TextRange range) { runs.emplace_back(range, attributes); });
    return runs;
}

// Compares the incremental state with a full style of the same text and caret by a fresh styler.
void expectSameAsFullStyle(
    const Editing& editing, const StylingResult& merged, std::optional<qsizetype> caret, const QString& step)
{
    // The fresh styler has to get every setting that a test using this check varies, here the
    // theme and the two flags. A setting left out would show up as a difference that the
    // incremental pass did not cause.
    MarkdownStyler fresh(editing.styler->theme);
    fresh.dimsUnfocusedBlocks = editing.styler->dimsUnfocusedBlocks;
    fresh.showsMarkdown = editing.styler->showsMarkdown;
    // Built from the bare string, so no attribute of the edited storage can leak into the expected
    // side.
    AttributedText full(editing.storage.string());
    // Styles the same parsed document that the incremental pass used, so a difference comes from
    // the styling and not from two parses.
    const StylingResult expected = fresh.applyStyles(full, editing.document, caret);
    const QString& text = editing.storage.string();

    // Both sides are normalised, since a merged result may list the same items in another order.
    // The field by field checks below say which list differs; the dumps print the results in their
    // own order.
    const StylingResult a = normalised(merged);
    const StylingResult b = normalised(expected);
    EXPECT_EQ(a.hiddenRanges, b.hiddenRanges) << step.toStdString();
    EXPECT_EQ(a.inlineElements, b.inlineElements) << step.toStdString();
    EXPECT_EQ(a.glyphSubstitutions, b.glyphSubstitutions) << step.toStdString();
    EXPECT_EQ(a.checkboxes, b.checkboxes) << step.toStdString();
    EXPECT_EQ(a.focusRange, b.focusRange) << step.toStdString();
    EXPECT_EQ(a.thematicBreaks, b.thematicBreaks) << step.toStdString();
    EXPECT_EQ(a.pageBreaks, b.pageBreaks) << step.toStdString();
    EXPECT_EQ(a.codeRanges, b.codeRanges) << step.toStdString();
    EXPECT_EQ(a.codeBlockBackgrounds, b.codeBlockBackgrounds) << step.toStdString();
    EXPECT_EQ(a.images, b.images) << step.toStdString();
    EXPECT_EQ(a.tableRules, b.tableRules) << step.toStdString();
    EXPECT_EQ(a.callouts, b.callouts) << step.toStdString();
    EXPECT_EQ(a.math, b.math) << step.toStdString();
    // Whatever a pass adds later is compared too.
    EXPECT_TRUE(a == b) << step.toStdString() << "\n"
                        << StylingDump::result(merged, text).toStdString() << "\n---\n"
                        << StylingDump::result(expected, text).toStdString();

    if (runsOf(editing.storage) != runsOf(full))
        ADD_FAILURE() << step.toStdString() << "\nattributes differ\n"
                      << StylingDump::attributes(editing.storage, editing.styler->theme).toStdString() << "\n---\n"
                      << StylingDump::attributes(full, editing.styler->theme).toStdString();
}

// A document with one of every construct the styler knows, repeated with variations.
QString realLookingDocument(QRandomGenerator& random)
{
    const QStringList blocks{
        QStringLiteral("# Heading one\n"),
        QStringLiteral("## A *second* heading\n"),
        QStringLiteral("Setext title\n===\n"),
        QStringLiteral("Plain words with **bold**, *italic*, `code` and a [link](http://x.org/a \"t\").\n"),
        QStringLiteral("A line with ~~strike~~ and ==marked== text, \\*escaped\\* and &amp; entities.\nA lazy "
                       "second line with www.example.com in it.\n"),
        QStringLiteral("- first item\n- second **item**\n  - nested item\n- [ ] task\n- [x] done\n"),
        QStringLiteral("1. one\n2. two\n3. three\n"),
        QStringLiteral("> A quote with *emphasis*\n> over two lines\n"),
        QStringLiteral("> [!note] Callout\n> body text\n"),
        QStringLiteral("```swift\nlet x = 1 // comment\nprint(\"s\")\n```\n"),
        QStringLiteral("    indented code\n"),
        QStringLiteral("---\n"),
        QStringLiteral("***\n"),
        QStringLiteral("| a | b |\n|---|:-:|\n| 1 | **2** |\n"),
        QStringLiteral("Some math $x^2 + 1$ inline.\n"),
        QStringLiteral("$$\n\\frac{a}{b}\n$$\n"),
        QStringLiteral("![A picture](pictures/p.png)\n"),
        QStringLiteral("Text with a footnote[^1] and a [[Wiki Link]].\n"),
        QStringLiteral("[^1]: The note itself.\n"),
        QStringLiteral("<!-- a hidden comment -->\n"),
        QStringLiteral("<div>html</div>\n"),
        QStringLiteral("Café naïve — “quotes” 😀 emoji.\n"),
    };
    QString text;
    // The upper bound is exclusive, so a document has 12 to 29 blocks, drawn with repetition.
    const int count = random.bounded(12, 30);
    for (int i = 0; i < count; ++i) {
        text += blocks.at(random.bounded(blocks.size()));
        // Each block already ends its last line, so one more newline leaves a blank line before
        // the next block. About one time in five there are two blank lines.
        text += random.bounded(5) == 0 ? QStringLiteral("\n\n") : QStringLiteral("\n");
    }
    return text;
}

// Returns mostly bare markers and halves of pairs. Inserting one can change far more than its own
// line: an unclosed code fence, for example, runs on to the end of the document.
QString randomSnippet(QRandomGenerator& random)
{
    const QStringList snippets{QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\n\n"),
        QStringLiteral("*"), QStringLiteral("**"), QStringLiteral("_"), QStringLiteral("`"), QStringLiteral("# "),
        QStringLiteral("- "), QStringLiteral("> "), QStringLiteral("1. "), QStringLiteral("["), QStringLiteral("]"),
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral("!"), QStringLiteral("$"), QStringLiteral("|"),
        QStringLiteral("---"), QStringLiteral("```"), QStringLiteral("=="), QStringLiteral("~~"), QStringLiteral("\\"),
        QStringLiteral("word"), QStringLiteral("é"), QStringLiteral("[^2]"), QStringLiteral("[x]: http://ref"),
        QStringLiteral("<!--"), QStringLiteral("-->")};
    return snippets.at(random.bounded(snippets.size()));
}

struct Configuration {
    const char* name;
    bool dims;
    qreal firstLineIndent;
    // Has a default so that the rows that leave it out keep the markup hidden.
    bool showsMarkdown = false;
};

// Runs three configurations with ten seeds of 150 steps each, 4500 comparisons if all pass. The
// seed alone determines the document and the steps, so the label of a failure is enough to replay
// it. Adding or reordering a random draw changes every later step of that seed.
TEST(IncrementalStyler, RandomEditsAndCaretMovesMatchAFullStyleFieldByField)
{
    const Configuration configurations[] = {
        {"plain", false, 0},
        {"focus dimming and indents", true, 18},
        {"all markup shown", false, 0, true},
    };
    for (const Configuration& configuration : configurations) {
        for (quint32 seed = 1; seed <= 10; ++seed) {
            QRandomGenerator random(seed);
            MarkdownTheme theme = test::stylingTheme();
            theme.firstLineIndent = configuration.firstLineIndent;
            Editing editing(realLookingDocument(random), theme);
            editing.styler->dimsUnfocusedBlocks = configuration.dims;
            editing.styler->showsMarkdown = configuration.showsMarkdown;
            std::optional<qsizetype> caret = 0;
            // Gives the incremental styler a first state to build on. The steps below continue
            // from it, so an error in what is carried over can surface many steps after it was
            // made.
            editing.restyle(caret);

            for (int step = 0; step < 150; ++step) {
                const qsizetype length = editing.storage.length();
                // Of the ten values, 0 to 4 insert, 5 and 6 delete, 7 and 8 move the caret and 9
                // takes it away. If the text is empty, 5 and 6 move the caret instead, as there is
                // nothing to delete.
                const int action = random.bounded(10);
                QString what;
                if (action < 5) {
                    // The bound is length + 1 so that text can also be inserted at the very end.
                    // The deletion below uses length, because it needs at least one unit after its
                    // start.
                    const qsizetype at = random.bounded(length + 1);
                    const QString snippet = randomSnippet(random);
                    editing.replace({at, 0}, snippet);
                    caret = at + snippet.size();
                    what = QStringLiteral("insert %1 at %2").arg(snippet).arg(at);
                } else if (action < 7 && length > 0) {
                    const qsizetype at = random.bounded(length);
                    // Deletes 1 to 11 units, cut off at the end of the text: with 3 units left, a
                    // draw of 8 deletes 3.
                    const qsizetype count = std::min<qsizetype>(random.bounded(1, 12), length - at);
                    // Built before the replacement, while the text about to be deleted can still
                    // be read.
                    what = QStringLiteral("delete %1 at %2").arg(editing.storage.string().mid(at, count)).arg(at);
                    editing.replace({at, count}, QString());
                    caret = at;
                } else if (action < 9) {
                    caret = random.bounded(length + 1);
                    what = QStringLiteral("caret to %1").arg(*caret);
                } else {
                    caret = std::nullopt;
                    what = QStringLiteral("no caret");
                }
                const StylingResult merged = editing.restyle(caret);
                const QString label = QStringLiteral("%1, seed %2, step %3: %4")
                                          .arg(QLatin1String(configuration.name))
                                          .arg(seed)
                                          .arg(step)
                                          .arg(what);
                expectSameAsFullStyle(editing, merged, caret, label);
                // Stops at the first mismatch. The state carries on from step to step, so later
                // failures could merely repeat this one.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

// Builds "p0", "p1" and so on, with a blank line between them. Up to ten paragraphs, block N
// starts at 4 × N; from "p10" on the names are longer and that rule no longer holds.
QString paragraphs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("p%1\n\n").arg(i);
    // Drops the separator after the last paragraph, so ten paragraphs are 10 × 4 - 2 = 38 units
    // long.
    text.chop(2);
    return text;
}

TEST(IncrementalStyler, PartialPassesNeverRestyleMoreThanHalfTheBlocks)
{
    // Ten paragraphs "pN" four units apart; a caret move dirties the block left and the block
    // entered, each widened by its neighbours.
    struct Case {
        qsizetype from;
        qsizetype to;
        std::vector<TextRange> restyled;
    };
    const qsizetype length = paragraphs(10).size();
    const Case cases[] = {
        // Blocks 0, 1 and 6, 7, 8: five of ten.
        {0, 7 * 4, {{0, 8}, {24, 12}}},
        // Blocks 0, 1, 2 and 6, 7, 8: six of ten.
        {4, 7 * 4, {{0, length}}},
        // Blocks 3, 4, 5: neighbours merge into one scope.
        {4 * 4 + 1, 4 * 4, {{12, 12}}},
    };
    for (const Case& c : cases) {
        Editing editing(paragraphs(10));
        // Styles the text for the first time and sets the caret that the next call moves away
        // from. Only the ranges of that second call are checked.
        editing.restyle(c.from);
        editing.restyle(c.to);
        EXPECT_EQ(editing.incremental.lastRestyledRanges, c.restyled) << c.from << " → " << c.to;
    }
}

TEST(IncrementalStyler, TypingRestylesTheParagraphAndItsNeighboursAndMovesTheRest)
{
    QString text;
    // The number is padded to two digits, so every paragraph is 19 units long: 17 for the line and
    // 2 for the newlines. The offsets below rely on this.
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("Para **%1** here.\n\n").arg(i, 2, 10, QLatin1Char('0'));
    Editing editing(text);
    const StylingResult before = editing.restyle(0);
    // Paragraph 10 starts at 10 × 19; type inside its bold word.
    const qsizetype at = 10 * 19 + 7;
    // Offset 7 lies just after "Para **", so the bold word "10" becomes "x10" and its markers stay
    // whole.
    editing.replace({at, 0}, QStringLiteral("x"));
    const StylingResult after = editing.restyle(at + 1);

    // The edited paragraph 10, the blocks on either side of the edit (9 and 11), each widened by
    // a neighbour; and paragraph 0, which the caret left.
    EXPECT_EQ(editing.incremental.lastRestyledRanges, (std::vector<TextRange>{{0, 2 * 19}, {8 * 19, 5 * 19 + 1}}));
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(after.hiddenRanges.size(), before.hiddenRanges.size());
    // The first block is also restyled (the caret left it): its ranges are styled afresh, and
    // every range past the insertion moved by one.
    for (size_t i = 0; i < before.hiddenRanges.size(); ++i) {
        // In paragraph 10 the opening marker at 195 lies before the insertion at 197 and stays,
        // while the closing one at 199 moves to 200.
        const TextRange old = before.hiddenRanges[i];
        EXPECT_EQ(after.hiddenRanges[i].location, old.location + (old.location > at ? 1 : 0)) << i;
    }
}

// Each case styles once with the caret at 4, makes one change and restyles. All but the first must
// then cover the whole text, even where the text itself is unchanged.
TEST(IncrementalStyler, FullPassesWhenItCannotTrustWhatItKeeps)
{
    const QString text = paragraphs(10);
    struct Case {
        const char* name;
        std::function<void(Editing&)> change;
        std::optional<qsizetype> caret;
    };
    const Case cases[] = {
        {"nothing changed", [](Editing&) {}, 4},
        {"document forgotten", [](Editing& e) { e.incremental.styledDocument.reset(); }, 4},
        {"theme changed", [](Editing& e) { e.styler->theme.firstLineIndent = 30; }, 4},
        {"focus dimming toggled", [](Editing& e) { e.styler->dimsUnfocusedBlocks = true; }, 4},
        {"document URL changed", [](Editing& e) { e.styler->documentURL = QUrl(QStringLiteral("file:///a.md")); }, 4},
        {"caret lost", [](Editing&) {}, std::nullopt},
        {"reference definition typed",
            [](Editing& e) {
                // Turns "p5" into "[a]: p5", a link reference definition. Such a definition can
                // make "[a]" a link anywhere in the document, so restyling the neighbours alone
                // would not be enough.
                e.replace({20, 0}, QStringLiteral("[a]: "));
            },
            24},
        {"reference definition deleted",
            [](Editing& e) {
                e.replace({20, 0}, QStringLiteral("[a]: "));
            },
            24},
    };
    for (const Case& c : cases) {
        Editing editing(text);
        // This case needs the definition in place before the first pass, so it runs its own
        // sequence: insert, style, delete, restyle.
        if (std::string_view(c.name) == "reference definition deleted") {
            editing.replace({20, 0}, QStringLiteral("[a]: "));
            editing.restyle(0);
            editing.replace({20, 5}, QString());
            editing.restyle(4);
            EXPECT_EQ(editing.incremental.lastRestyledRanges, (std::vector<TextRange>{{0, editing.storage.length()}}))
                << c.name;
            continue;
        }
        editing.restyle(4);
        c.change(editing);
        editing.restyle(c.caret);
        // Measured after the change, since typing the definition makes the text five units longer,
        // 43 instead of 38.
        const std::vector<TextRange> whole{{0, editing.storage.length()}};
        // The control case: with the caret still in block 1, a partial pass covers blocks 0 to 2,
        // which is 3 × 4 = 12 units. It shows that the full passes of the other cases come from
        // their changes.
        if (std::string_view(c.name) == "nothing changed")
            EXPECT_EQ(editing.incremental.lastRestyledRanges, (std::vector<TextRange>{{0, 12}})) << c.name;
        else
            EXPECT_EQ(editing.incremental.lastRestyledRanges, whole) << c.name;
    }
}

// Spelling marks are put on the storage from outside the styler, so a pass that rewrites a block's
// attributes has to keep them.
TEST(IncrementalStyler, SpellingMarksSurviveARestyle)
{
    Editing editing(paragraphs(10));
    editing.restyle(0);
    TextAttributes mark;
    mark.spellingState = SpellingState::spelling;
    // Marks the "0" of "p0". Typing "x" in front moves it from 1 to 2, in a block that is then
    // restyled, so the mark must be found at 2 and not at 1.
    editing.storage.addAttributes(mark, {1, 1});
    editing.replace({0, 0}, QStringLiteral("x"));
    editing.restyle(1);
    EXPECT_EQ(editing.storage.attributesAt(2).spellingState, SpellingState::spelling);
    EXPECT_EQ(editing.storage.attributesAt(1).spellingState, std::nullopt);
}

// Plants entries in the kept result to see which of them a partial pass carries over. Those inside
// a restyled scope must go; those outside must stay.
TEST(IncrementalStyler, EmptyHiddenRangeAtAScopesEndSurvivesTheCarry)
{
    Editing editing(paragraphs(10));
    editing.restyle(0);
    // Blocks 5 to 7 form the scope (20, 12) of a caret move from block 0's neighbourhood.
    editing.incremental.result.hiddenRanges = {{32, 0}, {25, 0}, {38, 1}};
    // Position 21 lies inside the scope from 20 to 32 and is dropped; 37 lies behind it and is
    // kept.
    editing.incremental.result.glyphSubstitutions = {{21, u'x'}, {37, u'y'}};
    const StylingResult result = editing.restyle(6 * 4);
    EXPECT_EQ(editing.incremental.lastRestyledRanges, (std::vector<TextRange>{{0, 8}, {20, 12}}));
    // A scope's end is exclusive: the empty range at 32 touches the scope (20, 12) without lying
    // in it and survives, while the one at 25 is dropped. Treating the end as inside would lose
    // the first.
    EXPECT_EQ(result.hiddenRanges, (std::vector<TextRange>{{32, 0}, {38, 1}}));
    EXPECT_EQ(result.glyphSubstitutions, (std::map<qsizetype, char16_t>{{37, u'y'}}));
}

} // namespace
} // namespace bw
