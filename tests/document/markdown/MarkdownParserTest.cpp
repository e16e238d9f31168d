/*
 * Checks the tree that MarkdownParser::parse builds, above all that a node's source range covers
 * the right characters of the text. Fixed cases flatten the tree into strings and compare them
 * with expected lists, while a seeded generator makes thousands of texts whose ranges are cut out
 * through LineIndex and matched against Markdown delimiters. Other tests read node attributes,
 * cell spans and link definitions, parse extreme nesting, and compare parses on several threads
 * with one made alone. Lines and columns start at 1, and an end column is one past the last byte
 * covered.
 */
#include "document/markdown/LineIndex.h"
#include "document/markdown/MarkdownParser.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include <future>
#include <string>
#include <vector>

using namespace bw;

namespace {

// The enum value is the index into the array, so the names must stand in the order in which
// MarkdownNodeKind declares its values. A kind added to the enum without a name at the same place
// would shift the names after it or read past the end.
const char* kindName(MarkdownNodeKind kind)
{
    static const char* const names[] = {
        "document",
        "blockQuote",
        "unorderedList",
        "orderedList",
        "listItem",
        "codeBlock",
        "htmlBlock",
        "paragraph",
        "heading",
        "thematicBreak",
        "table",
        "tableRow",
        "tableCell",
        "otherBlock",
        "text",
        "softBreak",
        "lineBreak",
        "inlineCode",
        "inlineHtml",
        "emphasis",
        "strong",
        "strikethrough",
        "link",
        "image",
        "otherInline",
    };
    return names[int(kind)];
}

// For "**bold**" at the start of a text this gives "1:1-1:9": eight characters, and an end column
// just behind them.
std::string describe(const SourceRange& range)
{
    return std::to_string(range.start.line) + ":" + std::to_string(range.start.column) + "-"
        + std::to_string(range.end.line) + ":" + std::to_string(range.end.column);
}

// Every node below the document in document order, as "kind line:column-line:column".
void describeTree(const MarkdownNode& node, std::vector<std::string>& out)
{
    // A parent is written before its children. The flat list keeps order but not depth, so the
    // ranges have to show which node holds which.
    for (const MarkdownNode& child : node.children()) {
        const auto range = child.sourceRange();
        // A node without a range is written with "-", as the cases below expect for soft breaks
        // and line breaks.
        out.push_back(std::string(kindName(child.kind())) + " " + (range ? describe(*range) : "-"));
        describeTree(child, out);
    }
}

std::vector<std::string> describeTree(const QString& text)
{
    std::vector<std::string> out;
    // The parsed tree is a temporary that lives until the end of this statement, which is long
    // enough because the walk copies what it needs into strings.
    describeTree(*MarkdownParser::parse(text), out);
    return out;
}

// Cuts a range back out of the text, going from line and byte column to an offset in UTF-16 units
// through LineIndex.
QString covered(const QString& text, const SourceRange& range)
{
    const LineIndex index(text);
    const auto start = index.offset(range.start.line, range.start.column);
    const auto end = index.offset(range.end.line, range.end.column);
    // An end before the start must be caught here, since mid would take a length of -1 to mean
    // everything up to the end of the text.
    if (!start || !end || *end < *start)
        return QStringLiteral("<invalid>");
    return text.mid(*start, *end - *start);
}

// A text with the lines that describeTree has to give for it, in document order.
struct PositionCase {
    const char16_t* text;
    std::vector<std::string> nodes;
};

} // namespace

