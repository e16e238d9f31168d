#pragma once

#include "canvas/ColumnGeometry.h"
#include "canvas/PageMarker.h"
#include "platform/TextCaret.h"
#include "platform/TextRange.h"
#include "rendering/CalloutBox.h"
#include "styling/ImagePlacement.h"
#include "styling/MarkdownTheme.h"
#include "styling/MathPlacement.h"
#include "styling/TableRule.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace bw {

class TextLayout;

// The drawing state of one laid-out document and its geometry in a view: the centred column, the
// room above and below it, and what is drawn over the styled text. It needs no window: the editor
// paints it into its viewport, printing, thumbnails and previews onto any paint device.
// Coordinates are the document's, y down from the top of the room above the text.
class TextCanvas {
public:
    // What the editor draws over the text and never stores in it.
    struct Overlay {
        TextRange selection;
        QColor selectionColor = QColor(180, 213, 255);
        std::optional<TextCaret> caret;
        QColor caretColor = Qt::black;
        qreal caretWidth = 1;
        // Sorted; painted behind the text in the theme's find colours.
        const std::vector<TextRange>* findMatches = nullptr;
        std::optional<TextRange> currentFindMatch;
    };

    explicit TextCanvas(TextLayout& layout);

    TextLayout& layout() const { return *m_layout; }

    MarkdownTheme theme;
    std::vector<TextRange> checkboxHitRanges;
    std::vector<TextRange> thematicBreakRanges;
    std::vector<PageMarker> pageMarkers;
    std::vector<TextRange> codeBlockRanges;
    std::vector<CalloutBox> calloutBoxes;
    std::vector<TableRule> tableRules;
    std::vector<ImagePlacement> imagePlacements;
    std::vector<MathPlacement> mathPlacements;
    std::optional<TextRange> focusRange;
    QString writingPrompt;
    bool isPrinting = false;
    bool showsLiveViews = true;
    // Typewriter mode's room above the text; the editor view switches it.
    bool isTypewriterScrolling = false;

    // Centres the column in a view of that width and sets the room for that visible height (0 when
    // nothing scrolls the canvas). Answers whether the column width moved by more than 0.5 pt since
    // it was last reported, and reports it.
    bool updateMeasureInset(qreal viewWidth, qreal visibleHeight = 0);
    const ColumnGeometry& geometry() const { return m_geometry; }
    // The room above the text the given mode would have at the last measured size.
    qreal topRoom(bool typewriter) const;
    qreal topRoom() const { return m_geometry.topRoom; }
    qreal bottomRoom() const { return m_geometry.bottomRoom; }
    // The text container's top-left.
    QPointF textContainerOrigin() const;
    // The width available to text: the container less its line padding at both sides.
    qreal columnWidth() const;
    // The room above, the text (estimated where not laid out yet) and the room below.
    qreal documentHeight() const;
    qreal viewWidth() const { return m_input.viewWidth; }

    // Caret and line geometry in canvas coordinates.
    QRectF caretRect(TextCaret caret, qreal width = 1) const;
    // The rectangle of the line holding the character at index (clamped to the text; the end gives
    // the last line).
    QRectF lineRect(qsizetype index) const;

    bool isPromptVisible() const;

    // Paints the part of the canvas inside clip (canvas coordinates, the painter's too).
    void paint(QPainter& painter, const QRectF& clip, const Overlay& overlay) const;
    void paint(QPainter& painter, const QRectF& clip) const;

private:
    void paintFindMatches(QPainter& painter, const QRectF& clip, const Overlay& overlay) const;

    TextLayout* m_layout;
    ColumnGeometry::Input m_input;
    ColumnGeometry m_geometry;
    qreal m_reportedColumnWidth = 0;
};

} // namespace bw
