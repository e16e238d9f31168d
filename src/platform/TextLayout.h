#pragma once

#include "platform/AttributedText.h"
#include "platform/TextRange.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;

namespace bw {

// Character index → the UTF-16 unit drawn in its place (a bullet for a list marker, …).
using GlyphSubstitutions = std::map<qsizetype, char16_t>;

// Lays out an AttributedText in a column of a given width, one QTextLayout per paragraph, with the
// paragraph-style rules the styler writes for: fixed, minimum and maximum line heights, line and
// paragraph spacing, head, first-line and tail indents, kerns, baseline offsets, and hidden
// hairline markup that takes no room. Geometry is in container coordinates (points, y down, the
// column's top-left at 0,0); callers add their own origin.
//
// The layout follows the text through AttributedText::takeEdit(): after an edit or a restyle only
// the paragraphs touched are laid out again. It is the one reader of its text's edits.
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
    };

    explicit TextLayout(AttributedText* text);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    AttributedText* text() const { return m_text; }

    void setContainerWidth(qreal width);
    qreal containerWidth() const { return m_containerWidth; }
    // Room between the column's edges (and indents) and the glyphs, on both sides of every line.
    void setLineFragmentPadding(qreal padding);
    qreal lineFragmentPadding() const { return m_padding; }
    // The font of characters that have none.
    void setDefaultFont(const QFont& font);
    QFont defaultFont() const { return m_defaultFont; }
    // A substitution is drawn only when the character's font has a glyph for it. Substitutions move
    // with edits of the text until they are set again.
    void setGlyphSubstitutions(const GlyphSubstitutions& substitutions);
    void setLineRoom(LineRoom room);

    // Lays the paragraphs touching the range out again (for changes the text does not record).
    void invalidate(TextRange range);
    void invalidateAll();
    // Takes the text's pending edits and lays out what they touched. Every query does it first.
    void ensureLayout() const;

    qreal height() const;
    // The union of the used rectangles of every line.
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
    // The rectangles a selection of the range covers, one per line.
    std::vector<QRectF> selectionRects(TextRange range) const;
    // The union of selectionRects.
    QRectF boundingRect(TextRange range) const;
    // The character whose glyph is under the point, or nearest to it.
    qsizetype characterIndexAt(QPointF point) const;
    // The caret position nearest to the point.
    qsizetype caretPositionAt(QPointF point) const;
    QRectF caretRect(qsizetype position, qreal width = 1) const;

    // Paints the lines meeting clip (in painter coordinates) with the column's top-left at origin.
    void paint(QPainter& painter, QPointF origin, const QRectF& clip, const PaintOptions& options) const;
    void paint(QPainter& painter, QPointF origin, const QRectF& clip) const { paint(painter, origin, clip, {}); }

private:
    struct Line;
    struct Paragraph;

    void applyEdit(const AttributedText::Edit& edit) const;
    void splitParagraphs() const;
    void moveSubstitutions(qsizetype from, qsizetype oldEnd, qsizetype change) const;
    void layOutDirtyParagraphs() const;
    void layOut(Paragraph& paragraph) const;
    std::unique_ptr<QTextLayout> makeLayout(const Paragraph& paragraph) const;
    QTextLayout& layoutOf(const Paragraph& paragraph) const;
    void trimLayoutCache() const;
    size_t paragraphIndexAt(qsizetype index) const;
    size_t paragraphIndexAtY(qreal y) const;
    const Line& lineAt(const Paragraph& paragraph, qsizetype index) const;
    const Line& lineAtY(const Paragraph& paragraph, qreal y) const;
    LineFragment fragmentOf(const Paragraph& paragraph, const Line& line) const;
    qreal xOf(const Paragraph& paragraph, const Line& line, qsizetype index) const;
    void paintParagraph(
        QPainter& painter, const Paragraph& paragraph, const QRectF& clip, const PaintOptions& options) const;

    AttributedText* m_text;
    qreal m_containerWidth = 10000;
    qreal m_padding = 5;
    QFont m_defaultFont;
    mutable GlyphSubstitutions m_substitutions;
    LineRoom m_lineRoom;

    mutable std::vector<Paragraph> m_paragraphs;
    mutable bool m_split = false;
    mutable size_t m_cachedLayouts = 0;
    mutable quint64 m_useClock = 0;
};

} // namespace bw
