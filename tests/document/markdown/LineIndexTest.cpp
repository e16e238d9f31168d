#include "document/markdown/LineIndex.h"
#include "support/LineStarts.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace bw;

namespace {

struct OffsetCase {
    const char16_t* text;
    int line;
    int column;
    std::optional<qsizetype> expected;
};

} // namespace

TEST(LineIndex, OffsetsOfLinesAndColumns)
{
    const OffsetCase cases[] = {
        {u"", 1, 1, std::nullopt},
        {u"", 0, 1, std::nullopt},
        {u"a\nb", 1, 1, 0},
        {u"a\nb", 2, 1, 2},
        {u"a\nb", 3, 1, std::nullopt},
        {u"a\nb", 0, 1, std::nullopt},
        {u"a\n", 2, 1, 2},
        {u"a\n", 3, 1, std::nullopt},
        // Column 0 and below count as column 1.
        {u"ab\ncd", 2, 0, 3},
        {u"ab\ncd", 2, -5, 3},
        // Past the end of a line: the next line's start, never past the text.
        {u"ab\ncd", 1, 9, 3},
        {u"ab\ncd", 2, 9, 5},
        // "é" is one unit and two bytes.
        {u"\u00e9x", 1, 3, 1},
        {u"\u00e9x", 1, 2, 1},
        {u"\u00e9x", 1, 4, 2},
        // "€" is one unit and three bytes.
        {u"\u20acx", 1, 4, 1},
        // An emoji outside the BMP: two units, four bytes.
        {u"\U0001F600x", 1, 5, 2},
        {u"\U0001F600x", 1, 6, 3},
        // A column inside it resolves past both halves, never between them.
        {u"\U0001F600x", 1, 3, 2},
        // A lone surrogate counts two bytes.
        {u"\xD800x", 1, 3, 1},
        // A carriage return is an ordinary character of its line.
        {u"a\r\nb", 1, 3, 2},
        {u"a\r\nb", 2, 1, 3},
        {u"a\rb", 1, 3, 2},
        {u"a\rb", 2, 1, std::nullopt},
        // An ASCII line after a wide one.
        {u"\u00e9\nab", 2, 2, 3},
    };
    for (const OffsetCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(LineIndex(text).offset(c.line, c.column), c.expected)
            << text.toStdString() << " line " << c.line << " column " << c.column;
    }
}

TEST(LineIndex, LineStartingAtOffset)
{
    const LineIndex index(QStringLiteral("ab\ncd\n"));
    EXPECT_EQ(test::lineStarts(index), (std::vector<qsizetype>{0, 3, 6}));
    EXPECT_EQ(index.line(0), 1);
    EXPECT_EQ(index.line(3), 2);
    EXPECT_EQ(index.line(6), 3);
    EXPECT_EQ(index.line(1), std::nullopt);
    EXPECT_EQ(index.line(7), std::nullopt);
    EXPECT_EQ(test::lineStarts(LineIndex(QString())), std::vector<qsizetype>{0});
}

TEST(LineIndex, RecordsWideLines)
{
    const LineIndex index(QString::fromUtf16(u"ab\nc\u00e9\n\nd\U0001F600"));
    EXPECT_FALSE(index.isWideLine(1));
    EXPECT_TRUE(index.isWideLine(2));
    EXPECT_FALSE(index.isWideLine(3));
    EXPECT_TRUE(index.isWideLine(4));
    EXPECT_FALSE(index.isWideLine(5));
}

namespace {

// The updated index's line starts, wide lines and the offsets of one column, beside a fresh one's.
void expectAnswersAlike(const LineIndex& index, const LineIndex& fresh, int column)
{
    ASSERT_EQ(test::lineStarts(index), test::lineStarts(fresh));
    for (int line = 1; line <= fresh.lineCount(); ++line) {
        ASSERT_EQ(index.isWideLine(line), fresh.isWideLine(line)) << "line " << line;
        ASSERT_EQ(index.offset(line, column), fresh.offset(line, column)) << "line " << line;
    }
}

// An index updated across random edits answers like one built from the new text.
TEST(LineIndex, UpdatedAcrossEditsEqualsAFreshIndex)
{
    const QStringList snippets{QStringLiteral("\n"), QStringLiteral("ab"), QStringLiteral("é\n"),
        QStringLiteral("\n\n"), QStringLiteral("x😀"), QStringLiteral("\r\n"), QString()};
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        QString text = QStringLiteral("one\ntwo é\n\nthree\n");
        LineIndex index(text);
        for (int step = 0; step < 60; ++step) {
            const qsizetype at = random.bounded(text.size() + 1);
            const qsizetype removed = std::min<qsizetype>(random.bounded(4), text.size() - at);
            const QString inserted = snippets.at(random.bounded(snippets.size()));
            text.replace(at, removed, inserted);
            index = index.updated(text, TextChange{{at, inserted.size()}, removed, 0, true});
            const LineIndex fresh(text);
            ASSERT_NO_FATAL_FAILURE(expectAnswersAlike(index, fresh, 3)) << "seed " << seed << ", step " << step;
        }
    }
}

