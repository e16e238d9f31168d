/*
 * Keeps a PDF document open beside its first page's size, which stays empty when the constructor
 * cannot get a usable one.
 */
#pragma once

#include "rendering/PdfPage.h"

#include <QPdfDocument>
#include <QString>

namespace bw {

class QtPdfPage final : public PdfPage {
public:
    explicit QtPdfPage(const QString& path);

    std::optional<QSizeF> size() const override { return m_size; }
    QImage render(QSize pixels) override;

private:
    QPdfDocument m_document{nullptr};
    std::optional<QSizeF> m_size;
};

} // namespace bw
