/*
 * Exports Markdown fixtures to Word packages and has outside programs read them back: unzip,
 * xmllint, pandoc and LibreOffice. The suite's set-up does the costly work once: it writes
 * pictures and other media into a temporary folder, exports each text there and converts the
 * packages to PDF in one run. The tests share the folder, the package list and the conversion's
 * result through static members and leave them unchanged, so they can run in any order. A missing
 * tool ends the set-up early, and each test's own set-up looks for that.
 */
#include "export/word/WordExport.h"

#include "../ExportTestFiles.h"
#include "../ExportTestStores.h"
#include "WordTestPackage.h"
#include "corpus/MarkdownCorpus.h"
#include "export/ExportAssets.h"
#include "support/QtPrinting.h"
#include "support/TestOutput.h"
#include "support/RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace bw {
namespace {

// A code of -1 stands for a program that timed out, crashed or never started, so a check for 0
// fails on these as well as on a reported error.
struct Ran {
    int code = -1;
    QString output;
};

Ran runTool(const QString& program, const QStringList& arguments, int seconds = 60)
{
    QProcess process;
    // Error messages join the normal output, so a failing expectation can print both from one
    // string.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait counts in milliseconds: the default 60 becomes 60000. It is also false for a
    // program that could not be started, which therefore gets the same message.
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished();
        return {-1, program + QStringLiteral(" did not finish")};
    }
    // An exit code means something only after a normal exit; a crash is turned into -1.
    return {
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

void writePicture(const QString& path, const char* format, QColor colour)
{
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(colour);
    // 2835 dots per metre are about 72 per inch (2835 × 0.0254 = 72.009), so at this density 160 ×
    // 90 pixels measure about 160 × 90 points.
    picture.setDotsPerMeterX(2835);
    picture.setDotsPerMeterY(2835);
    // ASSERT_TRUE leaves only this function: the caller goes on after a failed save, with the
    // failure recorded.
    ASSERT_TRUE(picture.save(path, format)) << format;
}

// One red pixel: Qt writes no GIF.
const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ff00000000002c00000000010001000002024401003b");

void writePdf(const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A5));
    // Declared after the writer, so it is destroyed first and ends the painting while the writer
    // still exists.
    QPainter painter(&pdf);
    painter.drawText(QPointF(100, 100), QStringLiteral("Paper"));
}

// Each name is a folder under export/word/ with an input.md and an expected.md, and also the base
// name of the exported package.
const QStringList fixtures{u"structure"_qs, u"quotes"_qs, u"pictures"_qs, u"notes"_qs, u"media"_qs};

// Every fixture exported once under en_US, the notes once more under de_DE and the 100 KB corpus,
// then every package converted by LibreOffice in one call.
class WordReaders : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const char* tool : {"unzip", "xmllint", "pandoc", "soffice", "pdfinfo", "pdftotext"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                s_missing = QString::fromLatin1(tool);
                // Returning here leaves s_folder null, while the test bodies rely on it; SetUp
                // looks at s_missing before they run.
                return;
            }
        }
        s_folder = std::make_unique<QTemporaryDir>();
        const QDir folder(s_folder->path());
        writePicture(folder.filePath(u"shot.png"_qs), "PNG", Qt::darkCyan);
        writePicture(folder.filePath(u"photo.jpeg"_qs), "JPEG", Qt::darkYellow);
        writePicture(folder.filePath(u"scan.tiff"_qs), "TIFF", Qt::darkMagenta);
        test::put(folder.filePath(u"dot.gif"_qs), gif);
        // Only the name makes this an MP3: the content is 2048 letters.
        test::put(folder.filePath(u"talk.mp3"_qs), QByteArray(2048, 'a'));
        writePdf(folder.filePath(u"paper.pdf"_qs));

        test::ExportTestStores stores;
        const auto exportOne = [&](const QString& name, const QString& text, const QLocale& locale) {
            // The default locale is state of the whole process. The export's page size depends on
            // it: the PDF test expects letter paper under en_US and A4 under de_DE.
            QLocale::setDefault(locale);
            const QString destination = folder.filePath(name + u".docx"_qs);
            ExportAssets assets(destination);
            // No such .md file is written here; the URL places the text in the folder that holds
            // the media written above.
            const QUrl document = QUrl::fromLocalFile(folder.filePath(name + u".md"_qs));
            test::put(destination, WordExport::docx(stores.stores, text, document, &assets));
            s_packages += destination;
        };
        // A default-constructed QLocale copies the current default, so this must come before the
        // first export changes it.
        const QLocale saved;
        for (const QString& name : fixtures)
            exportOne(name,
                QString::fromUtf8(test::contents(test::fixturePath(u"export/word/"_qs + name + u"/input.md"_qs))),
                QLocale(u"en_US"_qs));
        exportOne(u"notes-a4"_qs,
            QString::fromUtf8(test::contents(test::fixturePath(u"export/word/notes/input.md"_qs))),
            QLocale(u"de_DE"_qs));
        exportOne(u"corpus"_qs, MarkdownCorpus::generated(100 * 1024), QLocale(u"en_US"_qs));
        QLocale::setDefault(saved);

        const QString pdfs = folder.filePath(u"pdf"_qs);
        // A profile inside the temporary folder keeps this run apart from a LibreOffice the user
        // has open. The 600 seconds cover all seven packages together: five fixtures, notes-a4 and
        // the corpus.
        s_conversion = runTool(u"soffice"_qs,
            QStringList{u"--headless"_qs,
                u"-env:UserInstallation="_qs + QUrl::fromLocalFile(folder.filePath(u"profile"_qs)).toString(),
                u"--convert-to"_qs, u"pdf"_qs, u"--outdir"_qs, pdfs}
                + s_packages,
            600);
    }

    static void TearDownTestSuite()
    {
        s_folder.reset();
        // The paths point into the removed folder, and a repeated run of the suite would otherwise
        // append to the old list.
        s_packages.clear();
    }

    void SetUp() override
    {
        BW_REQUIRE(s_missing.isEmpty(), s_missing.toStdString());
    }

    // Follows LibreOffice's naming in the output folder: notes-a4.docx becomes pdf/notes-a4.pdf.
    static QString pdfOf(const QString& package)
    {
        return QDir(s_folder->filePath(u"pdf"_qs)).filePath(QFileInfo(package).completeBaseName() + u".pdf"_qs);
    }

    static inline QString s_missing;
    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline QStringList s_packages;
    static inline Ran s_conversion;
};

