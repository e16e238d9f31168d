/*
 * Opens the file, passes its descriptor path to the media module and keeps the page with its size,
 * read once.
 */
#include "rendering/PdfFirstPage.h"

#include "platform/RegularFile.h"
#include "rendering/MediaDecoders.h"
#include "rendering/MediaModule.h"

namespace bw {

PdfFirstPage::PdfFirstPage(const QString& path)
    : m_file(path)
{
    if (!RegularFile::open(m_file))
        return;
    if (MediaDecoders* decoders = MediaModule::decoders())
        m_page = decoders->firstPdfPage(RegularFile::descriptorPath(m_file));
    if (m_page)
        m_size = m_page->size();
}

QImage PdfFirstPage::render(QSize pixels)
{
    // A size is set only when there is a page, so this test also guards the pointer.
    return m_size ? m_page->render(pixels) : QImage();
}

} // namespace bw
