// The HTML and RTF the exports write, read by the programs that will really read them.

#include "export/DocumentExport.h"

#include "ExportTestFiles.h"
#include "ExportTestStores.h"
#include "corpus/MarkdownCorpus.h"
#include "export/ExportAssets.h"
#include "export/RichText.h"
#include "support/TestOutput.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bw {
namespace {

struct ToolRun {
    // -1 stands for a run that did not end by itself: not started, crashed or out of time. The
    // output then holds the reason.
    int exitCode = -1;
    QString output;
};

// Standard output and error together.
ToolRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // After a crash the exit code means nothing, so the exit status is asked first. The limit is
    // four minutes.
    if (!process.waitForFinished(240'000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(" did not run: ") + process.errorString()};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

QString collapsed(const QString& text)
{
    // Trims the ends and turns each run of white space into one space, so line breaks between tags
    // do not count in a comparison.
    return text.simplified();
}

// HTML allows a void <hr> and a valueless attribute; XML does not. The rest must be XML already.
QString asXml(const QString& body)
{
    // XML allows a single root element, and a body can have many blocks side by side; hence the
    // wrapper at the end. The attribute is matched with a space on both sides, so that a longer
    // word containing it is left alone.
    QString xml = body;
    xml.replace(QStringLiteral("<hr>"), QStringLiteral("<hr/>"));
    xml.replace(QStringLiteral("<br>"), QStringLiteral("<br/>"));
    xml.replace(QStringLiteral(" controls "), QStringLiteral(" controls=\"\" "));
    return QStringLiteral("<body>") + xml + QStringLiteral("</body>");
}

// Fails the test unless the body is well-formed; its text content.
QString xmlText(const QString& body, const QString& path)
{
    // The file is read twice: the first run parses it, and its exit code is what the test checks;
    // the second returns string(/), the text of the elements joined in document order.
    test::put(path, asXml(body).toUtf8());
    const ToolRun check = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    return run(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(/)"), path}).output;
}

void expectTidyAccepts(const QString& page, const QString& path)
{
    test::put(path, page.toUtf8());
    const ToolRun tidy = run(QStringLiteral("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"), path});
    // 1: warnings only.
    EXPECT_LE(tidy.exitCode, 1) << tidy.output.toStdString();
    EXPECT_FALSE(tidy.output.contains(QStringLiteral("Error:"))) << tidy.output.toStdString();
}

QString read(const QString& path)
{
    // A file that cannot be opened reads as empty, so a caller that needs it must check.
    return QString::fromUtf8(test::contents(path));
}

// Each name stands for an .md file, a key in rtfReadings and, but for "raw", a .txt file with the
// expected text. A new name needs them too: at() throws for a missing key.
const QStringList fixtures{QStringLiteral("prose"), QStringLiteral("structures"), QStringLiteral("extensions"),
    QStringLiteral("raw")};

// The fixtures beside a small picture, as a document folder.
class HtmlReaders : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        test::put(path(QStringLiteral("dot.png")), test::pngBytes(QSize(6, 4), Qt::blue));
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QString markdown(const QString& fixture) const
    {
        return read(test::fixturePath(QStringLiteral("export/html/") + fixture + QStringLiteral(".md")));
    }
    // The address lies in the temporary folder, although the Markdown is read from the fixtures
    // and no such file is written. It makes a relative "dot.png" resolve to the picture that SetUp
    // puts there.
    QUrl document(const QString& fixture) const { return QUrl::fromLocalFile(path(fixture + QStringLiteral(".md"))); }

    QTemporaryDir folder;
    test::ExportTestStores stores;
};

// BW_UPDATE_FIXTURES=1 writes the expected reading texts anew, for review before they are committed.
TEST_F(HtmlReaders, BodiesAreWellFormedAndReadAsTheirTextPagesPassTidy)
{
    for (const QString& fixture : fixtures) {
        SCOPED_TRACE(fixture.toStdString());
        const QString text = markdown(fixture);
        ASSERT_FALSE(text.isEmpty());
        // The assets give the body its addresses; save() is not called, since the programs here
        // judge only the markup.
        ExportAssets assets(path(QStringLiteral("out/") + fixture + QStringLiteral(".html")));
        const QString body = DocumentExport::html(text, document(fixture), ExportTarget::html, &assets, stores.stores);
        expectTidyAccepts(DocumentExport::htmlPage(fixture, body), path(fixture + QStringLiteral(".html")));
        // Raw HTML is passed on as written and need not be XML, so in this test the fixture goes
        // to tidy alone.
        if (fixture == u"raw")
            continue;
        const QString reading = collapsed(xmlText(body, path(fixture + QStringLiteral(".xml"))));
        const QString expectedPath = test::fixturePath(QStringLiteral("export/html/") + fixture + QStringLiteral(".txt"));
        // Any value counts, even 0 or an empty one. In such a run the reading texts are written
        // and not compared; on later runs collapsed() takes the added line end away again.
        if (qEnvironmentVariableIsSet("BW_UPDATE_FIXTURES"))
            test::put(expectedPath, reading.toUtf8() + '\n');
        else
            EXPECT_EQ(reading.toStdString(), collapsed(read(expectedPath)).toStdString());
    }
}

// Generated text has no expected reading, so the returned text is dropped and xmlText serves for
// its check alone. The pasteable form is parsed as XML too.
TEST_F(HtmlReaders, TheCorpusIsWellFormedAndPassesTidy)
{
    const QString text = MarkdownCorpus::generated(100 * 1024);
    ExportAssets assets(path(QStringLiteral("out/corpus.html")));
    const QString body = DocumentExport::html(text, document(QStringLiteral("corpus")), ExportTarget::html, &assets, stores.stores);
    xmlText(body, path(QStringLiteral("corpus.xml")));
    expectTidyAccepts(DocumentExport::htmlPage(QStringLiteral("Corpus"), body), path(QStringLiteral("corpus.html")));
    const QString pasteable = DocumentExport::pasteableHTML(text, document(QStringLiteral("corpus")), stores.stores);
    xmlText(pasteable, path(QStringLiteral("corpus-pasteable.xml")));
}

// What pandoc reads from the RTF: the words of each kind of block, in order.
const std::map<QString, QStringList> rtfReadings{
    {QStringLiteral("prose"),
        {"The first heading & more", "Setext heading with code <b>", "bold", "italic", "a < b && c",
            "link with & in it", "\u201CQuotes\u201D", "A quote that says something", "Nested quote",
            "</code></pre><script>alert(\"x\")</script>", "indented code & stuff", "The caption of the dot",
            "Third level"}},
    {QStringLiteral("structures"),
        {"Bullet one", "Nested deep", "\u2611 Done task", "\u25A1 Open task", "Third", "Fourth", "Left", "Centre",
            "Right", "a & b", "c < d", "wide", "Term with a note", "The note\u2019s text", "Inline note"}},
    {QStringLiteral("extensions"),
        {"Mind the step", "The text of the callout", "Note", "An untitled note", "highlighted words", "green words",
            "$\\frac{a<b}$", "Other Page", "kept words", "clip.mov"}},
    {QStringLiteral("raw"), {"Raw & block", "Ctrl"}},
};

TEST_F(HtmlReaders, RichTextReadsBackInPandocAndLibreOffice)
{
    QStringList rtfFiles;
    for (const QString& fixture : fixtures) {
        SCOPED_TRACE(fixture.toStdString());
        const std::optional<QByteArray> rtf
            = RichText::rtf(DocumentExport::pasteableHTML(markdown(fixture), document(fixture), stores.stores));
        ASSERT_TRUE(rtf);
        const QString file = path(fixture + QStringLiteral(".rtf"));
        test::put(file, *rtf);
        rtfFiles << file;
        // Without --wrap=none pandoc would break lines at a fixed width and could split a phrase
        // searched for below.
        const ToolRun pandoc = run(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"),
                                                           QStringLiteral("plain"), QStringLiteral("--wrap=none"), file});
        ASSERT_EQ(pandoc.exitCode, 0) << pandoc.output.toStdString();
        // Each phrase is looked for after the end of the one before: "bold" found at 40 moves the
        // start to 44. A missing phrase leaves the start where it was, so one gap does not fail
        // the rest.
        qsizetype from = 0;
        for (const QString& words : rtfReadings.at(fixture)) {
            const qsizetype at = pandoc.output.indexOf(words, from);
            EXPECT_GE(at, 0) << words.toStdString() << " in\n" << pandoc.output.toStdString();
            from = at < 0 ? from : at + words.size();
        }
    }

    // One LibreOffice for the whole set, with a profile of its own.
    const QString converted = path(QStringLiteral("converted"));
    // The separate profile keeps soffice from handing the work to an instance already running
    // under the user's own.
    const ToolRun soffice = run(QStringLiteral("soffice"),
        QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(path(QStringLiteral("profile"))).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("html"), QStringLiteral("--outdir"),
            converted}
            + rtfFiles);
    ASSERT_EQ(soffice.exitCode, 0) << soffice.output.toStdString();
    // The converter keeps the base name and changes the suffix: prose.rtf gives prose.html.
    const QString prose = read(converted + QStringLiteral("/prose.html"));
    // White space is allowed inside the element because the converter may break lines there.
    EXPECT_TRUE(prose.contains(QRegularExpression(QStringLiteral("<b>\\s*bold\\s*</b>")))) << prose.toStdString();
    EXPECT_TRUE(prose.contains(QRegularExpression(QStringLiteral("<i>\\s*italic\\s*</i>"))));
    EXPECT_TRUE(prose.contains(QStringLiteral("href=\"https://example.com/?a=1&amp;b=2\"")));
    EXPECT_TRUE(prose.contains(QRegularExpression(QStringLiteral("<img [^>]*src="))));
}

} // namespace
} // namespace bw