// Each case pins the whole tree, text nodes included, so a repair that puts a parent right but
// leaves its child or the next sibling displaced still fails.
TEST(MarkdownParser, RepairsSourcePositions)
{
    // To work out a column, count the bytes of the source line, container markers included. In ">
    // **b**" the marker is column 1 and the spaces are 2 to 5, so the strong node runs from 6 to
    // 11 and its text from 8 to 9. In "café **x**" the é takes columns 4 and 5, which puts the
    // strong node at 7 instead of 6.
    const PositionCase cases[] = {
        {u"**bold** and *it*",
            {"paragraph 1:1-1:18", "strong 1:1-1:9", "text 1:3-1:7", "text 1:9-1:14", "emphasis 1:14-1:18",
                "text 1:15-1:17"}},
        // Code spans cover their backticks.
        {u"``a``", {"paragraph 1:1-1:6", "inlineCode 1:1-1:6"}},
        {u"`` `x` `` y", {"paragraph 1:1-1:12", "inlineCode 1:1-1:10", "text 1:10-1:12"}},
        // Continuation lines measured from their own content start.
        {u"a\n   **b**", {"paragraph 1:1-2:9", "text 1:1-1:2", "softBreak -", "strong 2:4-2:9", "text 2:6-2:7"}},
        {u"> a\n>    **b**",
            {"blockQuote 1:1-2:11", "paragraph 1:3-2:11", "text 1:3-1:4", "softBreak -", "strong 2:6-2:11",
                "text 2:8-2:9"}},
        {u"> **a\nb** lazy",
            {"blockQuote 1:1-2:9", "paragraph 1:3-2:9", "strong 1:3-2:4", "text 1:5-1:6", "softBreak -", "text 2:1-2:2",
                "text 2:4-2:9"}},
        {u"- x\n**lazy**",
            {"unorderedList 1:1-2:9", "listItem 1:1-2:9", "paragraph 1:3-2:9", "text 1:3-1:4", "softBreak -",
                "strong 2:1-2:9", "text 2:3-2:7"}},
        // Lazy lines keep the indentation that other continuation lines lose.
        {u"- h\n ` `",
            {"unorderedList 1:1-2:5", "listItem 1:1-2:5", "paragraph 1:3-2:5", "text 1:3-1:4", "softBreak -",
                "inlineCode 2:2-2:5"}},
        {u"> a\n  b *c*\n>   d",
            {"blockQuote 1:1-3:6", "paragraph 1:3-3:6", "text 1:3-1:4", "softBreak -", "text 2:3-2:5",
                "emphasis 2:5-2:8", "text 2:6-2:7", "softBreak -", "text 3:5-3:6"}},
        // A setext heading ends at its underline, not at the line that closed it.
        {u"a\n-\nt", {"heading 1:1-2:2", "text 1:1-1:2", "paragraph 3:1-3:2", "text 3:1-3:2"}},
        {u"`\rb\r`c\n-\rt",
            {"heading 1:1-2:2", "inlineCode 1:1-1:6", "text 1:6-1:7", "paragraph 2:3-2:4", "text 2:3-2:4"}},
        {u"[x]: y\nz *a*\n-\nt",
            {"heading 1:1-3:2", "text 2:1-2:3", "emphasis 2:3-2:6", "text 2:4-2:5", "paragraph 4:1-4:2",
                "text 4:1-4:2"}},
        {u"> a\n===\n> ===",
            {"blockQuote 1:1-3:6", "heading 1:3-3:6", "text 1:3-1:4", "softBreak -", "text 2:1-2:4"}},
        {u"- a\n  b\n  --\n  c",
            {"unorderedList 1:1-4:4", "listItem 1:1-4:4", "heading 1:3-3:5", "text 1:3-1:4", "softBreak -",
                "text 2:3-2:4", "paragraph 4:3-4:4", "text 4:3-4:4"}},
        // After a backslash hard break.
        {u"a\\\n**b** *c*",
            {"paragraph 1:1-2:10", "text 1:1-1:2", "lineBreak -", "strong 2:1-2:6", "text 2:3-2:4", "text 2:6-2:7",
                "emphasis 2:7-2:10", "text 2:8-2:9"}},
        // Links and images that span lines start at their bracket.
        {u"[a\nb](u)", {"paragraph 1:1-2:6", "link 1:1-2:6", "text 1:2-1:3", "softBreak -", "text 2:1-2:2"}},
        {u"x ![i\nj](u)",
            {"paragraph 1:1-2:6", "text 1:1-1:3", "image 1:3-2:6", "text 1:5-1:6", "softBreak -", "text 2:1-2:2"}},
        {u"a\\\n[x\ny](u)",
            {"paragraph 1:1-3:6", "text 1:1-1:2", "lineBreak -", "link 2:1-3:6", "text 2:2-2:3", "softBreak -",
                "text 3:1-3:2"}},
        // A line feed inside a link destination.
        {u"[a](u\n\"t\") *c*",
            {"paragraph 1:1-2:9", "link 1:1-2:5", "text 1:2-1:3", "text 2:5-2:6", "emphasis 2:6-2:9", "text 2:7-2:8"}},
        // Line feeds inside code spans and inline HTML, in a quote.
        {u"> a\n> `b\n> c` *d*",
            {"blockQuote 1:1-3:9", "paragraph 1:3-3:9", "text 1:3-1:4", "softBreak -", "inlineCode 2:3-3:5",
                "text 3:5-3:6", "emphasis 3:6-3:9", "text 3:7-3:8"}},
        // HTML blocks end where their last line does.
        {u"<!-- one -->\n", {"htmlBlock 1:1-1:13"}},
        {u"x\n<!-- a\nb -->", {"paragraph 1:1-1:2", "text 1:1-1:2", "htmlBlock 2:1-3:6"}},
        // Columns count UTF-8 bytes.
        {u"caf\u00e9 **x**\n\U0001F600 *y*",
            {"paragraph 1:1-2:9", "text 1:1-1:7", "strong 1:7-1:12", "text 1:9-1:10", "softBreak -", "text 2:1-2:6",
                "emphasis 2:6-2:9", "text 2:7-2:8"}},
        {u"# h *a*", {"heading 1:1-1:8", "text 1:3-1:5", "emphasis 1:5-1:8", "text 1:6-1:7"}},
        {u"~x~ ~~y~~",
            {"paragraph 1:1-1:10", "strikethrough 1:1-1:4", "text 1:2-1:3", "text 1:4-1:5", "strikethrough 1:5-1:10",
                "text 1:7-1:8"}},
        {u"~~a  \nb~~", {"paragraph 1:1-2:4", "strikethrough 1:1-2:4", "text 1:3-1:4", "lineBreak -", "text 2:1-2:2"}},
        // Reference definitions taken out of the start of a paragraph.
        {u"[x]: /u\n[y]: /v\n  abc *d*\ne",
            {"paragraph 1:1-4:2", "text 3:3-3:7", "emphasis 3:7-3:10", "text 3:8-3:9", "softBreak -", "text 4:1-4:2"}},
        // A table takes in the line above its header row, which the parser places from there.
        {u"para\n| a | **b** |\n|---|---|\n| c | d |",
            {"paragraph -", "text -", "table 1:1-4:10", "tableRow 2:1-2:14", "tableCell 2:2-2:5", "text 2:3-2:4",
                "tableCell 2:6-2:13", "strong 2:7-2:12", "text 2:9-2:10", "tableRow 4:1-4:10", "tableCell 4:2-4:5",
                "text 4:3-4:4", "tableCell 4:6-4:9", "text 4:7-4:8"}},
        // Body rows are placed from the table's first column: their own indentation, or a missing
        // space after a quote marker, moves their cells.
        {u"\u0013\n-:\n ` `",
            {"table 1:1-3:5", "tableRow 1:1-1:2", "tableCell 1:1-1:2", "text 1:1-1:2", "tableRow 3:1-3:5",
                "tableCell 3:2-3:5", "inlineCode 3:2-3:5"}},
        {u"x\n-:\n  | `a` |",
            {"table 1:1-3:10", "tableRow 1:1-1:2", "tableCell 1:1-1:2", "text 1:1-1:2", "tableRow 3:1-3:10",
                "tableCell 3:4-3:9", "inlineCode 3:5-3:8"}},
        {u"> x | y\n> -|-\n>`a` | b",
            {"blockQuote 1:1-3:9", "table 1:3-3:9", "tableRow 1:3-1:8", "tableCell 1:3-1:5", "text 1:3-1:4",
                "tableCell 1:6-1:8", "text 1:7-1:8", "tableRow 3:2-3:9", "tableCell 3:2-3:6", "inlineCode 3:2-3:5",
                "tableCell 3:7-3:9", "text 3:8-3:9"}},
        // The parser reads every line ending as one line feed.
        {u"a\\\r\n**b** *c*",
            {"paragraph 1:1-2:10", "text 1:1-1:2", "lineBreak -", "strong 2:1-2:6", "text 2:3-2:4", "text 2:6-2:7",
                "emphasis 2:7-2:10", "text 2:8-2:9"}},
        {u"\uFFFD\r\n`\u0006`\n-:",
            {"paragraph -", "text -", "table 1:1-3:3", "tableRow 2:1-2:4", "tableCell 2:1-2:4", "inlineCode 2:1-2:4"}},
        // An unmatched backtick run at the end of a line.
        {u"ab``\ncd", {"paragraph 1:1-2:3", "text 1:1-1:5", "softBreak -", "text 2:1-2:3"}},
        // Autolinks, which the parser places erratically.
        {u"## h <http://x>", {"heading 1:1-1:16", "text 1:4-1:6", "link 1:6-1:16", "text 1:7-1:15"}},
        {u"- > a\n  > <http://a.b/x> b",
            {"unorderedList 1:1-2:21", "listItem 1:1-2:21", "blockQuote 1:3-2:21", "paragraph 1:5-2:21", "text 1:5-1:6",
                "softBreak -", "link 2:5-2:19", "text 2:6-2:18", "text 2:19-2:21"}},
        // A lone carriage return does not end a line of the text.
        {u"a\r**b**\nc",
            {"paragraph 1:1-2:2", "text 1:1-1:2", "softBreak -", "strong 1:3-1:8", "text 1:5-1:6", "softBreak -",
                "text 2:1-2:2"}},
    };
    // fromUtf16 without a length reads up to the first zero unit, so a case in this table cannot
    // hold a NUL. The next test builds its strings from QChar for that reason.
    for (const PositionCase& c : cases)
        EXPECT_EQ(describeTree(QString::fromUtf16(c.text)), c.nodes) << QString::fromUtf16(c.text).toStdString();
}

