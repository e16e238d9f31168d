#include "editor/popups/LinkOpening.h"

#include <QFileInfo>

namespace bw::LinkOpening {

namespace {

bool isDesktopEntry(const QString& path)
{
    return path.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive);
}

// A link may name the entry itself or a link to it under another name.
bool runsSomething(const QString& path)
{
    const QFileInfo file(path);
    if (isDesktopEntry(path) || isDesktopEntry(file.canonicalFilePath()))
        return true;
    return file.isFile() && file.isExecutable();
}

} // namespace

Way way(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return Way::ignore;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return Way::open;
    if (url.isLocalFile() && runsSomething(url.toLocalFile()))
        return Way::refuse;
    return Way::ask;
}

} // namespace bw::LinkOpening
