/*
 * Checks the conversion of HTML to RTF and the rewriting of HTML that prepares it for Qt's
 * importer. Most tests convert a small page through rtfOf and look for exact RTF fragments, since
 * the complete output also holds tables and settings that are beside the point. The list tests use
 * items whose text carries their own number, so the marker written for each can be compared with
 * the one it should have. The last two tests look at the prepared HTML itself, before Qt reads it.
 */
#include "export/RichText.h"

#include "ExportTestFiles.h"
#include "ExportTestStores.h"
#include "corpus/HostileDocuments.h"
#include "export/DocumentExport.h"
#include "export/HtmlForQt.h"
#include "export/RtfWriter.h"
#include "support/TestPictures.h"
#include "support/TestWebServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

#include <map>

namespace bw {
namespace {

using test::encoded;

// A failed conversion gives an empty string, on which searches for a fragment fail but checks that
// something is absent pass. Latin-1 is enough because everything outside ASCII is written as
// escapes.
QString rtfOf(const QString& html)
{
    const std::optional<QByteArray> rtf = RichText::rtf(html);
    return rtf ? QString::fromLatin1(*rtf) : QString();
}

TEST(RtfWriter, EscapesSpecialCharactersAndEverythingOutsideAscii)
{
    EXPECT_EQ(RtfWriter::escaped(u"a\\b{c}d"), QByteArray("a\\\\b\\{c\\}d"));
    // RTF writes a character as a decimal UTF-16 unit; the question mark is what readers without
    // Unicode show instead.
    EXPECT_EQ(RtfWriter::escaped(u"\u00E9t\u00E9"), QByteArray("\\u233 ?t\\u233 ?"));
    // The number is a signed 16-bit value, and characters beyond U+FFFF take two. U+1F600 is D83D
    // DE00, so 55357 - 65536 = -10179 and 56832 - 65536 = -8704.
    EXPECT_EQ(RtfWriter::escaped(u"\U0001F600!"), QByteArray("\\u-10179 ?\\u-8704 ?!"));
    EXPECT_EQ(RtfWriter::escaped(u"a\tb\u2028c"), QByteArray("a\\tab b\\line c"));
}

TEST(RichText, WritesFormattedParagraphs)
{
    const QString rtf = rtfOf(QStringLiteral("<h2>Title</h2><p><strong>b</strong> <em>i</em> <del>s</del> <code>c</code> "
                                             "<a href=\"https://x.org/?q=&quot;\">link</a> "
                                             "<span style=\"background-color: #FFE270\">hi</span></p>"));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier New;}}")));
    // RTF font sizes are in half points, so 36 means 18 points.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\fs36\\b Title}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\b b}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\i i}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\strike s}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\f1 c}")));
    // The address stands in quotes inside the field instruction, so a quote of its own has to
    // become %22 or it would end the address.
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\field{\\*\\fldinst{HYPERLINK \"https://x.org/?q=%22\"}}{\\fldrslt{")));
    // The colour table holds decimal parts: FF, E2 and 70 are 255, 226 and 112.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\red255\\green226\\blue112;")));
    // Matches any index, as the colour's place in the table does not matter here.
    EXPECT_TRUE(rtf.contains(QRegularExpression(QStringLiteral("\\\\chcbpat\\d+\\\\highlight\\d+ hi}"))));
}

// The width is attribute text put in as it stands, so it must begin with a space.
QString dataImage(const char* mime, const QByteArray& bytes, const char* width = "")
{
    return QStringLiteral("<img src=\"data:") + QString::fromLatin1(mime) + QStringLiteral(";base64,")
        + QString::fromLatin1(bytes.toBase64()) + QStringLiteral("\"") + QString::fromLatin1(width) + QStringLiteral(" />");
}