// The bold text stands behind the odd character, so its range comes out right only if the parser's
// columns and LineIndex give that character the same width. The width is a matter of agreement: a
// lone surrogate has no valid UTF-8 form, and CommonMark replaces NUL with U+FFFD.
TEST(MarkdownParser, LoneSurrogatesAndNulCountLikeTheLineIndex)
{
    for (const QString& odd : {QString(QChar(0xD800)), QString(QChar(0xDC00)), QString(QChar(0))}) {
        const QString text = QStringLiteral("a") + odd + QStringLiteral(" **b**");
        const auto root = MarkdownParser::parse(text);
        // Child 1 is the strong node only while "a", the odd character and the space stay together
        // in one text node. The assertion on the kind stops the test if they are split.
        const MarkdownNode& strong = root->child(0).child(1);
        ASSERT_EQ(strong.kind(), MarkdownNodeKind::strong);
        EXPECT_EQ(covered(text, *strong.sourceRange()), QStringLiteral("**b**"));
    }
}

TEST(MarkdownParser, ReadsNodeAttributes)
{
    // Seven blocks come out of this: heading, code block, ordered list, task list and three
    // paragraphs. The two lists stay apart, though only a blank line lies between them, because
    // their markers differ.
    const auto root = MarkdownParser::parse(QStringLiteral("## Two\n\n```swift  x\nlet\n```\n\n3. a\n4. b\n\n"
                                                           "- [x] done\n- [ ] open\n- plain\n\n"
                                                           "[l](http://a \"T\") ![alt *e*](p.png)\n\n"
                                                           "\"smart\" -- ok\n\n``a``\n\n[^1]: note\n"));
    ASSERT_EQ(root->childCount(), 7);
    EXPECT_EQ(root->child(0).headingLevel(), 2);
    const MarkdownNode& code = root->child(1);
    EXPECT_TRUE(code.isFenced());
    // The info string is "swift  x", and its first word alone is the language.
    EXPECT_EQ(code.language(), u"swift");
    EXPECT_EQ(code.literal(), u"let\n");
    const MarkdownNode& ordered = root->child(2);
    EXPECT_EQ(ordered.kind(), MarkdownNodeKind::orderedList);
    EXPECT_EQ(ordered.listStart(), 3);
    // The blank line after "4. b" ends the list and does not separate two items, so the list still
    // counts as tight.
    EXPECT_TRUE(ordered.isTight());
    const MarkdownNode& tasks = root->child(3);
    EXPECT_EQ(tasks.kind(), MarkdownNodeKind::unorderedList);
    EXPECT_EQ(tasks.child(0).kind(), MarkdownNodeKind::listItem);
    // The state has three values: true and false for a checked and an open box, and nullopt for an
    // item that has no box, which must not be mistaken for an open one.
    EXPECT_EQ(tasks.child(0).taskChecked(), true);
    EXPECT_EQ(tasks.child(1).taskChecked(), false);
    EXPECT_EQ(tasks.child(2).taskChecked(), std::nullopt);
    EXPECT_EQ(tasks.child(2).indexInParent(), 2);
    const MarkdownNode& links = root->child(4);
    EXPECT_EQ(links.child(0).destination(), u"http://a");
    EXPECT_EQ(links.child(0).title(), u"T");
    // Child 1 is the text node with the space between the link and the image. The image keeps its
    // alt text as child nodes, and plainText joins them without the emphasis marks.
    EXPECT_EQ(links.child(2).kind(), MarkdownNodeKind::image);
    EXPECT_EQ(links.child(2).destination(), u"p.png");
    EXPECT_EQ(links.child(2).plainText(), QStringLiteral("alt e"));
    // Smart punctuation turns straight quotes into curly ones and "--" into an en dash. A literal
    // can therefore differ from its source in length, and a source range cannot be worked out from
    // it.
    EXPECT_EQ(root->child(5).child(0).literal(), QString::fromUtf16(u"\u201csmart\u201d \u2013 ok"));
    // The footnote definition stays a reference definition and makes no block.
    const auto codeOnly = MarkdownParser::parse(QStringLiteral("``a``\n\n[^1]: note\n"));
    ASSERT_EQ(codeOnly->childCount(), 1);
    EXPECT_EQ(codeOnly->child(0).child(0).kind(), MarkdownNodeKind::inlineCode);
    EXPECT_EQ(codeOnly->child(0).child(0).literal(), u"a");
}

