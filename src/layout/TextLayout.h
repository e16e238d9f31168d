#pragma once

#include "layout/LayoutCache.h"
#include "layout/ParagraphHeights.h"
#include "platform/SteadyClock.h"
#include "text/AttributedText.h"
#include "text/GlyphSubstitutions.h"
#include "text/TextChangeReader.h"
#include "text/TextRange.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QTextLayout>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace bw {

// Lays out an AttributedText in a column of a given width, one QTextLayout per paragraph, with the
// paragraph-style rules the styler writes for: fixed, minimum and maximum line heights, line and
// paragraph spacing, head, first-line and tail indents, kerns, baseline offsets, and hidden
// hairline markup that takes no room. Geometry is in container coordinates (points, y down, the
// column's top-left at 0,0); callers add their own origin.
//
// The layout follows the text through its own TextChangeReader: after an edit or a restyle only
// the paragraphs whose characters or attributes changed are laid out again, and only when they
// are needed. Paragraphs not laid out yet stand in at an estimated height (their last height, or
// one from their length); painting and queries lay out what they touch, and layOutSlice() the rest
// in idle time.
class TextLayout {
public:
    // One line of a paragraph. rect spans the column's width and holds the paragraph spacing above
    // the first line and below the last; usedRect covers the glyphs with the padding around them,
    // the line height and the line spacing.
    struct LineFragment {
        QRectF rect;
        QRectF usedRect;
        // The baseline's y.
        qreal baseline = 0;
        // The line's characters; the paragraph's last line holds its terminator.
        TextRange characters;
    };

    // Extra room a line needs above its baseline, asked with the line's characters and the
    // distance from the line's top to its baseline; 0 for none.
    using LineRoom = std::function<qreal(TextRange characters, qreal baselineFromTop)>;

    struct PaintOptions {
        TextRange selection;
        QColor selectionColor = QColor(180, 213, 255);
        std::optional<qsizetype> caret;
        QColor caretColor = Qt::black;
        qreal caretWidth = 1;
        // Screenplay tints outside the focus range are drawn with their alpha times dimOpacity.
        std::optional<TextRange> focusRange;
        qreal dimOpacity = 1;
        // Misspelled words, sorted and apart: underlined with a dotted red line. Held by the
        // caller for the paint.
        const std::vector<TextRange>* spellingMarks = nullptr;
    };

    static constexpr qreal defaultLineFragmentPadding = 5;
    // How many paragraphs keep their shaped QTextLayout between queries: those used last.
    static constexpr size_t cachedLayouts = 512;

    explicit TextLayout(const AttributedText* text);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const AttributedText* text() const { return m_text; }

    void setContainerWidth(qreal width);
    qreal containerWidth() const { return m_containerWidth; }
    // Room between the column's edges (and indents) and the glyphs, on both sides of every line.
    void setLineFragmentPadding(qreal padding);
    qreal lineFragmentPadding() const { return m_padding; }
    // The font of characters that have none.
    void setDefaultFont(const QFont& font);
    QFont defaultFont() const { return m_defaultFont; }
    // The caller's map, which it keeps alive and current with the text (nullptr for none). It is
    // read when a paragraph is laid out, so after changing it the caller invalidates where it
    // changed. A substitution is drawn only when the character's font has a glyph for it.
    void setGlyphSubstitutions(const GlyphSubstitutions* substitutions);
    // Off for paper: a PDF's text layer has no letters for a ligature's glyph, so "fi" would be
    // found, copied and read aloud as nothing. Kerning and every advance stay as they are.
    void setJoinsLigatures(bool joins);
    void setLineRoom(LineRoom room);

    // Lays the paragraphs touching the range out again (for changes the text does not record).
    void invalidate(TextRange range);
    void invalidateAll();
    // Lays out every paragraph not laid out yet.
    void ensureLayout() const;
    // Lays out paragraphs not laid out yet for about the given time, from the top of the visible
    // rectangle down and then from the start; answers whether any are left.
    bool layOutSlice(double milliseconds);
    // The clock slices measure their time on; the steady clock unless a test gives its own.
    void setSliceClock(SteadyClock clock) { m_sliceClock = std::move(clock); }
    void setVisibleRect(const QRectF& rect) { m_visibleRect = rect; }
    bool isFullyLaidOut() const;
    size_t paragraphCount() const;
    size_t laidOutParagraphCount() const;

