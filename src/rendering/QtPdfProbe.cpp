#include "rendering/QtPdfProbe.h"

#include <QPdfDocument>

namespace bw {

std::optional<QSizeF> QtPdfProbe::firstPageSize(const QString& path)
{
    QPdfDocument document(nullptr);
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return std::nullopt;
    const QSizeF size = document.pagePointSize(0);
    if (!(size.width() > 0) || !(size.height() > 0))
        return std::nullopt;
    return size;
}

} // namespace bw
