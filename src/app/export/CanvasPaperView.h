#pragma once

#include "app/export/PaperView.h"
#include "styling/StylingContext.h"

#include <memory>

namespace bw {

class DocumentEngine;
class TextCanvas;
class VideoStill;

// A document styled whole for paper and drawn by the editor's own canvas: comments and comment
// threads left out, media drawn as pictures, nothing dimmed and no background of its own.
class CanvasPaperView final : public PaperView {
public:
    // The context's stores and the videos outlive the view.
    CanvasPaperView(const QString& text, const MarkdownTheme& theme, const QUrl& document, qreal width,
        const StylingContext& context, VideoStill& videos);
    ~CanvasPaperView() override;

    // Views over the context's stores and the videos, which outlive the renderer.
    static PaperRenderer renderer(const StylingContext& context, VideoStill& videos);

    qreal height() const override;
    std::vector<Band> lines() const override;
    void paint(QPainter& painter, const QRectF& clip) const override;

private:
    void copyPlacements();

    std::unique_ptr<DocumentEngine> m_engine;
    std::unique_ptr<TextCanvas> m_canvas;
};

} // namespace bw
