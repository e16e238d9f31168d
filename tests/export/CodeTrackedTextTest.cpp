/*
 * Checks that a CodeTrackedText that has been edited knows the same code ranges and paragraph
 * continuations as one that starts from the edited text. The tests ask for code() first, then
 * change the text through apply() or append(), and compare. Code ranges are held against
 * CodeRangeCollector's parse of the whole text, and continuesParagraph() against a newly built
 * CodeTrackedText. The cases cover single edits, several removals in one change, a chain of
 * changes on one object, and text added at the end.
 */
#include "document/markdown/CodeRangeCollector.h"
#include "export/CodeTrackedText.h"

#include <gtest/gtest.h>

#include <cctype>

namespace bw {
namespace {

// The edit replaces the first occurrence of removed in text with inserted; an empty inserted makes
// it a plain removal.
struct Case {
    const char* name;
    const char16_t* text;
    const char16_t* removed;
    const char16_t* inserted;
};

// Each edit is made outside code; wherever it changes what is code, the ranges must be found
// again rather than moved.
const Case cases[] = {
    {"inline comment", u"Some `a` text %%c%% and `b`.\n", u"%%c%% ", u""},
    {"footnote reference", u"Words[^1] and `code`.\n\nMore `x`.\n", u"[^1]", u"<sup data-footnote=\"1\"></sup>"},
    {"definition line before a blank", u"Text `a`.\n\n[^1]: note\n\n`b` after\n", u"[^1]: note\n", u""},
    {"line that ends a paragraph before indented code", u"para\n\n%% c %%\n    code\n", u"%% c %%\n", u""},
    {"line between two indented code blocks", u"    one\n%% c %%\n\n    two\n", u"%% c %%\n", u""},
    {"comment that hides a tag opener", u"see <a%%c%% x='`'> and `y`\n", u"%%c%%", u""},
    {"comment that makes a heading", u"#%%c%% `x\ny`\n", u"%%c%%", u""},
    {"edit inside a link destination", u"[a]([^1]`x` )\n", u"[^1]", u"<sup class=\"n\"><a href=\"#f\">1</a></sup>"},
    {"edit after an escape", u"a \\%%c%%`x` `y`\n", u"%%c%%", u""},
    {"thread with a backtick", u"a {==w`==}{>>c<<} b` `c`\n", u"{==w`==}{>>c<<}", u"w`"},
    {"label of a definition", u"[a%%c%%]: /u\n'`x`'\n", u"%%c%%", u""},
    {"comment line before a list continuation", u"- a\n\n%% c %%\n\n      code\n", u"%% c %%\n", u""},
    {"comment block between paragraphs", u"a `x`\n\n<!-- c -->\n\nb `y`\n", u"<!-- c -->\n", u""},
    {"definition line after a fence", u"```\nx\n```\n\n[^1]: note\n\n`b`\n", u"[^1]: note\n", u""},
    {"definition line after indented code", u"    one\n\n[^1]: note\n\n    two\n", u"[^1]: note\n", u""},
    {"thread after words that end a definition", u"[^1]: Own words {>>c<<} `x`\n", u"{>>c<<}", u""},
    {"thread that makes a definition", u"[a]: /u {>>c<<}\n'`x`'\n", u"{>>c<<}", u""},
    {"line before a reference to a label defined far above",
        u"[`x`]: /u\n\nWords.\n\n- item\n\n%% c %%\n\n    [t][`x`] `y`\n", u"%% c %%\n", u""},
    {"definition line with a backtick", u"[t][`x`] `y`\n\n- item\n\n[`x`]: /u\n\n    z\n", u"[`x`]: /u\n", u""},
    {"line that keeps a definition from starting its paragraph", u"[t][`x`] `y`\n\nwords\n\n%% c %%\n[`x`]: /u\n",
        u"%% c %%\n", u""},
    {"backtick taken out of a definition's label", u"[t][a `b] and `c`\n\n- item\n\n[a `b]: /u\n\nmore words\n",
        u"a `b]: /u", u"a b]: /u"},
    {"bracket taken off a definition with a backtick", u"[t][`x`] `y`\n\n- item\n\n[`x`]: /u\n\nmore words\n",
        u"[`x`]: /u", u"`x`]: /u"},
    {"colon taken from a definition with a backtick", u"[t][`x`] `y`\n\n- item\n\n[`x`]: /u\n\nmore words\n",
        u"[`x`]: /u", u"[`x`] /u"},
};

class CodeTrackedTextCase : public testing::TestWithParam<Case> {};

TEST_P(CodeTrackedTextCase, KnowsTheCodeAndParagraphsOfTheEditedText)
{
    const Case& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    const QString removed = QString::fromUtf16(c.removed);
    // Only the first match counts, so removed must be long enough to single out its place: "[`x`]:
    // /u" finds the definition, where "[`x`]" alone would stop at the reference before it.
    const qsizetype at = text.indexOf(removed);
    ASSERT_GE(at, 0);
    CodeTrackedText tracked(text, true);
    // The result is dropped on purpose: asking now means the edit meets a text whose code was
    // already looked up. In the first case `b` then has to go from 24 to 18, as six characters
    // before it are taken out.
    tracked.code();
    tracked.apply(ProposedChange{{{{at, removed.size()}, QString::fromUtf16(c.inserted)}}, {}});

    const QString edited = tracked.text();
    EXPECT_EQ(tracked.code(), CodeRangeCollector::codeRanges(edited)) << qPrintable(edited);
    // There is no separate collector to compare paragraphs with here, so a second object that has
    // seen no edit gives the expected answer.
    CodeTrackedText fresh(edited, true);
    EXPECT_EQ(tracked.continuesParagraph(), fresh.continuesParagraph()) << qPrintable(edited);
}

// The test names come from the case names. They may hold only letters, digits and underscores and
// must differ from one another, so two names that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Edits, CodeTrackedTextCase, testing::ValuesIn(cases),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name;
        // The cast is needed because std::isalnum is undefined for a negative char.
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Every occurrence of the line taken out in one change.
ProposedChange removingLines(const QString& text, const QString& line)
{
    ProposedChange change;
    // The positions all refer to the text before the change and rise without overlapping. Taking
    // the 8 characters "%% c %%\n" out of "a\n%% c %%\nb\n%% c %%\n" gives ranges at 2 and 12, the
    // second not moved back by 8. The line must not be empty, or the search would never advance.
    for (qsizetype at = text.indexOf(line); at >= 0; at = text.indexOf(line, at + line.size()))
        change.replacements.push_back({{at, line.size()}, QString()});
    return change;
}

// Lines whose removal changes how later lines parse, in several places of one change and beside
// removals that change nothing, followed by another such change: what is found again only around
// them must match a parse of the whole text after each step.
TEST(CodeTrackedText, ChangesInSeveralPlacesAgreeWithAFreshParse)
{
    // The comment line after "- item" ends the list, which makes the indented lines below it code.
    // With it gone they belong to the item, and only `x` is code. The one after "Intro" stands
    // between plain paragraphs, and its removal changes nothing but positions.
    const QString text = QStringLiteral(
        "Intro `a`.\n\n%% c %%\n\nPlain words.\n\n- item\n\n%% c %%\n\n    - nested `x`\n    more\n\n"
        "%% d %%\n\n    after `w`\n\n"
        "Middle `b` line.\n\n- long\n\n%% c %%\n\n    one\n\n    two `y`\n\n    three\n\n"
        "> quote `q`\n\n[^1]: note\n\n    indented after a note\n\nLast `z`.\n\n%% c %%\n\n"
        "Closing words.\n\n- end\n\n[^1]: again\n\n    runs to the end `e`\n");
    // The last change needs the blocks found again by the first: the nested lines joined the list.
    CodeTrackedText tracked(text, true);
    tracked.code();
    // Each line is cut from the text the previous pass left, on the same object, so a range lost
    // in one step also shows in the later ones.
    for (const QString& line : {QStringLiteral("%% c %%\n"), QStringLiteral("[^1]: note\n"),
             QStringLiteral("[^1]: again\n"), QStringLiteral("%% d %%\n")}) {
        tracked.apply(removingLines(tracked.text(), line));
        const QString edited = tracked.text();
        EXPECT_EQ(tracked.code(), CodeRangeCollector::codeRanges(edited)) << qPrintable(edited);
        EXPECT_EQ(tracked.continuesParagraph(), CodeTrackedText(edited, true).continuesParagraph())
            << qPrintable(edited);
    }
}

// An open fence and an unclosed HTML comment both run to the end of the document, so the appended
// list falls inside them and its `note` cannot be judged from the notes alone. The closed pre
// block ends at its own tag and leaves the notes to be parsed as usual.
TEST(CodeTrackedText, AppendedNotesKeepTheirOwnCodeUnlessABlockStaysOpen)
{
    const QString notes = QStringLiteral("\n\n---\n\n1. a `note`\n");
    for (const QString& text : {QStringLiteral("Body `x`.\n"), QStringLiteral("Body\n\n```\nopen fence\n"),
             QStringLiteral("<pre>\n`x`\n</pre>\n\nBody `y`.\n"), QStringLiteral("Body\n\n<!-- open\n")}) {
        CodeTrackedText tracked(text, true);
        tracked.code();
        tracked.append(notes);
        EXPECT_EQ(tracked.code(), CodeRangeCollector::codeRanges(text + notes)) << qPrintable(text);
        EXPECT_EQ(tracked.continuesParagraph(), CodeTrackedText(text + notes, true).continuesParagraph());
    }
}

} // namespace
} // namespace bw
