/*
 * Pins the HTML that the exports write. Tables of Markdown and expected body run through one
 * parameterised test, which picks the writer by the case's target and gives it neither assets nor
 * a document address. Separate tests cover the page around a body, an export whose media go into a
 * folder beside the page, and pasteable HTML that carries its media inside itself. The last two
 * build files in a temporary folder and compare the result with their names, sizes or bytes.
 */
#include "export/DocumentExport.h"

#include "ExportTestFiles.h"
#include "ExportTestStores.h"
#include "export/ExportAssets.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bw {
namespace {

// One row of the tables below. The strings are UTF-8 literals, so they are decoded with fromUtf8
// or compared with toStdString, which gives UTF-8 too.
struct BodyCase {
    const char* name;
    const char* markdown;
    ExportTarget target;
    // The whole body, or, with `part`, a piece of it.
    const char* expected;
    bool part = false;
};

// gtest finds this by argument-dependent lookup and shows the name for a failing case. The
// instantiations give no name generator, so the tests themselves are only numbered.
void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class HtmlBody : public testing::TestWithParam<BodyCase> {};

// Pasteable HTML has a function of its own; the other target goes to html(). The null pointer
// leaves no assets to collect files into, and the empty address no document folder to resolve a
// relative path against.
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

// A task item is a checkbox in the page but a sign, ☑ or □, when pasted. A picture that cannot be
// found keeps its address and gets no width, while a video that cannot be found shrinks to its
// file name: "clip.mov", not the title "Clip". An unknown callout falls back to blue, and an
// untitled tip is titled by its kind. #007AFF1A is the same blue with alpha 0x1A, 26 of 255, about
// a tenth.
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

// Text, code and attribute values are escaped, quotes included where they would end an attribute:
// a"b becomes a&quot;b. Raw HTML goes through as it stands, so its bare "&" and its unclosed
// element stay. In the heading the code and emphasis markup goes, but the words and the footnote
// reference remain.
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

// In the spans table the empty cell joins the one to its left and "^" joins the one above. So "d"
// takes two columns, "f" and "h" take two rows, and the last row writes a single cell, "i". Three
// hyphens make a dash within a line and a rule on a line of their own. Without body rows there is
// no tbody.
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

// The title is escaped here; the body is taken as finished HTML. The style sheet's text is not
// compared, so it can change without touching this test.
TEST(HtmlPage, WrapsTheBodyWithItsEscapedTitle)
{
    const QString page = DocumentExport::htmlPage(QStringLiteral("A & \"B\" <C>"), QStringLiteral("<p>x</p>"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>A &amp; &quot;B&quot; &lt;C&gt;</title>\n<style>\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</style>\n</head>\n<body>\n<p>x</p>\n</body>\n</html>")));
}

QByteArray tiffBytes(QSize pixels)
{
    QImage image(pixels, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, hence the fill.
    image.fill(Qt::darkGreen);
    return test::encoded(image, "TIFF");
}

TEST(HtmlExport, PutsMediaIntoTheAssetsFolder)
{
    const QTemporaryDir folder;
    const QDir dir(folder.path());
    const QByteArray png = test::pngBytes(QSize(8, 4));
    test::put(dir.filePath(QStringLiteral("my pic&para.png")), png);
    test::put(dir.filePath(QStringLiteral("scan.tiff")), tiffBytes(QSize(6, 3)));
    ASSERT_TRUE(test::writePdf(dir.filePath(QStringLiteral("paper.pdf")), QSizeF(200, 300)));
    ASSERT_TRUE(test::writeVideo(dir.filePath(QStringLiteral("clip.mp4")), QSize(32, 16), 0));
    test::put(dir.filePath(QStringLiteral("song&1.mp3")), QByteArray("ID3 not really a song"));
    // The addresses are percent-encoded: my%20pic%26para.png names the file "my pic&para.png". In
    // the body it returns as my%20pic&amp;para.png, the space encoded and the ampersand escaped
    // for HTML.
    const QString text = QStringLiteral("![a](my%20pic%26para.png \"Mine\") ![b](scan.tiff)\n\nSee $x$ and\n\n$$y$$\n\n"
                                        "![](paper.pdf)\n\n![](song%261.mp3 \"Tune\")\n\n![](clip.mp4)\n");
    const QString destination = dir.filePath(QStringLiteral("out/Notes.html"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("out"))));

    test::ExportTestStores stores;
    // The order matters: html() gets this object while it writes addresses such as
    // "assets/scan.png" into the body, and only then can save() put the finished page and those
    // files on disk.
    ExportAssets assets(destination);
    const QString body = DocumentExport::html(
        text, QUrl::fromLocalFile(dir.filePath(QStringLiteral("Notes.md"))), ExportTarget::html, &assets, stores.stores);
    assets.save(DocumentExport::htmlPage(QStringLiteral("Notes"), body).toUtf8(), destination);

    EXPECT_TRUE(
        body.contains(QStringLiteral("<img src=\"assets/my%20pic&amp;para.png\" title=\"Mine\" width=\"8\" />")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<img src=\"assets/scan.png\" width=\"6\" />")));
    EXPECT_TRUE(body.contains(QStringLiteral("<object data=\"assets/paper.pdf\" type=\"application/pdf\" width=\"100%\" "
                                             "height=\"640\"><a href=\"assets/paper.pdf\">paper.pdf</a></object>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<audio controls src=\"assets/song&amp;1.mp3\" title=\"Tune\"><a "
                                             "href=\"assets/song&amp;1.mp3\">song&amp;1.mp3</a></audio>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<video controls preload=\"metadata\" src=\"assets/clip.mp4\"><a "
                                             "href=\"assets/clip.mp4\">clip.mp4</a></video>")));
    // The numbers do not follow the text: the display formula y has the plain name, and the inline
    // x, which stands before it, has the 2.
    EXPECT_TRUE(body.contains(QStringLiteral("class=\"math\" src=\"assets/formula-2.png\" alt=\"x\"")));
    EXPECT_TRUE(body.contains(QStringLiteral("class=\"math\" src=\"assets/formula.png\" alt=\"y\"")));

    // The destination out/Notes.html becomes a folder named after it, with the page and its assets
    // inside. The list is in code unit order: "N" before "a", and "formula-2" before "formula."
    // because "-" is 0x2D and "." is 0x2E.
    const QString out = dir.filePath(QStringLiteral("out/Notes (HTML)"));
    EXPECT_EQ(test::tree(out),
        QStringList({"Notes.html", "assets/", "assets/clip.mp4", "assets/formula-2.png", "assets/formula.png",
            "assets/my pic&para.png", "assets/paper.pdf", "assets/scan.png", "assets/song&1.mp3"}));
    // The PNG is carried over byte for byte; the TIFF is written anew as a PNG of the same 6 by 3
    // pixels.
    EXPECT_EQ(test::contents(out + QStringLiteral("/assets/my pic&para.png")), png);
    EXPECT_EQ(QImage(out + QStringLiteral("/assets/scan.png"), "PNG").size(), QSize(6, 3));
}

TEST(PasteableHtml, InlinesPicturesAndMediaUpToTheCap)
{
    const QTemporaryDir folder;
    const QDir dir(folder.path());
    const QByteArray png = test::pngBytes(QSize(5, 2));
    test::put(dir.filePath(QStringLiteral("dot.png")), png);
    ASSERT_TRUE(test::writeVideo(dir.filePath(QStringLiteral("small.mp4")), QSize(32, 16), 0));
    const QByteArray video = test::contents(dir.filePath(QStringLiteral("small.mp4")));
    QByteArray huge = video;
    // The cap in zero bytes on top of a real video: the file exceeds the limit by the video's own
    // length, yet a still can be taken from its start.
    huge.append(QByteArray(DocumentExport::maximumInlineMediaBytes, '\0'));
    test::put(dir.filePath(QStringLiteral("huge.mp4")), huge);

    test::ExportTestStores stores;
    const QString body = DocumentExport::pasteableHTML(QStringLiteral("![](dot.png \"Dot\")\n\n![](small.mp4)\n\n![](huge.mp4)"),
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("Notes.md"))), stores.stores);

    const QString pngData = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    EXPECT_TRUE(body.contains(QStringLiteral("<p><img src=\"") + pngData + QStringLiteral("\" title=\"Dot\" width=\"5\" /></p>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<video controls poster=\"data:image/png;base64,")));
    EXPECT_TRUE(body.contains(QStringLiteral(" src=\"data:video/mp4;base64,") + QString::fromLatin1(video.toBase64())
        + QStringLiteral("\">small.mp4</video>")));
    EXPECT_EQ(body.count(QStringLiteral("<video")), 1);
    // The still's bytes depend on the decoder and encoder, so the pattern accepts any base64 there
    // and fixes the rest. A failure prints 300 characters, as the body holds whole files.
    const QRegularExpression fallback(
        QStringLiteral("<img src=\"data:image/png;base64,[A-Za-z0-9+/=]+\" width=\"16\" alt=\"huge.mp4\" /><br><em>\u25B6\uFE0E huge.mp4</em>"));
    EXPECT_TRUE(body.contains(fallback)) << body.left(300).toStdString();
}

} // namespace
} // namespace bw
