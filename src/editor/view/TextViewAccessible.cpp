/*
 * Answers assistive technology's questions about the text view and posts events when its text or
 * selection changes. Nothing is cached: each answer is read from the view at the time of the call,
 * in text offsets. The lookups at, before and after an offset share one path, which finds the item
 * around an offset and steps to a neighbour from that item's edge. Edits arrive as a replacement
 * and go to the view's own change method. The factory has to be installed before Qt can create
 * these objects for a view.
 */
#include "editor/view/TextViewAccessible.h"

#include "editor/view/MarkdownTextView.h"
#include "layout/TextLayout.h"
#include "text/ComposedCharacters.h"
#include "text/LineRule.h"

#include <QTextBoundaryFinder>

namespace bw {

namespace {

// Qt hands over a class name along with the object, and the exact match on that name is what
// justifies the static cast. Null tells Qt that this factory has nothing for the object.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("bw::MarkdownTextView") && object && object->isWidgetType())
        return new TextViewAccessible(static_cast<MarkdownTextView*>(object));
    return nullptr;
}

// The item of a boundary finder's kind holding the offset, found within its paragraph.
TextRange itemAt(const QString& text, qsizetype offset, QTextBoundaryFinder::BoundaryType type)
{
    const LineRule::Bounds paragraph = LineRule::paragraphBounds(text, {offset, 0});
    const QString content = text.mid(paragraph.start, paragraph.end - paragraph.start);
    // An empty paragraph has to leave here: the clamp below would get an upper limit of -1, under
    // its lower limit of 0.
    if (content.isEmpty())
        return {offset, 0};
    QTextBoundaryFinder finder(type, content);
    // The finder works in offsets of the paragraph, so the start is taken off here and added back
    // in the result. An offset behind the content counts as its last character.
    const qsizetype local = std::clamp<qsizetype>(offset - paragraph.start, 0, content.size() - 1);
    finder.setPosition(local);
    // An offset on a boundary already starts its item; stepping back from there would take in the
    // item before. In "one two", word offset 5 steps back to 4, while offset 4 stays.
    const qsizetype start = finder.isAtBoundary() ? local : std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    // Stepping back moved the finder, so it is set again before looking forward. For offset 5 in
    // "one two" the next boundary is 7, which gives start 4 and length 3.
    finder.setPosition(local);
    const qsizetype end = finder.toNextBoundary();
    return {paragraph.start + start, (end < 0 ? content.size() : end) - start};
}

// Each kind of boundary has its own source: characters, words, sentences and paragraphs come from
// the text, lines from the view's current layout. Without a boundary the item is the whole text.
TextRange boundaryRange(const MarkdownTextView& view, qsizetype offset, QAccessible::TextBoundaryType type)
{
    const QString& text = view.text();
    switch (type) {
    case QAccessible::CharBoundary:
        return ComposedCharacters::rangeAt(text, offset);
    case QAccessible::WordBoundary:
        return itemAt(text, offset, QTextBoundaryFinder::Word);
    case QAccessible::SentenceBoundary:
        return itemAt(text, offset, QTextBoundaryFinder::Sentence);
    case QAccessible::ParagraphBoundary:
        return LineRule::paragraphRange(text, {offset, 0});
    case QAccessible::LineBoundary:
        return view.canvas().layout().lineFragment(offset).characters;
    case QAccessible::NoBoundary:
        break;
    }
    return {0, text.size()};
}

} // namespace

TextViewAccessible::TextViewAccessible(MarkdownTextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

void TextViewAccessible::install()
{
    // The initializer of a local static runs on the first call only, so later calls do not add the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The ranges are read against the text as it stood before any replacement, so this must run before
// the change is made. The result is either empty or has one entry per replacement in the same
// order; check for empty before indexing it.
std::vector<QString> TextViewAccessible::replacedTexts(
    const QString& text, const std::vector<TextReplacement>& replacements)
{
    std::vector<QString> removed;
    if (!QAccessible::isActive())
        return removed;
    for (const TextReplacement& replacement : replacements)
        removed.push_back(text.mid(replacement.range.location, replacement.range.length));
    return removed;
}

void TextViewAccessible::notifyReplaced(
    MarkdownTextView* view, qsizetype position, const QString& oldText, const QString& newText)
{
    if (!QAccessible::isActive())
        return;
    if (oldText.isEmpty()) {
        QAccessibleTextInsertEvent event(view, int(position), newText);
        QAccessible::updateAccessibility(&event);
    } else if (newText.isEmpty()) {
        QAccessibleTextRemoveEvent event(view, int(position), oldText);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(view, int(position), oldText, newText);
        QAccessible::updateAccessibility(&event);
    }
}

void TextViewAccessible::notifySelection(MarkdownTextView* view, qsizetype anchor, qsizetype active)
{
    if (!QAccessible::isActive())
        return;
    // The event wants its offsets in order, and the cursor position keeps which end is active:
    // anchor 9 and active 4 post the selection 4 to 9 with the cursor at 4. A bare caret posts
    // only the cursor event below.
    if (anchor != active) {
        QAccessibleTextSelectionEvent event(view, int(std::min(anchor, active)), int(std::max(anchor, active)));
        event.setCursorPosition(int(active));
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleTextCursorEvent event(view, int(active));
    QAccessible::updateAccessibility(&event);
}

MarkdownTextView* TextViewAccessible::view() const
{
    return static_cast<MarkdownTextView*>(widget());
}

// The result travels as a plain pointer, so it must already point at the requested base: with
// several bases, each has its own address within the object.
void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TextViewAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return view()->text();
    return QAccessibleWidget::text(type);
}

QAccessible::State TextViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const TextRange range = view()->selectedRange();
    // There is one selection at most, index 0. Any other index, or a bare caret, reports 0 to 0.
    const bool has = selectionIndex == 0 && !range.isEmpty();
    *startOffset = has ? int(range.location) : 0;
    *endOffset = has ? int(range.max()) : 0;
}

int TextViewAccessible::selectionCount() const
{
    return view()->selectedRange().isEmpty() ? 0 : 1;
}

void TextViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextViewAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection to the caret at its active end; the text stays.
    if (selectionIndex == 0)
        view()->setSelectedRange({view()->activePosition(), 0});
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Offsets may come in either order: 9 and 4 select the same range as 4 and 9, location 4 with
    // length 5.
    if (selectionIndex == 0)
        view()->setSelectedRange({std::min(startOffset, endOffset), std::abs(endOffset - startOffset)});
}

