/*
 * Prints a Markdown document by laying it out once as a single tall view and painting one slice of
 * it per page. paint() numbers the footnotes, renders the view at printableWidth(), cuts it with
 * pageTops() and walks the chosen pages, shifting the view so that the page's top lands at zero.
 * Distances are in points until the painter's scale turns them into printer dots.
 */
#include "app/export/DocumentPrinting.h"

#include "document/Footnotes.h"
#include "document/markdown/CodeRangeCollector.h"
#include "export/PrintedPages.h"
#include "settings/TypeKeys.h"
#include "styling/theme/ColorTheme.h"
#include "styling/theme/MarkdownTheme.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace bw {
namespace {

constexpr qreal edge = 0.5;

} // namespace

std::vector<qreal> DocumentPrinting::pageTops(const std::vector<PaperView::Band>& lines, qreal pageHeight)
{
    std::vector<qreal> tops{0};
    for (const PaperView::Band& line : lines) {
        // With a page height of 100 and lines at 0–40, 40–80 and 80–120, the third line would end
        // at 120, so the tops are 0 and 80. The second test keeps a line that already starts its
        // page, but is taller than it, from adding the same top again.
        if (line.bottom - tops.back() > pageHeight && line.top > tops.back())
            tops.push_back(line.top);
    }
    return tops;
}

qreal DocumentPrinting::printableWidth(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    return std::min(layout.paintRect(QPageLayout::Point).width(),
        layout.fullRect(QPageLayout::Point).width() - margins.left() - margins.right());
}

bool DocumentPrinting::paint(
    const QString& text, const QString& jobTitle, const QUrl& document, QPrinter& printer, const PaperRenderer& render)
{
    printer.setDocName(jobTitle);
    const MarkdownTheme theme = MarkdownTheme::make(TypeSettings::stored(TypeKeys::printing()), ColorTheme::paper());
    const QString numbered
        = MarkdownExtensions::numberingFootnoteLabels(text, CodeRangeCollector::codeRanges(text));
    const qreal width = printableWidth(printer);
    const std::unique_ptr<PaperView> view = render(numbered, theme, document, width);
    const qreal pageHeight = printer.pageLayout().paintRect(QPageLayout::Point).height();
    std::vector<qreal> tops = pageTops(view->lines(), pageHeight);
    const std::vector<int> chosen = PrintedPages::chosen(printer, int(tops.size()));
    // No page to print counts as success, and the printer is never started.
    if (chosen.empty())
        return true;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The view is in points; the printer counts in its own dots.
    const qreal scale = printer.resolution() / 72.0;
    for (const int index : chosen) {
        // Beginning to paint opens the first page, so new ones are added only between pages.
        if (index != chosen.front() && !printer.newPage())
            return false;
        const size_t page = size_t(index);
        const qreal top = tops[page];
        // A page ends where the next begins: tops 0 and 80 at height 100 clip the first page to
        // 80.
        const qreal bottom = page + 1 < tops.size() ? std::min(tops[page + 1], top + pageHeight) : top + pageHeight;
        const QRectF clip(0, top, width, bottom - top);
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -top);
        painter.setClipRect(clip);
        // The lines just above and below touch the page's edges: asked for this page's lines
        // alone, the view leaves them out, so that no line stands on two pages.
        view->paint(painter, clip.adjusted(0, edge, 0, -edge));
        painter.restore();
    }
    return painter.end() && printer.printerState() != QPrinter::Error;
}

} // namespace bw
