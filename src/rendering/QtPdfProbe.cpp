#include "rendering/QtPdfProbe.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QPdfDocument>

namespace bw {

std::optional<QSizeF> QtPdfProbe::firstPageSize(const QString& path)
{
    // A link may name a FIFO or a device, which would hold this worker for good.
    QFile file(path);
    if (!RegularFile::open(file))
        return std::nullopt;
    QPdfDocument document(nullptr);
    if (document.load(RegularFile::descriptorPath(file)) != QPdfDocument::Error::None || document.pageCount() < 1)
        return std::nullopt;
    const QSizeF size = document.pagePointSize(0);
    if (!(size.width() > 0) || !(size.height() > 0))
        return std::nullopt;
    return size;
}

} // namespace bw
