/*
 * Compares the scans for emphases, notes and scene numbers with regular expressions that state the
 * same rules. The helpers turn the matches into the result types of the scans so that the oracle
 * can compare them directly. Two further tests cover what the patterns leave out: marks inside
 * hidden ranges, and lines long enough to expose repeated rescanning.
 */
#include "document/screenplay/ScreenplayPatterns.h"

#include "PatternOracle.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

std::vector<Screenplay::Emphasis> emphasesOfPattern(const QString& text, TextRange region)
{
    // Asterisks must close with as many as opened, by way of \1. An opener may not follow a
    // backslash or stand before white space, and a closer may not follow either one. Underscores
    // must also have no word character on their outer sides, which rules out snake_case_name.
    static const Regex pattern(
        QStringLiteral(R"((?<!\\)(\*{1,3})(?=\S)(.+?)(?<=[^\s\\])\1|(?<![\\\w])(_)(?=\S)(.+?)(?<=[^\s\\])_(?!\w))"));
    std::vector<Screenplay::Emphasis> runs;
    for (const RegexMatch& match : pattern.matches(text, region)) {
        // Group 1 is unset when the underscore half matched, and that is how the two kinds are
        // told apart. One asterisk sets only the second flag, two set only the first, and three
        // set both.
        const TextRange asterisks = match.range(1);
        const int length = asterisks.isFound() ? int(asterisks.length) : 1;
        runs.push_back({match.range(), length, asterisks.isFound() && length >= 2, asterisks.isFound() && length != 2,
            !asterisks.isFound()});
    }
    return runs;
}

std::vector<TextRange> notesOfPattern(const QString& text, TextRange region)
{
    // The lazy .*? ends a note at the first "]]" and may match nothing, so "[[]]" is a note. The
    // dot keeps it on one line.
    static const Regex pattern(QStringLiteral(R"(\[\[.*?\]\])"));
    std::vector<TextRange> ranges;
    for (const RegexMatch& match : pattern.matches(text, region))
        ranges.push_back(match.range());
    return ranges;
}

std::optional<TextRange> sceneNumberOfPattern(const QString& text, TextRange region)
{
    // Without (?m) the $ ties the number to the end of the region, so "#1A# - DAY" has none. The
    // blanks on both sides are part of the match.
    static const Regex pattern(QStringLiteral(R"([ \t]*#[^#\n]+#[ \t]*$)"));
    const std::optional<RegexMatch> match = pattern.firstMatch(text, region);
    return match ? std::optional(match->range()) : std::nullopt;
}

} // namespace

TEST(ScreenplayPatterns, FindWhatThePatternsFind)
{
    // Letters, a digit and a combining mark are word characters; a no-break space and a vertical
    // tab are white space; the two halves of U+1D49C come alone and as a pair.
    test::PatternOracle(QStringLiteral("***__\\ a1\u0301.\u00a0\n\r\u2028\v\t\U0001D49C"))
        .expectAgreement([](const QString& text, TextRange range) { return ScreenplayPatterns::emphases(text, range); },
            emphasesOfPattern);
    // This scan can be passed by name, while emphases above needs a lambda to settle on the call
    // without hidden ranges.
    test::PatternOracle(QStringLiteral("[[[]]]a\n\r\u2028")).expectAgreement(ScreenplayPatterns::notes, notesOfPattern);
    test::PatternOracle(QStringLiteral("####  \t\ta1\n\r\v\u2028"))
        .expectAgreement(ScreenplayPatterns::sceneNumber, sceneNumberOfPattern);
}

// The asterisk of a boneyard's "*/" pairs with nothing: the emphasis after it is read as written.
TEST(ScreenplayPatterns, MarksInsideHiddenTextPairWithNothing)
{
    const struct {
        QString line;
        std::vector<TextRange> emphasised;
    } cases[] = {
        {QStringLiteral("Hi /* cut */ and ***loud***."), {{17, 10}}},
        {QStringLiteral("Keep *this* and /* drop */ that *too*."), {{5, 6}, {32, 5}}},
        {QStringLiteral("/* a_b */ _c_"), {{10, 3}}},
    };
    for (const auto& c : cases) {
        const qsizetype open = c.line.indexOf(u"/*");
        const std::vector<TextRange> boneyard{{open, c.line.indexOf(u"*/") + 2 - open}};
        std::vector<TextRange> found;
        for (const Screenplay::Emphasis& emphasis : ScreenplayPatterns::emphases(c.line, {0, c.line.size()}, boneyard))
            found.push_back(emphasis.range);
        EXPECT_EQ(found, c.emphasised) << c.line.toStdString();
    }
}

TEST(ScreenplayPatterns, ReadsLongLinesOfOpeners)
{
    // Every mark after the first follows a space and so cannot close. A scan that looked for a
    // closer from each of the 20000 openers would read most of the 60000 units each time.
    const QString asterisks = QStringLiteral("*a ").repeated(20000);
    const QString underscores = QStringLiteral("_a ").repeated(20000);
    const QString notes = QStringLiteral("[[a ").repeated(20000);
    const auto whole = [](const QString& text) { return TextRange{0, text.size()}; };

    EXPECT_TRUE(ScreenplayPatterns::emphases(asterisks, whole(asterisks)).empty());
    EXPECT_TRUE(ScreenplayPatterns::emphases(underscores, whole(underscores)).empty());
    EXPECT_TRUE(ScreenplayPatterns::notes(notes, whole(notes)).empty());

    // A closer at the very end pairs with the first opener.
    const QString closed = asterisks + QStringLiteral("a*");
    EXPECT_EQ(ScreenplayPatterns::emphases(closed, whole(closed)),
        (std::vector<Screenplay::Emphasis>{{whole(closed), 1, false, true, false}}));
    const QString noted = notes + QStringLiteral("]]");
    EXPECT_EQ(ScreenplayPatterns::notes(noted, whole(noted)), std::vector<TextRange>{whole(noted)});

    const QString spaces = QStringLiteral(" ").repeated(60000);
    const QString heading = QStringLiteral(".X") + spaces + QStringLiteral("x");
    // The final "x" leaves the long run of blanks without a number, a case where retrying from
    // each blank would be quadratic.
    EXPECT_EQ(ScreenplayPatterns::sceneNumber(heading, whole(heading)), std::nullopt);
    const QString numbered = QStringLiteral(".X") + spaces + QStringLiteral("#1#") + spaces;
    // The range starts after ".X" and takes in both runs of blanks.
    EXPECT_EQ(ScreenplayPatterns::sceneNumber(numbered, whole(numbered)), (TextRange{2, numbered.size() - 2}));
}
