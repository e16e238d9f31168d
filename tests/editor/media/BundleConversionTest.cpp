/*
 * Checks the link text that BundleConversion::relativePath makes for a target seen from a folder.
 * The first test uses made-up paths and passes its own lookup of the file system a path lies on.
 * The second leaves that argument out and works on real directories reached through symbolic
 * links.
 */
#include "editor/media/BundleConversion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace bw {
namespace {

// A disk mounted at /home/a/disk, the rest on the root file system.
QString diskUnderHome(const QString& path)
{
    return path.startsWith(QLatin1String("/home/a/disk")) ? QStringLiteral("/home/a/disk") : QStringLiteral("/");
}

TEST(BundleConversion, RelativePathLinksWithinOneFileSystemAndEncodesWhatEndsALink)
{
    struct Case {
        const char* target;
        const char* folder;
        const char* link;
    };
    // A relative link needs a common folder below the root as well as a common file system:
    // /srv/x.png stays absolute though both paths report "/". The climb is counted from the
    // folder, so Documents/Notes/Drafts takes three "..". Spaces, parentheses and angle brackets
    // are percent-encoded, since a bare one could end a Markdown destination early.
    const Case cases[] = {
        {"/home/a/Pictures/x.png", "/home/a/Documents", "../Pictures/x.png"},
        {"/home/a/Documents/x.png", "/home/a/Documents", "x.png"},
        {"/home/a/Documents/shots/x.png", "/home/a/Documents", "shots/x.png"},
        {"/home/a/Pictures/2024/x.png", "/home/a/Documents/Notes/Drafts", "../../../Pictures/2024/x.png"},
        {"/srv/x.png", "/home/a/Documents", "/srv/x.png"},
        {"/home/a/disk/x.png", "/home/a/Documents", "/home/a/disk/x.png"},
        {"/home/a/My Pictures/x y.png", "/home/a/Documents", "../My%20Pictures/x%20y.png"},
        {"/home/a/Pictures/a)b.png", "/home/a/Documents", "../Pictures/a%29b.png"},
        {"/home/a/Pictures/(a)<b>.png", "/home/a/Documents", "../Pictures/%28a%29%3Cb%3E.png"},
        {"/home/a/disk/My x.png", "/home/a/Documents", "/home/a/disk/My%20x.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            BundleConversion::relativePath(QString::fromUtf8(c.target), QString::fromUtf8(c.folder), diskUnderHome),
            QString::fromUtf8(c.link))
            << c.target << " from " << c.folder;
}

TEST(BundleConversion, RelativePathResolvesSymbolicLinksOnTheRealFileSystem)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("real/pictures"));
    QDir(dir.path()).mkpath(QStringLiteral("docs"));
    // The temporary QFile closes at the end of this statement and leaves an empty file behind.
    QFile(dir.filePath(QStringLiteral("real/pictures/x.png"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("shortcut"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("docs")), dir.filePath(QStringLiteral("writing"))));

    // Target and folder are both reached through links; left unresolved, the result would start
    // with ../shortcut.
    EXPECT_EQ(BundleConversion::relativePath(
                  dir.filePath(QStringLiteral("shortcut/pictures/x.png")), dir.filePath(QStringLiteral("writing"))),
        QStringLiteral("../real/pictures/x.png"));
}

} // namespace
} // namespace bw
