#pragma once

#include "app/export/PaperView.h"

#include <QString>
#include <QUrl>

#include <vector>

class QPrinter;

namespace bw {

// Markdown documents on paper, in the print type settings and the paper palette whatever the
// window shows, with footnote labels numbered. Qt does not paginate a tall drawing, so pages are
// cut here: only between lines, a line never split; a line taller than a page gets a page of its
// own and is cut off at its bottom.
namespace DocumentPrinting {

// The tops of the pages, the first at 0: one page at least.
std::vector<qreal> pageTops(const std::vector<PaperView::Band>& lines, qreal pageHeight);

// The width text is laid out at on the printer's paper: the printable width, or the paper less
// both margins when that is narrower.
qreal printableWidth(const QPrinter& printer);

// Paints the text on the printer under the job title: only the pages of the printer's chosen
// range, when it has one. False when painting could not begin, a page could not be added or the
// printer ended in an error.
bool paint(const QString& text, const QString& jobTitle, const QUrl& document, QPrinter& printer,
    const PaperRenderer& render);

} // namespace DocumentPrinting
} // namespace bw
