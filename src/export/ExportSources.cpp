/*
 * Sorts an export's links into those it may read and those to be named as left out. The
 * constructor works out the document's folder in two forms, as the links spell it and with
 * symbolic links resolved. admits() compares resolved paths with the resolved form, while refuse()
 * shortens names by the spelled one. Refusals gather in one set, so leftOut() is complete only
 * once admits() has seen all the links.
 */
#include "export/ExportSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace bw {

namespace {

QString documentFolder(const QUrl& document)
{
    if (!document.isLocalFile())
        return {};
    // cleanPath drops a trailing slash, with which QFileInfo would find no suffix on a bundle's
    // folder.
    const QString path = QDir::cleanPath(document.toLocalFile());
    return QFileInfo(path).suffix().toLower() == u"textbundle" ? path : QFileInfo(path).path();
}

// The path with every symbolic link resolved; empty when any part is missing or unreadable.
QString resolved(const QString& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer))
        return {};
    return QFile::decodeName(buffer);
}

bool isMissing(const QString& path)
{
    struct stat status;
    // lstat does not follow a link, so a dangling one counts as present and is then refused,
    // because resolved() finds nothing.
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool isRegularFileWithin(const QString& path, qint64 bytes)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
        && status.st_size <= bytes;
}

} // namespace

ExportSources::ExportSources(const QUrl& document, qint64 mediaBytes)
    : m_shownRoot(documentFolder(document))
    , m_mediaBytes(mediaBytes)
{
    if (!m_shownRoot.isEmpty())
        m_root = resolved(m_shownRoot);
}

bool ExportSources::admits(const QUrl& url)
{
    if (!url.isLocalFile())
        return true;
    const QString path = QDir::cleanPath(url.toLocalFile());
    if (isMissing(path))
        return true;
    const QString target = resolved(path);
    if (!target.isEmpty() && contains(target) && isRegularFileWithin(target, m_mediaBytes))
        return true;
    refuse(path);
    return false;
}

bool ExportSources::contains(const QString& path) const
{
    // The slash keeps a sibling out: the root "/a/doc" must not admit "/a/doc2/x".
    return !m_root.isEmpty() && path.startsWith(m_root + u'/');
}

void ExportSources::refuse(const QString& path)
{
    const bool inside = !m_shownRoot.isEmpty() && path.startsWith(m_shownRoot + u'/');
    const QString shown = inside ? path.mid(m_shownRoot.size() + 1) : path;
    m_leftOut.insert(shown);
}

QStringList ExportSources::leftOut() const
{
    QStringList names(m_leftOut.begin(), m_leftOut.end());
    names.sort();
    return names;
}

} // namespace bw
