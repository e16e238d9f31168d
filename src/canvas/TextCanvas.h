#pragma once

#include "canvas/ColumnGeometry.h"
#include "canvas/PageMarker.h"
#include "rendering/CalloutBox.h"
#include "styling/ImagePlacement.h"
#include "styling/MathPlacement.h"
#include "styling/TableRule.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/TextCaret.h"
#include "text/TextRange.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace bw {

struct StylingResult;

class ImageStore;
class MathRenderer;
class TextLayout;

// The drawing state of one laid-out document and its geometry in a view: the centred column, the
// room above and below it, and what is drawn over the styled text. It needs no window: the editor
// paints it into its viewport, printing, thumbnails and previews onto any paint device.
// Coordinates are the document's, y down from the top of the room above the text.
//
// Every layer draws only the items whose lines meet the rectangle it is asked for: the placement
// arrays are sorted by location (as the styler leaves them), so a binary search over them and the
// line fragments of the rectangle's characters find those items before any glyph is measured.
class TextCanvas {
public:
    // What the editor draws over the text and never stores in it.
    struct Overlay {
        TextRange selection;
        QColor selectionColor = QColor(180, 213, 255);
        std::optional<TextCaret> caret;
        QColor caretColor = Qt::black;
        // The width of an ordinary caret; the one drawn is four times as wide.
        qreal caretWidth = 1;
        // Misspelled words, sorted and apart; held by the caller for the paint.
        const std::vector<TextRange>* spellingMarks = nullptr;
        // Sorted; painted behind the text in the theme's find colours.
        const std::vector<TextRange>* findMatches = nullptr;
        std::optional<TextRange> currentFindMatch;
    };

    // The first frame of a video, the cover of a sound file or the first page of a PDF, for views
    // without live views; nothing when there is none.
    using StillSource = std::function<std::optional<QImage>(const QUrl&)>;

    explicit TextCanvas(TextLayout& layout);

    TextLayout& layout() const { return *m_layout; }

    // The placements of a styling, as drawn over and behind its text.
    void takePlacements(const StylingResult& result);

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
    // Off on paper, which keeps its own colour.
    bool drawsBackground = true;
    bool showsLiveViews = true;
    // Typewriter mode's room above the text; the editor view switches it.
    bool isTypewriterScrolling = false;
    // Where pictures and formulas come from; without them none are drawn.
    ImageStore* pictures = nullptr;
    const MathRenderer* formulas = nullptr;
    // Asked once per URL for the life of the canvas.
    StillSource stills;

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

    // Where a picture is drawn; none when its range is not in the text.
    std::optional<QRectF> pictureRect(const ImagePlacement& placement) const;
    // Where a formula or table image is drawn: its bottom lies its descent below the baseline.
    std::optional<QRectF> formulaRect(const MathPlacement& placement) const;
    // The tick and number of a page marker, right of the column, or inside its right end when the
    // view is too narrow; none for a location not in the text.
    std::optional<QRectF> pageMarkerRect(const PageMarker& marker) const;
    // The caret of that width beside a picture that an empty selection touches, as tall as the
    // picture.
    std::optional<QRectF> pictureCaretRect(TextRange selection, qreal width) const;
    // The caret drawn for an ordinary caret of that width: four times as wide, and beside a picture
    // when it touches one.
    QRectF insertionPointRect(TextCaret caret, TextRange selection, qreal width) const;

    // How far above or below their lines the drawings over and behind the characters stand: the
    // padding of a container they are in, a picture or a formula taller than its line.
    qreal reach(TextRange characters) const;
    // How far a container's background stands beyond its lines.
    qreal containerReach() const;

    // The characters of the lines whose drawing may meet rect.
    TextRange drawnCharacters(const QRectF& rect) const;
    // Lays out every line that drawing rect reads, so that a view can hold its text in place while
    // estimated heights above it become real, before it paints.
    void layOutDrawnLines(const QRectF& rect) const;

    // The layers behind the text, then the text and the layers over it, for the part of the canvas
    // inside clip (canvas coordinates, the painter's too).
    void paint(QPainter& painter, const QRectF& clip, const Overlay& overlay) const;
    void paint(QPainter& painter, const QRectF& clip) const;

private:
    void drawFindMatches(QPainter& painter, TextRange characters, const Overlay& overlay) const;
    bool isDimmed(TextRange range) const;
    // How far above or below its lines anything in the text is drawn.
    qreal reach() const;
    // The characters of the lines whose drawing, reaching margin beyond them, may meet rect.
    TextRange drawnCharacters(const QRectF& rect, qreal margin) const;
    // layOutDrawnLines() for drawings reaching margin beyond their lines; answers the characters
    // drawn once the lines are laid out.
    TextRange layOutDrawnLines(const QRectF& rect, qreal margin) const;
    // The layers behind the text: background, callout boxes, code-block containers. The
    // characters are those drawnCharacters() gives for rect.
    void drawBackground(QPainter& painter, const QRectF& rect, TextRange characters) const;
    // The text and the layers over it: pictures, formulas, rules, page markers, the writing prompt
    // and the caret.
    void draw(QPainter& painter, const QRectF& rect, const Overlay& overlay, TextRange characters) const;
    // The characters of the lines that meet the band between top and bottom.
    TextRange charactersBetween(qreal top, qreal bottom) const;
    // Lays out the characters' lines and every line of the containers they meet.
    void layOutLinesOf(TextRange characters) const;
    void drawCallouts(QPainter& painter, TextRange characters) const;
    void drawCodeBlockContainers(QPainter& painter, TextRange characters) const;
    void drawImages(QPainter& painter, const QRectF& rect, TextRange characters) const;
    std::optional<QImage> imageFor(const ImagePlacement& placement) const;
    std::optional<QImage> stillFor(const QUrl& url) const;
    void drawFormulas(QPainter& painter, const QRectF& rect, TextRange characters) const;
    void drawRules(QPainter& painter, TextRange characters) const;
    void drawPageMarkers(QPainter& painter, const QRectF& rect, TextRange characters) const;
    void drawWritingPrompt(QPainter& painter) const;
    // The y of a rule on the line of the character: the line's middle, on a pixel's centre.
    qreal ruleY(qsizetype index) const;

    TextLayout* m_layout;
    // The face of the page markers' numbers, and their height.
    QFont m_markerFont;
    qreal m_markerHeight = 0;
    mutable QHash<QUrl, std::optional<QImage>> m_stills;
    ColumnGeometry::Input m_input;
    ColumnGeometry m_geometry;
    qreal m_reportedColumnWidth = 0;
};

} // namespace bw
