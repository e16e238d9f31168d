/*
 * Checks the plain reading text made from Markdown, one named case per construct. The table at the
 * end feeds a single parameterized test, so a new case needs only a new row there.
 */
#include "export/DocumentExport.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

struct PlainTextCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    QString markdown;
    QString text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Failures then show the name instead of a dump of the object.
void PrintTo(const PlainTextCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlainText : public testing::TestWithParam<PlainTextCase> {};

TEST_P(PlainText, WritesReadingText)
{
    EXPECT_EQ(DocumentExport::plainText(GetParam().markdown), GetParam().text);
}

// Ordered lists count from 1 whatever the source says, so "3. x" and "4. y" give 1 and 2. A
// picture without alternative text shows its file name, percent-decoded, but one malformed escape
// leaves the whole name as written, valid "%25" included. Each text ends in exactly one line
// break, even when nothing but HTML was there.
INSTANTIATE_TEST_SUITE_P(Cases, PlainText,
    testing::Values(PlainTextCase{"TitleAndLink", u"# Title\n\nText *with* `code` and [a link](notes.md)."_qs,
                        u"Title\n\nText with code and a link (notes.md).\n"_qs},
        PlainTextCase{"NestedList", u"- a\n    - b\n- c"_qs, u"• a\n    • b\n• c\n"_qs},
        PlainTextCase{"NumbersFromOne", u"3. x\n4. y"_qs, u"1. x\n2. y\n"_qs},
        PlainTextCase{"TaskBoxes", u"- [x] done\n- [ ] open"_qs, u"☑ done\n□ open\n"_qs},
        PlainTextCase{"OrderedTaskBoxes", u"1. [x] done\n2. [ ] open"_qs, u"1. ☑ done\n2. □ open\n"_qs},
        PlainTextCase{"PictureAlternativeText", u"![A *red* barn](barn.png)"_qs, u"A red barn\n"_qs},
        PlainTextCase{"PictureWithoutText", u"![](assets/My%20Photo.png)"_qs, u"[My Photo.png]\n"_qs},
        PlainTextCase{"PictureMalformedEscape", u"![](a/100%25%zz.png)"_qs, u"[100%25%zz.png]\n"_qs},
        PlainTextCase{"Quote", u"> one\n>\n> two"_qs, u"one\n\ntwo\n"_qs},
        PlainTextCase{"Rule", u"one\n\n---\n\ntwo"_qs, u"one\n\ntwo\n"_qs},
        PlainTextCase{"SoftBreak", u"one\ntwo"_qs, u"one\ntwo\n"_qs},
        PlainTextCase{"OnlyHtml", u"<div>\n<b>x</b>\n</div>"_qs, u"\n"_qs},
        PlainTextCase{"ItemWithTwoParagraphs", u"- first\n\n  second\n- next"_qs, u"• first\nsecond\n• next\n"_qs},
        PlainTextCase{"LeadingCodeKeepsIndentation", u"```\n  indented\n    more\n```\n\nafter"_qs,
            u"  indented\n    more\n\nafter\n"_qs},
        PlainTextCase{"CodeInItemKeepsIndentation", u"- ```\n    x = 1\n  ```"_qs, u"•   x = 1\n"_qs},
        PlainTextCase{
            "Table", u"| a | b |\n|---|---|\n| 1 | *2* |\n| 3 | 4 |\n\nafter"_qs, u"a\tb\n1\t2\n3\t4\n\nafter\n"_qs},
        PlainTextCase{"FormulasAsWritten",
            u"Let $\\{a\\}*b*$ cost $5 and $6.\n\n$$\n\\int x \\, dx \\\\\n- 1 <y>\n$$"_qs,
            u"Let $\\{a\\}*b*$ cost $5 and $6.\n\n$$\n\\int x \\, dx \\\\\n- 1 <y>\n$$\n"_qs},
        PlainTextCase{"HighlightsAndFootnotes", u"A ==marked== word[^n].\n\n[^n]: The note."_qs,
            u"A marked word[1].\n\n1. The note.\n"_qs}),
    [](const testing::TestParamInfo<PlainTextCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace bw
