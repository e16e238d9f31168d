/*
 * Declares the PDF probe that opens the file anew per call.
 */
#pragma once

#include "rendering/PdfProbe.h"

namespace bw {

class QtPdfProbe final : public PdfProbe {
public:
    std::optional<QSizeF> firstPageSize(const QString& path) override;
};

} // namespace bw
