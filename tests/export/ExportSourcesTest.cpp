/*
 * Checks which local files an export may read, and what happens to those it refuses. Two fixtures
 * build a TextBundle on disk, one with links leading out of it and one with huge sparse sounds,
 * and run them through the HTML, copy and Word exports; the first also goes through Markdown and
 * ZIP. In the page and Word exports, ExportAssets is created for the destination, handed to the
 * export to collect media, and saved last. The final test questions ExportSources directly.
 */
#include "export/ExportSources.h"

#include "ExportTestFiles.h"
#include "ExportTestStores.h"
#include "export/DocumentExport.h"
#include "export/ExportAssets.h"
#include "export/ExportFiles.h"
#include "export/word/WordExport.h"
#include "support/TestPictures.h"
#include "word/WordTestPackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {
namespace {

// A received TextBundle whose "assets" folder holds one picture of its own and, under picture and
// media names, links to a private file outside, to a folder, to /dev/zero and a FIFO.
class HostileBundle : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running on a half-built bundle.
        ASSERT_TRUE(m_folder.isValid());
        const QDir dir(m_folder.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("Notes.textbundle/assets")));
        ASSERT_TRUE(dir.mkpath(QStringLiteral("private")));
        test::put(path("private/secret.png"), m_secret);
        test::put(path("Notes.textbundle/assets/own.png"), m_own);
        // The suffixes send the links down different paths: pictures for png, stills for pdf and
        // mp4.
        link(path("private/secret.png"), "outside.png");
        link(path("private"), "folder.png");
        link(QStringLiteral("/dev/zero"), "zero.pdf");
        // Nothing ever writes to this pipe, so an export that opened it for reading would hang.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("Notes.textbundle/assets/pipe.mp4")).constData(), 0600), 0);
    }

    QString path(const char* relative) const { return QDir(m_folder.path()).filePath(QString::fromUtf8(relative)); }
    QString bundle() const { return path("Notes.textbundle"); }
    QUrl document() const { return QUrl::fromLocalFile(bundle()); }

    // symlink does not look at its target, so a file, a folder and a device can be linked alike.
    void link(const QString& target, const char* name)
    {
        const QString at = bundle() + QStringLiteral("/assets/") + QString::fromUtf8(name);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    }

    // Nothing of the private file, in any encoding the exports use.
    void expectNoSecret(const QByteArray& out) const
    {
        // Base64 depends on where the encoding starts, so this finds the picture when it is
        // encoded on its own, as in a data URL.
        EXPECT_FALSE(out.contains(m_secret.toBase64()));
        EXPECT_FALSE(out.contains(m_secret));
    }

    // The words in brackets are the fallback text that the Word test looks for.
    const QString m_text = QStringLiteral("![own](assets/own.png)\n\n![secret](assets/outside.png)\n\n"
                                          "![folder](assets/folder.png)\n\n![zero](assets/zero.pdf)\n\n"
                                          "![pipe](assets/pipe.mp4)\n");
    // Sorted by name and not in the order of the text, where outside comes before folder. The
    // lists returned are compared as they are, so they must be sorted too.
    const QStringList m_refused{"assets/folder.png", "assets/outside.png", "assets/pipe.mp4", "assets/zero.pdf"};
    const QByteArray m_own = test::pngBytes(QSize(3, 2));
    // Its dimensions differ from those of the bundle's own picture, so the bytes of the two cannot
    // be equal.
    const QByteArray m_secret = test::pngBytes(QSize(7, 5));
    QTemporaryDir m_folder;
    test::ExportTestStores m_stores;
};

TEST_F(HostileBundle, HtmlExportReadsOnlyTheBundlesOwnFiles)
{
    const QString destination = path("Notes.html");
    ExportAssets assets(destination);
    QStringList left;
    const QString body = DocumentExport::html(m_text, document(), ExportTarget::html, &assets, m_stores.stores, &left);
    // Comes after the conversion, which fills assets. Because there is a picture to carry, page
    // and picture end up together in a folder "Notes (HTML)".
    assets.save(DocumentExport::htmlPage(QStringLiteral("Notes"), body).toUtf8(), destination);

    EXPECT_EQ(left, m_refused);
    EXPECT_TRUE(body.contains(QStringLiteral("<img src=\"assets/own.png\"")));
    expectNoSecret(body.toUtf8());
    // The listing is compared in full, so one stray copy would fail the test.
    EXPECT_EQ(test::tree(path("Notes (HTML)")), QStringList({"Notes.html", "assets/", "assets/own.png"}));
}

