/*
 * Opens the PDF in the constructor and renders its first page later, giving a null image when no
 * positive size was found.
 */
#include "media/QtPdfPage.h"

namespace bw {

QtPdfPage::QtPdfPage(const QString& path)
{
    if (m_document.load(path) != QPdfDocument::Error::None || m_document.pageCount() < 1)
        return;
    const QSizeF size = m_document.pagePointSize(0);
    if (size.width() > 0 && size.height() > 0)
        m_size = size;
}

QImage QtPdfPage::render(QSize pixels)
{
    return m_size ? m_document.render(0, pixels) : QImage();
}

} // namespace bw