TEST(RichText, CarriesInlinePicturesAsBlips)
{
    const QByteArray png = test::pngBytes(QSize(5, 2));
    QImage photo(4, 4, QImage::Format_RGB32);
    photo.fill(Qt::darkYellow);
    const QByteArray jpeg = encoded(photo, "JPEG");
    const QString rtf = rtfOf(QStringLiteral("<p>") + dataImage("image/png", png, " width=\"10\"")
        + dataImage("image/jpeg", jpeg) + dataImage("image/gif", test::twoFrameGif()) + QStringLiteral("</p>"));

    // The first two numbers are the picture's own pixels, the goal is its shown size in twips at
    // 20 per pixel. Width 10 doubles the 5 by 2 picture to 10 by 4, which gives 200 and 80. The
    // hex digits are those of the source, so the file is passed on and not encoded again.
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\pict\\pngblip\\picw5\\pich2\\picwgoal200\\pichgoal80\n")
        + QString::fromLatin1(png.left(64).toHex())));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\pict\\jpegblip\\picw4\\pich4\\picwgoal80\\pichgoal80\n")
        + QString::fromLatin1(jpeg.left(64).toHex())));
    // RTF has no GIF type, so the picture arrives as PNG, known by the signature 89504e47.
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\pict\\pngblip\\picw1\\pich1\\picwgoal20\\pichgoal20\n89504e47")));
    // Two GIF frames still make one picture.
    EXPECT_EQ(rtf.count(QStringLiteral("\\pict")), 3);
}

// A picture left as a web address or a file path never makes the conversion wait or read a file.
TEST(RichText, NeverFetchesOrReadsPicturesThatAreNotInline)
{
    test::TestWebServer server;
    // The server and the file below both offer a real picture, so any attempt to load one would
    // succeed and show in the result.
    server.answer(200, test::pngBytes(QSize(3, 3)));
    const QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("local.png"));
    test::put(file, test::pngBytes(QSize(3, 3)));

    const QString rtf = rtfOf(QStringLiteral("<p>a <img src=\"") + server.origin() + QStringLiteral("/web.png\" /> b <img src=\"")
        + file + QStringLiteral("\" /> <img src=\"file://") + file + QStringLiteral("\" /> c</p>"));

    // Gives a request that is already under way the chance to reach the server before its paths
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.paths().isEmpty());
    EXPECT_FALSE(rtf.contains(QStringLiteral("\\pict")));
    // Proves that the text was converted at all; the check above would also hold for an empty
    // result.
    EXPECT_TRUE(rtf.contains(QStringLiteral("{a }{ b }{ }{ c}"))) << rtf.toStdString();
}

TEST(RichText, WritesListsQuotesAndTables)
{
    const QString rtf = rtfOf(QStringLiteral(
        "<ul>\n<li><p>one</p>\n<ul><li><p>deeper</p></li></ul></li>\n<li style=\"list-style: none\"><p>\u2611 done</p></li>\n</ul>\n"
        "<ol><li><p>first</p></li><li><p>second</p></li></ol>"
        "<blockquote style=\"margin: 1em 0; padding: 0 1em;\"><p>quoted</p></blockquote>"
        "<table><tr><th colspan=\"2\">wide</th><th rowspan=\"2\">tall</th></tr><tr><td>x</td><td>y</td></tr></table>"));

    // Each list level indents by 360 twips, and the negative first line hangs the marker to the
    // left of the text.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\fi-360\\li360\\f0\\fs24 \\u8226 ?\\tab {one}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\fi-360\\li720\\f0\\fs24 \\u8226 ?\\tab {deeper}")));
    // An item without list style gets neither bullet nor hanging indent; the box is part of its
    // text, U+2611 being 9745.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\li360\\f0\\fs24 {\\u9745 ? done}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("1.\\tab {first}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("2.\\tab {second}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\li720\\f0\\fs24 {quoted}"))) << rtf.toStdString();
    // Columns are 3000 twips wide and a cell is given by its right edge. The cell over two columns
    // ends at 6000, and the one over two rows starts a vertical merge that the next row continues.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\trowd\\trgaph108\\cellx6000\\clvmgf\\cellx9000\n")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\trowd\\trgaph108\\cellx3000\\cellx6000\\clvmrg\\cellx9000\n")));
    // Two cells in the first row and three in the second, because the continued cell needs an
    // empty one of its own.
    EXPECT_EQ(rtf.count(QStringLiteral("\\cell\n")), 5) << rtf.toStdString();
    EXPECT_EQ(rtf.count(QStringLiteral("\\row\n")), 2) << rtf.toStdString();
}

