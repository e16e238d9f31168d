/*
 * Compares the marker read from the line at a location with markers built field by field. The
 * helpers fill in a ListMarker for a line that starts at 0, so a table row names just the places
 * that vary. No marker at all is nullopt, which is distinct from a marker whose number or checked
 * state is nullopt.
 */
#include "document/markdown/ListMarkerParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace bw;

namespace {

ListMarker bullet(qsizetype indent, qsizetype contentStart, qsizetype contentsEnd)
{
    ListMarker marker;
    marker.indent = indent;
    marker.markerStart = indent;
    // Two long: the bullet and the space after it. A tab or a letter in place of that space makes
    // no marker.
    marker.markerRange = {indent, 2};
    marker.contentStart = contentStart;
    marker.contentsEnd = contentsEnd;
    return marker;
}

ListMarker withBox(ListMarker marker, bool checked, qsizetype contentStart)
{
    // The tail begins after the opening bracket and takes in the mark and the closing one. For "
    // * [x] done" the marker is {2, 2}, so the box starts at 4, the tail is {5, 2} and the content
    // starts at 8.
    marker.boxStart = marker.markerRange.max();
    marker.boxTail = {marker.boxStart + 1, 2};
    marker.checked = checked;
    marker.contentStart = contentStart;
    return marker;
}

ListMarker ordered(std::optional<qint64> number, qsizetype markerLength, qsizetype contentsEnd)
{
    ListMarker marker;
    marker.kind = ListMarker::Kind::ordered;
    // The length counts digits, delimiter and space, which makes 4 for "12) item".
    marker.markerRange = {0, markerLength};
    marker.number = number;
    marker.contentStart = markerLength;
    marker.contentsEnd = contentsEnd;
    return marker;
}

} // namespace

TEST(ListMarkerParser, ReadsMarkersAndTaskBoxes)
{
    const struct {
        const char* line;
        std::optional<ListMarker> expected;
    } cases[] = {
        {"- item", bullet(0, 2, 6)},
        {"+ item", bullet(0, 2, 6)},
        {"- ", bullet(0, 2, 2)},
        {"-", std::nullopt},
        {"-x", std::nullopt},
        {"-\tx", std::nullopt},
        {"  * [x] done", withBox(bullet(2, 4, 12), true, 8)},
        {"\t- [ ] open", withBox(bullet(1, 3, 11), false, 7)},
        {"- [ ]", withBox(bullet(0, 2, 5), false, 5)},
        {"- [X] a", withBox(bullet(0, 2, 7), true, 6)},
        {"- [-] a", withBox(bullet(0, 2, 7), true, 6)},
        {"- [ ]x", withBox(bullet(0, 2, 6), false, 5)},
        {"- [[]", bullet(0, 2, 5)},
        {"- [\t] a", bullet(0, 2, 7)},
        {"- []", bullet(0, 2, 4)},
        {"12) item", ordered(12, 4, 8)},
        {"1. x", ordered(1, 3, 4)},
        {"1.item", std::nullopt},
        {"1.", std::nullopt},
        {"1x. a", std::nullopt},
        // Ordered markers never carry a box.
        {"1. [ ] x", ordered(1, 3, 8)},
        {"99999999999999999999. big", ordered(std::nullopt, 22, 25)},
        {"   ", std::nullopt},
        {"text", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.line);
        EXPECT_EQ(ListMarkerParser::marker(text, 0), c.expected) << c.line;
    }
}

TEST(ListMarkerParser, FindsTheLineOfALocation)
{
    // After "intro" and its CR LF the second line starts at 7. Location 12 is the space behind its
    // box, and its contents end at 19, before the line break. The end of the text still belongs to
    // the last line; one past it, or a negative location, finds nothing.
    const QString text = QStringLiteral("intro\r\n- [x] middle\n3. end");
    const auto middle = ListMarkerParser::marker(text, 12);
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->lineStart, 7);
    EXPECT_EQ(middle->markerRange, (TextRange{7, 2}));
    EXPECT_EQ(middle->contentStart, 13);
    EXPECT_EQ(middle->contentsEnd, 19);
    EXPECT_EQ(ListMarkerParser::marker(text, 2), std::nullopt);
    const auto last = ListMarkerParser::marker(text, text.size());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->number, 3);
    EXPECT_EQ(last->lineStart, 20);
    EXPECT_EQ(ListMarkerParser::marker(text, text.size() + 1), std::nullopt);
    EXPECT_EQ(ListMarkerParser::marker(text, -1), std::nullopt);
}

TEST(ListMarkerParser, ReadsNumbersUpToTheLargestInt)
{
    // The values lie on both sides of the largest qint64, 9223372036854775807. A number too large
    // keeps its marker and loses only its value, so the range is still the digits plus two; a
    // leading zero does not count against the limit.
    const struct {
        const char* digits;
        std::optional<qint64> number;
    } cases[] = {
        {"9223372036854775799", 9223372036854775799},
        {"9223372036854775800", 9223372036854775800},
        {"9223372036854775806", 9223372036854775806},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"09223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {"9223372036854775810", std::nullopt},
        {"18446744073709551615", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromLatin1(c.digits) + QStringLiteral(". x");
        const std::optional<ListMarker> marker = ListMarkerParser::marker(line, 0);
        ASSERT_TRUE(marker) << c.digits;
        EXPECT_EQ(marker->number, c.number) << c.digits;
        EXPECT_EQ(marker->markerRange, (TextRange{0, qsizetype(std::strlen(c.digits)) + 2})) << c.digits;
    }
}

TEST(ListMarkerParser, ReadsABoxMarkAsOneComposedCharacter)
{
    // Lengths are in UTF-16 units. The face is a surrogate pair, so with the closing bracket its
    // tail is 3; the flag is two such pairs, which gives a tail of 5 and a content start of 3 + 5
    // + 1 = 9.
    const struct {
        const char16_t* line;
        qsizetype tailLength;
        qsizetype contentStart;
    } cases[] = {
        {u"- [🙂] task", 3, 7},
        {u"- [e\u0301] task", 3, 7},
        {u"- [🇫🇷] task", 5, 9},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.line);
        const auto marker = ListMarkerParser::marker(text, 0);
        ASSERT_TRUE(marker) << text.toStdString();
        EXPECT_EQ(marker->boxTail, (TextRange{3, c.tailLength})) << text.toStdString();
        EXPECT_EQ(marker->contentStart, c.contentStart) << text.toStdString();
        EXPECT_EQ(marker->checked, true);
    }
    // Two characters are no mark.
    EXPECT_EQ(ListMarkerParser::marker(u"- [ab] x"_qs, 0)->checked, std::nullopt);
}