    // The column's height with the paragraphs not laid out yet at their estimated heights.
    qreal estimatedHeight() const;
    // The column's height with every paragraph laid out.
    qreal height() const;
    // The union of the used rectangles of every line, with every paragraph laid out.
    QRectF usedRect() const;

    // The line holding the character; an index at the end gives the last line.
    LineFragment lineFragment(qsizetype index) const;
    // Each line the range touches, in order (the line of its location when it is empty).
    void enumerateLineFragments(TextRange range, const std::function<void(const LineFragment&)>& visit) const;
    // Where the character's glyph stands: x from the line fragment's left edge, y the baseline
    // from the fragment's top.
    QPointF glyphLocation(qsizetype index) const;
    // The rectangle of the character's glyph: its advance wide and as high as its line's used
    // rectangle.
    QRectF glyphRect(qsizetype index) const;
    // The rectangles a selection of the range covers: one per line, or one per stretch of glyphs
    // where right-to-left text puts the range's characters apart.
    std::vector<QRectF> selectionRects(TextRange range) const;
    // The union of selectionRects.
    QRectF boundingRect(TextRange range) const;
    // The character whose glyph is under the point, or nearest to it.
    qsizetype characterIndexAt(QPointF point) const;
    // The caret position nearest to the point.
    qsizetype caretPositionAt(QPointF point) const;
    QRectF caretRect(qsizetype position, qreal width = 1) const;

    // An input method's uncommitted text shown before the character at position, in the formats
    // given (relative to it). It takes room on its line but no text positions: every query and the
    // painting keep answering in positions of the text.
    void setPreedit(qsizetype position, const QString& text, const QList<QTextLayout::FormatRange>& formats);
    void clearPreedit();
    // The caret inside the preedit, cursor units into it.
    QRectF preeditCursorRect(int cursor, qreal width = 1) const;

    // Paints the lines meeting clip (in painter coordinates) with the column's top-left at origin.
    void paint(QPainter& painter, QPointF origin, const QRectF& clip, const PaintOptions& options) const;
    void paint(QPainter& painter, QPointF origin, const QRectF& clip) const { paint(painter, origin, clip, {}); }

private:
    struct Line;
    struct Paragraph;
    // Left and right edges, left to right.
    using Extents = std::vector<std::pair<qreal, qreal>>;

    // Brings the paragraphs up to the text's revision, without laying any out.
    void sync() const;
    void splitParagraphs() const;
    void apply(const std::vector<TextChange>& changes) const;
    void splitAgain(TextRange changed, qsizetype changeInLength) const;
    Paragraph& paragraphAt(size_t index) const;
    // The paragraphs of the text, the hole's spare ones left out.
    size_t heldCount() const;
    // Where the paragraph starts in the text; the paragraph is one of m_paragraphs.
    qsizetype startOf(size_t index) const;
    qsizetype startOf(const Paragraph& paragraph) const;
    // Moves the hole to stand before the paragraph at the index: those before it take their real
    // starts, those after it wait for the shift.
    void moveHoleTo(size_t index) const;
    void widenHole(size_t atLeast) const;
    void markStale(size_t index) const;
    void markStale(TextRange range) const;
    void endSliceRunAt(size_t index) const;
    void rescaleEstimates(qreal oldLineWidth) const;
    qreal lineWidth() const;
    qreal lengthEstimate(qsizetype contentLength) const;
    void layOut(size_t index) const;
    std::unique_ptr<QTextLayout> shape(Paragraph& paragraph) const;
    QTextLayout& layoutOf(const Paragraph& paragraph) const;
    void releaseLayout(const Paragraph& paragraph) const;
    size_t paragraphIndexAt(qsizetype index) const;
    // The paragraph at y, laid out along with any above it whose laying out moved y into them.
    size_t laidOutParagraphAtY(qreal y) const;
    const Line& lineAt(const Paragraph& paragraph, qsizetype index) const;
    // The line at y, measured from the paragraph's top.
    const Line& lineAtY(const Paragraph& paragraph, qreal y) const;
    LineFragment fragmentOf(size_t paragraph, const Line& line) const;
    // A trailing edge (where a range ends) at the preedit's position stands before the preedit;
    // a leading one (where a character starts) after it.
    qreal xOf(const Paragraph& paragraph, const Line& line, qsizetype index, bool trailing = false) const;
    // Whether the line holds right-to-left text or belongs to a right-to-left paragraph: then the x
    // of a range's ends need not bound its glyphs.
    bool runsRightToLeft(const Paragraph& paragraph, const Line& line) const;
    // Left and right of each stretch the characters' glyphs cover on the line, left to right, and
    // with a column the room past the line's end in the paragraph's direction.
    Extents runExtents(
        const Paragraph& paragraph, const Line& line, TextRange characters, const QRectF* column = nullptr) const;
    void paintParagraph(QPainter& painter, size_t paragraph, const QRectF& clip, const PaintOptions& options) const;