TEST_F(HostileBundle, CopyAsHtmlReadsOnlyTheBundlesOwnFiles)
{
    QStringList left;
    const QString html = DocumentExport::pasteableHTML(m_text, document(), m_stores.stores, &left);

    EXPECT_EQ(left, m_refused);
    // A copied page has no folder beside it, so its pictures are embedded as Base64.
    EXPECT_TRUE(html.contains(QString::fromLatin1(m_own.toBase64())));
    expectNoSecret(html.toUtf8());
}

TEST_F(HostileBundle, WordExportReadsOnlyTheBundlesOwnFiles)
{
    const QString destination = path("Notes.docx");
    ExportAssets assets(destination);
    QStringList left;
    const QByteArray package = WordExport::docx(m_stores.stores, m_text, document(), &assets, &left);
    assets.save(package, destination);

    EXPECT_EQ(left, m_refused);
    int pictures = 0;
    for (const test::PackageEntry& entry : test::unzipped(package)) {
        expectNoSecret(entry.data);
        if (entry.name.startsWith(QStringLiteral("word/media/"))) {
            ++pictures;
            EXPECT_EQ(entry.data, m_own);
        }
    }
    // Without this count the loop would also pass for a package holding no picture at all.
    EXPECT_EQ(pictures, 1);
    // The refused links keep their words.
    const QByteArray xml = test::entry(test::unzipped(package), QStringLiteral("word/document.xml"));
    for (const char* words : {"secret", "folder", "zero", "pipe"})
        EXPECT_TRUE(xml.contains(words)) << words;
    // The only picture sits inside the package, so nothing is left to put beside it.
    EXPECT_FALSE(QFileInfo::exists(path("Notes (Word)")));
}

TEST_F(HostileBundle, MarkdownAndZipExportsCarryOnlyTheBundlesOwnFiles)
{
    const ExportFiles::NotCopied notCopied = ExportFiles::exportMarkdown(m_text, bundle(), path("Notes.md"));
    EXPECT_TRUE(notCopied.clashes.isEmpty());
    QStringList failed;
    // These names are relative to the assets folder; the prefix makes them comparable with the
    // links.
    for (const QString& name : notCopied.failed)
        failed.append(QStringLiteral("assets/") + name);
    EXPECT_EQ(failed, m_refused);
    EXPECT_EQ(test::tree(path("Notes (Markdown)")), QStringList({"Notes.md", "assets/", "assets/own.png"}));

    QStringList notArchived;
    for (const QString& name : ExportFiles::writeZip(m_text, bundle(), QStringLiteral("Notes"), path("Notes.zip")))
        notArchived.append(QStringLiteral("assets/") + name);
    EXPECT_EQ(notArchived, m_refused);
}

// A TextBundle with two sounds that are nearly all hole: one of a gigabyte, past the media limit,
// and one of 64 MB within it, holding a page of data in its middle.
class SparseMedia : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("Notes.textbundle/assets")));
        sparse(asset("huge.mp3"), qint64(1) << 30);
        sparse(asset("small.mp3"), m_smallSize);
        // st_blocks counts units of 512 bytes. If the 64 MB file takes up its full length on disk,
        // holes are not kept here and the comparison of copies would mean nothing.
        if (blocks(asset("small.mp3")) * 512 >= m_smallSize)
            GTEST_SKIP() << "this file system does not keep holes";
    }

    QString path(const char* relative) const { return QDir(m_folder.path()).filePath(QString::fromUtf8(relative)); }
    QString asset(const char* name) const { return path("Notes.textbundle/assets/") + QString::fromUtf8(name); }
    QUrl document() const { return QUrl::fromLocalFile(path("Notes.textbundle")); }

    // ftruncate sets the length without allocating data, and one page is then written at 32 MB.
    // Both sizes reach beyond that page, so writing it leaves the length unchanged. O_EXCL makes a
    // second file of the same name fail.
    void sparse(const QString& file, qint64 size)
    {
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        EXPECT_EQ(::pwrite(fd, m_page.constData(), size_t(m_page.size()), m_dataAt), m_page.size());
        ::close(fd);
    }

    // For a sparse file this is far below what its length suggests; -1 means the file could not be
    // examined.
    static qint64 blocks(const QString& file)
    {
        struct stat status;
        return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? qint64(status.st_blocks) : -1;
    }

    // The same length, the data in its place, and holes where the source has them: no more than a
    // megabyte allocated beyond what the source has.
    void expectSparseCopy(const QString& copy) const
    {
        const QString source = asset("small.mp3");
        EXPECT_EQ(QFileInfo(copy).size(), m_smallSize);
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.seek(m_dataAt));
        EXPECT_EQ(file.read(m_page.size()), m_page);
        // 2048 blocks of 512 bytes are the megabyte of slack. A copy with its holes filled in
        // would take 131072 blocks.
        EXPECT_LE(blocks(copy), blocks(source) + 2048) << "blocks of the source: " << blocks(source);
    }

    const QString m_text = QStringLiteral("![](assets/huge.mp3)\n\n![](assets/small.mp3)\n");
    const qint64 m_smallSize = qint64(64) << 20;
    const qint64 m_dataAt = qint64(32) << 20;
    // Not zeros, because a hole reads as zeros and a lost page would then go unnoticed.
    const QByteArray m_page = QByteArray(4096, 's');
    QTemporaryDir m_folder;
    test::ExportTestStores m_stores;
};