TEST_F(WordReaders, PackagesAreSoundZipAndXml)
{
    for (const QString& package : s_packages) {
        SCOPED_TRACE(package.toStdString());
        const Ran test = runTool(u"unzip"_qs, {u"-t"_qs, package});
        EXPECT_EQ(test.code, 0) << test.output.toStdString();

        const std::vector<test::PackageEntry> entries = test::unzipped(test::contents(package));
        // The order counts, as the lists are compared entry by entry: the fixed parts first, then
        // footnotes and comments where the package has them, then media. Media names are taken
        // from the package itself, so for them only their place at the end is checked.
        QStringList expected{u"[Content_Types].xml"_qs, u"_rels/.rels"_qs, u"word/document.xml"_qs,
            u"word/styles.xml"_qs, u"word/numbering.xml"_qs, u"word/_rels/document.xml.rels"_qs};
        for (const QString& optional : {u"word/footnotes.xml"_qs, u"word/comments.xml"_qs}) {
            if (std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.name == optional; }))
                expected += optional;
        }
        for (const test::PackageEntry& entry : entries) {
            if (entry.name.startsWith(u"word/media/"_qs))
                expected += entry.name;
        }
        const Ran list = runTool(u"unzip"_qs, {u"-Z1"_qs, package});
        EXPECT_EQ(list.output.split(u'\n', Qt::SkipEmptyParts), expected);

        const QTemporaryDir parts;
        QStringList xmlFiles;
        for (const test::PackageEntry& entry : entries) {
            if (entry.name.startsWith(u"word/media/"_qs))
                continue;
            // Numbers serve as file names because entry names such as word/styles.xml contain
            // folders that do not exist here.
            const QString path = parts.filePath(QString::number(xmlFiles.size()) + u".xml"_qs);
            test::put(path, entry.data);
            xmlFiles += path;
        }
        const Ran lint = runTool(u"xmllint"_qs, QStringList{u"--noout"_qs} + xmlFiles);
        EXPECT_EQ(lint.code, 0) << lint.output.toStdString();
    }
}

TEST_F(WordReaders, PandocReadsTheStructure)
{
    for (const QString& name : fixtures) {
        SCOPED_TRACE(name.toStdString());
        const Ran read = runTool(u"pandoc"_qs,
            {u"-f"_qs, u"docx"_qs, u"-t"_qs, u"markdown"_qs, u"--track-changes=all"_qs,
                s_folder->filePath(name + u".docx"_qs)});
        // Ends the whole test, so the output of a failed run is never stored as the expectation.
        ASSERT_EQ(read.code, 0) << read.output.toStdString();
        const QString expectedPath = test::fixturePath(u"export/word/"_qs + name + u"/expected.md"_qs);
        if (qEnvironmentVariableIsSet("BW_UPDATE_EXPECTED"))
            test::put(expectedPath, read.output.toUtf8());
        EXPECT_EQ(read.output, QString::fromUtf8(test::contents(expectedPath)));
    }
}

TEST_F(WordReaders, LibreOfficeConvertsEveryPackage)
{
    ASSERT_EQ(s_conversion.code, 0) << s_conversion.output.toStdString();
    for (const QString& package : s_packages) {
        // The size of a file that does not exist is 0, so this also catches a PDF that was not
        // made.
        EXPECT_TRUE(QFileInfo(pdfOf(package)).size() > 0) << package.toStdString() << s_conversion.output.toStdString();
        const QString kept = test::outputPath(u"word-"_qs + QFileInfo(pdfOf(package)).fileName());
        // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(kept);
        QFile::copy(pdfOf(package), kept);
    }

    const Ran letter = runTool(u"pdfinfo"_qs, {pdfOf(s_folder->filePath(u"notes.docx"_qs))});
    EXPECT_TRUE(letter.output.contains(u"(letter)"_qs)) << letter.output.toStdString();
    const Ran a4 = runTool(u"pdfinfo"_qs, {pdfOf(s_folder->filePath(u"notes-a4.docx"_qs))});
    EXPECT_TRUE(a4.output.contains(u"(A4)"_qs)) << a4.output.toStdString();

    const Ran text = runTool(u"pdftotext"_qs, {pdfOf(s_folder->filePath(u"notes.docx"_qs)), u"-"_qs});
    // Line breaks in the PDF can fall inside a phrase; simplified() turns each run of white space
    // into one space.
    const QString simplified = text.output.simplified();
    for (const QString& expected : {u"Body text with a note"_qs, u"these words"_qs,
             u"Alpha note with emphasis and a link."_qs, u"Beta note."_qs, u"Gamma note."_qs, u"[^gone]"_qs})
        EXPECT_TRUE(simplified.contains(expected)) << expected.toStdString() << "\n" << text.output.toStdString();
}

} // namespace
} // namespace bw