TEST(MarkdownParser, TableAlignmentsAndCellSpans)
{
    // The delimiter row makes no row in the tree: row 0 is the header and row 1 is "| x | | y |".
    const auto root = MarkdownParser::parse(QStringLiteral("| a | b | c |\n| :-- | :-: | --: |\n"
                                                           "| x | | y |\n| p | z | ^ |\n| ^ | | |\n| short |\n"));
    const MarkdownNode& table = root->child(0);
    ASSERT_EQ(table.kind(), MarkdownNodeKind::table);
    EXPECT_EQ(std::vector<TableAlignment>(table.columnAlignments().begin(), table.columnAlignments().end()),
        (std::vector<TableAlignment>{TableAlignment::left, TableAlignment::center, TableAlignment::right}));
    EXPECT_TRUE(table.child(0).isHeaderRow());
    EXPECT_FALSE(table.child(1).isHeaderRow());
    // A span holds rows first, then columns, so {1, 2} is one row high and two columns wide. {0,
    // 0} marks a cell that another cell has taken over.
    const TableCellSpan covered{0, 0};
    const std::vector<std::vector<TableCellSpan>> expected = {
        {{1, 1}, {1, 1}, {1, 1}},
        // "x" widened over the empty cell; "y" joined by the "^" below it.
        {{1, 2}, covered, {2, 1}},
        {{2, 1}, {1, 1}, covered},
        // The empty cell right of a joined cell stays a cell, and the next one widens it.
        {covered, {1, 2}, covered},
        // Cells the parser added to a short row are not empty cells.
        {{1, 1}, {1, 1}, {1, 1}},
    };
    for (qsizetype row = 0; row < qsizetype(expected.size()); ++row) {
        for (qsizetype cell = 0; cell < qsizetype(expected[row].size()); ++cell)
            EXPECT_EQ(table.cellSpan(row, cell), expected[row][cell]) << row << "," << cell;
    }
    // "^" in the header and in the first body row joins nothing.
    const auto header = MarkdownParser::parse(QStringLiteral("| ^ | b |\n|---|---|\n| ^ | |\n"));
    EXPECT_EQ(header->child(0).cellSpan(0, 0), (TableCellSpan{1, 1}));
    // The "^" in row 1 cannot join the header above it. It stays a cell with its own content and
    // widens over the empty cell to its right, hence one row and two columns.
    EXPECT_EQ(header->child(0).cellSpan(1, 0), (TableCellSpan{1, 2}));
}

