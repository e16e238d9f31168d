#include "export/DocumentExport.h"

#include "ExportTestFiles.h"
#include "ExportTestStores.h"
#include "TestPictures.h"
#include "export/ExportAssets.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bw {
namespace {

struct BodyCase {
    const char* name;
    const char* markdown;
    ExportTarget target;
    // The whole body, or, with `part`, a piece of it.
    const char* expected;
    bool part = false;
};

void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class HtmlBody : public testing::TestWithParam<BodyCase> {};

TEST_P(HtmlBody, IsWritten)
{
    test::ExportTestStores stores;
    const BodyCase& c = GetParam();
    const QString body = c.target == ExportTarget::pasteableHTML
        ? DocumentExport::pasteableHTML(QString::fromUtf8(c.markdown), {}, stores.stores)
        : DocumentExport::html(QString::fromUtf8(c.markdown), {}, c.target, nullptr, stores.stores);
    if (c.part)
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.expected))) << body.toStdString();
    else
        EXPECT_EQ(body.toStdString(), c.expected);
}

constexpr auto html = ExportTarget::html;
constexpr auto pasteable = ExportTarget::pasteableHTML;

INSTANTIATE_TEST_SUITE_P(EdgeCases, HtmlBody,
    testing::Values(BodyCase{"softBreak", "a\nb", html, "<p>a<br />\nb</p>\n"},
        BodyCase{"taskItem", "- [x] done", html,
            "<ul>\n<li style=\"list-style: none\"><p><input type=\"checkbox\" disabled=\"\" checked=\"\" /> done</p>\n"
            "</li>\n</ul>\n"},
        BodyCase{"taskSigns", "- [x] done\n- [ ] open", pasteable,
            "<ul>\n<li style=\"list-style: none\"><p>\u2611 done</p>\n</li>\n"
            "<li style=\"list-style: none\"><p>\u25A1 open</p>\n</li>\n</ul>\n"},
        BodyCase{"unknownCalloutIsBlue", "> [!custom] Careful", html,
            "<blockquote class=\"callout\" style=\"border-left: 4px solid #007AFF; background: #007AFF1A; padding: "
            "0.6em 1em; margin: 1em 0; border-radius: 6px; color: inherit;\">\n<p><strong style=\"color: "
            "#007AFF\">Careful</strong></p>\n</blockquote>\n"},
        BodyCase{"untitledTip", "> [!tip]\n> Rest.", html, "#34C759\">Tip</strong>", true},
        BodyCase{"formulaThatFails", "Sum $\\frac{a<b}$ here", html, "<p>Sum $\\frac{a&lt;b}$ here</p>\n"},
        BodyCase{"webPicture", "![x](https://example.invalid/a.png?a=1&b=2 \"T\")", html,
            "<p><img src=\"https://example.invalid/a.png?a=1&amp;b=2\" title=\"T\" /></p>\n"},
        BodyCase{"missingPicture", "![x](/nonexistent/missing.png)", pasteable,
            "<p><img src=\"/nonexistent/missing.png\" /></p>\n"},
        BodyCase{"videoWithoutFile", "![](/nonexistent/clip.mov \"Clip\")", html,
            "<p><em>\u25B6\uFE0E clip.mov</em></p>\n"},
        BodyCase{"highlightsAsSpans", "==Yes== and ==\U0001F534 red==", pasteable,
            "<p><span style=\"background-color: #FFE270\">Yes</span> and <span style=\"background-color: "
            "#FFB8B8\"> red</span></p>\n"},
        BodyCase{"caption", "![](/nonexistent/a.png)\nA caption", html,
            "<p class=\"caption\" style=\"text-align: center; color: #6e6e73;\">A caption</p>", true},
        BodyCase{"quote", "> Said", html,
            "<blockquote style=\"border-left: 3px solid #ccc; margin: 1em 0; padding: 0 1em; color: #444;\">\n"
            "<p>Said</p>\n</blockquote>\n"}));

INSTANTIATE_TEST_SUITE_P(Escaping, HtmlBody,
    testing::Values(BodyCase{"text", "a < b && c > d", html, "<p>a &lt; b &amp;&amp; c &gt; d</p>\n"},
        BodyCase{"codeSpan", "`<b>`", html, "<p><code>&lt;b&gt;</code></p>\n"},
        BodyCase{"codeBlock", "```js\"x\n</code></pre><script>\n```", html,
            "<pre><code class=\"language-js&quot;x\">&lt;/code&gt;&lt;/pre&gt;&lt;script&gt;\n</code></pre>\n"},
        BodyCase{"linkDestination", "[x](a\"b)", html, "<p><a href=\"a&quot;b\">x</a></p>\n"},
        BodyCase{"pictureDestinationAndTitle", "![x](a\"b.png \"say \\\"hi\\\"\")", html,
            "<p><img src=\"a&quot;b.png\" title=\"say &quot;hi&quot;\" /></p>\n"},
        BodyCase{"headingKeepsFootnoteReference", "# A < `B` *C*[^1]\n\n[^1]: Note", html,
            "<h1>A &lt; B C<sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1\">1</a></sup></h1>\n", true},
        BodyCase{"rawHtmlBlock", "<div class=\"x\">\n<b>&</b> <i>\n</div>", html,
            "<div class=\"x\">\n<b>&</b> <i>\n</div>\n"},
        BodyCase{"inlineHtml", "a <kbd>&amp;</kbd> b", html, "<p>a <kbd>&amp;</kbd> b</p>\n"}));

INSTANTIATE_TEST_SUITE_P(Tags, HtmlBody,
    testing::Values(BodyCase{"orderedListStart", "3. a\n4. b", html, "<ol start=\"3\">\n<li><p>a</p>\n</li>\n<li><p>b</p>\n</li>\n</ol>\n"},
        BodyCase{"inlines", "*a* **b** ~~c~~ [d](e) ---\n\n---", html,
            "<p><em>a</em> <strong>b</strong> <del>c</del> <a href=\"e\">d</a> \u2014</p>\n<hr />\n"},
        BodyCase{"tableSpans", "| a | b | c |\n|:-|:-:|-:|\n| d | | e |\n| f | g | h |\n| ^ | i | ^ |", html,
            "<table>\n<thead>\n<tr>\n<th align=\"left\">a</th>\n<th align=\"center\">b</th>\n<th align=\"right\">c</th>\n"
            "</tr>\n</thead>\n<tbody>\n<tr>\n<td align=\"left\" colspan=\"2\">d</td>\n<td align=\"right\">e</td>\n"
            "</tr>\n<tr>\n<td align=\"left\" rowspan=\"2\">f</td>\n<td align=\"center\">g</td>\n"
            "<td align=\"right\" rowspan=\"2\">h</td>\n</tr>\n<tr>\n<td align=\"center\">i</td>\n</tr>\n"
            "</tbody>\n</table>\n"},
        BodyCase{"headerOnlyTable", "| a |\n|---|", html, "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n</table>\n"}));

TEST(HtmlPage, WrapsTheBodyWithItsEscapedTitle)
{
    const QString page = DocumentExport::htmlPage(QStringLiteral("A & \"B\" <C>"), QStringLiteral("<p>x</p>"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>A &amp; &quot;B&quot; &lt;C&gt;</title>\n<style>\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</style>\n</head>\n<body>\n<p>x</p>\n</body>\n</html>")));
}

} // namespace
} // namespace bw
