/*
 * Tests how TableInputHandler splits a row into cells, finds the table around a location and
 * recognises a delimiter row. Ranges hold a location and a length in UTF-16 units, counted from
 * the start of the whole text and not of the line.
 */
#include "document/markdown/PipeTable.h"

#include "PatternOracle.h"
#include "support/DocumentTestSupport.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

std::vector<QString> cellTexts(const QString& line)
{
    std::vector<QString> texts;
    for (const TextRange cell : TableInputHandler::cells({0, line.size()}, line))
        texts.push_back(line.mid(cell.location, cell.length));
    return texts;
}

} // namespace

TEST(TableInputHandler, CellsOfARow)
{
    // A pipe in a code span or behind a backslash does not split a cell, and the backslash stays
    // in the cell's text. The outer pipes are optional and add no cells, so "|" alone has none.
    const struct {
        QString line;
        std::vector<QString> cells;
    } cases[] = {
        {"| a | `b|c` | d \\| e |", {"a", "`b|c`", "d \\| e"}},
        {"| a | `b\\|c` | d |", {"a", "`b\\|c`", "d"}},
        {"| a | b |", {"a", "b"}},
        {"a | b", {"a", "b"}},
        {"| a || b |", {"a", "", "b"}},
        {"|   |   |", {"", ""}},
        {"|", {}},
        {"a|", {"a"}},
        {"|a", {"a"}},
        {"no pipes", {"no pipes"}},
        {"  \t ", {}},
        {"|\ta\t|  b  |", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellTexts(c.line), c.cells) << c.line.toStdString();
}

TEST(TableInputHandler, SegmentsStartAfterTheirPipeAndBlankCellsSitAfterTheirFirstBlank)
{
    // The row starts at offset 2, with pipes at 2, 6 and 10. A segment holds the cell and then the
    // offset after its pipe: "a" is {4, 1} with 3, and the blank cell, whose segment starts at 7,
    // is {8, 0}.
    const QString text = "x\n| a |   | b";
    const std::vector<TableInputHandler::Segment> expected{{{4, 1}, 3}, {{8, 0}, 7}, {{12, 1}, 11}};
    EXPECT_EQ(TableInputHandler::segments({2, text.size() - 2}, text), expected);
    EXPECT_EQ(TableInputHandler::pipes({2, text.size() - 2}, text), (std::vector<qsizetype>{2, 6, 10}));
    // One blank or none: the cell's start.
    const QString narrow = "| a | |x||";
    const std::vector<TableInputHandler::Segment> narrowCells{{{2, 1}, 1}, {{5, 0}, 5}, {{7, 1}, 7}, {{9, 0}, 9}};
    EXPECT_EQ(TableInputHandler::segments({0, narrow.size()}, narrow), narrowCells);
}

TEST(TableInputHandler, TableAroundALocation)
{
    const QString table = "| h1 | h2 |\n|---|:--:|\n| 1 | 2 |";
    // Each row starts one line feed after the last: 0 + 11 + 1 is 12, and 12 + 10 + 1 is 23.
    // Location 30 falls in the third row, so the expected table has row index 2, followed by its
    // column count.
    const std::vector<TextRange> rows{{0, 11}, {12, 10}, {23, 9}};
    const struct {
        QString text;
        qsizetype location;
        std::optional<TableInputHandler::Table> expected;
    } cases[] = {
        {table, 30, TableInputHandler::Table{rows, 2, 2}},
        {table, 3, TableInputHandler::Table{rows, 0, 2}},
        {table + "\n", 30, TableInputHandler::Table{rows, 2, 2}},
        {table + "\r\n\r\nafter", 30, TableInputHandler::Table{rows, 2, 2}},
        {table, 1000, TableInputHandler::Table{rows, 2, 2}},
        // Pipe lines right above the header belong to no table.
        {"|x|y|\n" + table, 30, TableInputHandler::Table{{{6, 11}, {18, 10}, {29, 9}}, 2, 2}},
        {"|x|y|\n" + table, 2, std::nullopt},
        {"| a | b | c |\n|---|---|\n| 1 | 2 |", 2, std::nullopt},
        {"| a | b |\n| 1 | 2 |\n| 3 | 4 |", 2, std::nullopt},
        {"| a | b |", 2, std::nullopt},
        {"para\n" + table, 2, std::nullopt},
        {table + "\n\n| 5 | 6 |", 36, std::nullopt},
        {"| `a|b` |\n|---|", 2, TableInputHandler::Table{{{0, 9}, {10, 5}}, 0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableInputHandler::table(c.text, c.location), c.expected)
            << c.text.toStdString() << " @" << c.location;
}

TEST(PipeTable, DelimiterRowsAsThePatternFoundThem)
{
    // The pattern is the reference for the check: cells of at least one dash with an optional
    // colon on either side, and optional outer pipes.
    static const Regex pattern(QStringLiteral(R"(^\s*\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?\s*$)"));
    test::PatternOracle(QStringLiteral("||--:  \t\na\u00a0"))
        .expectAgreement(
            [](const QString& text, TextRange line) { return TableInputHandler::isDelimiterRow(line, text); },
            [](const QString& text, TextRange line) { return pattern.hasMatch(text, line); });
}

TEST(PipeTable, ReadsLongLinesOfSpaces)
{
    for (const char* tail : {"|", "-x", "|-|x"}) {
        // None of these is a delimiter row, as the first has no dash and the others contain an
        // "x". A matcher that tried again from each of the 200000 spaces would take time that
        // grows with their square.
        const QString line = QString(200000, u' ') + QString::fromUtf8(tail);
        EXPECT_FALSE(TableInputHandler::isDelimiterRow({0, line.size()}, line)) << tail;
    }
    const QString row = QStringLiteral("| --- ").repeated(20000) + u'|';
    EXPECT_TRUE(TableInputHandler::isDelimiterRow({0, row.size()}, row));
}
