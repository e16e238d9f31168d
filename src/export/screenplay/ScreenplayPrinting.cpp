#include "export/screenplay/ScreenplayPrinting.h"

#include "document/screenplay/Screenplay.h"
#include "export/PrintedPages.h"
#include "export/screenplay/ScreenplayPagesPainter.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace bw::ScreenplayPrinting {

namespace {

constexpr int fewestLines = 10;
// The top and bottom margins of a typed page, an inch each.
constexpr qreal verticalMargins = 144;

} // namespace

int linesPerPage(qreal paperHeight)
{
    const int fitting = int(std::floor((paperHeight - verticalMargins) / ScreenplayPagesPainter::rowHeight)) + 1;
    return std::max(fitting, fewestLines);
}

ScreenplayPages pages(const QString& text, qreal paperHeight)
{
    ScreenplayPages::Layout layout;
    layout.linesPerPage = linesPerPage(paperHeight);
    return ScreenplayPages(Screenplay::parse(text), text, layout);
}

bool paint(const QString& text, QPagedPaintDevice& device)
{
    QPageLayout fullPage = device.pageLayout();
    fullPage.setMode(QPageLayout::FullPageMode);
    fullPage.setMargins(QMarginsF());
    device.setPageLayout(fullPage);
    // A device that kept margins puts the painter's origin at them; the inset takes them off again.
    const QPageLayout layout = device.pageLayout();
    const QPointF inset = layout.paintRectPoints().topLeft();
    const QSizeF paper = layout.fullRectPoints().size();

    const ScreenplayPages laidOut = pages(text, paper.height());
    const ScreenplayPagesPainter pagesPainter(laidOut.pages);
    const std::vector<int> chosen = PrintedPages::chosen(device, int(laidOut.pages.size()));
    // An empty screenplay still gives its one blank sheet; a range past the last page gives none.
    if (chosen.empty() && !laidOut.pages.empty())
        return true;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    for (const int k : chosen) {
        if (k != chosen.front() && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.setClipRect(QRectF(-inset, paper));
        pagesPainter.paint(painter, laidOut.pages[size_t(k)], inset);
    }
    return painter.end();
}

} // namespace bw::ScreenplayPrinting