TEST(MarkdownParser, MadeCodeBlockHasNoRange)
{
    const auto node = MarkdownNode::makeCodeBlock(QStringLiteral("yaml"), QStringLiteral("---\na: 1\n---"));
    EXPECT_EQ(node->kind(), MarkdownNodeKind::codeBlock);
    EXPECT_EQ(node->language(), u"yaml");
    // The literal comes back just as it was given. A fenced block read from text ends its literal
    // with a line feed, as "let\n" does in the attribute test.
    EXPECT_EQ(node->literal(), u"---\na: 1\n---");
    // The node was made from strings and not read from a text, so there are no positions to
    // report. Code that handles such nodes has to test the range before using it.
    EXPECT_FALSE(node->sourceRange());
}

namespace {

// Builds random Markdown from a seed, so the same build produces the same texts again and a
// failing round can be repeated. paragraphBody joins pieces, a piece may hold further pieces
// through inner, and table and inContainer set the result into blocks. They all draw from one
// random sequence, so adding or moving a draw changes the texts that follow it.
class InlineGenerator {
public:
    explicit InlineGenerator(quint32 seed)
        : m_random(seed)
    {
    }

    // Gives one to eight pieces with separators only between them. The body can still hold line
    // feeds within a piece, which is why callers that need a single line replace them afterwards.
    QString paragraphBody()
    {
        QString body;
        const int pieces = 1 + pick(8);
        for (int i = 0; i < pieces; ++i) {
            if (i > 0)
                body += separator();
            // Depth 2 allows three levels of nesting: a piece of depth 2 may hold one of depth 1,
            // and that one a piece of depth 0, whose content is plain words.
            body += piece(2);
        }
        return body;
    }

    QString table()
    {
        // A line feed would end the row and a pipe would add a cell. The header must have as many
        // cells as the delimiter row, two here, or no table is made.
        auto cell = [&] { return paragraphBody().replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(u'|', u'/'); };
        // The starts vary the indentation of the body row and whether it has an opening pipe,
        // because both move its cells against the columns of the header.
        static const char* const bodyRowStarts[] = {"| ", "  | ", " ", ""};
        // One table in three gets a line of text right above its header, which makes the table's
        // range begin a line before its first row.
        const QString above = pick(3) == 0 ? word() + QStringLiteral("\n") : QString();
        const QString headerStart = pick(2) ? QStringLiteral("| ") : QString();
        return above + headerStart + cell() + QStringLiteral(" | ") + cell() + QStringLiteral(" |\n|---|:-:|\n")
            + QLatin1String(bodyRowStarts[pick(std::size(bodyRowStarts))]) + cell() + QStringLiteral(" | ") + cell()
            + QStringLiteral(" |");
    }

