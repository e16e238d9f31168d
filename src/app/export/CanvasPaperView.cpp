/*
 * Lays a document out for paper with the editor's engine and canvas, at a given width. The
 * constructor does all the styling and layout, in an order that matters: canvas settings, column
 * width, restyling, placements, then line layout. Afterwards height(), lines() and paint() only
 * read the result, so pages can be cut from the lines before one is painted.
 */
#include "app/export/CanvasPaperView.h"

#include "canvas/TableImageRoom.h"
#include "canvas/TextCanvas.h"
#include "engine/DocumentEngine.h"
#include "export/ExportImages.h"
#include "export/ExportStores.h"
#include "layout/TextLayout.h"
#include "styling/MarkdownStyler.h"

#include <QPainter>

namespace bw {

CanvasPaperView::CanvasPaperView(
    const QString& text, const MarkdownTheme& theme, const QUrl& document, qreal width, const StylingContext& context,
    VideoStill& videos)
{
    auto styler = std::make_shared<MarkdownStyler>(theme, context);
    styler->hidesComments = true;
    if (document.isValid())
        styler->documentURL = document;
    m_engine = std::make_unique<DocumentEngine>(text, false, styler, std::nullopt);
    TextLayout& layout = m_engine->layout();
    layout.setJoinsLigatures(false);
    m_canvas = std::make_unique<TextCanvas>(layout);
    m_canvas->theme = theme;
    // The paper is the background.
    m_canvas->theme.backgroundColor = Qt::transparent;
    m_canvas->isPrinting = true;
    m_canvas->showsLiveViews = false;
    m_canvas->pictures = &context.pictures;
    m_canvas->formulas = &context.math;
    m_canvas->stills = [stores = ExportStores{context.pictures, context.media, context.math, videos}](
                           const QUrl& url) mutable { return ExportImages::stillImage(stores, url); };
    m_canvas->updateMeasureInset(width);
    // The callback reads the canvas's placements when the layout asks for room, not now, so they
    // must be in the canvas before the final layout.
    layout.setLineRoom([canvas = m_canvas.get()](TextRange characters, qreal baselineFromTop) {
        return TableImageRoom::needed(canvas->mathPlacements, characters, baselineFromTop);
    });
    // Pictures, formulas and tables are fitted to the column, known only once the canvas is.
    styler->columnWidth = m_canvas->columnWidth();
    // The column width was set after the engine was built, so its earlier styling is dropped and
    // the text styled again at that width.
    m_engine->invalidate();
    m_engine->restyle();
    copyPlacements();
    layout.invalidateAll();
    layout.ensureLayout();
}

CanvasPaperView::~CanvasPaperView() = default;

PaperRenderer CanvasPaperView::renderer(const StylingContext& context, VideoStill& videos)
{
    // The context is copied into the renderer, while the videos are held by reference.
    return [context, &videos](const QString& text, const MarkdownTheme& theme, const QUrl& document, qreal width) {
        return std::make_unique<CanvasPaperView>(text, theme, document, width, context, videos);
    };
}

void CanvasPaperView::copyPlacements()
{
    m_canvas->takePlacements(m_engine->result());
}

qreal CanvasPaperView::height() const
{
    return m_canvas->documentHeight();
}

std::vector<PaperView::Band> CanvasPaperView::lines() const
{
    std::vector<Band> bands;
    // Fragments are measured from the text's origin, bands from the view's top: with an origin of
    // 20, a fragment from 10 to 28 becomes the band 30 to 48.
    const qreal top = m_canvas->textContainerOrigin().y();
    const QString& text = m_engine->string();
    m_engine->layout().enumerateLineFragments(TextRange{0, text.size()}, [&](const TextLayout::LineFragment& fragment) {
        // A blank line shows nothing that a page break could cut, and is not worth a page.
        const QStringView characters = QStringView(text).mid(fragment.characters.location, fragment.characters.length);
        if (!characters.trimmed().isEmpty())
            bands.push_back({top + fragment.rect.top(), top + fragment.rect.bottom()});
    });
    return bands;
}

void CanvasPaperView::paint(QPainter& painter, const QRectF& clip) const
{
    m_canvas->paint(painter, clip);
}

} // namespace bw
