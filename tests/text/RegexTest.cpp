/*
 * Pins down how Regex searches, captures, replaces, reports bad patterns and behaves when shared
 * between threads. Most checks are tables of pattern, text and optional region, where the region
 * is a location and a length in UTF-16 units. Matches come back as ranges in the whole text, even
 * when only a region was searched. Expected values cover the region's bounds, line endings and
 * empty matches, which callers would notice first if the matching settings changed.
 */
#include "text/Regex.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace bw;

namespace {

// Without a region this calls the overload that takes only the text, so the tables exercise both
// overloads.
std::vector<TextRange> matchRanges(const Regex& regex, const QString& text, std::optional<TextRange> region)
{
    std::vector<TextRange> ranges;
    for (const RegexMatch& match : region ? regex.matches(text, *region) : regex.matches(text))
        ranges.push_back(match.range());
    return ranges;
}

} // namespace

TEST(Regex, MatchRanges)
{
    struct Case {
        const char16_t* pattern;
        Regex::Options options;
        const char16_t* text;
        // No value means the whole text is searched; an empty region such as {2, 0} is still a
        // region and can match.
        std::optional<TextRange> region;
        std::vector<TextRange> matches;
    };
    // Many rows come in pairs that differ only in region or options, so the changed result shows
    // the effect of that one setting. For example, ^b finds nothing in the whole of "ab", but
    // matches at 1 when the region starts there. Without line anchoring, $ on "a\n" matches twice:
    // before the final terminator at 1 and at the very end at 2.
    const Case cases[] = {
        // Anchoring bounds: ^ and $ match at the region's edges.
        {u"^b", {}, u"ab", TextRange{1, 1}, {{1, 1}}},
        {u"^b", {}, u"ab", std::nullopt, {}},
        {u"a$", {}, u"ab", TextRange{0, 1}, {{0, 1}}},
        {u"^$", {}, u"ab", TextRange{2, 0}, {{2, 0}}},
        // Opaque bounds: lookaround and \b do not see past the region.
        {u"(?<=a)b", {}, u"ab", TextRange{1, 1}, {}},
        {u"(?<=a)b", {}, u"ab", std::nullopt, {{1, 1}}},
        {u"(?<!a)b", {}, u"ab", TextRange{1, 1}, {{1, 1}}},
        {u"b(?=c)", {}, u"abc", TextRange{0, 2}, {}},
        {u"b\\b", {}, u"abc", TextRange{0, 2}, {{1, 1}}},
        {u"\\bb", {}, u"ab", TextRange{1, 1}, {{1, 1}}},
        {u"\\bb", {}, u"ab", std::nullopt, {}},
        // $ before CR LF, never between CR and LF.
        {u"(?m)$", {}, u"a\r\nb", std::nullopt, {{1, 0}, {4, 0}}},
        {u"$", Regex::AnchorsMatchLines, u"a\r\nb", std::nullopt, {{1, 0}, {4, 0}}},
        {u"$", {}, u"a\r\nb", std::nullopt, {{4, 0}}},
        {u"$", {}, u"a\n", std::nullopt, {{1, 0}, {2, 0}}},
        {u"^", Regex::AnchorsMatchLines, u"a\u2028b\u0085c", std::nullopt, {{0, 0}, {2, 0}, {4, 0}}},
        // Unicode classes.
        {u"\\w+", {}, u"caf\u00E9!", std::nullopt, {{0, 4}}},
        {u"\\s", {}, u"a\u00A0b", std::nullopt, {{1, 1}}},
        // Empty matches: one per position, also right after a longer match, never inside a pair.
        {u"a*", {}, u"baac", std::nullopt, {{0, 0}, {1, 2}, {3, 0}, {4, 0}}},
        {u"x*", {}, u"\U0001F600", std::nullopt, {{0, 0}, {2, 0}}},
        {u"x*", {}, u"abc", TextRange{1, 1}, {{1, 0}, {2, 0}}},
        // Options.
        {u"\u00C9", Regex::CaseInsensitive, u"\u00E9", std::nullopt, {{0, 1}}},
        {u"a.b", {}, u"a\nb", std::nullopt, {}},
        {u"a.b", Regex::DotMatchesLineSeparators, u"a\nb", std::nullopt, {{0, 3}}},
        {u"a.b", Regex::IgnoreMetacharacters, u"axb a.b", std::nullopt, {{4, 3}}},
        {u"a b # letters", Regex::AllowCommentsAndWhitespace, u"ab", std::nullopt, {{0, 2}}},
        {u"\\bt\\b", {}, u"can't", std::nullopt, {{4, 1}}},
        {u"\\bt\\b", Regex::UseUnicodeWordBoundaries, u"can't", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        const QString text = QString::fromUtf16(c.text);
        testing::Message trace;
        trace << pattern.toStdString() << " in " << testing::PrintToString(text.toStdU16String());
        if (c.region)
            trace << " " << testing::PrintToString(*c.region);
        SCOPED_TRACE(trace);
        const Regex regex(pattern, c.options);
        EXPECT_EQ(matchRanges(regex, text, c.region), c.matches);
        // Counting and testing for a match must agree with the listed ranges, empty matches
        // included.
        const qsizetype count = c.region ? regex.numberOfMatches(text, *c.region) : regex.numberOfMatches(text);
        EXPECT_EQ(count, qsizetype(c.matches.size()));
        EXPECT_EQ(c.region ? regex.hasMatch(text, *c.region) : regex.hasMatch(text), !c.matches.empty());
    }
}

TEST(Regex, CaptureGroupsInUtf16)
{
    // The emoji takes two units, so b starts at 3 and c at 4, and the whole match is {1, 4}.
    const QString text = QString::fromUtf16(u"a\U0001F600bc");
    const auto match = Regex(QStringLiteral("(\\x{1F600})(b)(x)?(c)")).firstMatch(text);
    // The lines below dereference the optional, so the test has to stop here if nothing matched.
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->groupCount(), 4);
    EXPECT_EQ(match->range(), (TextRange{1, 4}));
    EXPECT_EQ(match->range(1), (TextRange{1, 2}));
    EXPECT_EQ(match->range(2), (TextRange{3, 1}));
    // Group 3 exists but took no part in the match, and group 9 is beyond the count of 4; both
    // give the invalid range rather than an empty one.
    EXPECT_EQ(match->range(3), TextRange::invalid());
    EXPECT_EQ(match->range(4), (TextRange{4, 1}));
    EXPECT_EQ(match->range(9), TextRange::invalid());
    EXPECT_EQ(match->captured(text, 2), QStringLiteral("b"));
    // A null string tells a group that took no part from one that matched empty text.
    EXPECT_TRUE(match->captured(text, 3).isNull());
}

