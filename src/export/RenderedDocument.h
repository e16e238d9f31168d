#pragma once

#include "platform/SteadyClock.h"
#include "styling/StylingResult.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"

#include <QPointF>
#include <QRectF>
#include <QUrl>

#include <memory>
#include <optional>

class QPainter;

namespace bw {

class DocumentEngine;
class RenderingStores;
class TextCanvas;
class TextLayout;

// A document styled and laid out as the editor shows it, without a window: the styled text, its
// layout with the glyph substitutions, what the styling placed over the text, the column's insets
// and the height of the whole. It paints through the editor's own canvas, with no caret, page
// markers, writing prompt or dimming; media are drawn as stills and animated pictures by their
// first frame. On paper it draws no background of its own and hides comments.
class RenderedDocument {
public:
    struct Options {
        std::optional<QUrl> documentURL;
        qreal width = 0;
        bool paper = false;
        bool screenplay = false;
        // Lays out at first, and at each new width, only what is painted or asked; the rest
        // follows with layOutSlice(). Until then the height is an estimate.
        bool deferredLayout = false;
    };

    RenderedDocument(const QString& text, const MarkdownTheme& theme, const Options& options);
    ~RenderedDocument();
    RenderedDocument(const RenderedDocument&) = delete;
    RenderedDocument& operator=(const RenderedDocument&) = delete;

    const AttributedText& text() const;
    const StylingResult& result() const;
    const TextLayout& layout() const;
    const TextCanvas& canvas() const { return *m_canvas; }
    const MarkdownTheme& theme() const;

    qreal width() const { return m_options.width; }
    // The room above the text, the laid-out text and the room below, rounded up.
    qreal height() const { return m_height; }
    // The text container's top-left: the centred column's side inset and the room above it.
    QPointF textContainerInset() const;

    // Lays the text out at another width. The text is styled again only when its column width
    // changed and it holds something fitted to the column (pictures, formulas, tables); otherwise
    // only the layout follows. Answers whether the height or the drawing changed.
    bool setWidth(qreal width);
    // Lays out more of what a deferred layout left, for about the time given, what is visible
    // first; answers whether any is left. The height follows.
    bool layOutSlice(double milliseconds);
    // The clock those slices measure their time on; the steady clock unless a test gives its own.
    void setSliceClock(SteadyClock clock);
    // Lays out all that is left, for a drawing of the whole.
    void finishLayout();
    // Lays out the lines from the top down to bottom (document coordinates), for a drawing of the
    // document's first part; the height below stays an estimate.
    void layOutDownTo(qreal bottom);
    // The part of the document on screen (document coordinates), which slices lay out first.
    void setVisibleRect(const QRectF& rect);
    bool isFullyLaidOut() const;

    // Styles the text again with another theme (a new appearance).
    void restyle(const MarkdownTheme& theme);

    // Draws the part of the document inside clip (document coordinates, the painter's too).
    void paint(QPainter& painter, const QRectF& clip) const;

private:
    void copyPlacements();
    void sizeToFitContents();
    bool hasColumnFittedContent() const;

    Options m_options;
    std::unique_ptr<RenderingStores> m_stores;
    std::unique_ptr<DocumentEngine> m_engine;
    std::unique_ptr<TextCanvas> m_canvas;
    qreal m_height = 0;
};

} // namespace bw
