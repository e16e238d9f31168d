/*
 * Names the temporary items that a write builds beside its target and clears those left by ended
 * processes. The process id that next puts into a name is read back by isAbandoned and checked
 * against the running processes. removeAbandonedOnce keeps a process-wide set of folders, so each
 * is swept once.
 */
#include "StagingNames.h"

#include <QDir>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace bw::StagingNames {

namespace {

const QString kPrefix = QStringLiteral(".brellonwick-");

// The id cannot start with 0, because kill(0, 0) asks about the caller's own process group. 13
// base-36 digits hold any 64-bit number.
const QRegularExpression& pattern()
{
    static const QRegularExpression expression(
        QStringLiteral(R"(^\.brellonwick-([1-9][0-9]{0,9})-[0-9a-z]{1,13}\.saving$)"));
    return expression;
}

bool isRunning(pid_t pid)
{
    // EPERM means that the process exists but belongs to another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

void removeItem(const QFileInfo& item)
{
    // isDir follows links, so a link to a folder is removed itself and its target stays.
    if (item.isDir() && !item.isSymLink())
        QDir(item.filePath()).removeRecursively();
    else
        QFile::remove(item.filePath());
}

} // namespace

QString next(const QString& folder, const QString& purpose)
{
    return QDir(folder).filePath(kPrefix + QString::number(::getpid()) + QLatin1Char('-')
        + QString::number(QRandomGenerator::global()->generate64(), 36) + QLatin1Char('.') + purpose);
}

bool isAbandoned(const QString& name)
{
    const QRegularExpressionMatch match = pattern().match(name);
    if (!match.hasMatch())
        return false;
    bool valid = false;
    const qint64 pid = match.captured(1).toLongLong(&valid);
    return valid && pid != ::getpid() && pid <= std::numeric_limits<pid_t>::max() && !isRunning(pid_t(pid));
}

void removeAbandoned(const QString& folder)
{
    const QFileInfoList items = QDir(folder).entryInfoList(
        {kPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        if (isAbandoned(item.fileName()))
            removeItem(item);
    }
}

void removeAbandonedOnce(const QString& folder)
{
    static QMutex lock;
    static QSet<QString> tidied;
    {
        // The lock covers the set alone, so a slow sweep holds up no other thread.
        QMutexLocker locked(&lock);
        if (tidied.contains(folder))
            return;
        tidied.insert(folder);
    }
    removeAbandoned(folder);
}

} // namespace bw::StagingNames
