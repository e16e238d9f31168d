/*
 * Sorts a link into video, audio, PDF or other by its file-name extension alone, through two fixed
 * sets built on first use.
 */
#include "rendering/MediaKind.h"

#include <QFileInfo>
#include <QSet>

namespace bw {

MediaKind mediaKind(const QUrl& url)
{
    static const QSet<QString> video{QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"),
        QStringLiteral("qt"), QStringLiteral("avi"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
        QStringLiteral("3gp"), QStringLiteral("3g2"), QStringLiteral("mkv"), QStringLiteral("webm"),
        QStringLiteral("ogv")};
    static const QSet<QString> audio{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
        QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("caf"),
        QStringLiteral("flac"), QStringLiteral("oga"), QStringLiteral("ogg"), QStringLiteral("opus")};
    // Only the URL's path is read, so a query or fragment does not hide the extension. The last
    // suffix counts, in lower case: "Clip.final.MOV" gives "mov", a video.
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (extension == u"pdf")
        return MediaKind::pdf;
    if (video.contains(extension))
        return MediaKind::video;
    if (audio.contains(extension))
        return MediaKind::audio;
    return MediaKind::other;
}

} // namespace bw