// Each numbered item's marker in the RTF, by the number in its text ("item7" is item 7).
std::map<int, std::string> itemMarkers(const QString& rtf)
{
    std::map<int, std::string> markers;
    // The marker is what stands between the font size and the tab, so a bullet is captured in its
    // escaped form.
    static const QRegularExpression item(QStringLiteral("\\\\fs24 (.+?)\\\\tab \\{item(\\d+)\\}"));
    for (const QRegularExpressionMatch& match : item.globalMatch(rtf))
        markers[match.captured(2).toInt()] = match.captured(1).toStdString();
    return markers;
}

QString items(int first, int last)
{
    QString html;
    for (int n = first; n <= last; ++n)
        html += QStringLiteral("<li>item%1</li>\n").arg(n);
    return html;
}

// Qt reads a long list in runs and drops the start of an ordered list: the items still carry the
// markers Qt gives the same items of one whole list counted from 1.
TEST(RichText, LongListsAndListStartsKeepTheirNumbers)
{
    // Long enough to be cut into four runs, the last of only five items.
    const int count = 3 * HtmlForQt::longestList + 5;
    struct Case {
        const char* type;
        int start;
    };
    for (const Case& c : {Case{"1", 1}, Case{"1", 30}, Case{"a", 1}, Case{"A", 20}, Case{"i", 1}, Case{"I", 3}}) {
        const QString type = QString::fromLatin1(c.type);
        const int last = c.start + count - 1;
        const QString rtf = rtfOf(QStringLiteral("<ol type=\"%1\" start=\"%2\">").arg(type).arg(c.start)
            + items(c.start, last) + QStringLiteral("</ol><p>after</p>"));

        // The expected markers come from Qt itself, which reads the uncut list here without any
        // preparation.
        QTextDocument whole;
        whole.setHtml(QStringLiteral("<ol type=\"%1\">").arg(type) + items(1, last) + QStringLiteral("</ol>"));
        std::map<int, std::string> expected;
        // Skipping the four letters of "item" leaves the number. Text without one gives 0, which
        // is below each start used here, so such a block is passed over before its list is asked
        // for.
        for (QTextBlock block = whole.begin(); block.isValid(); block = block.next())
            if (block.text().mid(4).toInt() >= c.start)
                expected[block.text().mid(4).toInt()] = block.textList()->itemText(block).toStdString();
        EXPECT_EQ(itemMarkers(rtf), expected) << c.type << " from " << c.start;
        EXPECT_TRUE(rtf.contains(QStringLiteral("{after}")));
    }
}

TEST(RichText, NumbersListsThatStartAtZeroAndNestedListsOnTheirOwn)
{
    // The outer list must go on with 2 after the nested one that starts at 7, and the last list
    // counts from 1 although its texts say 50 and 51.
    const QString rtf = rtfOf(QStringLiteral("<ol start=\"0\"><li>item0</li><li>item1<ol start=\"7\"><li>item7</li></ol></li>")
        + items(2, 3) + QStringLiteral("</ol><ul>") + items(40, 41) + QStringLiteral("</ul><ol>") + items(50, 51)
        + QStringLiteral("</ol>"));
    const std::map<int, std::string> expected{{0, "0."}, {1, "1."}, {7, "7."},
        {2, "2."}, {3, "3."}, {40, "\\u8226 ?"},
        {41, "\\u8226 ?"}, {50, "1."}, {51, "2."}};
    EXPECT_EQ(itemMarkers(rtf), expected) << rtf.toStdString();
}

