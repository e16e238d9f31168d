#include "document/Footnotes.h"

#include "PatternOracle.h"

#include <gtest/gtest.h>

#include <limits>

using namespace bw;
using namespace bw::MarkdownExtensions;

namespace {

using Kind = Footnote::Kind;

std::vector<Footnote> find(const QString& text, std::vector<TextRange> avoiding = {})
{
    return footnotes(text, {0, text.size()}, avoiding);
}

std::vector<Footnote> footnotesOfPattern(const QString& text, TextRange region)
{
    static const Regex pattern(
        QStringLiteral(R"((?m)(^[ \t]{0,3}\[\^([^\]\s]+)\]:[ \t]?)|(\[\^([^\]\s]+)\])|(\^\[([^\]\n]+)\]))"));
    std::vector<Footnote> found;
    for (const RegexMatch& match : pattern.matches(text, region)) {
        if (match.range(1).isFound())
            found.push_back({Kind::definition, match.range(), match.range(2)});
        else if (match.range(3).isFound())
            found.push_back({Kind::reference, match.range(), match.range(4)});
        else
            found.push_back({Kind::inlineNote, match.range(), match.range(6)});
    }
    return found;
}

} // namespace

TEST(Footnotes, FindsReferencesDefinitionsAndInlineNotes)
{
    const struct {
        const char* text;
        std::vector<Footnote> expected;
    } cases[] = {
        {"a[^1] b", {{Kind::reference, {1, 4}, {3, 1}}}},
        {"[^n]: text", {{Kind::definition, {0, 6}, {2, 1}}}},
        {"   [^n]: text", {{Kind::definition, {0, 9}, {5, 1}}}},
        {"[^n]:\ttext", {{Kind::definition, {0, 6}, {2, 1}}}},
        // Four spaces: a reference followed by a plain colon.
        {"    [^n]: text", {{Kind::reference, {4, 4}, {6, 1}}}},
        // Later in a line, the same characters are a reference.
        {"x [^1]: y", {{Kind::reference, {2, 4}, {4, 1}}}},
        {"second\n[^2]: y", {{Kind::definition, {7, 6}, {9, 1}}}},
        {"[^a b]", {}},
        {"^[]", {}},
        {"^[a]b]", {{Kind::inlineNote, {0, 4}, {2, 1}}}},
        {"x^[a note] y", {{Kind::inlineNote, {1, 9}, {3, 6}}}},
        {"^[two\nlines]", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(Footnotes, FindWhatThePatternFinds)
{
    // Every line terminator starts a line for a definition, a vertical tab and a no-break space
    // end a label, and only a line feed ends an inline note.
    test::PatternOracle(QStringLiteral("[[^^]]:: \ta\n\r\v\u2028\u00a0"))
        .expectAgreement(
            [](const QString& text, TextRange region) { return footnotes(text, region, {}); }, footnotesOfPattern);
}

TEST(Footnotes, ReadsLongLinesOfOpeners)
{
    for (const char* piece : {"[^", "^[", "[^a", "^[a", " [^a"}) {
        const QString line = QString::fromUtf8(piece).repeated(40000);
        EXPECT_TRUE(find(line).empty()) << piece;
        // A closer at the very end ends the label or note of the first opener after the last
        // white space.
        const QString closed = line + u']';
        const std::vector<Footnote> found = find(closed);
        ASSERT_EQ(found.size(), 1u) << piece;
        EXPECT_EQ(found.front().full.max(), closed.size()) << piece;
    }
    const QString closed = QStringLiteral("^[").repeated(40000) + u']';
    EXPECT_EQ(find(closed), (std::vector<Footnote>{{Kind::inlineNote, {0, closed.size()}, {2, closed.size() - 3}}}));
}

TEST(Footnotes, SkipsCodeAndStaysInsideTheRange)
{
    const QString text = QStringLiteral("`[^1]` and [^1]");
    EXPECT_EQ(find(text, {{0, 6}}), (std::vector<Footnote>{{Kind::reference, {11, 4}, {13, 1}}}));
    // A code range merely touching the match does not drop it.
    EXPECT_EQ(find(text, {{0, 11}}).size(), 1u);
    EXPECT_TRUE(footnotes(text, {0, 8}, {{0, 6}}).empty());
    // A range starting mid-line anchors a definition at its start, as a region does.
    EXPECT_EQ(footnotes(QStringLiteral("ab[^x]: y"), {2, 7}, {}).front().kind, Kind::definition);
}

TEST(Footnotes, NumbersLabelsForPrinting)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"no notes", "no notes"},
        {"A[^x] B^[inline] C[^x]\n\n[^x]: first", "A[^1] B[^2] C[^1]\n\n[^1]: first\n[^2]: inline\n"},
        {"[^z] then [^a]", "[^1] then [^2]"},
        // A definition nobody refers to comes after every reference and inline note.
        {"[^orphan]: o\n\nText[^b] and ^[n].\n\n[^b]: b", "[^3]: o\n\nText[^1] and [^2].\n\n[^1]: b\n[^2]: n\n"},
        // Without a definition line at the end the notes stand after an empty line.
        {"Text^[one] and ^[two]\n\n", "Text[^1] and [^2]\n\n[^1]: one\n[^2]: two\n"},
        {"`[^x]` and [^y]", "`[^x]` and [^1]"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        std::vector<TextRange> avoiding;
        if (text.startsWith(u'`'))
            avoiding.push_back({0, 6});
        EXPECT_EQ(numberingFootnoteLabels(text, avoiding).toStdString(), c.expected) << c.text;
    }
}

TEST(Footnotes, NextNumber)
{
    const struct {
        const char* text;
        qint64 expected;
    } cases[] = {
        {"nothing here", 1},
        {"a[^2] b\n[^10]: x\nc[^note]", 11},
        {"[^-3] and [^+4]", 5},
        {"^[99] inline notes do not count", 1},
        {"[^99999999999999999999] is past 64 bits", 1},
        // The top value has no successor: it never overflows, the other labels still count.
        {"[^9223372036854775807]", 1},
        {"[^9223372036854775807] and [^7]", 8},
        {"[^9223372036854775806]", std::numeric_limits<qint64>::max()},
        {"[^1x] [^+] [^--1]", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextFootnoteNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
}
