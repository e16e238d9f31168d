/*
 * Tests which parts of a Markdown text proofreading leaves alone. Whole documents are styled, the
 * ranges to skip are computed from their code and hidden markup, and the fake checker's results
 * are filtered through them. A second test gives the filter bare ranges.
 */
#include "editor/proofreading/ProofreadingRules.h"
#include "EditorTestSupport.h"
#include "FakeSpelling.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// The words a full check would mark in the styled text, the caret at the start of a first
// paragraph so the markup of the rest is hidden.
QStringList markedWords(const QString& body)
{
    test::TestStyler styler;
    const QString text = QStringLiteral("the dog\n\n") + body;
    const auto engine = test::styledEngine(styler, text, 0);
    test::FakeSpellChecker checker;
    const auto skips
        = ProofreadingRules::skips(engine->text(), engine->result().codeRanges.toVector(), &engine->hiddenMarkdown());
    QStringList words;
    for (const TextRange r : ProofreadingRules::filter(checker.misspelledRanges(text, {0, text.size()}, 1), skips))
        words << text.mid(r.location, r.length);
    return words;
}

TEST(ProofreadingRules, LeaveEverythingButProseUnmarked)
{
    // An empty list means that the misspelling lies in code, a link target or a web address, even
    // one used as link text; prose inside emphasis, links and headings is still marked.
    const struct {
        const char* body;
        QStringList marked;
    } cases[] = {
        {"see `xyzzy` here", {}},
        {"```\nxyzzy teh\n```", {}},
        {"    xyzzy code", {}},
        {"see [the link](xyzzy) here", {}},
        {"see ![the picture](plugh.png) here", {}},
        {"see [[xyzzy]] and [[the page|plugh]]", {}},
        {"see https://xyzzy.example/teh here", {}},
        {"see <https://xyzzy.example> here", {}},
        {"see www.xyzzy.com here", {}},
        {"see [www.plugh.com](https://plugh.com) here", {}},
        {"## xyzzy heading", {"xyzzy"}},
        {"see [teh link](https://example.com) and xyzzy", {"teh", "xyzzy"}},
        {"the *teh* and **xyzzy**", {"teh", "xyzzy"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(markedWords(QString::fromUtf8(c.body)), c.marked) << c.body;
}

TEST(ProofreadingRules, FilterKeepsResultsApartFromEverySkippedRangeInTheirOrder)
{
    const std::vector<TextRange> results{{0, 3}, {5, 2}, {10, 4}, {20, 1}};
    // The skipped ranges come unsorted. 12 lies inside the result from 10 to 13, which is dropped;
    // 3 to 4 and 7 to 9 exactly fill the gaps between results, and touching is not overlapping.
    EXPECT_EQ(ProofreadingRules::filter(results, {{12, 1}, {3, 2}, {7, 3}}),
        (std::vector<TextRange>{{0, 3}, {5, 2}, {20, 1}}));
    EXPECT_EQ(ProofreadingRules::filter(results, {}), results);
}

} // namespace
} // namespace bw