TEST_F(SparseMedia, HtmlExportLeavesOutMediaPastTheLimitAndCopiesTheRestWithTheirHoles)
{
    const QString destination = path("Notes.html");
    ExportAssets assets(destination);
    QStringList left;
    const QString body = DocumentExport::html(m_text, document(), ExportTarget::html, &assets, m_stores.stores, &left);
    assets.save(DocumentExport::htmlPage(QStringLiteral("Notes"), body).toUtf8(), destination);

    EXPECT_EQ(left, QStringList{"assets/huge.mp3"});
    EXPECT_EQ(test::tree(path("Notes (HTML)")), QStringList({"Notes.html", "assets/", "assets/small.mp3"}));
    expectSparseCopy(path("Notes (HTML)/assets/small.mp3"));

    // The limit holds for copying too, though nothing is written to disk there.
    QStringList leftByCopy;
    DocumentExport::pasteableHTML(m_text, document(), m_stores.stores, &leftByCopy);
    EXPECT_EQ(leftByCopy, QStringList{"assets/huge.mp3"});
}

// Unlike pictures, sounds are placed beside the document, so here a folder "Notes (Word)" does
// appear.
TEST_F(SparseMedia, WordExportLeavesOutMediaPastTheLimitAndCopiesTheRestWithTheirHoles)
{
    const QString destination = path("Notes.docx");
    ExportAssets assets(destination);
    QStringList left;
    const QByteArray package = WordExport::docx(m_stores.stores, m_text, document(), &assets, &left);
    assets.save(package, destination);

    EXPECT_EQ(left, QStringList{"assets/huge.mp3"});
    EXPECT_EQ(test::tree(path("Notes (Word)")), QStringList({"Notes.docx", "assets/", "assets/small.mp3"}));
    expectSparseCopy(path("Notes (Word)/assets/small.mp3"));
}

// Links that name files directly, not through the bundle, are held to the same rule.
TEST(ExportSources, AdmitsOnlyRegularFilesInsideTheDocumentsFolder)
{
    const QTemporaryDir folder;
    const QDir dir(folder.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("docs/pictures")));
    test::put(dir.filePath(QStringLiteral("docs/pictures/a.png")), "a");
    test::put(dir.filePath(QStringLiteral("elsewhere.png")), "b");
    // The document lies in docs, so docs is the folder that links must stay within.
    const QUrl notes = QUrl::fromLocalFile(dir.filePath(QStringLiteral("docs/Notes.md")));
    const auto file
        = [&](const char* relative) { return QUrl::fromLocalFile(dir.filePath(QString::fromUtf8(relative))); };

    ExportSources sources(notes);
    EXPECT_TRUE(sources.admits(file("docs/pictures/a.png")));
    // Parent steps are fine as long as the resolved path stays inside.
    EXPECT_TRUE(sources.admits(file("docs/pictures/../pictures/a.png")));
    // A missing file may have a waiting copy in the media store; there is nothing to read.
    EXPECT_TRUE(sources.admits(file("docs/missing.png")));
    // Not a local file, so the folder rule does not apply.
    EXPECT_TRUE(sources.admits(QUrl(QStringLiteral("https://example.com/a.png"))));
    EXPECT_FALSE(sources.admits(file("elsewhere.png")));
    // Begins with the document's folder but resolves to a place outside it, so comparing the start
    // of the raw path would not be enough.
    EXPECT_FALSE(sources.admits(file("docs/../elsewhere.png")));
    // Inside the folder, but a directory and not a regular file.
    EXPECT_FALSE(sources.admits(file("docs/pictures")));
    EXPECT_FALSE(sources.admits(QUrl::fromLocalFile(QStringLiteral("/etc/passwd"))));
    // Asked again on purpose: a file refused several times must be listed once.
    EXPECT_FALSE(sources.admits(file("elsewhere.png")));
    // Sorted, and not in order of refusal. What lies in the document's folder is named relative to
    // it, as "pictures" is, and what lies outside by its full path.
    EXPECT_EQ(
        sources.leftOut(), QStringList({"/etc/passwd", dir.filePath(QStringLiteral("elsewhere.png")), "pictures"}));

    // A document without a URL has no folder, so even the file admitted above is refused.
    ExportSources untitled{QUrl()};
    EXPECT_FALSE(untitled.admits(file("docs/pictures/a.png")));
}

} // namespace
} // namespace bw
