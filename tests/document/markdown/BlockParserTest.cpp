/*
 * Checks that BlockParser gives the same result whether it parses a text in one go or cuts it into
 * pieces. The last argument of parse steers the cutting: kWhole gives the uncut reference, and
 * small values force cuts. Random documents full of constructs that span blank lines go through
 * both ways and are compared by expectSameParse, while pieceCount confirms that cutting really
 * took place. Two fixed texts then pin down link definitions passed in from outside and a fence
 * that is never closed.
 */
#include "document/markdown/BlockParser.h"

#include "support/BlockDescriptions.h"
#include "support/RealLookingDocuments.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include <limits>
#include <set>

using namespace bw;

namespace {

constexpr BlockParser::Pieces kWhole{std::numeric_limits<qsizetype>::max(), 1};
// As many cuts as the text allows near where so many pieces would part it.
constexpr BlockParser::Pieces kSmallest{1, 12};

// Blocks that keep a cut from holding: fences and HTML left open or holding blank lines and
// prose, lists going on over blank lines, definitions used before they stand, lone returns.
QString documentWithTraps(QRandomGenerator& random)
{
    // Order gives many of these their meaning: a lone "```" closes a fence left open by an earlier
    // block, or else opens one that swallows what follows.
    static const QStringList blocks{
        QStringLiteral("Words of an ordinary paragraph.\n"),
        QStringLiteral("Another paragraph\nover two lines.\n"),
        QStringLiteral("```\nWords inside a fence.\n\nMore words inside it.\n"),
        QStringLiteral("```\n"),
        QStringLiteral("~~~ text\nWords\n\nWords\n~~~\n"),
        QStringLiteral("<pre>\nWords\n\nWords\n</pre>\n"),
        QStringLiteral("<!--\nWords\n\nWords\n-->\n"),
        QStringLiteral("<div>\nWords\n</div>\n"),
        QStringLiteral("- item\n\n  Words going on in the item.\n"),
        QStringLiteral("1. one\n\n2. two\n"),
        QStringLiteral("Uses [ref], [Ref][] and [gone].\n"),
        QStringLiteral("[ref]: /there \"Title\"\n"),
        QStringLiteral("Words with a lone\rreturn.\n"),
        QStringLiteral("\rWords after a lone return.\n"),
        QStringLiteral("    indented code\n"),
        QStringLiteral("Setext\n---\n"),
        QStringLiteral("> quoted\nlazy words\n"),
        QStringLiteral("| a | b |\n|---|---|\n| c | d |\n"),
        QStringLiteral("$$\nx\n\ny\n$$\n"),
        QStringLiteral("Words\r\n\r\nWords after CR LF.\r\n"),
    };
    // The listed blocks end in a line break, so "\n" adds one blank line, while the empty gap puts
    // the next block on the very next line, where it may continue the one before.
    static const QStringList gaps{QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral("")};
    QString text;
    const int count = random.bounded(4, 24);
    for (int i = 0; i < count; ++i) {
        text += random.bounded(3) == 0 ? test::realLookingDocument(random) : blocks.at(random.bounded(blocks.size()));
        text += gaps.at(random.bounded(gaps.size()));
    }
    return text;
}

// The expectations are non-fatal, so one run shows every part that differs, each with the document
// that caused it.
void expectSameParse(
    const BlockParser::Parsed& pieces, const BlockParser::Parsed& whole, const LineIndex& index, const QString& text)
{
    const std::string context = text.toStdString();
    EXPECT_EQ(test::describeBlocks(pieces.blocks), test::describeBlocks(whole.blocks)) << context;
    EXPECT_EQ(test::describeNodes(index, pieces.blocks), test::describeNodes(index, whole.blocks)) << context;
    EXPECT_EQ(pieces.definitions, whole.definitions) << context;
    EXPECT_EQ(pieces.mayRunOn, whole.mayRunOn) << context;
}

// Pieces parsed apart start on lines of their own: their blocks' line offsets tell them apart.
size_t pieceCount(const BlockParser::Parsed& parsed)
{
    // Blocks from one piece share an offset, so offsets 0, 0 and 4 count as two pieces. A piece
    // that yields no blocks isn't counted.
    std::set<int> offsets;
    for (const BlockRange& block : parsed.blocks)
        offsets.insert(block.lineOffset);
    return offsets.size();
}

} // namespace

TEST(BlockParser, PiecesParsedApartGiveTheBlocksOfOneParse)
{
    // The fixed seed gives the same documents on each run, so a failure can be repeated.
    QRandomGenerator random(8080);
    size_t cutDocuments = 0;
    // Stops after the first document that differs, since each failure prints a whole text.
    for (int round = 0; round < 400 && !testing::Test::HasFailure(); ++round) {
        const QString text = documentWithTraps(random);
        const LineIndex index(text);
        // From a line inside the text too, as an update parses a region.
        const qsizetype start = round % 2 == 0 ? 0 : text.indexOf(u'\n', text.size() / 3) + 1;
        // The range reaches the end of the text in either case. If no line break follows the first
        // third, indexOf returns -1 and start becomes 0, which parses everything.
        const TextRange range{start, text.size() - start};
        const auto whole = BlockParser::parse(text, range, index, {}, kWhole);
        // The piece count runs from 3 to 26 and then starts over: round 23 asks for 26, round 24
        // for 3 again.
        const auto pieces = BlockParser::parse(text, range, index, {}, {1, 3 + round % 24});
        expectSameParse(pieces, whole, index, text);
        cutDocuments += pieceCount(pieces) > 1 ? 1 : 0;
    }
    // The comparison would also pass if nothing were ever cut, so more than 100 of the 400
    // documents must come out in several pieces.
    EXPECT_GT(cutDocuments, 100u);
}

TEST(BlockParser, PiecesSeeTheKnownDefinitions)
{
    const QString text = QStringLiteral("See [ref] here.\n\nAnd [ref] there.\n\nNot [other].\n");
    const LineIndex index(text);
    // The text itself doesn't define "ref", so its links can resolve only through this list.
    const std::vector<LinkDefinition> known{{QStringLiteral("ref"), QStringLiteral("/known"), QString(), {}}};
    const auto pieces = BlockParser::parse(text, {0, text.size()}, index, known, kSmallest);
    EXPECT_EQ(pieceCount(pieces), 3u);
    expectSameParse(pieces, BlockParser::parse(text, {0, text.size()}, index, known, kWhole), index, text);
    const auto nodes = test::describeNodes(index, pieces.blocks);
    // Both uses of [ref] must resolve although they lie in different pieces; [other] has no
    // definition and adds no match.
    EXPECT_EQ(std::count_if(nodes.begin(), nodes.end(),
                  [](const std::string& node) { return node.find("/known") != std::string::npos; }),
        2);
}

TEST(BlockParser, ACutThatFallsInsideAFenceIsNotKept)
{
    const QString text = QStringLiteral("Words before.\n\n```\nInside the fence.\n\nStill inside it.\n\nAnd here.\n");
    const LineIndex index(text);
    const auto pieces = BlockParser::parse(text, {0, text.size()}, index, {}, kSmallest);
    // The blank lines inside the fence look like places to cut, but a cut there would turn "Still
    // inside it." into a paragraph and give more than two blocks.
    ASSERT_EQ(pieces.blocks.size(), 2u);
    EXPECT_EQ(pieces.blocks[1].kind, BlockKind::codeBlock);
    EXPECT_GT(pieces.blocks[1].utf16Range.max(), text.lastIndexOf(u"And here"));
    // The fence is still open at the end, so text added later would belong to it.
    EXPECT_TRUE(pieces.mayRunOn);
}
