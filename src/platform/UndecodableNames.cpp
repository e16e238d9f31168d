/*
 * Reads the folder's raw entries with readdir and keeps those whose bytes change when decoded and
 * encoded again through QFile; "." and ".." come back unchanged.
 */
#include "platform/UndecodableNames.h"

#include <QFile>

#include <dirent.h>

namespace bw::UndecodableNames {

QStringList in(const QString& folder)
{
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return {};
    QStringList names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (QFile::encodeName(QFile::decodeName(name)) != name)
            names << QFile::decodeName(name);
    }
    ::closedir(listing);
    return names;
}

} // namespace bw::UndecodableNames
