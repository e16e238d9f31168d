/*
 * Opens the PDF just long enough to read its first page's size.
 */
#include "rendering/QtPdfProbe.h"

#include "rendering/PdfFirstPage.h"

namespace bw {

std::optional<QSizeF> QtPdfProbe::firstPageSize(const QString& path)
{
    return PdfFirstPage(path).size();
}

} // namespace bw