// The footnotes of a document come as one long ordered list with an anchor for each note.
TEST(RichText, WritesEveryFootnoteInOrderWithItsNumber)
{
    test::ExportTestStores stores;
    const int count = 10 * HtmlForQt::longestList + 3;
    const QString rtf = rtfOf(DocumentExport::pasteableHTML(HostileDocuments::footnotes(count).text, {}, stores.stores));

    static const QRegularExpression note(QStringLiteral("\\\\fs24 (\\d+)\\.\\\\tab \\{notetext(\\d+) ?\\}"));
    // A list of pairs, not a map, so a note that is repeated, missing or out of order shows up.
    std::vector<std::pair<int, int>> found;
    for (const QRegularExpressionMatch& match : note.globalMatch(rtf))
        found.emplace_back(match.captured(1).toInt(), match.captured(2).toInt());
    std::vector<std::pair<int, int>> expected;
    for (int n = 1; n <= count; ++n)
        expected.emplace_back(n, n);
    EXPECT_EQ(found, expected);
    // The last note's reference must still be a link within the document, which the \l switch
    // marks. Its backslash is doubled because it is escaped in RTF.
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\field{\\*\\fldinst{HYPERLINK \\\\l \"fn-%1\"}}").arg(count)));
}

// Ids and anchor names go (Qt compares formats that differ only in them one by one); the rest of
// each tag stays as written, a quoted ">" too.
TEST(HtmlForQt, DropsIdsAndAnchorNamesAndMarksTheNumbersQtWouldLose)
{
    // The start number goes to the first item, in front of its own style, and an unquoted style
    // gains quotes for that. A list without a start needs no mark. Tags inside comments and a tag
    // that is never closed stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"<sup><a href=\"#fn-1\" id=\"fnref-1\">1</a></sup>", "<sup><a href=\"#fn-1\">1</a></sup>"},
        {"<a name=n ID='m' title='a>b'>x</a><span name=\"kept\">y</span>", "<a title='a>b'>x</a><span name=\"kept\">y</span>"},
        {"<p>no ids</p><!-- <a id=\"x\"> --><img src=x.png />", "<p>no ids</p><!-- <a id=\"x\"> --><img src=x.png />"},
        {"<ol start=\"3\"><li style=\"color: red\">a</li><li>b</li></ol>",
            "<ol start=\"3\"><li style=\"-qt-user-state: 3; color: red\">a</li><li>b</li></ol>"},
        {"<ol start=3><li style=color:red id=i>a</li></ol>", "<ol start=3><li style=\"-qt-user-state: 3; color:red\">a</li></ol>"},
        {"<ul><li>a</li></ul><ol><li>b</li></ol>", "<ul><li>a</li></ul><ol><li>b</li></ol>"},
        {"text <a id=\"open\" href=\"x", "text <a id=\"open\" href=\"x"},
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(HtmlForQt::prepared(QString::fromUtf8(html)), QString::fromUtf8(expected)) << html;
}

TEST(HtmlForQt, CutsLongListsIntoRunsOfTheSameList)
{
    // Gives three runs for each of the two lists, the last with a single item.
    const int count = 2 * HtmlForQt::longestList + 1;
    const QString prepared = HtmlForQt::prepared(QStringLiteral("<ol class=\"c\" id=\"l\">") + items(1, count)
        + QStringLiteral("</ol><ul>") + items(1, count) + QStringLiteral("</ul>"));
    EXPECT_EQ(prepared.count(QStringLiteral("<ol class=\"c\">")), 3);
    EXPECT_EQ(prepared.count(QStringLiteral("</ol>")), 3);
    EXPECT_EQ(prepared.count(QStringLiteral("<ul>")), 3);
    EXPECT_EQ(prepared.count(QStringLiteral("</ul>")), 3);
    // A new run repeats the list's tag without its id, and its first item carries the number it
    // has in the whole list.
    EXPECT_TRUE(prepared.contains(QStringLiteral("</li>\n</ol><ol class=\"c\"><li style=\"-qt-user-state: %1; \">item%1</li>")
                                      .arg(HtmlForQt::longestList + 1)));
    // Only the second and third run of the ordered list are marked; its first run starts at 1
    // anyway and bullets have no numbers.
    EXPECT_EQ(prepared.count(QStringLiteral("-qt-user-state")), 2);
}

} // namespace
} // namespace bw
