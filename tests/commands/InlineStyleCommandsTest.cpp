#include "support/MarkedText.h"

#include "commands/InlineStyleCommands.h"
#include "document/markdown/MarkdownDocument.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::MarkdownCommands;
using bw::test::MarkedText;

namespace {

struct ToggleCase {
    InlineStyle style;
    const char16_t* before;
    const char16_t* after;
};

// Each case as a parse of the text finds the run, and as the editor's parsed document does.
void expectToggles(std::initializer_list<ToggleCase> cases)
{
    for (const ToggleCase& c : cases) {
        const MarkedText before = MarkedText::parse(QString::fromUtf16(c.before));
        const MarkdownDocument document(before.text);
        for (const MarkdownDocument* parsed : {static_cast<const MarkdownDocument*>(nullptr), &document}) {
            EXPECT_EQ(test::afterChange(before, toggleInline(c.style, before.text, before.selection, parsed)),
                QString::fromUtf16(c.after))
                << rawValue(c.style).toStdString() << " on " << before.written().toStdString()
                << (parsed ? " in the parsed document" : "");
        }
    }
}

} // namespace

TEST(ToggleInline, WrapsUnwrapsAndSplitsRuns)
{
    expectToggles({
        {InlineStyle::bold, u"a ‸b", u"a **‸**b"},
        {InlineStyle::bold, u"**ab‸cd**", u"**ab**‸**cd**"},
        {InlineStyle::bold, u"⟦**word**⟧", u"⟦word⟧"},
        {InlineStyle::bold, u"**⟦word⟧**", u"⟦word⟧"},
        {InlineStyle::bold, u"**one ⟦two⟧ three**", u"**one** ⟦two⟧ **three**"},
        {InlineStyle::italic, u"⟦**word**⟧", u"*⟦**word**⟧*"},
        {InlineStyle::italic, u"***⟦x⟧***", u"**⟦x⟧**"},
        {InlineStyle::bold, u"***⟦x⟧***", u"*⟦x⟧*"},
        // A selection reaching out of a run finds none.
        {InlineStyle::bold, u"**a⟦b** c⟧", u"**a**⟦b** c⟧**"},
        {InlineStyle::bold, u"⟦one\n\ntwo⟧", u"**⟦one\n\ntwo⟧**"},
        {InlineStyle::strikethrough, u"~~a‸b~~", u"~~a~~‸~~b~~"},
        // Delimiters are read from the text: one tilde, underscores.
        {InlineStyle::strikethrough, u"~a‸b~", u"~a~‸~b~"},
        {InlineStyle::strikethrough, u"~⟦ab⟧~", u"⟦ab⟧"},
        {InlineStyle::italic, u"_one ⟦two⟧ three_", u"_one_ ⟦two⟧ _three_"},
        {InlineStyle::bold, u"__a‸b__", u"__a__‸__b__"},
        // Runs in blocks further down, inside containers and after front matter.
        {InlineStyle::bold, u"---\nt: x\n---\n\nSome.\n\n**ab‸cd**", u"---\nt: x\n---\n\nSome.\n\n**ab**‸**cd**"},
        {InlineStyle::italic, u"- one\n- *tw‸o*\n", u"- one\n- *tw*‸*o*\n"},
        {InlineStyle::bold, u"> x\n>\n> **ab‸cd**", u"> x\n>\n> **ab**‸**cd**"},
        {InlineStyle::bold, u"```\n**⟦ab⟧**\n```", u"```\n****⟦ab⟧****\n```"},
        // A node whose range is off holds no delimiters where it says.
        {InlineStyle::bold, u"> a\n**b**‸ cd ef", u"> a\n**b****‸** cd ef"},
    });
}

// A word picked with Ctrl+Shift+Right takes the space after it: the space stays outside the
// markers, where "**Plain **" would be no emphasis at all.
TEST(ToggleInline, SpaceAtTheSelectionsEndsStaysOutsideTheMarkers)
{
    expectToggles({
        {InlineStyle::bold, u"⟦Plain ⟧line one", u"**⟦Plain⟧** line one"},
        {InlineStyle::italic, u"Plain⟦ line⟧ one", u"Plain *⟦line⟧* one"},
        {InlineStyle::highlight, u"⟦ Plain\t⟧line", u" ==⟦Plain⟧==\tline"},
        {InlineStyle::bold, u"⟦**Plain** ⟧line", u"⟦Plain⟧ line"},
        {InlineStyle::bold, u"a⟦  ⟧b", u"a**⟦  ⟧**b"},
    });
}

TEST(ToggleInline, HighlightsFollowTheDrawnRuns)
{
    expectToggles({
        {InlineStyle::highlight, u"==🔴⟦abc⟧==", u"⟦abc⟧"},
        {InlineStyle::highlight, u"==🔴a⟦b⟧c==", u"==🔴a==⟦b⟧==🔴c=="},
        {InlineStyle::highlight, u"==a==\n⟦b⟧", u"==a==\n==⟦b⟧=="},
        {InlineStyle::highlight, u"== a\n⟦b⟧ ==", u"== a\n==⟦b⟧== =="},
        // Comment threads and code keep their "==".
        {InlineStyle::highlight, u"{==⟦the words⟧==}{>>Ann: x<<}", u"{====⟦the words⟧====}{>>Ann: x<<}"},
        {InlineStyle::highlight, u"`a =⟦=⟧ b`", u"`a ===⟦=⟧== b`"},
    });
}

TEST(HighlightSpan, FindsTheRunHoldingTheSelection)
{
    const QString text = u"x ==🟢ab== y"_qs;
    EXPECT_EQ(highlightSpan(text, {6, 1}), (StyleSpan{2, 8, 6, 8, 2}));
    EXPECT_EQ(highlightSpan(text, {1, 3}), std::nullopt);
    // The caller's code ranges are taken as they are.
    EXPECT_EQ(highlightSpan(text, {6, 1}, std::vector<TextRange>{{0, 4}}), std::nullopt);
}
