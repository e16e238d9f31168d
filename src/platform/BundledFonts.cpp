#include "BundledFonts.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMutex>

namespace bw::BundledFonts {

QStringList searchPaths()
{
    QStringList paths;
    if (const QString env = qEnvironmentVariable("BRELLONWICK_FONT_DIR"); !env.isEmpty())
        paths << env;
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        paths << QDir(appDir).filePath(QStringLiteral("../share/brellonwick/fonts"))
              << QDir(appDir).filePath(QStringLiteral("fonts"));
    }
    paths << QStringLiteral(BW_BUILD_FONT_DIR) << QStringLiteral(BW_INSTALL_FONT_DIR);
    return paths;
}

static QString firstFontFolder()
{
    for (const QString& path : searchPaths()) {
        const QDir dir(path);
        if (dir.exists() && !dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}).isEmpty())
            return dir.absolutePath();
    }
    return {};
}

QStringList registerAll()
{
    static QMutex mutex;
    static QStringList registered;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done)
        return registered;
    done = true;

    const QString folder = firstFontFolder();
    if (folder.isEmpty()) {
        qCWarning(logRendering) << "no bundled font folder among" << searchPaths();
        return registered;
    }
    const QDir dir(folder);
    const QStringList files
        = dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0) {
            qCWarning(logRendering) << "cannot register font" << dir.filePath(file);
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!registered.contains(family))
                registered << family;
    }
    return registered;
}

} // namespace bw::BundledFonts
