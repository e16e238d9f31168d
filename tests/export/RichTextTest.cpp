#include "export/RichText.h"

#include "ExportTestFiles.h"
#include "export/RtfWriter.h"
#include "support/TestPictures.h"
#include "support/TestWebServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bw {
namespace {

using test::encoded;

QString rtfOf(const QString& html)
{
    const std::optional<QByteArray> rtf = RichText::rtf(html);
    return rtf ? QString::fromLatin1(*rtf) : QString();
}

TEST(RtfWriter, EscapesSpecialCharactersAndEverythingOutsideAscii)
{
    EXPECT_EQ(RtfWriter::escaped(u"a\\b{c}d"), QByteArray("a\\\\b\\{c\\}d"));
    EXPECT_EQ(RtfWriter::escaped(u"\u00E9t\u00E9"), QByteArray("\\u233 ?t\\u233 ?"));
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
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\fs36\\b Title}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\b b}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\i i}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\strike s}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\f1 c}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\field{\\*\\fldinst{HYPERLINK \"https://x.org/?q=%22\"}}{\\fldrslt{")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\red255\\green226\\blue112;")));
    EXPECT_TRUE(rtf.contains(QRegularExpression(QStringLiteral("\\\\chcbpat\\d+\\\\highlight\\d+ hi}"))));
}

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

    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\pict\\pngblip\\picw5\\pich2\\picwgoal200\\pichgoal80\n")
        + QString::fromLatin1(png.left(64).toHex())));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\pict\\jpegblip\\picw4\\pich4\\picwgoal80\\pichgoal80\n")
        + QString::fromLatin1(jpeg.left(64).toHex())));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\pict\\pngblip\\picw1\\pich1\\picwgoal20\\pichgoal20\n89504e47")));
    EXPECT_EQ(rtf.count(QStringLiteral("\\pict")), 3);
}

// A picture left as a web address or a file path never makes the conversion wait or read a file.
TEST(RichText, NeverFetchesOrReadsPicturesThatAreNotInline)
{
    test::TestWebServer server;
    server.answer(200, test::pngBytes(QSize(3, 3)));
    const QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("local.png"));
    test::put(file, test::pngBytes(QSize(3, 3)));

    const QString rtf = rtfOf(QStringLiteral("<p>a <img src=\"") + server.origin() + QStringLiteral("/web.png\" /> b <img src=\"")
        + file + QStringLiteral("\" /> <img src=\"file://") + file + QStringLiteral("\" /> c</p>"));

    QCoreApplication::processEvents();
    EXPECT_TRUE(server.paths().isEmpty());
    EXPECT_FALSE(rtf.contains(QStringLiteral("\\pict")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{a }{ b }{ }{ c}"))) << rtf.toStdString();
}

TEST(RichText, WritesListsQuotesAndTables)
{
    const QString rtf = rtfOf(QStringLiteral(
        "<ul>\n<li><p>one</p>\n<ul><li><p>deeper</p></li></ul></li>\n<li style=\"list-style: none\"><p>\u2611 done</p></li>\n</ul>\n"
        "<ol><li><p>first</p></li><li><p>second</p></li></ol>"
        "<blockquote style=\"margin: 1em 0; padding: 0 1em;\"><p>quoted</p></blockquote>"
        "<table><tr><th colspan=\"2\">wide</th><th rowspan=\"2\">tall</th></tr><tr><td>x</td><td>y</td></tr></table>"));

    EXPECT_TRUE(rtf.contains(QStringLiteral("\\fi-360\\li360\\f0\\fs24 \\u8226 ?\\tab {one}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\fi-360\\li720\\f0\\fs24 \\u8226 ?\\tab {deeper}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\li360\\f0\\fs24 {\\u9745 ? done}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("1.\\tab {first}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("2.\\tab {second}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\li720\\f0\\fs24 {quoted}"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\trowd\\trgaph108\\cellx6000\\clvmgf\\cellx9000\n")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\trowd\\trgaph108\\cellx3000\\cellx6000\\clvmrg\\cellx9000\n")));
    EXPECT_EQ(rtf.count(QStringLiteral("\\cell\n")), 5) << rtf.toStdString();
    EXPECT_EQ(rtf.count(QStringLiteral("\\row\n")), 2) << rtf.toStdString();
}

} // namespace
} // namespace bw
