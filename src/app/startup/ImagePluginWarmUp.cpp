#include "app/startup/ImagePluginWarmUp.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace bw::ImagePluginWarmUp {

void load()
{
    QByteArray png;
    QBuffer writing(&png);
    writing.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_ARGB32).save(&writing, "PNG");

    // Named by its format, then found by its content, which asks each plugin in turn.
    for (const QByteArray& format : {QByteArray("png"), QByteArray()}) {
        QBuffer reading(&png);
        reading.open(QIODevice::ReadOnly);
        QImageReader(&reading, format).read();
    }
}

} // namespace bw::ImagePluginWarmUp