    // The body's lines placed in a container, the first line with its marker.
    QString inContainer(const QString& body)
    {
        // Each pair holds the prefix of the first line and the prefix of the lines after it. Where
        // the second is empty or too short, as in "> " with "" or "- " with " ", the later lines
        // are lazy: they continue the paragraph without the container's marker or indentation.
        static const std::pair<const char*, const char*> containers[] = {
            {"", ""},
            {"", "   "},
            {"> ", "> "},
            {"> ", ""},
            {"> ", "  "},
            {"- ", "  "},
            {"- ", ""},
            {"- ", " "},
            {"1. ", "   "},
            {"> - ", ">   "},
            {"- > ", "  > "},
            {">> ", "> > "},
        };
        const auto& [first, rest] = containers[pick(std::size(containers))];
        const QStringList lines = body.split(QLatin1Char('\n'));
        QString out;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\n');
            // The prefix goes in front of each later line, also where the line feed lies inside a
            // code span or a link. Such a construct then has container markers between its
            // delimiters in the source.
            out += QString::fromLatin1(i == 0 ? first : rest) + lines[i];
        }
        return out;
    }

private:
    // Gives 0 up to bound - 1, so pick(3) == 0 holds about one time in three. The bound must be
    // above zero.
    int pick(int bound) { return int(m_random.bounded(bound)); }

    // The words mix characters of one to four UTF-8 bytes with quotes and dashes that smart
    // punctuation rewrites. Columns counted in characters, or from the parsed text, would come out
    // wrong behind them.
    QString word()
    {
        static const char16_t* const words[] = {u"alpha", u"b", u"caf\u00e9", u"na\u00efve", u"\U0001F600", u"x1",
            u"\"quoted\"", u"it's", u"a--b", u"\u20ac5"};
        return QString::fromUtf16(words[pick(std::size(words))]);
    }

    QString separator()
    {
        // Half of the draws give a line break: soft, hard by a backslash, or hard by two trailing
        // spaces. The other half give a space.
        switch (pick(6)) {
        case 0:
            return QStringLiteral("\n");
        case 1:
            return QStringLiteral("\\\n");
        case 2:
            return QStringLiteral("  \n");
        default:
            return QStringLiteral(" ");
        }
    }

    // Text that may hold a line break inside a construct.
    QString inner(int depth)
    {
        // Depth 0 ends the recursion, since no further piece is drawn there. Above it, one draw in
        // three nests a piece that is one level shallower.
        QString text = depth > 0 && pick(3) == 0 ? piece(depth - 1) : word();
        if (pick(4) == 0)
            text += separator() + word();
        return text;
    }

    QString piece(int depth)
    {
        // Draws 0 to 7 choose a construct, while 8 and 9 fall through to a plain word.
        switch (pick(10)) {
        case 0:
            return QStringLiteral("**") + inner(depth) + QStringLiteral("**");
        case 1:
            return QStringLiteral("*") + inner(depth) + QStringLiteral("*");
        case 2:
            return QStringLiteral("_") + word() + QStringLiteral("_");
        case 3:
            return QStringLiteral("~~") + inner(depth) + QStringLiteral("~~");
        case 4: {
            const QString ticks = pick(2) ? QStringLiteral("`") : QStringLiteral("``");
            // No word holds a backtick, so the run of one or two ticks in front is closed by the
            // run at the end. In one span out of three the code continues on the next line.
            const QString code = pick(3) == 0 ? word() + QStringLiteral("\n") + word() : word();
            return ticks + code + ticks;
        }
        case 5:
            // left(1) takes a single UTF-16 unit. For the emoji that is half of a surrogate pair,
            // so lone surrogates get into destinations too. A title on the next line adds a line
            // feed that makes no break node in the tree.
            return QStringLiteral("[") + inner(depth) + QStringLiteral("](http://x.y/") + word().left(1)
                + (pick(3) == 0 ? QStringLiteral("\n\"t\")") : QStringLiteral(")"));
        case 6:
            return QStringLiteral("![") + inner(0) + QStringLiteral("](p.png)");
        case 7:
            // An entity and a backslash escape are longer in the source than in the parsed text,
            // so they shift the columns of whatever follows them on the line.
            switch (pick(4)) {
            case 0:
                return QStringLiteral("<span>") + word() + QStringLiteral("</span>");
            case 1:
                return QStringLiteral("<http://a.b/") + word().left(1) + QStringLiteral(">");
            case 2:
                return QStringLiteral("&amp;") + word();
            default:
                return QStringLiteral("\\*") + word();
            }
        default:
            return word();
        }
    }

    QRandomGenerator m_random;
};