int TextViewAccessible::cursorPosition() const
{
    return int(view()->activePosition());
}

void TextViewAccessible::setCursorPosition(int position)
{
    view()->setSelectedRange({position, 0});
}

QString TextViewAccessible::text(int startOffset, int endOffset) const
{
    const TextRange range = TextRange{startOffset, endOffset - startOffset}.clampedTo(view()->text().size());
    return view()->text().mid(range.location, range.length);
}

// Takes an end, not a length, so callers pass a range's max(). Equal ends give an empty text but
// still report where it stands.
QString TextViewAccessible::rangeText(qsizetype start, qsizetype end, int* startOffset, int* endOffset) const
{
    *startOffset = int(start);
    *endOffset = int(end);
    return view()->text().mid(start, end - start);
}

QString TextViewAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    const qsizetype length = view()->text().size();
    if (offset < 0 || offset > length)
        return rangeText(0, 0, startOffset, endOffset);
    // The end of the text is a valid caret position with no character on it, so it is looked up as
    // the last character: in 10 characters, offset 10 becomes 9. In an empty text it stays 0.
    const TextRange range = boundaryRange(*view(), std::min<qsizetype>(offset, std::max<qsizetype>(length - 1, 0)), boundaryType);
    return rangeText(range.location, range.max(), startOffset, endOffset);
}

QString TextViewAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // Nothing stands before an item at the start. An offset out of range ends here too, since the
    // lookup reported 0 for it.
    if (start <= 0)
        return rangeText(0, 0, startOffset, endOffset);
    // The character just before the current item belongs to the previous one. For words in "one
    // two", offset 5 lies in 4 to 7, so offset 3 is looked up and gives the space, 3 to 4.
    const TextRange range = boundaryRange(*view(), start - 1, boundaryType);
    return rangeText(range.location, range.max(), startOffset, endOffset);
}

QString TextViewAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    const qsizetype length = view()->text().size();
    if (end >= length)
        return rangeText(length, length, startOffset, endOffset);
    // The end is exclusive, so it is already the first offset of the next item.
    const TextRange range = boundaryRange(*view(), end, boundaryType);
    return rangeText(range.location, range.max(), startOffset, endOffset);
}

int TextViewAccessible::characterCount() const
{
    return int(view()->text().size());
}

QRect TextViewAccessible::characterRect(int offset) const
{
    const TextCanvas& canvas = view()->canvas();
    // The rectangle goes from layout to canvas by the container's origin, then to the viewport,
    // then to the screen. It is rounded only in the last step.
    const QRectF glyph = canvas.layout().glyphRect(offset).translated(canvas.textContainerOrigin());
    const QRectF inViewport = view()->viewportRect(glyph);
    return QRect(view()->viewport()->mapToGlobal(inViewport.topLeft().toPoint()), inViewport.size().toSize());
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const
{
    // Takes the steps of characterRect() backwards, so a change to the conversion in one needs its
    // counterpart in the other.
    const QPointF inViewport = view()->viewport()->mapFromGlobal(point);
    const QPointF inCanvas = view()->canvasPoint(inViewport) - view()->canvas().textContainerOrigin();
    return int(view()->canvas().layout().characterIndexAt(inCanvas));
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    view()->scrollRangeToVisible({startIndex, 0});
}

QString TextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

void TextViewAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TextViewAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void TextViewAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // Deleting arrives here with an empty text and inserting with an empty range. Offsets 7 and 3
    // with "ab" replace location 3, length 4, and the last argument puts an empty range at 5,
    // behind the new text.
    const TextRange range{std::min(startOffset, endOffset), std::abs(endOffset - startOffset)};
    view()->applyChange({{range, text}}, EditKind::accessibility, {range.location + text.size(), 0});
}

} // namespace bw
