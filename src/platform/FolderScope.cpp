#include "platform/FolderScope.h"

#include <QFile>

#include <climits>
#include <cstdlib>

namespace bw {

namespace {

QString resolved(const QString& path)
{
    char buffer[PATH_MAX];
    if (path.isEmpty() || !::realpath(QFile::encodeName(path).constData(), buffer))
        return {};
    return QFile::decodeName(buffer);
}

} // namespace

FolderScope::FolderScope(const QString& folder)
    : m_root(resolved(folder))
{
    // "/" is the one resolved folder that already ends in its separator.
    if (!m_root.isEmpty() && !m_root.endsWith(u'/'))
        m_root += u'/';
}

bool FolderScope::contains(const QString& path) const
{
    return !m_root.isEmpty() && resolved(path).startsWith(m_root);
}

} // namespace bw