// The delimiters a node's source must begin and end with, as (first characters, last characters).
bool hasDelimiters(MarkdownNodeKind kind, const QString& source)
{
    // The start and the end are matched independently of each other. Where one particular start
    // needs one particular end, the caller has to test for the pair.
    auto either = [&](std::initializer_list<const char*> starts, std::initializer_list<const char*> ends) {
        bool starting = false;
        bool ending = false;
        for (const char* s : starts)
            starting = starting || source.startsWith(QLatin1String(s));
        for (const char* e : ends)
            ending = ending || source.endsWith(QLatin1String(e));
        return starting && ending;
    };
    switch (kind) {
    case MarkdownNodeKind::strong:
        return either({"**"}, {"**"});
    case MarkdownNodeKind::emphasis:
        // Comparing the two ends rejects a range that opens with "*" and closes with "_". It runs
        // only after either has succeeded, so front and back are not called on an empty string.
        return either({"*", "_"}, {"*", "_"}) && source.front() == source.back();
    case MarkdownNodeKind::strikethrough:
        // The parser also accepts a single tilde, as the "~x~" case shows, but the generator
        // writes just the double form.
        return either({"~~"}, {"~~"});
    case MarkdownNodeKind::inlineCode:
        return either({"`"}, {"`"});
    case MarkdownNodeKind::link:
        // Bracketed links and autolinks are tried as two separate pairs, because one call with
        // both would accept "[" closed by ">".
        return either({"["}, {")"}) || either({"<"}, {">"});
    case MarkdownNodeKind::image:
        return either({"!["}, {")"});
    default:
        return true;
    }
}

// Must name the same kinds as the cases of hasDelimiters. A kind left out here is not checked at
// all, and one left out there passes with whatever its range covers.
bool isDelimited(MarkdownNodeKind kind)
{
    switch (kind) {
    case MarkdownNodeKind::strong:
    case MarkdownNodeKind::emphasis:
    case MarkdownNodeKind::strikethrough:
    case MarkdownNodeKind::inlineCode:
    case MarkdownNodeKind::link:
    case MarkdownNodeKind::image:
        return true;
    default:
        return false;
    }
}

void checkDelimiters(const QString& text, const MarkdownNode& node)
{
    for (const MarkdownNode& child : node.children()) {
        if (isDelimited(child.kind())) {
            const auto range = child.sourceRange();
            // Guards the dereference below. A failed assertion returns from this call alone, so
            // the callers further up still go on to their remaining children.
            ASSERT_TRUE(range) << kindName(child.kind()) << " in\n" << text.toStdString();
            const QString source = covered(text, *range);
            EXPECT_TRUE(hasDelimiters(child.kind(), source))
                << kindName(child.kind()) << " covers «" << source.toStdString() << "» in\n"
                << text.toStdString();
        }
        checkDelimiters(text, child);
    }
}

} // namespace

TEST(MarkdownParser, InlineRangesBeginAndEndWithTheirDelimiters)
{
    InlineGenerator generator(20261213);
    // The remainders by 3, 4, 5 and 7 choose the number of blocks, the line endings, the
    // definition and the first block. These numbers share no factor, so each combination turns up
    // within 420 rounds, about seven times in 3000. The loop ends after the first round that
    // fails, so one bad text is reported instead of thousands.
    for (int round = 0; round < 3000 && !testing::Test::HasFailure(); ++round) {
        QString text;
        const int blocks = 1 + round % 3;
        for (int b = 0; b < blocks; ++b) {
            if (b > 0)
                text += QStringLiteral("\n\n");
            // A heading started with "#" is a single line, so the line feeds of its body become
            // spaces.
            if (round % 7 == 0 && b == 0)
                text += QStringLiteral("## ") + generator.paragraphBody().split(u'\n').join(u' ');
            else if (round % 7 == 1 && b == 0)
                text += generator.table();
            else
                text += generator.inContainer(generator.paragraphBody());
        }
        // No blank line follows the definition. In front of a plain paragraph it is therefore read
        // as that paragraph's start and taken out again, which moves the lines that remain.
        if (round % 5 == 0)
            text.prepend(QStringLiteral("[r]: http://x.y\n"));
        // Comes last so that the line feeds from containers, tables and the definition are
        // converted as well.
        if (round % 4 == 0)
            text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        checkDelimiters(text, *MarkdownParser::parse(text));
    }
}

TEST(MarkdownParser, AnAltTextNestedThousandsDeepReadsAsPlainText)
{
    // A walk that called itself once per level could run out of stack at this depth. describeTree
    // and checkDelimiters recurse like that and are not used on this tree.
    const int depth = 300000;
    const QString alt = QStringLiteral("*a ").repeated(depth) + u'x' + QStringLiteral(" b*").repeated(depth);
    const auto root = MarkdownParser::parse(QStringLiteral("![") + alt + QStringLiteral("](p.png)"));
    const MarkdownNode& image = root->child(0).child(0);
    ASSERT_EQ(image.kind(), MarkdownNodeKind::image);
    // With a depth of 1 the alt text "*a x b*" would read as "a x b": the marks go and the spaces
    // stay.
    EXPECT_EQ(image.plainText(), QStringLiteral("a ").repeated(depth) + u'x' + QStringLiteral(" b").repeated(depth));
}

