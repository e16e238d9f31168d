/*
 * Picks the user's folder, creates it when needed and examines it before giving out its path. The
 * checks run in order, and the first to fail returns its reason with an empty path.
 */
#include "app/startup/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace bw::RuntimeFolder {

namespace {

QString folderPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("brellonwick"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("brellonwick-%1").arg(::getuid()));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Prepared prepare()
{
    const QString path = folderPath();
    const QByteArray encoded = QFile::encodeName(path);
    // An entry that already exists is no error yet: the checks below decide whether it will do,
    // and a new folder goes through them too.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {{}, QStringLiteral("Cannot create %1: %2").arg(path, systemError())};

    struct stat status {};
    // lstat() describes a symbolic link itself, so a link to a folder fails the next test; stat()
    // would follow it and pass.
    if (::lstat(encoded.constData(), &status) != 0)
        return {{}, QStringLiteral("Cannot examine %1: %2").arg(path, systemError())};
    if (!S_ISDIR(status.st_mode))
        return {{}, QStringLiteral("%1 is not a folder").arg(path)};
    if (status.st_uid != ::getuid())
        return {{}, QStringLiteral("%1 belongs to another user").arg(path)};
    if ((status.st_mode & 0777) != 0700)
        return {{}, QStringLiteral("%1 is open to other users (mode %2, expected 700)")
                        .arg(path, QString::number(status.st_mode & 0777, 8))};
    return {path, {}};
}

} // namespace bw::RuntimeFolder
