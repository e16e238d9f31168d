#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

#include <optional>

namespace bw {

// A PDF's first page, opened by the media module.
class PdfPage {
public:
    virtual ~PdfPage() = default;
    // In points; nothing when the file is no readable PDF with a page of positive size.
    virtual std::optional<QSizeF> size() const = 0;
    // A null image when there is no page.
    virtual QImage render(QSize pixels) = 0;
};

} // namespace bw
