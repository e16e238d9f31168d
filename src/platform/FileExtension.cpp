/*
 * Appends an extension to a path that lacks it.
 */
#include "FileExtension.h"

#include <QFileInfo>

namespace bw::FileExtension {

QString withExtension(const QString& path, const QString& extension)
{
    // The extension comes without its dot: suffix() holds none, so ".md" would never match.
    if (extension.isEmpty() || QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + extension;
}

} // namespace bw::FileExtension
