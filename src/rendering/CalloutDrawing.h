#pragma once

#include "document/CalloutTint.h"
#include "rendering/CalloutBox.h"
#include "text/TextRange.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace bw {

class TextLayout;

// Paints callout boxes and quote bars behind laid-out text, and says where a callout's fold arrow
// is clicked (the click's edit is MarkdownExtensions::toggleFold). Geometry comes from the text's
// layout; origin is where the layout's column starts in the painter's coordinates.
namespace CalloutDrawing {

// Whether a box's range lies outside the focus, so it is drawn faded.
using DimTest = std::function<bool(TextRange range)>;

QColor colour(MarkdownExtensions::CalloutTint tint, bool dark);

// The box's frame, or none when its characters have no laid-out lines.
std::optional<QRectF> rect(const CalloutBox& box, const TextLayout& layout, QPointF origin);

// Where a callout's fold arrow is drawn and clicked: at the right end of its first line.
std::optional<QRectF> arrowArea(const CalloutBox& box, const TextLayout& layout, QPointF origin);

struct DrawOptions {
    DimTest dimmed;
    qreal dimOpacity = 1;
    // Fold arrows on callouts: on screen, not in print.
    bool arrows = true;
    // Tints in their dark-appearance variant.
    bool dark = false;
};

void draw(QPainter& painter, const std::vector<CalloutBox>& boxes, const TextLayout& layout, QPointF origin,
    const DrawOptions& options);

} // namespace CalloutDrawing
} // namespace bw
