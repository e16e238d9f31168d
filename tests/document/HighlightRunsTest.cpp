#include "document/HighlightRuns.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace bw;
using MarkdownExtensions::HighlightRun;

namespace {

// The runs on the text's last line.
std::vector<TextRange> runsAtEnd(const QString& text)
{
    std::vector<TextRange> found;
    for (const HighlightRun& run : MarkdownExtensions::highlightRuns(text, {text.size(), 0}, std::nullopt))
        found.push_back(run.full);
    return found;
}

} // namespace

TEST(HighlightRuns, FindsTheRunsTheStylerDraws)
{
    const struct {
        const char16_t* text;
        std::vector<TextRange> expected;
    } cases[] = {
        {u"a ==b== c ==d==", {{2, 5}, {10, 5}}},
        {u"==🔴red==", {{0, 9}}},
        // Empty content is no run; its closer opens the next one.
        {u"==== x ==", {{2, 7}}},
        // A pair across lines is none, and the closer on the last line opens anew.
        {u"a ==b\nc== d ==", {{7, 7}}},
        {u"lone == sign", {}},
        // Comment threads and code hold no highlights.
        {u"{==the words==}{>>Ann: x<<}", {}},
        {u"`a == b` and `c == d`", {}},
        {u"`x` ==y== `z`", {{4, 5}}},
        // Code and threads are read from the whole paragraph around the lines.
        {u"`a\n== b` ==c==", {{9, 5}}},
        {u"{==a\nb==} ==c==", {{10, 5}}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(runsAtEnd(text), c.expected) << text.toStdString();
    }
}

TEST(HighlightRuns, TakesTheCallersCodeRanges)
{
    const QString text = u"==a== ==b=="_qs;
    const auto runs = MarkdownExtensions::highlightRuns(text, {0, 0}, std::vector<TextRange>{{6, 5}});
    EXPECT_EQ(runs, (std::vector<HighlightRun>{{{0, 5}, {2, 1}}}));
}
