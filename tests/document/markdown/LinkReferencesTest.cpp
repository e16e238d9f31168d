/*
 * Checks which labels count as changed between two lists of definitions, and which blocks of a
 * text name a given label. Expected labels are written in folded form, and expected blocks as
 * indexes into the blockRanges of a MarkdownDocument parsed from the text.
 */
#include "document/markdown/LinkReferences.h"

#include "document/markdown/MarkdownDocument.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace bw;

namespace {

LinkDefinition defining(const char* label, const char* destination)
{
    return {QString::fromUtf8(label), QString::fromUtf8(destination), QString(), {}};
}

// Takes a copy to sort, so a comparison does not rest on the order in which labels are reported.
std::vector<QString> sorted(std::vector<QString> labels)
{
    std::sort(labels.begin(), labels.end());
    return labels;
}

} // namespace

TEST(LinkReferences, ALabelChangesWhereItsFirstDefinitionLinks)
{
    const std::vector<LinkDefinition> before{defining("a", "/1"), defining("b", "/2"), defining("a", "/3")};
    EXPECT_EQ(LinkReferences::changedLabels(before, before), std::vector<QString>{});
    // The second "a" never counted, so it may go.
    EXPECT_EQ(
        LinkReferences::changedLabels(before, {defining("a", "/1"), defining("b", "/2")}), std::vector<QString>{});
    // With the first "a" gone the later one counts, so the label moves from /1 to /3, while "b"
    // loses its definition: both are reported.
    EXPECT_EQ(sorted(*LinkReferences::changedLabels(before, {defining("a", "/3")})),
        (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(LinkReferences::changedLabels({}, {defining("c", "/c")}), std::vector<QString>{QStringLiteral("c")});
    // A label with a bracket in it would be cut short where the references are read.
    EXPECT_FALSE(LinkReferences::changedLabels({}, {defining("a\\]b", "/x")}));
}

TEST(LinkReferences, FindsTheBlocksThatNameALabelAsTheParserMatchesIt)
{
    // Folding can change a label's length: "ß" becomes "ss", so [ß] is found under "ss" while [s]
    // is not. Where there is front matter it is block 0, which puts the body's [a] in block 1.
    const struct {
        const char* name;
        const char* text;
        std::vector<QString> labels;
        std::vector<size_t> blocks;
    } cases[] = {
        {"case and runs of white space", "Uses [Foo  Bar] here.\n\nNone.\n\nAgain [FOO\nbar].\n",
            {QStringLiteral("foo bar")}, {0, 2}},
        {"the innermost brackets", "[a [b] c]\n\nx [c]\n", {QStringLiteral("b")}, {0}},
        {"folding that lengthens", "Straße [STRASSE].\n\n[ß] alone.\n\n[s]\n",
            {QStringLiteral("ss"), QStringLiteral("strasse")}, {0, 1}},
        {"front matter left out", "---\nk: [a]\n---\n\n[a] here\n", {QStringLiteral("a")}, {1}},
        {"a reference in a list and a table", "- [a]\n\n| [A] |\n|---|\n", {QStringLiteral("a")}, {0, 1}},
        {"no labels", "[a]\n", {}, {}},
    };
    for (const auto& c : cases) {
        const MarkdownDocument document(QString::fromUtf8(c.text));
        EXPECT_EQ(LinkReferences::blocksReferring(document.text(), document.blockRanges(), c.labels), c.blocks)
            << c.name;
    }
}
