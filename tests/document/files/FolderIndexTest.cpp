#include "document/files/FolderIndex.h"

#include "support/DocumentTestSupport.h"

#include <QDateTime>

#include <fcntl.h>
#include <sys/stat.h>

using namespace bw;
using bw::test::Folder;

namespace {

QStringList fileNames(const QList<QUrl>& urls)
{
    QStringList names;
    for (const QUrl& url : urls)
        names.append(url.fileName());
    names.sort();
    return names;
}

// File-system clocks are coarse: a test that changes a folder gives it a date plainly different
// from the one the index saw.
void setModified(const QString& path, qint64 secondsFromNow)
{
    const timespec when{QDateTime::currentSecsSinceEpoch() + secondsFromNow, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, 0), 0);
}

} // namespace

TEST(FolderIndex, ListsAFolderOnceWhileItIsUnchanged)
{
    Folder folder;
    folder.touch(QStringLiteral("a.md"));
    folder.touch(QStringLiteral(".hidden.md"));
    folder.touch(QStringLiteral("sub/inner.md"));
    FolderIndex index;

    const QList<QUrl> first = index.files(folder.url());
    EXPECT_EQ(fileNames(first), (QStringList{QStringLiteral("a.md"), QStringLiteral("sub")}));
    EXPECT_EQ(first.first().toLocalFile(), folder.path(first.first().fileName()));

    // Editing a file's contents leaves the folder's date, and so the listing, alone.
    folder.touch(QStringLiteral("a.md"), "changed");
    EXPECT_EQ(index.files(folder.url()), first);
}

TEST(FolderIndex, ServesTheOldListingWhileRelistingAChangedFolder)
{
    Folder folder;
    folder.touch(QStringLiteral("a.md"));
    FolderIndex index;
    ASSERT_EQ(fileNames(index.files(folder.url())), QStringList{QStringLiteral("a.md")});

    folder.touch(QStringLiteral("b.md"));
    setModified(folder.path(), 10);
    EXPECT_EQ(fileNames(index.files(folder.url())), QStringList{QStringLiteral("a.md")});
    index.waitForRefreshes();
    EXPECT_EQ(fileNames(index.files(folder.url())), (QStringList{QStringLiteral("a.md"), QStringLiteral("b.md")}));
}

TEST(FolderIndex, PicksUpAFolderThatAppearsLater)
{
    Folder parent;
    const QUrl folder = parent.url(QStringLiteral("later"));
    FolderIndex index;
    EXPECT_TRUE(index.files(folder).isEmpty());

    parent.touch(QStringLiteral("later/a.md"));
    EXPECT_TRUE(index.files(folder).isEmpty());
    index.waitForRefreshes();
    EXPECT_EQ(fileNames(index.files(folder)), QStringList{QStringLiteral("a.md")});
}

TEST(FolderIndex, RefreshStoresAListingInTheBackground)
{
    Folder folder;
    folder.touch(QStringLiteral("a.md"));
    setModified(folder.path(), -100);
    FolderIndex index;
    index.refresh(QUrl());
    EXPECT_TRUE(index.files(QUrl()).isEmpty());

    index.refresh(folder.url());
    index.waitForRefreshes();
    // With the folder's date put back, what the refresh stored is served as it is: the new entry
    // is not listed.
    folder.touch(QStringLiteral("b.md"));
    setModified(folder.path(), -100);
    EXPECT_EQ(fileNames(index.files(folder.url())), QStringList{QStringLiteral("a.md")});
}
