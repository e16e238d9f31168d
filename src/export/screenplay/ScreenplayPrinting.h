#pragma once

#include "export/screenplay/ScreenplayPages.h"

#include <QString>

class QPagedPaintDevice;

namespace bw {

// Screenplays on paper: printers and PDF draw the same pages the same way.
namespace ScreenplayPrinting {

// Lines a page holds on paper of that height in points, 10 at least: 55 on US Letter, 59 on A4.
int linesPerPage(qreal paperHeight);

ScreenplayPages pages(const QString& text, qreal paperHeight);

// Paints the screenplay on the device (a printer, a PDF writer), one sheet per page, at least one,
// from the paper's corner: the device is set to full page with no margins and nothing is scaled
// to fit. Only the pages of the device's chosen range are painted, when it has one. False when
// painting could not begin, a sheet could not be added or the device failed.
bool paint(const QString& text, QPagedPaintDevice& device);

} // namespace ScreenplayPrinting
} // namespace bw