// A long text is indexed in pieces that updates share: edits that join, split, cut out and put in
// hundreds of lines at once, at the pieces' edges and inside them, still answer like a fresh index.
TEST(LineIndex, UpdatedAcrossEditsOfALongTextEqualsAFreshIndex)
{
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QRandomGenerator random(seed);
        QString text;
        for (int line = 0; line < 3000; ++line)
            text += line % 7 == 0 ? QStringLiteral("wide é %1\n").arg(line) : QStringLiteral("line %1\n").arg(line);
        LineIndex index(text);
        for (int step = 0; step < 150; ++step) {
            const qsizetype at = random.bounded(text.size() + 1);
            const int kind = random.bounded(4);
            const qsizetype removed = std::min<qsizetype>(
                kind == 0 ? random.bounded(20000) : kind == 1 ? random.bounded(3) : 0, text.size() - at);
            QString inserted = kind == 2 ? QStringLiteral("\n") : kind == 3 ? QStringLiteral("é") : QString();
            if (kind == 0 && random.bounded(2) == 0)
                inserted = text.mid(random.bounded(text.size() / 2), random.bounded(10000));
            text.replace(at, removed, inserted);
            index = index.updated(text, TextChange{{at, inserted.size()}, removed, 0, true});
            const LineIndex fresh(text);
            ASSERT_NO_FATAL_FAILURE(expectAnswersAlike(index, fresh, 9)) << "seed " << seed << ", step " << step;
            for (const qsizetype position : {at, at + inserted.size(), text.size()})
                ASSERT_EQ(index.lineHolding(position), fresh.lineHolding(position)) << "seed " << seed;
        }
    }
}

} // namespace

namespace {

// The offset of a UTF-8 column on a line, walking its characters from the line's start.
qsizetype walkedOffset(QStringView line, qsizetype lineStart, int column)
{
    const qsizetype bytes = std::max(column - 1, 0);
    qsizetype position = 0;
    qsizetype counted = 0;
    while (position < line.size() && counted < bytes) {
        const qsizetype units = line[position].isHighSurrogate() ? 2 : 1;
        counted += line.mid(position, units).toUtf8().size();
        position += units;
    }
    return lineStart + std::min(line.size(), position + std::max<qsizetype>(bytes - counted, 0));
}

} // namespace

TEST(LineIndex, ColumnsOnLongWideLinesInAnyOrder)
{
    // Long lines of one-, two-, three- and four-byte characters, asked about out of order and
    // from two indexes in turn, so that nothing kept for one line or one text answers another.
    QRandomGenerator random(77);
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("\u00e9"), QStringLiteral("\u20ac"),
        QStringLiteral("\U0001F600"), QStringLiteral(" ")};
    const auto longLine = [&] {
        QString line;
        while (line.size() < 1500)
            line += pieces[random.bounded(int(std::size(pieces)))];
        return line;
    };
    const QString first = longLine() + u'\n' + longLine();
    const QString second = longLine() + u'\n' + longLine();
    const LineIndex indexes[] = {LineIndex(first), LineIndex(second),
        LineIndex(first).updated(second, TextChange{{0, second.size()}, first.size(), 0, true})};
    const QString* texts[] = {&first, &second, &second};
    for (int query = 0; query < 2000; ++query) {
        const int which = int(random.bounded(3));
        const int line = 1 + int(random.bounded(2));
        const int column = int(random.bounded(6200));
        const QString& text = *texts[which];
        const qsizetype lineStart = line == 1 ? 0 : text.indexOf(u'\n') + 1;
        const qsizetype lineEnd = line == 1 ? text.indexOf(u'\n') + 1 : text.size();
        ASSERT_EQ(indexes[which].offset(line, column),
            walkedOffset(QStringView(text).sliced(lineStart, lineEnd - lineStart), lineStart, column))
            << "index " << which << " line " << line << " column " << column;
    }
}
