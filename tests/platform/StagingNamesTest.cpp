/*
 * Checks the names given to staging entries during a save and the clean-up that removes the ones
 * left behind. A name carries the id of the process that wrote it, and the clean-up uses that id
 * to tell a leftover from an entry still in use. The main test fills a folder with entries of
 * ended and running processes and near misses, then compares what remains.
 */
#include "platform/StagingNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace bw;

namespace {

// The id of a process that has ended and been reaped.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // Until waitpid has collected it, an ended child stays a zombie whose id still counts as
    // existing.
    return child;
}

void touch(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
}

QStringList entries(const QString& path)
{
    // Staging names begin with a dot, so without the Hidden flag they would be left out of the
    // list.
    QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

TEST(StagingNames, AreShortAndCarryTheWritersProcess)
{
    // A folder name of 200 characters must not lengthen the staging name.
    const QString longFolder = QStringLiteral("/tmp/") + QString(200, QLatin1Char('f'));
    const QString name = QFileInfo(StagingNames::next(longFolder, QStringLiteral("saving"))).fileName();
    EXPECT_LE(name.toUtf8().size(), 48);
    EXPECT_TRUE(name.startsWith(QStringLiteral(".brellonwick-%1-").arg(::getpid())));
    EXPECT_TRUE(name.endsWith(QStringLiteral(".saving")));
    EXPECT_FALSE(StagingNames::isAbandoned(name));
}

TEST(StagingNames, OnlyLeftoversOfEndedProcessesAreRemoved)
{
    QTemporaryDir dir;
    const QString ended = QString::number(endedProcess());
    // The parent is running but is not this process, so its entry shows that every live writer is
    // respected, not just the current one.
    const QString parent = QString::number(::getppid());
    const QString own = QString::number(::getpid());
    touch(dir.filePath(".brellonwick-" + ended + "-1s3w812ktwfv4.saving"));
    // A staging entry can also be a folder, which has to go together with its contents.
    QDir().mkpath(dir.filePath(".brellonwick-" + ended + "-abc.saving/assets"));
    touch(dir.filePath(".brellonwick-" + ended + "-abc.saving/assets/pic.png"));
    touch(dir.filePath(".brellonwick-" + ended + "-xyz.replaced"));
    touch(dir.filePath(".brellonwick-" + parent + "-abc.saving"));
    touch(dir.filePath(".brellonwick-" + own + "-abc.saving"));
    touch(dir.filePath(".brellonwick-" + ended + "-abc.saving.md"));
    touch(dir.filePath(".brellonwick-notes.saving"));
    touch(dir.filePath("doc.md"));

    StagingNames::removeAbandoned(dir.path());

    // Ended processes still keep their ".replaced" entry and the name that goes on after
    // ".saving"; "notes" is no process id.
    QStringList kept{".brellonwick-" + ended + "-abc.saving.md", ".brellonwick-" + ended + "-xyz.replaced",
        ".brellonwick-" + own + "-abc.saving", ".brellonwick-" + parent + "-abc.saving", ".brellonwick-notes.saving",
        "doc.md"};
    kept.sort();
    EXPECT_EQ(entries(dir.path()).join('\n').toStdString(), kept.join('\n').toStdString());
}