TEST(MarkdownParser, ReadsLinkDefinitionsAndTakesKnownOnes)
{
    // Labels are compared after folding case and joining runs of white space, line feeds included.
    // "[Foo  Bar]" and "[foo bar]" are thus one label, and "[multi\nline]" becomes "multi line".
    const QString text = QStringLiteral("[Foo  Bar]: <a b> 'T'\n[foo bar]: /dup\n\n> [q]: /q&amp;\\*\n\n"
                                        "Uses [foo bar], [Q] and [k].\n\n[multi\nline]: /m\n");
    std::vector<LinkDefinition> found;
    const std::vector<LinkDefinition> known{{QStringLiteral("k"), QStringLiteral("/known"), QStringLiteral("K"), {}}};
    const auto document = MarkdownParser::parse(text, known, found);

    // A range is a location and a length. Here quote is 39, so {0, 38} covers the first two lines
    // with their line feeds but not the blank line. Both definitions carry it, as they come from
    // one paragraph.
    const qsizetype quote = text.indexOf(QStringLiteral("> [q]"));
    const qsizetype uses = text.indexOf(QStringLiteral("Uses"));
    const qsizetype multi = text.indexOf(QStringLiteral("[multi"));
    // Each definition carries the paragraph it was read from, up to the line that closed it; the
    // known one is not read again.
    const std::vector<LinkDefinition> expected{
        {QStringLiteral("foo bar"), QStringLiteral("a b"), QStringLiteral("T"), {0, quote - 1}},
        {QStringLiteral("foo bar"), QStringLiteral("/dup"), QString(), {0, quote - 1}},
        {QStringLiteral("q"), QStringLiteral("/q&*"), QString(), {quote, uses - 1 - quote}},
        {QStringLiteral("multi line"), QStringLiteral("/m"), QString(), {multi, text.size() - multi}},
    };
    EXPECT_EQ(found.size(), expected.size());
    // The size check above does not stop the test, so the loop keeps to the shorter length and
    // still compares the entries that exist.
    for (size_t i = 0; i < std::min(found.size(), expected.size()); ++i) {
        EXPECT_EQ(found[i].label, expected[i].label) << i;
        EXPECT_EQ(found[i].destination, expected[i].destination) << i;
        EXPECT_EQ(found[i].title, expected[i].title) << i;
        EXPECT_EQ(found[i].range, expected[i].range) << i;
    }

    // References resolve against the first definition of a label, in any case, and against the known ones.
    std::vector<std::pair<QString, QString>> links;
    // The last block is the "Uses" paragraph, because the definition after it leaves no node
    // behind.
    const MarkdownNode& paragraph = document->child(document->childCount() - 1);
    for (const MarkdownNode& node : paragraph.children()) {
        if (node.kind() == MarkdownNodeKind::link)
            links.emplace_back(node.destination().toString(), node.title().toString());
    }
    EXPECT_EQ(links,
        (std::vector<std::pair<QString, QString>>{{QStringLiteral("a b"), QStringLiteral("T")},
            {QStringLiteral("/q&*"), QString()}, {QStringLiteral("/known"), QStringLiteral("K")}}));

    // Without the known definition "[k]" stays text.
    std::vector<LinkDefinition> alone;
    const auto unknown = MarkdownParser::parse(text, {}, alone);
    // The number found is the same as before, since a known definition is not reported as found.
    EXPECT_EQ(alone.size(), expected.size());
    qsizetype linkCount = 0;
    for (const MarkdownNode& node : unknown->child(unknown->childCount() - 1).children())
        linkCount += node.kind() == MarkdownNodeKind::link;
    // These two are [foo bar] and [Q], which the text defines itself.
    EXPECT_EQ(linkCount, 2);
}

// An export parses on a worker while each keystroke parses on the window's thread: neither may
// change what the other reads.
TEST(MarkdownParser, ParsesOnSeveralThreadsAtOnceAsOnOne)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Words ~~struck %1~~ and *more*.\n\n| a | ~b~ |\n|---|---|\n| ~~c~~ | d |\n\n").arg(i);
    // Parsed before the threads start, as the result that each of them has to reproduce.
    const std::vector<std::string> alone = describeTree(text);
    std::vector<std::future<bool>> parses;
    // launch::async makes each parse run on a thread of its own instead of waiting for get. The
    // workers only read text and alone, which are declared before the futures and so outlive them.
    for (int thread = 0; thread < 8; ++thread)
        parses.push_back(std::async(std::launch::async, [&] {
            // A worker returns a bool and leaves the expectation to the test's own thread. After a
            // first difference the && skips its remaining parses.
            bool same = true;
            for (int i = 0; i < 20; ++i)
                same = same && describeTree(text) == alone;
            return same;
        }));
    for (std::future<bool>& parse : parses)
        EXPECT_TRUE(parse.get());
}
