#include "editor/media/PdfLiveView.h"

#include <QPdfDocument>
#include <QTimer>

namespace bw {

namespace {

constexpr int pageBreakSpacing = 12;

} // namespace

PdfLiveView::PdfLiveView(QWidget* parent)
    : QPdfView(parent)
    , m_document(new QPdfDocument(this))
{
    setPageMode(PageMode::MultiPage);
    setZoomMode(ZoomMode::FitToWidth);
    setPageSpacing(pageBreakSpacing);
    setDocumentMargins({});
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

PdfLiveView::~PdfLiveView()
{
    // The document closes as it goes and tells the view, which must still be whole to hear it.
    setDocument(nullptr);
    delete m_document;
}

void PdfLiveView::openLater(const QString& path, std::function<void()> failed)
{
    QTimer::singleShot(0, this, [this, path, failed = std::move(failed)] { open(path, failed); });
}

void PdfLiveView::open(const QString& path, const std::function<void()>& failed)
{
    if (m_document->load(path) != QPdfDocument::Error::None) {
        if (failed)
            failed();
        return;
    }
    // A bar shown only as needed flips for ever on a page about as tall as the view is wide: it
    // narrows the page until it is not needed, and the wider page needs it again. A single page
    // is as tall as its placement and scrolls with the wheel alone.
    setVerticalScrollBarPolicy(m_document->pageCount() > 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setDocument(m_document);
}

} // namespace bw
