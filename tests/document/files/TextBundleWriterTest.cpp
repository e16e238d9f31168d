/*
 * Exercises TextBundleWriter on a real file system: how it picks a free bundle path, what it puts
 * on disk, and what remains after a failed write. Each test works in a temporary directory of its
 * own, so listing that directory shows everything a call left behind. The failure tests rely on
 * this, expecting an exception and then an empty directory.
 */
#include "document/files/TextBundleWriter.h"
#include "platform/FileError.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bw;

static QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, so a comparison with non-empty bytes also fails
    // when the file is missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TextBundleWriter, FreeURL)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    EXPECT_EQ(TextBundleWriter::freeURL(dir.path(), QStringLiteral("Notes")),
        folder.filePath(QStringLiteral("Notes.textbundle")));
    // With the bare name and "Notes 2" both taken, the answer must be "Notes 3": numbering starts
    // at 2 and passes over names in use.
    folder.mkdir(QStringLiteral("Notes.textbundle"));
    folder.mkdir(QStringLiteral("Notes 2.textbundle"));
    EXPECT_EQ(TextBundleWriter::freeURL(dir.path(), QStringLiteral("Notes")),
        folder.filePath(QStringLiteral("Notes 3.textbundle")));
    // An ordinary file, not just a folder, must also count as taking the name.
    QFile plain(folder.filePath(QStringLiteral("Plain.textbundle")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(TextBundleWriter::freeURL(dir.path(), QStringLiteral("Plain")),
        folder.filePath(QStringLiteral("Plain 2.textbundle")));
    // A name with separators stays in the folder.
    EXPECT_EQ(QFileInfo(TextBundleWriter::freeURL(dir.path(), QStringLiteral("../x"))).dir().absolutePath(),
        QDir(dir.path()).absolutePath());
}

TEST(TextBundleWriter, WritesTheThreeMembers)
{
    QTemporaryDir dir;
    const QString bundle = QDir(dir.path()).filePath(QStringLiteral("Trip.textbundle"));
    TextBundleWriter::write(bundle, QStringLiteral("# Trip\n![](assets/a.png)\n"), {{QStringLiteral("a.png"), "PNG"}});
    // entryList sorts by name, which fixes the expected order, and the Hidden flag makes a
    // leftover dot file fail the comparison.
    EXPECT_EQ(QDir(bundle).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList{QStringLiteral("assets"), QStringLiteral("info.json"), QStringLiteral("text.markdown")}));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.markdown")), QByteArray("# Trip\n![](assets/a.png)\n"));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/assets/a.png")), QByteArray("PNG"));
    // The comparison is byte for byte, so key order, spacing and the missing final line break all
    // matter.
    EXPECT_EQ(readAll(bundle + QStringLiteral("/info.json")),
        QByteArray("{\n  \"version\" : 2,\n  \"type\" : \"net.daringfireball.markdown\",\n"
                   "  \"transient\" : false,\n  \"creatorIdentifier\" : \"com.osterlaine.brellonwick\"\n}"));

    // Without text or assets, the assets folder must still be created.
    const QString empty = QDir(dir.path()).filePath(QStringLiteral("Empty.textbundle"));
    TextBundleWriter::write(empty, QString(), {});
    EXPECT_TRUE(QFileInfo(empty + QStringLiteral("/assets")).isDir());
    EXPECT_EQ(QFileInfo(empty + QStringLiteral("/text.markdown")).size(), 0);
}

TEST(TextBundleWriter, RefusesNamesOutsideAssetsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString bundle = QDir(dir.path()).filePath(QStringLiteral("Bad.textbundle"));
    EXPECT_THROW(
        TextBundleWriter::write(bundle, QStringLiteral("x"), {{QStringLiteral("../escape.png"), "x"}}), FileError);
    EXPECT_FALSE(QFileInfo::exists(bundle));
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("escape.png"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
}

TEST(TextBundleWriter, ABundlePastTheFileSizeLimitFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString bundle = QDir(dir.path()).filePath(QStringLiteral("Big.textbundle"));
    // The text is 5000 ASCII characters, so its file passes the limit of 2048, while the
    // three-byte asset stays well under it.
    const auto run = test::runUnderFileSizeLimit(2048, [&] {
        TextBundleWriter::write(bundle, QString(5000, u'x'), {{QStringLiteral("a.png"), "PNG"}});
    });
    EXPECT_EQ(run.outcome, test::LimitedRun::Outcome::threw) << run.message.toStdString();
    // This is the system's wording for EFBIG, so a failure from some other cause doesn't pass.
    EXPECT_TRUE(run.message.contains(QStringLiteral("File too large"))) << run.message.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
}
