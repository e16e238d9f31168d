#pragma once

#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace bw {

struct MarkdownTheme;

// A Markdown document laid out for paper at one width, in points from its top: how tall it is,
// where its lines stand (a page may break only between them) and how it paints.
class PaperView {
public:
    // The top and bottom of one line, a picture's line included.
    struct Band {
        qreal top = 0;
        qreal bottom = 0;
    };

    virtual ~PaperView() = default;

    virtual qreal height() const = 0;
    // Top to bottom.
    virtual std::vector<Band> lines() const = 0;
    // Paints what lies inside clip, in the view's coordinates, with no background of its own.
    virtual void paint(QPainter& painter, const QRectF& clip) const = 0;
};

// Lays a text out for paper: the text, the print theme, the document (for relative pictures) and
// the width.
using PaperRenderer = std::function<std::unique_ptr<PaperView>(
    const QString& text, const MarkdownTheme& theme, const QUrl& document, qreal width)>;

} // namespace bw
