#include "engine/IncrementalStyler.h"

#include "document/markdown/MarkdownDocument.h"

#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "support/StylingHarness.h"
#include "text/AttributedText.h"

#include <gtest/gtest.h>

#include <utility>

namespace bw {
namespace {

// An editor's view of one document: its storage, its parsed document and its incremental styler.
struct Editing {
    StylingStores stores;
    std::shared_ptr<MarkdownStyler> styler;
    IncrementalStyler incremental;
    MarkdownDocument document;
    AttributedText storage;

    explicit Editing(const QString& text, MarkdownTheme theme = test::stylingTheme())
        : styler(std::make_shared<MarkdownStyler>(std::move(theme), stores.context()))
        , incremental(styler)
        , document(text)
        , storage(text)
    {
    }

    // The change since the last restyle, as the editor knows it.
    std::optional<TextChange> change;

    StylingResult restyle(std::optional<qsizetype> caret)
    {
        return incremental.restyle(storage, document, caret, std::exchange(change, std::nullopt));
    }

    void replace(TextRange range, const QString& replacement)
    {
        storage.replaceCharacters(range, replacement);
        change = TextChange{{range.location, replacement.size()}, range.length, 0, true};
        document = document.updated(storage.string(), *change);
    }
};

QString paragraphs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("p%1\n\n").arg(i);
    text.chop(2);
    return text;
}

TEST(IncrementalStyler, PartialPassesNeverRestyleMoreThanHalfTheBlocks)
{
    // Ten paragraphs "pN" four units apart. A caret move dirties the block left and the block
    // entered; an edit the blocks it changed, each with its neighbours unless it only typed within
    // a block that stayed what it was.
    struct Case {
        const char* name;
        qsizetype from;
        TextRange edited;
        QString replacement;
        qsizetype to;
        std::vector<TextRange> restyled;
    };
    const qsizetype length = paragraphs(10).size();
    const Case cases[] = {
        {"caret moved", 0, {}, {}, 7 * 4, {{0, 4}, {28, 4}}},
        {"caret moved within its block", 4 * 4 + 1, {}, {}, 4 * 4, {{16, 4}}},
        // Blocks 0 and 4: block 4 is still a paragraph.
        {"one block typed in", 0, {4 * 4, 2}, QStringLiteral("q4"), 0, {{0, 4}, {16, 4}}},
        // Only text shaped like a reference definition: the paragraph stays one.
        {"a footnote's label typed in", 0, {4 * 4, 0}, QStringLiteral("[x^1]: a note in "), 0, {{0, 4}, {16, 21}}},
        // Blocks 0 and 3, 4, 5: four of ten.
        {"one block made a heading", 0, {4 * 4, 0}, QStringLiteral("# "), 0, {{0, 4}, {12, 14}}},
        // Blocks 0 and 2 to 6: six of ten.
        {"three blocks changed", 0, {3 * 4, 10}, QStringLiteral("q3\n\nq4\n\nq5"), 0, {{0, length}}},
    };
    for (const Case& c : cases) {
        Editing editing(paragraphs(10));
        editing.restyle(c.from);
        if (!c.replacement.isEmpty())
            editing.replace(c.edited, c.replacement);
        editing.restyle(c.to);
        EXPECT_EQ(editing.incremental.lastRestyledRanges, c.restyled) << c.name;
    }
}

TEST(IncrementalStyler, TypingRestylesTheParagraphAndMovesTheRest)
{
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("Para **%1** here.\n\n").arg(i, 2, 10, QLatin1Char('0'));
    Editing editing(text);
    const StylingResult before = editing.restyle(0);
    // Paragraph 10 starts at 10 × 19; type inside its bold word.
    const qsizetype at = 10 * 19 + 7;
    editing.replace({at, 0}, QStringLiteral("x"));
    const StylingResult after = editing.restyle(at + 1);

    // The edited paragraph 10 and paragraph 0, which the caret left.
    EXPECT_EQ(editing.incremental.lastRestyledRanges, (std::vector<TextRange>{{0, 19}, {10 * 19, 19 + 1}}));
    ASSERT_EQ(after.hiddenRanges.size(), before.hiddenRanges.size());
    // The first block is also restyled (the caret left it): its ranges are styled afresh, and
    // every range past the insertion moved by one.
    for (size_t i = 0; i < before.hiddenRanges.size(); ++i) {
        const TextRange old = before.hiddenRanges[i];
        EXPECT_EQ(after.hiddenRanges[i].location, old.location + (old.location > at ? 1 : 0)) << i;
    }
}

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
        {"markup shown", [](Editing& e) { e.styler->showsMarkdown = true; }, 4},
        {"comments hidden", [](Editing& e) { e.styler->hidesComments = true; }, 4},
        {"caret lost", [](Editing&) {}, std::nullopt},
        {"text changed without its change",
            [](Editing& e) {
                e.storage.replaceCharacters({0, 0}, QStringLiteral("# "));
                e.document = MarkdownDocument(e.storage.string());
            },
            4},
    };
    for (const Case& c : cases) {
        Editing editing(text);
        editing.restyle(4);
        c.change(editing);
        editing.restyle(c.caret);
        const std::vector<TextRange> whole{{0, editing.storage.length()}};
        if (std::string_view(c.name) == "nothing changed")
            EXPECT_TRUE(editing.incremental.lastRestyledRanges.empty()) << c.name;
        else
            EXPECT_EQ(editing.incremental.lastRestyledRanges, whole) << c.name;
    }
}

