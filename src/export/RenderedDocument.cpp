/*
 * Styles, lays out and paints a document without an editor around it. The engine holds the styled
 * text and its layout, the canvas paints that layout, and both draw on the same stores for
 * pictures and formulas. m_height holds the canvas's height rounded up and is refreshed by each
 * method that lays out lines. A new width or theme has to pass through in order: the canvas's
 * measure, the styler's column width, the styling, copyPlacements, then sizeToFitContents.
 */
#include "export/RenderedDocument.h"

#include "canvas/TableImageRoom.h"
#include "canvas/TextCanvas.h"
#include "engine/DocumentEngine.h"
#include "export/ExportImages.h"
#include "export/RenderingStores.h"
#include "layout/TextLayout.h"
#include "rendering/ImageStore.h"
#include "styling/MarkdownStyler.h"

#include <QPainter>

#include <cmath>

namespace bw {

namespace {

// Gives nothing both when there is no still for the address and when Qt cannot decode its data.
std::optional<QImage> decodedStill(RenderingStores& stores, const QUrl& url)
{
    ExportStores exportStores = stores.exportStores();
    const auto still = ExportImages::still(exportStores, url);
    if (!still)
        return std::nullopt;
    QImage image = QImage::fromData(still->data);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The width the canvas will give the text, before there is a canvas.
qreal columnWidth(const MarkdownTheme& theme, const RenderedDocument::Options& options)
{
    ColumnGeometry::Input input;
    input.viewWidth = options.width;
    input.contentWidth = theme.contentWidth();
    input.minimumHorizontalPadding = theme.minimumHorizontalPadding;
    input.verticalPadding = theme.verticalPadding;
    input.isPrinting = options.paper;
    const qreal container = ColumnGeometry::compute(input).containerWidth(options.width);
    // The layout keeps its padding free at both sides of a line. A container narrower than that
    // would go negative: with a padding of 5, a width of 8 gives -2, raised to 0.
    return std::max<qreal>(container - 2 * TextLayout::defaultLineFragmentPadding, 0);
}

} // namespace

RenderedDocument::RenderedDocument(const QString& text, const MarkdownTheme& theme, const Options& options)
    : m_options(options)
    , m_stores(std::make_unique<RenderingStores>())
{
    auto styler = std::make_shared<MarkdownStyler>(theme, m_stores->context());
    styler->hidesComments = options.paper;
    styler->documentURL = options.documentURL;
    // Pictures and media are read only from inside the document's folder (a TextBundle itself), as
    // an export reads them: a rendering leaves the editor (a thumbnail kept in a bundle or by the
    // file manager, a preview), and a document received from someone else must not draw the
    // writer's private files into it.
    styler->fileScope = FolderScope(ImageStore::documentFolder(options.documentURL).value_or(QString()));
    // The column is measured before styling, so that pictures and tables are fitted to it.
    styler->columnWidth = columnWidth(theme, options);
    // The styler's settings have to be complete by now: nothing later in the constructor asks for
    // a new styling, and copyPlacements takes the engine's result as it is.
    m_engine = std::make_unique<DocumentEngine>(text, options.screenplay, styler, std::nullopt);
    m_canvas = std::make_unique<TextCanvas>(m_engine->layout());
    m_canvas->theme = theme;
    m_canvas->isPrinting = options.paper;
    m_canvas->drawsBackground = !options.paper;
    m_canvas->showsLiveViews = false;
    m_canvas->pictures = &m_stores->styling.pictures;
    m_canvas->formulas = &m_stores->styling.math;
    // This callback and the line room's hold bare pointers to objects owned here, so neither may
    // be called once this document is gone.
    m_canvas->stills = [stores = m_stores.get()](const QUrl& url) { return decodedStill(*stores, url); };
    TextLayout& layout = m_engine->layout();
    layout.setDefaultFont(theme.bodyFont);
    // Reads the canvas's placements at the time a line asks for its room, not those of now, so
    // they have to be copied before lines are laid out.
    layout.setLineRoom([canvas = m_canvas.get()](TextRange characters, qreal baselineFromTop) {
        return TableImageRoom::needed(canvas->mathPlacements, characters, baselineFromTop);
    });
    m_canvas->updateMeasureInset(options.width);
    copyPlacements();
    sizeToFitContents();
}

RenderedDocument::~RenderedDocument() = default;

const AttributedText& RenderedDocument::text() const
{
    return m_engine->text();
}

const StylingResult& RenderedDocument::result() const
{
    return m_engine->result();
}

const TextLayout& RenderedDocument::layout() const
{
    return m_canvas->layout();
}

const MarkdownTheme& RenderedDocument::theme() const
{
    return m_canvas->theme;
}

QPointF RenderedDocument::textContainerInset() const
{
    return m_canvas->textContainerOrigin();
}

// Has to follow every new styling result; otherwise the canvas would go on with the placements of
// the one before.
void RenderedDocument::copyPlacements()
{
    m_canvas->takePlacements(m_engine->result());
    // Lines holding table images take their room from the placements just copied.
    m_canvas->layout().invalidateAll();
}

void RenderedDocument::sizeToFitContents()
{
    // With deferredLayout the full layout is not forced, so the height set here can still change
    // as layOutSlice, layOutDownTo or finishLayout go on.
    if (!m_options.deferredLayout)
        m_canvas->layout().ensureLayout();
    m_height = std::ceil(m_canvas->documentHeight());
}

bool RenderedDocument::layOutSlice(double milliseconds)
{
    // Callers have to read the height again after each slice, as it is renewed below.
    const bool more = m_canvas->layout().layOutSlice(milliseconds);
    m_height = std::ceil(m_canvas->documentHeight());
    return more;
}

void RenderedDocument::setSliceClock(SteadyClock clock)
{
    m_canvas->layout().setSliceClock(std::move(clock));
}

void RenderedDocument::finishLayout()
{
    // Lays out everything that is left, whatever deferredLayout says.
    m_canvas->layout().ensureLayout();
    m_height = std::ceil(m_canvas->documentHeight());
}

void RenderedDocument::layOutDownTo(qreal bottom)
{
    m_canvas->layOutDrawnLines(QRectF(0, 0, m_options.width, bottom));
    m_height = std::ceil(m_canvas->documentHeight());
}

void RenderedDocument::setVisibleRect(const QRectF& rect)
{
    // The layout counts from the text container's corner, the caller from the document's: with an
    // inset of (20, 30), a rectangle at (20, 100) becomes (0, 70).
    m_canvas->layout().setVisibleRect(rect.translated(-textContainerInset()));
}

bool RenderedDocument::isFullyLaidOut() const
{
    return m_canvas->layout().isFullyLaidOut();
}

bool RenderedDocument::hasColumnFittedContent() const
{
    // Pictures, formulas and table rules are fitted to the column when styled; text without them
    // only needs its lines broken anew.
    const StylingResult& result = m_engine->result();
    return !result.images.empty() || !result.math.empty() || !result.tableRules.empty();
}

bool RenderedDocument::setWidth(qreal width)
{
    if (width == m_options.width)
        return false;
    m_options.width = width;
    const qreal heightBefore = m_height;
    const bool columnMoved = m_canvas->updateMeasureInset(width);
    if (columnMoved) {
        // Set before refitToColumn, which would otherwise fit to the old column. When the column
        // has not moved, the styling stays as it is.
        m_engine->styler().columnWidth = m_canvas->columnWidth();
        if (hasColumnFittedContent()) {
            m_engine->refitToColumn();
            copyPlacements();
        }
    }
    // Runs even if the column stayed, so that the height compared below is up to date.
    sizeToFitContents();
    return columnMoved || m_height != heightBefore;
}

void RenderedDocument::restyle(const MarkdownTheme& theme)
{
    m_engine->styler().theme = theme;
    m_canvas->theme = theme;
    m_canvas->layout().setDefaultFont(theme.bodyFont);
    // The measure depends on the theme's content width and padding, so the canvas gets the theme
    // first; the styler's column is then read back from the canvas, before the engine styles
    // again.
    m_canvas->updateMeasureInset(m_options.width);
    m_engine->styler().columnWidth = m_canvas->columnWidth();
    m_engine->restyle();
    copyPlacements();
    sizeToFitContents();
}

void RenderedDocument::paint(QPainter& painter, const QRectF& clip) const
{
    m_canvas->paint(painter, clip);
}

} // namespace bw