TEST(Regex, FirstMatchAndEnumerationStop)
{
    const Regex digits(QStringLiteral("\\d+"));
    const QString text = QStringLiteral("a1 b22 c333");
    EXPECT_EQ(digits.firstMatch(text)->range(), (TextRange{1, 1}));
    // The region starts at 2, yet the match is reported at 4, its place in the full text. The next
    // region, {2, 2}, covers only " b" and so has no digits.
    EXPECT_EQ(digits.firstMatch(text, {2, 9})->range(), (TextRange{4, 2}));
    EXPECT_FALSE(digits.firstMatch(text, {2, 2}).has_value());

    std::vector<TextRange> seen;
    digits.enumerateMatches(text, [&](const RegexMatch& match, bool& stop) {
        seen.push_back(match.range());
        // The flag is set during the second call, so 333 at 8 is never passed to the callback.
        stop = seen.size() == 2;
    });
    EXPECT_EQ(seen, (std::vector<TextRange>{{1, 1}, {4, 2}}));
}

TEST(Regex, TryCompileReportsErrors)
{
    QString error;
    EXPECT_FALSE(Regex::tryCompile(QStringLiteral("a(b"), {}, &error).has_value());
    // The message carries ICU's own error name, which ties this check to the ICU library.
    EXPECT_TRUE(error.contains(QStringLiteral("U_REGEX_MISMATCHED_PAREN"))) << error.toStdString();
    // The error argument may be left out; failure then shows only in the empty optional.
    EXPECT_FALSE(Regex::tryCompile(QStringLiteral("[z-a]")).has_value());

    // Emptied first, so that the check below shows a successful compile adds no message.
    error.clear();
    const auto valid = Regex::tryCompile(QStringLiteral("a(b)"), Regex::CaseInsensitive, &error);
    ASSERT_TRUE(valid.has_value());
    EXPECT_TRUE(error.isEmpty());
    // Matching capitals shows that the options given to tryCompile reach the compiled pattern.
    EXPECT_TRUE(valid->hasMatch(QStringLiteral("AB")));
}

