/*
 * Finds the media library, loads it and hands out the decoders its entry point returns. The path
 * depends on where the running program lies, and the first call to decoders() fixes the result, a
 * failure included, for the rest of the process.
 */
#include "rendering/MediaModule.h"

#include "platform/Logging.h"
#include "rendering/MediaDecoders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace bw::MediaModule {

namespace {

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool isWithin(const QString& path, const QString& folder)
{
    // The added slash keeps "/src/build2" from counting as inside "/src/build". An empty folder,
    // which canonicalPath() gives for a missing one, holds nothing.
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + u'/'));
}

MediaDecoders* load()
{
    // Destroying a QLibrary does not unload it, so the decoders stay usable after this returns.
    QLibrary library(path());
    using Entry = MediaDecoders* (*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve(MediaDecoders::entryPoint));
    if (!entry) {
        qCWarning(logRendering) << "no media decoding:" << library.errorString();
        return nullptr;
    }
    return entry();
}

} // namespace

QString path()
{
    const QString program = QDir(programFolder()).canonicalPath();
    if (isWithin(program, QDir(QStringLiteral(BW_BUILD_DIR)).canonicalPath()))
        return QStringLiteral(BW_MEDIA_MODULE_BUILT);
    return QDir::cleanPath(QDir(program).filePath(QStringLiteral(BW_MEDIA_MODULE_INSTALLED)));
}

MediaDecoders* decoders()
{
    static MediaDecoders* const loaded = load();
    return loaded;
}

} // namespace bw::MediaModule
