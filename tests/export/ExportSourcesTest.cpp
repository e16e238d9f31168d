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
        ASSERT_TRUE(m_folder.isValid());
        const QDir dir(m_folder.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("Notes.textbundle/assets")));
        ASSERT_TRUE(dir.mkpath(QStringLiteral("private")));
        test::put(path("private/secret.png"), m_secret);
        test::put(path("Notes.textbundle/assets/own.png"), m_own);
        link(path("private/secret.png"), "outside.png");
        link(path("private"), "folder.png");
        link(QStringLiteral("/dev/zero"), "zero.pdf");
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("Notes.textbundle/assets/pipe.mp4")).constData(), 0600), 0);
    }

    QString path(const char* relative) const { return QDir(m_folder.path()).filePath(QString::fromUtf8(relative)); }
    QString bundle() const { return path("Notes.textbundle"); }
    QUrl document() const { return QUrl::fromLocalFile(bundle()); }

    void link(const QString& target, const char* name)
    {
        const QString at = bundle() + QStringLiteral("/assets/") + QString::fromUtf8(name);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    }

    // Nothing of the private file, in any encoding the exports use.
    void expectNoSecret(const QByteArray& out) const
    {
        EXPECT_FALSE(out.contains(m_secret.toBase64()));
        EXPECT_FALSE(out.contains(m_secret));
    }

    const QString m_text = QStringLiteral("![own](assets/own.png)\n\n![secret](assets/outside.png)\n\n"
                                          "![folder](assets/folder.png)\n\n![zero](assets/zero.pdf)\n\n"
                                          "![pipe](assets/pipe.mp4)\n");
    const QStringList m_refused{"assets/folder.png", "assets/outside.png", "assets/pipe.mp4", "assets/zero.pdf"};
    const QByteArray m_own = test::pngBytes(QSize(3, 2));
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
    assets.save(DocumentExport::htmlPage(QStringLiteral("Notes"), body).toUtf8(), destination);

    EXPECT_EQ(left, m_refused);
    EXPECT_TRUE(body.contains(QStringLiteral("<img src=\"assets/own.png\"")));
    expectNoSecret(body.toUtf8());
    EXPECT_EQ(test::tree(path("Notes (HTML)")), QStringList({"Notes.html", "assets/", "assets/own.png"}));
}

TEST_F(HostileBundle, CopyAsHtmlReadsOnlyTheBundlesOwnFiles)
{
    QStringList left;
    const QString html = DocumentExport::pasteableHTML(m_text, document(), m_stores.stores, &left);

    EXPECT_EQ(left, m_refused);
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
    EXPECT_EQ(pictures, 1);
    // The refused links keep their words.
    const QByteArray xml = test::entry(test::unzipped(package), QStringLiteral("word/document.xml"));
    for (const char* words : {"secret", "folder", "zero", "pipe"})
        EXPECT_TRUE(xml.contains(words)) << words;
    EXPECT_FALSE(QFileInfo::exists(path("Notes (Word)")));
}

TEST_F(HostileBundle, MarkdownAndZipExportsCarryOnlyTheBundlesOwnFiles)
{
    const ExportFiles::NotCopied notCopied = ExportFiles::exportMarkdown(m_text, bundle(), path("Notes.md"));
    EXPECT_TRUE(notCopied.clashes.isEmpty());
    QStringList failed;
    for (const QString& name : notCopied.failed)
        failed.append(QStringLiteral("assets/") + name);
    EXPECT_EQ(failed, m_refused);
    EXPECT_EQ(test::tree(path("Notes (Markdown)")), QStringList({"Notes.md", "assets/", "assets/own.png"}));

    QStringList notArchived;
    for (const QString& name : ExportFiles::writeZip(m_text, bundle(), QStringLiteral("Notes"), path("Notes.zip")))
        notArchived.append(QStringLiteral("assets/") + name);
    EXPECT_EQ(notArchived, m_refused);
}

// Links that name files directly, not through the bundle, are held to the same rule.
TEST(ExportSources, AdmitsOnlyRegularFilesInsideTheDocumentsFolder)
{
    const QTemporaryDir folder;
    const QDir dir(folder.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("docs/pictures")));
    test::put(dir.filePath(QStringLiteral("docs/pictures/a.png")), "a");
    test::put(dir.filePath(QStringLiteral("elsewhere.png")), "b");
    const QUrl notes = QUrl::fromLocalFile(dir.filePath(QStringLiteral("docs/Notes.md")));
    const auto file = [&](const char* relative) { return QUrl::fromLocalFile(dir.filePath(QString::fromUtf8(relative))); };

    ExportSources sources(notes);
    EXPECT_TRUE(sources.admits(file("docs/pictures/a.png")));
    EXPECT_TRUE(sources.admits(file("docs/pictures/../pictures/a.png")));
    // A missing file may have a waiting copy in the media store; there is nothing to read.
    EXPECT_TRUE(sources.admits(file("docs/missing.png")));
    EXPECT_TRUE(sources.admits(QUrl(QStringLiteral("https://example.com/a.png"))));
    EXPECT_FALSE(sources.admits(file("elsewhere.png")));
    EXPECT_FALSE(sources.admits(file("docs/../elsewhere.png")));
    EXPECT_FALSE(sources.admits(file("docs/pictures")));
    EXPECT_FALSE(sources.admits(QUrl::fromLocalFile(QStringLiteral("/etc/passwd"))));
    EXPECT_FALSE(sources.admits(file("elsewhere.png")));
    EXPECT_EQ(sources.leftOut(), QStringList({"/etc/passwd", dir.filePath(QStringLiteral("elsewhere.png")), "pictures"}));

    ExportSources untitled{QUrl()};
    EXPECT_FALSE(untitled.admits(file("docs/pictures/a.png")));
}

} // namespace
} // namespace bw
