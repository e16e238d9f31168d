/*
 * Draws the whole PDF in memory and only then hands the finished bytes to be written, so a drawing
 * that fails throws before anything reaches the disk.
 */
#include "export/screenplay/ScreenplayPdf.h"

#include "export/screenplay/ScreenplayPrinting.h"
#include "platform/FileError.h"
#include "platform/FileWrapper.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>

namespace bw::ScreenplayPdf {

namespace {

QByteArray drawn(const QString& text, const QString& jobTitle, const QPageSize& pageSize, const QString& path)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots to the inch a device unit is a point, so the scale of dpi / 72 set by
    // ScreenplayPrinting::paint comes to 1.
    writer.setResolution(72);
    writer.setTitle(jobTitle);
    writer.setCreator(QStringLiteral("Brellonwick"));
    writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    if (!ScreenplayPrinting::paint(text, writer))
        throw FileError(FileError::Code::fileWriteUnknown, QStringLiteral("Cannot draw the PDF: ") + path);
    // The PDF is complete here because paint has already ended its painter, which writes the
    // closing part.
    return buffer.data();
}

} // namespace

void write(const QString& text, const QString& jobTitle, const QPageSize& pageSize, const QString& path)
{
    // Writing a file in place of a folder would take the folder and all it holds.
    if (QFileInfo(path).isDir())
        throw FileError(FileError::Code::fileWriteInvalidFileName, QStringLiteral("A folder stands at ") + path);
    FileWrapper::regularFile(drawn(text, jobTitle, pageSize, path)).write(path);
}

} // namespace bw::ScreenplayPdf