    struct Preedit {
        qsizetype position = 0;
        QString text;
        QList<QTextLayout::FormatRange> formats;
    };
    // Where the paragraph starting at start holds the preedit, its offset and length there.
    std::optional<std::pair<qsizetype, qsizetype>> preeditIn(const Paragraph& paragraph) const;
    // Positions of the paragraph's text to those of its QTextLayout, which holds the preedit.
    qsizetype toShaped(const Paragraph& paragraph, qsizetype offset, bool trailing = false) const;
    qsizetype fromShaped(const Paragraph& paragraph, qsizetype offset) const;
    // The range's characters as offsets into the paragraph's QTextLayout, cut around the preedit.
    std::vector<TextRange> shapedParts(const Paragraph& paragraph, TextRange range) const;
    void paintSpellingMarks(QPainter& painter, const LineFragment& fragment, TextRange glyphs,
        const std::vector<TextRange>& marks, const std::function<Extents(TextRange)>& extents) const;
    void paintPreedit(QPainter& painter, const Paragraph& paragraph, const QTextLine& line, qreal top) const;
    // The character format of a font, made once: setting a whole font on a format costs more than
    // shaping a short run.
    const QTextCharFormat& formatOf(const QFont& font) const;

    const AttributedText* m_text;
    std::optional<Preedit> m_preedit;
    qreal m_containerWidth = 10000;
    qreal m_padding = defaultLineFragmentPadding;
    bool m_joinsLigatures = true;
    QFont m_defaultFont;
    qreal m_defaultLineHeight = 0;
    qreal m_averageCharacterWidth = 0;
    const GlyphSubstitutions* m_substitutions = nullptr;
    LineRoom m_lineRoom;
    QRectF m_visibleRect;
    SteadyClock m_sliceClock = systemSteadyClock();

    mutable TextChangeReader m_reader;
    mutable std::vector<Paragraph> m_paragraphs;
    mutable ParagraphHeights m_heights;
    mutable bool m_split = false;
    // An edit moves every later paragraph, in the list and in the text. So that a key costs what it
    // touched, not the paragraphs after it, m_paragraphs holds m_hole spare paragraphs at m_gap,
    // and the stored starts past them are all off by m_shift. The hole follows the edits: typing
    // in one place moves only the paragraphs it touched.
    mutable size_t m_gap = 0;
    mutable size_t m_hole = 0;
    mutable qsizetype m_shift = 0;
    mutable size_t m_laidOut = 0;
    // The paragraphs from m_sliceFrom on, m_sliceLength of them around the end, are laid out: the
    // run of idle slices so far. A paragraph made stale or split again ends the run before it.
    mutable size_t m_sliceFrom = 0;
    mutable size_t m_sliceLength = 0;
    mutable LayoutCache m_layouts{cachedLayouts};
    mutable QHash<QFont, QTextCharFormat> m_fontFormats;
};

} // namespace bw
