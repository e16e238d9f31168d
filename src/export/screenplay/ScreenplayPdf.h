#pragma once

#include <QPageSize>
#include <QString>

namespace bw {

// A screenplay as a PDF on the standard typed page, one point to the unit, fonts embedded.
namespace ScreenplayPdf {

// Writes the PDF at path through a temporary file beside it, so that a failure leaves whatever
// stood there. Throws FileError when the PDF cannot be drawn or written.
void write(const QString& text, const QString& jobTitle, const QPageSize& pageSize, const QString& path);

} // namespace ScreenplayPdf
} // namespace bw