TEST(Regex, InvalidConstantPatternAborts)
{
    // This style runs the test program afresh for the child process instead of continuing in a
    // plain fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The constructor ends the process where tryCompile would return an empty optional. The
    // expected message is itself a regular expression, hence the escaped parenthesis.
    EXPECT_DEATH(Regex(QStringLiteral("a(b")), "cannot compile \"a\\(b\"");
}

TEST(Regex, ReplacingMatches)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        std::optional<TextRange> region;
        const char16_t* templ;
        const char16_t* result;
    };
    // A group number takes further digits only while such a group exists. With one group, $12 is
    // group 1 followed by a literal 2, giving 72; with eleven groups, $11 is k and $10 is j. Empty
    // matches are replaced too, so x* on "ab" inserts a dash at 0, 1 and 2.
    const Case cases[] = {
        {u"(\\w)(\\d)", u"a1 b2", std::nullopt, u"$2$1", u"1a 2b"},
        {u"(\\w)(\\d)", u"a1 b2", TextRange{2, 3}, u"$2$1", u"a1 2b"},
        {u"\\d", u"a1", std::nullopt, u"<$0>", u"a<1>"},
        // Escapes, a lone $, digits beyond the group count, a group that took no part.
        {u"(\\d)", u"7", std::nullopt, u"\\$1=$1\\\\", u"$1=7\\"},
        {u"(\\d)", u"7", std::nullopt, u"$$1$", u"$7$"},
        {u"(\\d)", u"7", std::nullopt, u"$12", u"72"},
        {u"(\\d)(x)?", u"7", std::nullopt, u"[$2]", u"[]"},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", u"abcdefghijk", std::nullopt, u"$11$10", u"kj"},
        {u"x*", u"ab", std::nullopt, u"-", u"-a-b-"},
        {u"<li>(<input type=\"checkbox\"[^>]*>)\\s*<p>", u"<ul><li><input type=\"checkbox\" disabled=\"\" />\n<p>Task",
            std::nullopt, u"<li style=\"list-style: none\"><p>$1 ",
            u"<ul><li style=\"list-style: none\"><p><input type=\"checkbox\" disabled=\"\" /> Task"},
        {u"z", u"abc", std::nullopt, u"$1", u"abc"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString templ = QString::fromUtf16(c.templ);
        SCOPED_TRACE(
            testing::Message() << QString::fromUtf16(c.pattern).toStdString() << " with " << templ.toStdString());
        const Regex regex(QString::fromUtf16(c.pattern));
        // With a region, the text outside it is still part of the result: {2, 3} in "a1 b2" leaves
        // a1 alone and turns b2 into 2b.
        const QString result
            = c.region ? regex.replacingMatches(text, *c.region, templ) : regex.replacingMatches(text, templ);
        EXPECT_EQ(result, QString::fromUtf16(c.result));
    }
}

TEST(Regex, OneConstRegexSearchedFromSeveralThreads)
{
    const Regex words(QStringLiteral("(\\w+)\\s"));
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    // Found on one thread before the others start, as the reference for every result below.
    const std::vector<RegexMatch> expected = words.matches(text);
    ASSERT_EQ(expected.size(), 2000u);

    // Sized before the threads start, so the vector never reallocates while they write, and each
    // thread has an element of its own.
    std::vector<std::vector<RegexMatch>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                result = words.matches(text);
        });
    // Joining must come before the results are read, and a thread destroyed while still joinable
    // would terminate the program.
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, expected);
}
