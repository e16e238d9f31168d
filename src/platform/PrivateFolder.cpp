#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace bw::PrivateFolder {

bool make(const QString& path)
{
    const QFileInfo folder(path);
    if (folder.isDir())
        return true;
    const QString parent = folder.absolutePath();
    if (parent != folder.absoluteFilePath() && !make(parent))
        return false;
    // 0700 is within any umask's reach, so the folder is created private from the start.
    if (::mkdir(QFile::encodeName(folder.absoluteFilePath()).constData(), 0700) == 0)
        return true;
    return errno == EEXIST && QFileInfo(path).isDir();
}

} // namespace bw::PrivateFolder
