#include "text/LineRule.h"

#include <gtest/gtest.h>

using namespace bw;

namespace bw::LineRule {
void PrintTo(const Bounds& b, std::ostream* out)
{
    *out << "{start " << b.start << ", end " << b.end << ", contentsEnd " << b.contentsEnd << "}";
}
} // namespace bw::LineRule

TEST(LineRule, Bounds)
{
    struct Case {
        const char16_t* text;
        TextRange range;
        LineRule::Bounds line;
        LineRule::Bounds paragraph;
    };
    const Case cases[] = {
        {u"a\r\nb", {0, 0}, {0, 3, 1}, {0, 3, 1}},
        {u"a\r\nb", {3, 0}, {3, 4, 4}, {3, 4, 4}},
        // Between CR and LF: still inside the first line's terminator.
        {u"a\r\nb", {2, 0}, {0, 3, 1}, {0, 3, 1}},
        // A range ending right after the CR takes the whole CR LF.
        {u"a\r\nb", {0, 2}, {0, 3, 1}, {0, 3, 1}},
        {u"a\r\nb", {1, 1}, {0, 3, 1}, {0, 3, 1}},
        {u"a\r\nb", {2, 1}, {0, 3, 1}, {0, 3, 1}},
        {u"a\r\nb", {0, 4}, {0, 4, 4}, {0, 4, 4}},
        // U+2028 ends a line but not a paragraph.
        {u"a\u2028b", {2, 0}, {2, 3, 3}, {0, 3, 3}},
        {u"a\u2028b", {0, 0}, {0, 2, 1}, {0, 3, 3}},
        {u"a\rb", {0, 0}, {0, 2, 1}, {0, 2, 1}},
        {u"a\rb", {2, 0}, {2, 3, 3}, {2, 3, 3}},
        // CR CR is two terminators, LF CR too.
        {u"a\r\rb", {2, 0}, {2, 3, 2}, {2, 3, 2}},
        {u"a\n\rb", {2, 0}, {2, 3, 2}, {2, 3, 2}},
        {u"a\u0085b\u2029c", {2, 0}, {2, 4, 3}, {2, 4, 3}},
        {u"a\nb\nc", {1, 2}, {0, 4, 3}, {0, 4, 3}},
        {u"a\nb", {1, 1}, {0, 2, 1}, {0, 2, 1}},
        // The very end: after a terminator it is an empty last line, otherwise the last line.
        {u"a\n", {2, 0}, {2, 2, 2}, {2, 2, 2}},
        {u"ab", {2, 0}, {0, 2, 2}, {0, 2, 2}},
        {u"a\r\n", {3, 0}, {3, 3, 3}, {3, 3, 3}},
        {u"", {0, 0}, {0, 0, 0}, {0, 0, 0}},
        // Vertical tab and form feed end no line.
        {u"a\vb\fc", {2, 0}, {0, 5, 5}, {0, 5, 5}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(testing::Message() << testing::PrintToString(text.toStdU16String()) << " "
                                        << testing::PrintToString(c.range));
        EXPECT_EQ(LineRule::lineBounds(text, c.range), c.line);
        EXPECT_EQ(LineRule::paragraphBounds(text, c.range), c.paragraph);
        EXPECT_EQ(LineRule::lineRange(text, c.range), c.line.range());
        EXPECT_EQ(LineRule::paragraphRange(text, c.range), c.paragraph.range());
    }
}

TEST(LineRule, Terminators)
{
    for (const char16_t c : {u'\n', u'\r', u'\u0085', u'\u2029'}) {
        EXPECT_TRUE(LineRule::isLineTerminator(c)) << int(c);
        EXPECT_TRUE(LineRule::isParagraphTerminator(c)) << int(c);
    }
    EXPECT_TRUE(LineRule::isLineTerminator(u'\u2028'));
    EXPECT_FALSE(LineRule::isParagraphTerminator(u'\u2028'));
    for (const char16_t c : {u'\v', u'\f', u'a', u' ', u'\u00A0'})
        EXPECT_FALSE(LineRule::isLineTerminator(c)) << int(c);
}

// Long lines are scanned several units at a time: a terminator is found at every offset of a run.
TEST(LineRule, TerminatorAnywhereInALongLine)
{
    for (const char16_t terminator : {u'\n', u'\r', u'\u0085', u'\u2028', u'\u2029'}) {
        for (qsizetype at = 0; at < 40; ++at) {
            QString text(48, u'x');
            text[at] = terminator;
            SCOPED_TRACE(testing::Message() << int(terminator) << " at " << at);
            EXPECT_EQ(LineRule::lineBounds(text, {0, 0}), (LineRule::Bounds{0, at + 1, at}));
            const LineRule::Bounds paragraph
                = terminator == u'\u2028' ? LineRule::Bounds{0, 48, 48} : LineRule::Bounds{0, at + 1, at};
            EXPECT_EQ(LineRule::paragraphBounds(text, {0, 0}), paragraph);
        }
    }
    // Units that share bytes with a terminator end nothing.
    const QString lookalikes = QString(20, u'x') + QString::fromUtf16(u"\u0A0A\u0D0D\u2020\u8500") + QString(20, u'y');
    EXPECT_EQ(LineRule::lineBounds(lookalikes, {0, 0}), (LineRule::Bounds{0, 44, 44}));
}

TEST(LineRule, Lines)
{
    using B = LineRule::Bounds;
    struct Case {
        const char16_t* text;
        std::vector<B> lines;
    };
    const Case cases[] = {
        {u"", {B{0, 0, 0}}},
        {u"a\r\nb", {B{0, 3, 1}, B{3, 4, 4}}},
        {u"a\u2028b", {B{0, 2, 1}, B{2, 3, 3}}},
        {u"a\n", {B{0, 2, 1}, B{2, 2, 2}}},
        {u"\r\r\n\n", {B{0, 1, 0}, B{1, 3, 1}, B{3, 4, 3}, B{4, 4, 4}}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(testing::PrintToString(text.toStdU16String()));
        EXPECT_EQ(LineRule::lines(text), c.lines);
    }
}