// Writing a definition at the end of a long document restyles the blocks whose references now link
// elsewhere, wherever they stand, and leaves the rest as they were.
TEST(IncrementalStyler, ADefinitionRestylesTheReferencesToItsLabelOnly)
{
    QString text = QStringLiteral("Uses [a] here.\n\n");
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("Plain %1.\n\n").arg(i);
    text += QStringLiteral("Again [A] there.\n\nLast.");
    const qsizetype uses = text.indexOf(QStringLiteral("[a]")) + 1;
    const qsizetype again = text.indexOf(QStringLiteral("[A]")) + 1;
    const qsizetype plain = text.indexOf(QStringLiteral("Plain 3"));
    Editing editing(text);
    editing.restyle(text.size());
    const auto restyledHolds = [&](qsizetype position) {
        const auto& ranges = editing.incremental.lastRestyledRanges;
        return std::any_of(ranges.begin(), ranges.end(), [&](TextRange range) { return range.contains(position); });
    };
    for (const QString& typed : {QStringLiteral("\n\n[a]: /x"), QStringLiteral("y")}) {
        editing.replace({editing.storage.length(), 0}, typed);
        editing.restyle(editing.storage.length());
        EXPECT_TRUE(restyledHolds(again)) << typed.toStdString();
        EXPECT_TRUE(restyledHolds(uses)) << typed.toStdString();
        EXPECT_FALSE(restyledHolds(plain)) << typed.toStdString();
    }
    EXPECT_EQ(editing.storage.attributesAt(again).link, QStringLiteral("/xy"));
    EXPECT_EQ(editing.storage.attributesAt(uses).link, QStringLiteral("/xy"));
}

// A boneyard in the middle of a long script, between two scenes.
QString scriptWithABoneyard()
{
    QString text;
    for (int i = 0; i < 30; ++i) {
        if (i == 15)
            text += QStringLiteral("/* cut\n\nMARY\nNot this. */\n\n");
        text += QStringLiteral("INT. ROOM %1 - DAY\n\nRain on the window.\n\nBOB\nWhere were you?\n\n").arg(i);
    }
    return text;
}

TEST(IncrementalStyler, TypingInOrBesideABoneyardRestylesItAndItsNeighboursOnly)
{
    const QString text = scriptWithABoneyard();
    const qsizetype boneyardStart = text.indexOf(QStringLiteral("/* cut"));
    const TextRange boneyard{boneyardStart, text.indexOf(QStringLiteral("*/")) + 2 - boneyardStart};
    struct Case {
        const char* name;
        qsizetype at;
        bool whole;
    };
    const Case cases[] = {
        {"action after it", text.indexOf(QStringLiteral("Rain"), boneyard.max()), false},
        {"action before it", text.lastIndexOf(QStringLiteral("Rain"), boneyardStart), false},
        {"inside it", boneyardStart + 4, false},
        {"just after its opening mark", boneyardStart + 2, false},
        {"just before its closing mark", boneyard.max() - 2, false},
        {"on its opening mark", boneyardStart + 1, true},
    };
    for (const Case& c : cases) {
        Editing editing(text);
        editing.document = MarkdownDocument(text, true);
        editing.restyle(c.at);
        editing.replace({c.at, 0}, QStringLiteral("x"));
        editing.restyle(c.at + 1);
        const std::vector<TextRange>& restyled = editing.incremental.lastRestyledRanges;
        ASSERT_FALSE(restyled.empty()) << c.name;
        if (c.whole) {
            EXPECT_EQ(restyled, (std::vector<TextRange>{{0, editing.storage.length()}})) << c.name;
            continue;
        }
        qsizetype length = 0;
        for (const TextRange range : restyled) {
            length += range.length;
            EXPECT_TRUE(!range.intersects(boneyard) || range.contains(boneyard)) << c.name;
        }
        EXPECT_LT(length, editing.storage.length() / 10) << c.name;
    }
}

TEST(IncrementalStyler, EmptyHiddenRangeAtAScopesEndSurvivesTheCarry)
{
    Editing editing(paragraphs(10));
    editing.restyle(0);
    // Block 6 forms the scope (24, 4) of a caret move from block 0.
    editing.incremental.result.hiddenRanges = {{28, 0}, {25, 0}, {38, 1}};
    editing.incremental.result.glyphSubstitutions = {{25, u'x'}, {37, u'y'}};
    const StylingResult result = editing.restyle(6 * 4);
    EXPECT_EQ(editing.incremental.lastRestyledRanges, (std::vector<TextRange>{{0, 4}, {24, 4}}));
    EXPECT_EQ(result.hiddenRanges, (std::vector<TextRange>{{28, 0}, {38, 1}}));
    EXPECT_EQ(result.glyphSubstitutions, (GlyphSubstitutions{{37, u'y'}}));
}

} // namespace
} // namespace bw
