#pragma once

#include "rendering/PdfPage.h"

#include <QFile>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace bw {

// The first page of a PDF file, read with Qt PDF in the media module through a descriptor checked
// to be a regular file: a link may name a FIFO or a device, which would hold the reader for good.
class PdfFirstPage final {
public:
    explicit PdfFirstPage(const QString& path);

    // In points; nothing when the file is no readable PDF with a page of positive size.
    std::optional<QSizeF> size() const { return m_size; }
    // A null image when there is no page.
    QImage render(QSize pixels);

private:
    QFile m_file;
    // Declared after the file, so closed before the descriptor it reads.
    std::unique_ptr<PdfPage> m_page;
    std::optional<QSizeF> m_size;
};

} // namespace bw
