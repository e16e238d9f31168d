/*
 * Checks that very deep nesting is cut off at DeepNesting::deepestLevel without losing words or
 * unbalancing tags. Markdown goes through the parser into the HTML and plain text renderers, while
 * raw HTML goes through boundedHtml() or straight to RichText. Most inputs are built as multiples
 * of deepestLevel, so they stay past the limit if it is changed.
 */
#include "export/DeepNesting.h"

#include "document/markdown/MarkdownParser.h"
#include "export/HtmlFormatter.h"
#include "export/PlainTextRenderer.h"
#include "export/RichText.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

QString formatted(const QString& markdown)
{
    HtmlFormatter formatter;
    // The parsed tree is a temporary that lives until visit() returns; only the formatter's output
    // is used after that.
    formatter.visit(*MarkdownParser::parse(markdown));
    return formatter.output;
}

// Two paragraphs at the innermost level of as many quotes.
QString quotes(int levels)
{
    // quotes(2) gives ">> first\n>> \n>> second\n"; the middle line holds nothing but markers,
    // which parts the paragraphs without leaving the quotes.
    const QString markers = QString(levels, u'>') + u' ';
    return markers + QStringLiteral("first\n") + markers + u'\n' + markers + QStringLiteral("second\n");
}

// The 60 levels must not exceed deepestLevel, or the exact count below fails.
TEST(DeepNestingTest, NestingWithinTheDepthKeepsItsStructure)
{
    const QString html = formatted(quotes(60));
    EXPECT_EQ(html.count(QStringLiteral("<blockquote>")), 60);
    EXPECT_TRUE(html.contains(QStringLiteral("<p>first</p>\n<p>second</p>")));
}

TEST(DeepNestingTest, NestingPastTheDepthIsWrittenAsBalancedPlainParagraphs)
{
    const QString html = formatted(quotes(3 * DeepNesting::deepestLevel));
    const qsizetype opened = html.count(QStringLiteral("<blockquote>"));
    EXPECT_LE(opened, DeepNesting::deepestLevel);
    EXPECT_EQ(opened, html.count(QStringLiteral("</blockquote>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>first</p>\n<p>second</p>")));

    PlainTextRenderer plain;
    // All the list markers stand on one line, so the x sits in the innermost item. Its text must
    // survive, while the line breaks written around it stay within the limit.
    plain.visit(*MarkdownParser::parse(QStringLiteral("- ").repeated(3 * DeepNesting::deepestLevel) + u'x'));
    EXPECT_TRUE(plain.output.trimmed().endsWith(u'x'));
    EXPECT_LE(plain.output.count(u'\n'), DeepNesting::deepestLevel);
}

TEST(DeepNestingTest, BlockTextsAreTheLeafBlocksInOrder)
{
    const auto root = MarkdownParser::parse(
        QStringLiteral("> - *one* **two**\n>\n>   ```\n>   three\n>   ```\n> | a | b |\n> |---|---|\n> | c | d |\n"));
    // Emphasis is dropped from the text, the code block keeps its final line break, and the table
    // gives one entry per cell but none for its delimiter row.
    const std::vector<QString> expected{QStringLiteral("one two"), QStringLiteral("three\n"), QStringLiteral("a"),
        QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    EXPECT_EQ(DeepNesting::blockTexts(*root), expected);
}

TEST(DeepNestingTest, BoundedHtmlLeavesShallowHtmlAsItIs)
{
    // Beyond the plain first string, these hold what could upset a count of open tags: a > inside
    // an attribute, void and self-closing elements, tags within a comment, items never closed, and
    // a < or an apostrophe in running text.
    const QString cases[]{
        QStringLiteral("<p>plain</p>"),
        QStringLiteral("<div title=\"a > b\"><img src=\"x.png\" /><br><hr></div>"),
        QStringLiteral("<!-- <div><div> --><p>a < b and c<d</p>"),
        QStringLiteral("<ul><li>one<li>two</ul><span/>"),
        QStringLiteral("text with an unclosed <tag"),
        QStringLiteral("a <3 and a < b and don't <span title='x'>y</span>"),
    };
    for (const QString& html : cases)
        EXPECT_EQ(DeepNesting::boundedHtml(html), html) << html.toStdString();
}

// For a limit of D, 5D quotes are opened and D are kept, so 4D opening tags and their matching
// closing tags have to go. The void br survives at full depth, and the paragraph after the quotes
// keeps its tags because the depth has returned to zero by then.
TEST(DeepNestingTest, BoundedHtmlDropsTagsPastTheDepthAndKeepsTheirText)
{
    const int levels = 5 * DeepNesting::deepestLevel;
    const QString html = QStringLiteral("<blockquote class=\"q\">").repeated(levels) + QStringLiteral("inner<br>most")
        + QStringLiteral("</blockquote>").repeated(levels) + QStringLiteral("<p>after</p>");
    const QString bounded = DeepNesting::boundedHtml(html);
    EXPECT_EQ(bounded.count(QStringLiteral("<blockquote")), DeepNesting::deepestLevel);
    EXPECT_EQ(bounded.count(QStringLiteral("</blockquote>")), DeepNesting::deepestLevel);
    EXPECT_TRUE(bounded.contains(QStringLiteral("inner<br>most")));
    EXPECT_TRUE(bounded.endsWith(QStringLiteral("</blockquote><p>after</p>")));
}

// The closing paragraph shows that the conversion carries on after the nested part and does not
// just stop there.
TEST(DeepNestingTest, RichTextOfRawHtmlNestedThousandsDeepKeepsItsWords)
{
    const QString html = QStringLiteral("<blockquote>").repeated(20'000) + QStringLiteral("innermost")
        + QStringLiteral("</blockquote>").repeated(20'000) + QStringLiteral("<p>closing</p>");
    const std::optional<QByteArray> rtf = RichText::rtf(html);
    ASSERT_TRUE(rtf);
    EXPECT_TRUE(rtf->contains("innermost"));
    EXPECT_TRUE(rtf->contains("closing"));
}

} // namespace
} // namespace bw
