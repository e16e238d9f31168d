/*
 * Paints a laid-out text with what stands around it: containers, pictures, formulas, rules, page
 * markers, prompt and caret. updateMeasureInset() sets the column geometry first, because
 * textContainerOrigin() shifts layout coordinates into the canvas by it. takePlacements() replaces
 * the lists of ranges that the drawing searches. paint() then lays out the lines near the clip and
 * passes one character range to the background and the foreground, so both work on the same lines.
 * Measuring can itself lay lines out, which is why the code limits what it measures.
 */
#include "canvas/TextCanvas.h"

#include "layout/TextLayout.h"
#include "layout/TextNavigation.h"
#include "platform/Font.h"
#include "rendering/CalloutDrawing.h"
#include "rendering/ImageStore.h"
#include "rendering/MathRenderer.h"
#include "rendering/MediaKind.h"
#include "styling/Checkbox.h"
#include "styling/StylingResult.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <span>

namespace bw {

namespace {

// The label starts 26 from the marker's left edge and the tick is 20 long, which leaves a gap of 6
// between them.
constexpr qreal markerTick = 20;
constexpr qreal markerLabelOffset = 26;

// The items of a list sorted by location, none overlapping another, whose ranges meet the
// characters (or touch them).
template <typename T, typename RangeOf>
std::span<const T> meeting(const std::vector<T>& items, TextRange characters, RangeOf rangeOf)
{
    // Both searches halve the list, so starts and ends must both ascend. For characters 5 to 7, an
    // item covering 0 to 5 is kept because it touches, and one starting at 8 is left out.
    const auto first = std::partition_point(
        items.begin(), items.end(), [&](const T& item) { return rangeOf(item).max() < characters.location; });
    const auto last = std::partition_point(
        first, items.end(), [&](const T& item) { return rangeOf(item).location <= characters.max(); });
    return {first, last};
}

TextRange itself(const TextRange& range)
{
    return range;
}

// Whether the box meets (or touches) the characters. Boxes nest, so their ends are in no order and
// they are looked at one by one.
bool meets(const CalloutBox& box, TextRange characters)
{
    return box.range.location <= characters.max() && box.range.max() >= characters.location;
}

TextRange rangeOfPlacement(const auto& placement)
{
    return placement.range;
}

// The colour of a code container or a rule outside the focus: its alpha becomes the opacity.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

void drawFaded(QPainter& painter, const QRectF& target, const QImage& image, qreal opacity)
{
    // setOpacity() replaces the painter's opacity instead of multiplying it; the restore gives the
    // caller's value back for the next drawing.
    painter.save();
    painter.setOpacity(opacity);
    painter.drawImage(target, image);
    painter.restore();
}

} // namespace

// The layout is kept by address and has to outlive the canvas. The marker height is measured from
// the marker font, so the font member must be declared before it: members are initialised in the
// order of their declaration.
TextCanvas::TextCanvas(TextLayout& layout)
    : theme(MarkdownTheme::current(false))
    , m_layout(&layout)
    // Every digit of this face has one advance, so numbers do not shift as pages are added.
    , m_markerFont(Font::monospacedSystem(10, Font::Weight::medium))
    , m_markerHeight(QFontMetricsF(m_markerFont).height())
{
}

// Recomputes the column for a view size and returns true when the text column's width has changed
// enough to matter to the caller. Theme, printing and typewriter mode are read here, so a change
// to one of them takes effect on the geometry at the next call.
bool TextCanvas::updateMeasureInset(qreal viewWidth, qreal visibleHeight)
{
    m_input.viewWidth = viewWidth;
    m_input.visibleHeight = visibleHeight;
    m_input.contentWidth = theme.contentWidth();
    // A fixed-pitch measure is the text's own: the container holds the line padding besides, and
    // a point more that centring on whole points may take.
    if (theme.isFixedPitchMeasure)
        m_input.contentWidth += 2 * m_layout->lineFragmentPadding() + 1;
    m_input.minimumHorizontalPadding = theme.minimumHorizontalPadding;
    m_input.verticalPadding = theme.verticalPadding;
    m_input.isPrinting = isPrinting;
    m_input.isTypewriterScrolling = isTypewriterScrolling;
    const ColumnGeometry geometry = ColumnGeometry::compute(m_input);
    const qreal containerWidth = geometry.containerWidth(viewWidth);
    // The inset alone is not enough to compare: at a minimum padding of 40, a view growing from
    // 500 to 520 keeps its inset while the container grows from 420 to 440. Changes of half a
    // point or less leave the layout's width alone.
    if (std::abs(geometry.horizontalInset - m_geometry.horizontalInset) > 0.5
        || std::abs(containerWidth - m_layout->containerWidth()) > 0.5)
        m_layout->setContainerWidth(containerWidth);
    m_geometry = geometry;

    const qreal width = columnWidth();
    // Compared with the width last reported, not the one before, so small changes add up: two
    // steps of 0.3 make 0.6, and the second is reported.
    if (std::abs(width - m_reportedColumnWidth) <= 0.5)
        return false;
    m_reportedColumnWidth = width;
    return true;
}

// Answers for the mode asked about, whichever is active, from the input of the last
// updateMeasureInset().
qreal TextCanvas::topRoom(bool typewriter) const
{
    return ColumnGeometry::roomAbove(m_input, typewriter);
}

QPointF TextCanvas::textContainerOrigin() const
{
    return {m_geometry.horizontalInset, m_geometry.topRoom};
}

qreal TextCanvas::columnWidth() const
{
    return std::max<qreal>(m_layout->containerWidth() - 2 * m_layout->lineFragmentPadding(), 0);
}

// Rests on the layout's estimate, so the result can change as lines are laid out.
qreal TextCanvas::documentHeight() const
{
    return m_geometry.topRoom + m_layout->estimatedHeight() + m_geometry.bottomRoom;
}

QRectF TextCanvas::caretRect(TextCaret caret, qreal width) const
{
    return TextNavigation::caretRect(*m_layout, caret, width).translated(textContainerOrigin());
}

QRectF TextCanvas::lineRect(qsizetype index) const
{
    // An index equal to the length is allowed, for a caret after the last character. Stale indexes
    // beyond it fall back to that end.
    const qsizetype clamped = std::clamp<qsizetype>(index, 0, m_layout->text()->length());
    return m_layout->lineFragment(clamped).rect.translated(textContainerOrigin());
}

bool TextCanvas::isPromptVisible() const
{
    return m_layout->text()->length() == 0 && !writingPrompt.isEmpty();
}

bool TextCanvas::isDimmed(TextRange range) const
{
    // Touching the focus is not enough: with focus on 10 to 15, a range starting at 15 is dimmed
    // and one starting at 14 is not. With no focus range nothing is dimmed.
    return focusRange && focusRange->intersection(range).length == 0;
}

TextRange TextCanvas::charactersBetween(qreal top, qreal bottom) const
{
    if (m_layout->text()->length() == 0)
        return {};
    const qreal y = textContainerOrigin().y();
    // Subtracting y turns canvas heights into layout heights. The result runs from the start of
    // the line at the top to the end of the line at the bottom, so it covers whole lines.
    const qsizetype first = m_layout->lineFragment(m_layout->characterIndexAt({0, top - y})).characters.location;
    const qsizetype last = m_layout->lineFragment(m_layout->characterIndexAt({0, bottom - y})).characters.max();
    // If the bottom line ends before the top line starts, the length becomes 0 instead of
    // negative.
    return {first, std::max(last, first) - first};
}

// Worst case for the whole text, used as a margin around the painted rectangle: a line outside it
// may still own a tall picture that reaches in. Asking for the full length takes in the placements
// of the entire document.
qreal TextCanvas::reach() const
{
    // A marker stands half its height around its line's top.
    return std::max({containerReach(), m_markerHeight, reach({0, m_layout->text()->length()})});
}

qreal TextCanvas::containerReach() const
{
    return std::max(theme.codeBlockPaddingV, theme.codeBlockCornerRadius);
}

qreal TextCanvas::reach(TextRange characters) const
{
    // Containers stand their padding beyond their lines, a picture or a formula may stand taller
    // than its line.
    const bool inContainer = !meeting(codeBlockRanges, characters, itself).empty()
        || std::any_of(
            calloutBoxes.begin(), calloutBoxes.end(), [&](const CalloutBox& box) { return meets(box, characters); });
    qreal reach = inContainer ? containerReach() : 0;
    // The paragraph spacing covers the gap before a picture below its line: one 200 tall with a
    // spacing of 12 counts as 212, of which pictureRect() uses 6 for the gap.
    for (const ImagePlacement& placement : meeting(imagePlacements, characters, rangeOfPlacement<ImagePlacement>))
        reach = std::max(reach, placement.size.height() + theme.paragraphSpacing);
    for (const MathPlacement& placement : meeting(mathPlacements, characters, rangeOfPlacement<MathPlacement>))
        reach = std::max(reach, placement.size.height());
    return reach;
}

TextRange TextCanvas::drawnCharacters(const QRectF& rect) const
{
    return drawnCharacters(rect, reach());
}

TextRange TextCanvas::drawnCharacters(const QRectF& rect, qreal margin) const
{
    return charactersBetween(rect.top() - margin, rect.bottom() + margin);
}

void TextCanvas::layOutDrawnLines(const QRectF& rect) const
{
    layOutDrawnLines(rect, reach());
}

TextRange TextCanvas::layOutDrawnLines(const QRectF& rect, qreal margin) const
{
    if (m_layout->text()->length() == 0)
        return {};
    // Lines laid out shorter than their estimates bring lines not laid out yet into rect: a few
    // rounds settle it.
    TextRange laidOut{-1, 0};
    // The start value -1 matches no real range, so the first round lays lines out. If that range
    // is 0 to 500 and the next lookup gives 0 to 620, those are laid out too; a third lookup that
    // again gives 0 to 620 ends the loop.
    for (int round = 0; round < 4; ++round) {
        const TextRange characters = drawnCharacters(rect, margin);
        if (characters == laidOut)
            return characters;
        layOutLinesOf(characters);
        laidOut = characters;
    }
    // Reached when four rounds did not settle; the range is looked up once more, so it reflects
    // the last layout.
    return drawnCharacters(rect, margin);
}

void TextCanvas::layOutLinesOf(TextRange characters) const
{
    // The enumeration is run for its side effect of laying the lines out, so the callback has
    // nothing to do.
    const auto nothing = [](const TextLayout::LineFragment&) {};
    m_layout->enumerateLineFragments(characters, nothing);
    // A container is as wide as the widest line of its block, wherever that line stands.
    for (const TextRange& range : meeting(codeBlockRanges, characters, itself))
        m_layout->enumerateLineFragments(range, nothing);
    for (const CalloutBox& box : calloutBoxes)
        if (meets(box, characters))
            m_layout->enumerateLineFragments(box.range, nothing);
}

// Geometry

std::optional<QRectF> TextCanvas::pictureRect(const ImagePlacement& placement) const
{
    // An empty range has no last character to measure from, and one reaching past the text no
    // longer fits it; neither gets a rectangle.
    if (placement.range.isEmpty() || placement.range.max() > m_layout->text()->length())
        return std::nullopt;
    // A picture below starts half a paragraph spacing under the text of its last line: from 100
    // with a spacing of 12, at 106. A picture in the line stands on the line's bottom edge: at 100
    // and 80 tall, it begins at 20.
    const qreal y = placement.below
        ? m_layout->lineFragment(placement.range.max() - 1).usedRect.bottom() + theme.paragraphSpacing * 0.5
        : m_layout->lineFragment(placement.range.location).rect.bottom() - placement.size.height();
    const QPointF origin = textContainerOrigin();
    return QRectF(origin.x() + m_layout->lineFragmentPadding() + placement.indent, origin.y() + y,
        placement.size.width(), placement.size.height());
}

std::optional<QRectF> TextCanvas::formulaRect(const MathPlacement& placement) const
{
    if (placement.range.max() > m_layout->text()->length() || m_layout->text()->length() == 0)
        return std::nullopt;
    const TextLayout::LineFragment line = m_layout->lineFragment(placement.range.location);
    // The glyph position is relative to its line, so the line's left and top are added below. The
    // formula rests on the baseline with its descent hanging under it: 30 tall with a descent of
    // 8, its top is 22 above.
    const QPointF glyph = m_layout->glyphLocation(placement.range.location);
    const QPointF origin = textContainerOrigin();
    return QRectF(origin.x() + line.rect.left() + glyph.x(),
        origin.y() + line.rect.top() + glyph.y() - (placement.size.height() - placement.descent),
        placement.size.width(), placement.size.height());
}

std::optional<QRectF> TextCanvas::pageMarkerRect(const PageMarker& marker) const
{
    const QString& text = m_layout->text()->string();
    if (marker.location < 0 || marker.location >= text.size())
        return std::nullopt;
    qreal y = 0;
    const qsizetype at = marker.location;
    // Fewer than two characters before the page start count as no blank line.
    const bool afterBlankLine = at >= 2 && text.at(at - 1) == u'\n' && text.at(at - 2) == u'\n';
    // A forced break is marked through the middle of its own line, even after a blank line.
    // Otherwise the marker goes through the middle of the blank line before the page, found at
    // location - 1, or along the top of the page's first line when there is none.
    if (marker.isForced)
        y = m_layout->lineFragment(at).rect.center().y();
    else if (afterBlankLine)
        y = m_layout->lineFragment(at - 1).rect.center().y();
    else
        y = m_layout->lineFragment(at).rect.top();

    const QFontMetricsF metrics(m_markerFont);
    const QString label = QString::number(marker.number);
    const qreal height = std::ceil(metrics.height());
    const qreal width = std::ceil(metrics.horizontalAdvance(label)) + markerLabelOffset;
    const QPointF origin = textContainerOrigin();
    const qreal right = origin.x() + m_layout->containerWidth() - m_layout->lineFragmentPadding();
    // The marker stands in the margin if it fits with 8 to spare. With the text's right edge at
    // 600 and a width of 40, it needs a view of 616 + 40 + 8 = 664; in a narrower one it moves
    // inside the column and ends at 600.
    qreal x = right + 16;
    if (x + width + 8 > m_input.viewWidth)
        x = right - width;
    return QRectF(x, std::round(origin.y() + y) - height * 0.5, width, height);
}

// Gives a caret beside a picture the picture's height, 2 away from its edge. It returns nothing
// for a real selection, for pictures below their line and for a caret inside a placement's range,
// and the caller then uses the ordinary caret.
std::optional<QRectF> TextCanvas::pictureCaretRect(TextRange selection, qreal width) const
{
    if (!selection.isEmpty())
        return std::nullopt;
    const qsizetype caret = selection.location;
    // The empty range at the caret touches both neighbours. Between two adjoining pictures the
    // earlier one is met first, so the caret stands at its right edge.
    for (const ImagePlacement& placement : meeting(imagePlacements, {caret, 0}, rangeOfPlacement<ImagePlacement>)) {
        const bool atEnd = placement.range.max() == caret;
        if (placement.below || (!atEnd && placement.range.location != caret))
            continue;
        const auto picture = pictureRect(placement);
        if (!picture)
            continue;
        const qreal x = atEnd ? picture->right() + 2 : picture->left() - width - 2;
        return QRectF(x, picture->top(), width, picture->height());
    }
    return std::nullopt;
}

QRectF TextCanvas::insertionPointRect(TextCaret caret, TextRange selection, qreal width) const
{
    const qreal wide = 4 * width;
    // The picture caret needs the final width at once, because on the left side it is subtracted
    // from the picture's edge. The text caret below is placed with the plain width and then
    // widened to the right.
    if (const auto beside = pictureCaretRect(selection, wide))
        return *beside;
    QRectF rect = caretRect(caret, width);
    rect.setWidth(wide);
    return rect;
}

// Drawing

void TextCanvas::paint(QPainter& painter, const QRectF& clip) const
{
    paint(painter, clip, Overlay{});
}

void TextCanvas::paint(QPainter& painter, const QRectF& clip, const Overlay& overlay) const
{
    // Containers are placed from their lines before the text is drawn; a line above them still at
    // its estimated height (just pasted, say) would move them once the text drawing laid it out.
    // Laying out moves lines, never how far their drawings reach.
    const TextRange characters = layOutDrawnLines(clip, reach());
    drawBackground(painter, clip, characters);
    draw(painter, clip, overlay, characters);
}

void TextCanvas::drawBackground(QPainter& painter, const QRectF& rect, TextRange characters) const
{
    // An invalid theme colour falls back to white. With drawsBackground off, callouts and code
    // containers are still drawn on whatever lies beneath.
    if (drawsBackground)
        painter.fillRect(rect, theme.backgroundColor.isValid() ? theme.backgroundColor : QColor(Qt::white));
    if (m_layout->text()->length() == 0)
        return;
    drawCallouts(painter, characters);
    drawCodeBlockContainers(painter, characters);
}

void TextCanvas::drawCallouts(QPainter& painter, TextRange characters) const
{
    if (calloutBoxes.empty())
        return;
    // Boxes nest (a callout inside a callout), so only their starts are sorted.
    const auto last = std::partition_point(calloutBoxes.begin(), calloutBoxes.end(),
        [&](const CalloutBox& box) { return box.range.location <= characters.max(); });
    std::vector<CalloutBox> shown;
    // The search above bounded the starts; the ends follow no order, so each remaining box is
    // tested. Boxes that end past the text are left out.
    for (auto box = calloutBoxes.begin(); box != last; ++box)
        if (box->range.max() >= characters.location && box->range.max() <= m_layout->text()->length())
            shown.push_back(*box);
    if (shown.empty())
        return;
    CalloutDrawing::DrawOptions options;
    options.dimmed = [this](TextRange range) { return isDimmed(range); };
    options.dimOpacity = theme.focusDimOpacity;
    options.arrows = showsLiveViews;
    options.dark = theme.prefersDarkAppearance;
    CalloutDrawing::draw(painter, shown, *m_layout, textContainerOrigin(), options);
}

void TextCanvas::drawCodeBlockContainers(QPainter& painter, TextRange characters) const
{
    const QPointF origin = textContainerOrigin();
    const qsizetype length = m_layout->text()->length();
    for (const TextRange& range : meeting(codeBlockRanges, characters, itself)) {
        if (range.isEmpty() || range.max() > length)
            continue;
        QRectF used;
        // Joins the used parts of the block's lines, so the widest line sets the box's width. The
        // whole block is walked, even when a few of its lines are drawn, or the box would change
        // its shape while scrolling.
        m_layout->enumerateLineFragments(range, [&](const TextLayout::LineFragment& fragment) {
            used = used.isNull() ? fragment.usedRect : used.united(fragment.usedRect);
        });
        if (used.isNull())
            continue;
        const QRectF box = used.translated(origin).adjusted(
            -theme.codeBlockPaddingH, -theme.codeBlockPaddingV, theme.codeBlockPaddingH, theme.codeBlockPaddingV);
        const QColor colour
            = isDimmed(range) ? withAlpha(theme.codeBackgroundColor, theme.focusDimOpacity) : theme.codeBackgroundColor;
        QPainterPath path;
        path.addRoundedRect(box, theme.codeBlockCornerRadius, theme.codeBlockCornerRadius);
        painter.fillPath(path, colour);
    }
}

// Replaces the placement lists together, so they describe the same text. They must arrive sorted
// by location, since meeting() and the callout search halve them. Page markers and the focus range
// are not part of this and keep their values.
void TextCanvas::takePlacements(const StylingResult& result)
{
    checkboxHitRanges = hitRanges(result.checkboxes);
    thematicBreakRanges = result.thematicBreaks.toVector();
    codeBlockRanges = result.codeBlockBackgrounds.toVector();
    calloutBoxes = result.callouts.toVector();
    tableRules = result.tableRules.toVector();
    imagePlacements = result.images.toVector();
    mathPlacements = result.math.toVector();
}

void TextCanvas::draw(QPainter& painter, const QRectF& rect, const Overlay& overlay, TextRange characters) const
{
    TextLayout::PaintOptions options;
    options.selection = overlay.selection;
    options.selectionColor = overlay.selectionColor;
    options.spellingMarks = overlay.spellingMarks;
    options.focusRange = focusRange;
    options.dimOpacity = theme.focusDimOpacity;
    const bool hasText = m_layout->text()->length() > 0;
    // Find matches are filled before the layout paints, so the text stays readable on top of them.
    if (hasText)
        drawFindMatches(painter, characters, overlay);
    m_layout->paint(painter, textContainerOrigin(), rect, options);

    if (hasText) {
        // Pictures, formulas, rules and markers come after the text and lie over it. They measure
        // lines by their placements, which is why an empty text skips them.
        drawImages(painter, rect, characters);
        drawFormulas(painter, rect, characters);
        drawRules(painter, characters);
        drawPageMarkers(painter, rect, characters);
    }
    if (isPromptVisible())
        drawWritingPrompt(painter);
    // A caret far from rect is not measured: that would lay its line out for nothing.
    if (overlay.caret && overlay.caret->position >= characters.location
        && overlay.caret->position <= characters.max()) {
        const QRectF caret = insertionPointRect(*overlay.caret, overlay.selection, overlay.caretWidth);
        if (caret.intersects(rect)) {
            QPainterPath pill;
            // A corner radius of half the width makes both ends of the caret round.
            pill.addRoundedRect(caret, caret.width() * 0.5, caret.width() * 0.5);
            painter.fillPath(pill, overlay.caretColor);
        }
    }
}

void TextCanvas::drawFindMatches(QPainter& painter, TextRange characters, const Overlay& overlay) const
{
    if (!overlay.findMatches && !overlay.currentFindMatch)
        return;
    const QPointF origin = textContainerOrigin();
    const auto fill = [&](TextRange range, const QColor& color) {
        for (const QRectF& box : m_layout->selectionRects(range))
            painter.fillRect(box.translated(origin), color);
    };
    // Only the matches of the drawn lines: a long document can hold thousands.
    if (overlay.findMatches)
        for (const TextRange& match : meeting(*overlay.findMatches, characters, itself))
            if (match != overlay.currentFindMatch)
                fill(match, theme.findColor);
    // The current match was skipped above, so it is filled once and in its own colour. It is also
    // drawn when no list of matches is given.
    const auto& current = overlay.currentFindMatch;
    if (current && current->max() >= characters.location && current->location <= characters.max())
        fill(*current, theme.currentFindColor);
}

void TextCanvas::drawImages(QPainter& painter, const QRectF& rect, TextRange characters) const
{
    for (const ImagePlacement& placement : meeting(imagePlacements, characters, rangeOfPlacement<ImagePlacement>)) {
        // The character range includes the margin around the clip, so many placements lie outside
        // it. Testing the rectangle first avoids fetching images that would not show.
        const auto target = pictureRect(placement);
        if (!target || !target->intersects(rect))
            continue;
        if (const auto image = imageFor(placement))
            drawFaded(painter, *target, *image, isDimmed(placement.range) ? theme.focusDimOpacity : 1);
    }
}

// Chooses what the canvas paints itself. With live views on, that is still pictures alone; with
// them off, media are represented by a still and an animated picture by its stored image. An empty
// result leaves the place blank.
std::optional<QImage> TextCanvas::imageFor(const ImagePlacement& placement) const
{
    const bool media = mediaKind(placement.url) != MediaKind::other;
    if (showsLiveViews) {
        // Media and animated pictures have live views of their own over their place.
        if (media || !pictures)
            return std::nullopt;
        const auto picture = pictures->image(placement.url);
        if (!picture || pictures->animationData(placement.url))
            return std::nullopt;
        return picture->image;
    }
    if (media)
        return stillFor(placement.url);
    // An animated picture prints its first frame, as the store decoded it.
    if (!pictures)
        return std::nullopt;
    if (const auto picture = pictures->image(placement.url))
        return picture->image;
    return std::nullopt;
}

std::optional<QImage> TextCanvas::stillFor(const QUrl& url) const
{
    if (const auto cached = m_stills.constFind(url); cached != m_stills.constEnd())
        return *cached;
    std::optional<QImage> still = stills ? stills(url) : std::nullopt;
    // The answer is kept even when it is empty, so a URL without a still does not call stills
    // again on the next repaint.
    m_stills.insert(url, still);
    return still;
}

void TextCanvas::drawFormulas(QPainter& painter, const QRectF& rect, TextRange characters) const
{
    for (const MathPlacement& placement : meeting(mathPlacements, characters, rangeOfPlacement<MathPlacement>)) {
        const auto target = formulaRect(placement);
        if (!target || !target->intersects(rect))
            continue;
        std::optional<QImage> image;
        // The list holds both formulas and table images, and the URL's scheme tells which store
        // has the bitmap.
        if (placement.url.scheme() == MathRenderer::scheme) {
            if (formulas)
                if (const auto rendered = formulas->image(placement.url))
                    image = rendered->bitmap;
        } else if (pictures) {
            if (const auto picture = pictures->image(placement.url))
                image = picture->image;
        }
        if (image)
            drawFaded(painter, *target, *image, isDimmed(placement.range) ? theme.focusDimOpacity : 1);
    }
}

qreal TextCanvas::ruleY(qsizetype index) const
{
    // The added half puts a line one unit thick on a whole pixel row at scale 1: a centre of 100.3
    // becomes 100.5, and the stroke covers 100 to 101.
    return std::round(textContainerOrigin().y() + m_layout->lineFragment(index).rect.center().y()) + 0.5;
}

void TextCanvas::drawRules(QPainter& painter, TextRange characters) const
{
    const QPointF origin = textContainerOrigin();
    const qreal left = origin.x() + m_layout->lineFragmentPadding();
    const qreal right = origin.x() + m_layout->containerWidth() - m_layout->lineFragmentPadding();
    const qsizetype length = m_layout->text()->length();
    // Both kinds of rule start at the column's left edge. A thematic break runs to the right edge,
    // a table rule for the width of its table.
    const auto rule = [&](TextRange range, qreal x1) {
        const QColor colour
            = isDimmed(range) ? withAlpha(theme.thematicBreakColor, theme.focusDimOpacity) : theme.thematicBreakColor;
        const qreal y = ruleY(range.location);
        painter.setPen(QPen(colour, theme.thematicBreakThickness));
        painter.drawLine(QPointF(left, y), QPointF(x1, y));
    };
    painter.save();
    if (left < right)
        for (const TextRange& range : meeting(thematicBreakRanges, characters, itself))
            if (!range.isEmpty() && range.max() <= length)
                rule(range, right);
    for (const TableRule& tableRule : meeting(tableRules, characters, rangeOfPlacement<TableRule>))
        if (!tableRule.range.isEmpty() && tableRule.range.max() <= length)
            rule(tableRule.range, left + tableRule.width);
    painter.restore();
}

void TextCanvas::drawPageMarkers(QPainter& painter, const QRectF& rect, TextRange characters) const
{
    if (pageMarkers.empty())
        return;
    const auto first = std::partition_point(pageMarkers.begin(), pageMarkers.end(),
        [&](const PageMarker& marker) { return marker.location < characters.location; });
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(m_markerFont);
    painter.setPen(QPen(theme.codeCommentColor, 1));
    // After a blank line the marker is drawn on the line of location - 1, so a marker one past the
    // drawn characters may still be in view. The test of its box settles it.
    for (auto marker = first; marker != pageMarkers.end() && marker->location <= characters.max() + 1; ++marker) {
        const auto box = pageMarkerRect(*marker);
        if (!box || box->bottom() < rect.top() - 4 || box->top() > rect.bottom() + 4)
            continue;
        const qreal y = std::round(box->center().y()) + 0.5;
        painter.drawLine(QPointF(box->left(), y), QPointF(box->left() + markerTick, y));
        painter.drawText(
            QRectF(box->left() + markerLabelOffset, box->top(), box->width() - markerLabelOffset, box->height()),
            Qt::AlignLeft | Qt::AlignTop, QString::number(marker->number));
    }
    painter.restore();
}

void TextCanvas::drawWritingPrompt(QPainter& painter) const
{
    const QPointF origin = textContainerOrigin();
    const qreal padding = m_layout->lineFragmentPadding();
    const qreal width = m_layout->containerWidth() - 2 * padding;
    // The prompt may use the space down to the end of the document or of the visible part,
    // whichever is lower, measured from where the text begins.
    const qreal height = std::max(documentHeight(), m_input.visibleHeight) - origin.y();
    if (width <= 0 || height <= 0)
        return;
    // Wrapped like body text, and never part of it.
    QTextLayout prompt(writingPrompt, theme.bodyFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    prompt.setTextOption(option);
    prompt.beginLayout();
    qreal y = 0;
    for (QTextLine line = prompt.createLine(); line.isValid() && y < height; line = prompt.createLine()) {
        // The width has to be set before the height is read, because setting it is what breaks the
        // line and gives it its measurements.
        line.setLineWidth(width);
        line.setPosition({0, y});
        y += line.height() + theme.lineSpacing;
    }
    prompt.endLayout();
    painter.save();
    painter.setPen(QGuiApplication::palette().color(QPalette::PlaceholderText));
    // The loop accepts a line that starts above the limit, even if it ends below it; the clip cuts
    // off the rest.
    painter.setClipRect(QRectF(origin.x() + padding, origin.y(), width, height), Qt::IntersectClip);
    prompt.draw(&painter, QPointF(origin.x() + padding, origin.y()));
    painter.restore();
}

} // namespace bw
