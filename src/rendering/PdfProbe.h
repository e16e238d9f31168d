#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

namespace bw {

// The size of a PDF's first page in points. Called off the GUI thread.
class PdfProbe {
public:
    virtual ~PdfProbe() = default;
    virtual std::optional<QSizeF> firstPageSize(const QString& path) = 0;
};

} // namespace bw
