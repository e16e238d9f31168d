#include "rendering/PdfFirstPage.h"

#include "platform/RegularFile.h"

namespace bw {

PdfFirstPage::PdfFirstPage(const QString& path)
    : m_file(path)
{
    if (!RegularFile::open(m_file)
        || m_document.load(RegularFile::descriptorPath(m_file)) != QPdfDocument::Error::None
        || m_document.pageCount() < 1)
        return;
    const QSizeF size = m_document.pagePointSize(0);
    if (size.width() > 0 && size.height() > 0)
        m_size = size;
}

QImage PdfFirstPage::render(QSize pixels)
{
    return m_size ? m_document.render(0, pixels) : QImage();
}

} // namespace bw
