/*
 * Compares the picture scanner with a regular expression that defines the expected result, on many
 * short random texts, and then runs it on very long lines. The long lines repeat an opener that is
 * left unclosed, where a search that starts over to the end for each opener would take quadratic
 * time.
 */
#include "document/InlinePictures.h"

#include "PatternOracle.h"

#include <gtest/gtest.h>

using namespace bw;
using InlinePictures::InlinePicture;

namespace {

std::vector<InlinePicture> picturesOfPattern(const QString& text, TextRange region)
{
    // The form in angle brackets is tried first and keeps its brackets in the second group. The
    // title is matched but not captured.
    static const Regex pattern(QStringLiteral(R"(!\[([^\]\n]*)\]\((<[^>\n]+>|[^)\s]+)(?:\s+"[^"\n]*")?\))"));
    std::vector<InlinePicture> found;
    for (const RegexMatch& match : pattern.matches(text, region))
        found.push_back({match.range(), match.range(1), match.range(2)});
    return found;
}

} // namespace

TEST(InlinePictures, FindWhatThePatternFinds)
{
    // The title's spaces may run over a line's end; a vertical tab and a no-break space end a
    // destination.
    test::PatternOracle(QStringLiteral("!![]]((<>)\" a\n\v\u00a0"))
        .expectAgreement(InlinePictures::inlinePictures, picturesOfPattern);
    // Texts after an opened picture, so that destinations and titles are common.
    const auto afterOpener = [](auto find) {
        return [find](const QString& text, TextRange region) {
            const QString opener = QStringLiteral("![a](");
            // The start stays while the end moves by the opener's five characters: {0, 3} becomes
            // {0, 8}, and {2, 3} becomes {2, 8}, which cuts into the opener.
            return find(opener + text, TextRange{region.location, opener.size() + region.max() - region.location});
        };
    };
    test::PatternOracle(QStringLiteral("()<>\"\" a\n\v"))
        .expectAgreement(afterOpener(InlinePictures::inlinePictures), afterOpener(picturesOfPattern));
}

TEST(InlinePictures, ReadsLongLinesOfOpeners)
{
    for (const char* piece : {"![", "![a](b", "![a](<b", "![a](b \"c"}) {
        const QString line = QString::fromUtf8(piece).repeated(20000);
        EXPECT_TRUE(InlinePictures::inlinePictures(line, {0, line.size()}).empty()) << piece;
    }
    const QString closed = QStringLiteral("![a](<b").repeated(20000) + QStringLiteral(">)");
    // The first "<" runs on to the only ">", so every later opener is part of one destination. It
    // begins after the five characters of "![a](" and stops before the final ")", hence the size
    // less six.
    EXPECT_EQ(InlinePictures::inlinePictures(closed, {0, closed.size()}),
        (std::vector<InlinePicture>{{{0, closed.size()}, {2, 1}, {5, closed.size() - 6}}}));
}
