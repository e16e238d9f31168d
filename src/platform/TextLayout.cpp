/*
 * Breaks an attributed text into paragraphs and wrapped lines, answers geometry queries about them
 * and paints them. Queries and paint first call ensureLayout, which takes the text's pending edit,
 * splits the touched paragraphs again and lays out the dirty ones. Lines are kept relative to
 * their paragraph, so an edit shifts later paragraphs by changing their start and top alone. The
 * QTextLayout objects live in a bounded cache and are rebuilt by makeLayout when layoutOf finds
 * none. This state changes inside const methods, so even queries from two threads must not
 * overlap.
 */
#include "platform/TextLayout.h"

#include "platform/Font.h"
#include "platform/LineRule.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// Lines whose height comes out below this are hairline lines of hidden markup: they take no room.
constexpr qreal kHairline = 0.05;
// The distance between default tab stops.
constexpr qreal kTabInterval = 28;
// How many paragraphs keep their QTextLayout between queries.
constexpr size_t kCachedLayouts = 512;

// Qt mirrors a plain AlignLeft in right-to-left paragraphs, which serves natural. AlignAbsolute
// keeps left and right on their own side whatever the text's direction.
Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::left:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::center:
        return Qt::AlignHCenter;
    case TextAlignment::justified:
        return Qt::AlignJustify;
    case TextAlignment::natural:
        break;
    }
    return Qt::AlignLeft;
}

struct Metrics {
    qreal ascent = 0;
    qreal descent = 0;
    qreal leading = 0;

    // A raised font reaches higher above the baseline and less far below it: ascent 10 and descent
    // 3 with a raise of 4 count as 14 and -1, and the maximum then keeps the descent found so far.
    void include(const QFont& font, qreal raise = 0)
    {
        const QFontMetricsF metrics(font);
        ascent = std::max(ascent, metrics.ascent() + raise);
        descent = std::max(descent, metrics.descent() - raise);
        leading = std::max(leading, metrics.leading());
    }
};

} // namespace

struct TextLayout::Line {
    // Characters, from the paragraph's start.
    qsizetype start = 0;
    qsizetype length = 0;
    // Vertical geometry from the paragraph's top.
    qreal top = 0;
    // Up to the next line's top, with line spacing and any paragraph spacing.
    qreal height = 0;
    // Below the spacing before the paragraph, which only a paragraph's first line can have.
    qreal usedTop = 0;
    // The line height with any extra room, without line spacing.
    qreal lineHeight = 0;
    qreal lineSpacing = 0;
    qreal baseline = 0;
    // In the container's coordinates, one padding left of the text, so that the used area takes in
    // the padding on both sides.
    qreal usedX = 0;
    qreal usedWidth = 0;
};

struct TextLayout::Paragraph {
    qsizetype start = 0;
    // With the terminator.
    qsizetype length = 0;
    // Without the terminator: "ab" followed by CR LF has length 4 and contentLength 2.
    qsizetype contentLength = 0;
    qreal top = 0;
    qreal height = 0;
    // Set when lines and height no longer match the text. It starts true so that a new paragraph
    // gets laid out.
    bool dirty = true;
    std::vector<Line> lines;
    // Null while not cached. m_cachedLayouts counts the paragraphs that hold one, so whatever
    // fills or drops this must adjust the counter.
    mutable std::unique_ptr<QTextLayout> layout;
    // The value of m_useClock at the last call of layoutOf; larger is more recent.
    mutable quint64 lastUse = 0;

    static Paragraph spanning(qsizetype start, qsizetype length, qsizetype contentLength)
    {
        Paragraph paragraph;
        paragraph.start = start;
        paragraph.length = length;
        paragraph.contentLength = contentLength;
        return paragraph;
    }
};

TextLayout::TextLayout(AttributedText* text)
    : m_text(text)
    , m_defaultFont(Font::system(12))
{
}

TextLayout::~TextLayout() = default;

void TextLayout::setContainerWidth(qreal width)
{
    if (width == m_containerWidth)
        return;
    m_containerWidth = width;
    invalidateAll();
}

void TextLayout::setLineFragmentPadding(qreal padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    invalidateAll();
}

void TextLayout::setDefaultFont(const QFont& font)
{
    m_defaultFont = font;
    invalidateAll();
}

void TextLayout::setGlyphSubstitutions(const GlyphSubstitutions& substitutions)
{
    // The text's pending edits move the present substitutions first, so that after an edit and a
    // restyle only the paragraphs whose substitutions really differ are laid out again.
    if (m_split)
        if (const auto edit = m_text->takeEdit())
            applyEdit(*edit);
    // Walks both ordered maps side by side and marks each position that only one of them has or
    // where their characters differ. Going from {3: a, 7: b} to {7: c, 9: d} marks 3, 7 and 9. The
    // iterators are taken after the edit is applied, since that erases and moves map entries.
    auto mine = m_substitutions.begin();
    auto theirs = substitutions.begin();
    while (mine != m_substitutions.end() || theirs != substitutions.end()) {
        if (theirs == substitutions.end() || (mine != m_substitutions.end() && mine->first < theirs->first)) {
            invalidate({mine++->first, 1});
        } else if (mine == m_substitutions.end() || theirs->first < mine->first) {
            invalidate({theirs++->first, 1});
        } else {
            if (mine->second != theirs->second)
                invalidate({mine->first, 1});
            ++mine;
            ++theirs;
        }
    }
    m_substitutions = substitutions;
}

void TextLayout::setLineRoom(LineRoom room)
{
    // Functions cannot be compared, so setting the same one again still lays out everything.
    m_lineRoom = std::move(room);
    invalidateAll();
}

void TextLayout::invalidate(TextRange range)
{
    // Before the first split there is nothing to mark, because splitting creates its paragraphs
    // dirty.
    if (!m_split || m_paragraphs.empty())
        return;
    // Edits the text has not handed over yet come first, so that the range means today's text.
    if (const auto edit = m_text->takeEdit())
        applyEdit(*edit);
    for (size_t i = paragraphIndexAt(range.location); i < m_paragraphs.size(); ++i) {
        // An empty range still marks the paragraph that holds its location. For {5, 3}, a
        // paragraph starting at 8 lies past the range and ends the loop.
        if (m_paragraphs[i].start > range.location && m_paragraphs[i].start >= range.max())
            break;
        m_paragraphs[i].dirty = true;
    }
}

void TextLayout::invalidateAll()
{
    for (Paragraph& paragraph : m_paragraphs)
        paragraph.dirty = true;
}

void TextLayout::ensureLayout() const
{
    // Taken even when the text is about to be split for the first time: the split reads the
    // current text, and applying the same edit later would shift the paragraphs twice.
    const auto edit = m_text->takeEdit();
    if (!m_split)
        splitParagraphs();
    else if (edit)
        applyEdit(*edit);
    layOutDirtyParagraphs();
}

void TextLayout::splitParagraphs() const
{
    const QString& text = m_text->string();
    m_paragraphs.clear();
    m_cachedLayouts = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        const LineRule::Bounds bounds = LineRule::paragraphBounds(text, {position, 0});
        m_paragraphs.push_back(Paragraph::spanning(position, bounds.end - position, bounds.contentsEnd - position));
        position = bounds.end;
    }
    // Text that is empty or ends in a terminator gets a last paragraph without characters: "a" and
    // an LF give one of length 2 at 0 and one of length 0 at 2. The list is therefore never empty
    // after a split.
    if (text.isEmpty() || LineRule::isParagraphTerminator(text.back()))
        m_paragraphs.push_back(Paragraph::spanning(text.size(), 0, 0));
    m_split = true;
}

// The edit's range is in the new text, while m_paragraphs still holds the old starts. Before the
// change both count alike; after it they differ by changeInLength.
void TextLayout::applyEdit(const AttributedText::Edit& edit) const
{
    const QString& text = m_text->string();
    const TextRange changed = edit.range;
    // Attributes alone move no paragraph boundary, so starts and lengths stay and the paragraphs
    // are only laid out again.
    if (!edit.charactersChanged) {
        for (size_t i = paragraphIndexAt(changed.location);
             i < m_paragraphs.size() && m_paragraphs[i].start < changed.max(); ++i)
            m_paragraphs[i].dirty = true;
        return;
    }

    const qsizetype length = text.size();
    const qsizetype oldLength = length - edit.changeInLength;
    const size_t count = m_paragraphs.size();
    // Where paragraph k ended before the edit, in old positions.
    const auto oldEnd = [&](size_t k) { return k + 1 < count ? m_paragraphs[k + 1].start : oldLength; };

    // An LF typed after a CR joins the paragraph that the CR ends.
    qsizetype from = changed.location;
    if (from > 0 && text[from - 1] == QLatin1Char('\r'))
        --from;
    const size_t first = paragraphIndexAt(from);

    // Split the new text from the first touched paragraph until a paragraph ends where an old
    // one ended, past the change.
    std::vector<Paragraph> fresh;
    qsizetype position = m_paragraphs[first].start;
    size_t next = first;
    // Say the old paragraphs start at 0, 3 and 6 in a text of 8, and two characters, the second an
    // LF, are inserted at 4. The fresh paragraphs run from 3 to 6 and from 6 to 8. The end at 6 is
    // old position 4, where nothing ended. The end at 8 is old position 6, where paragraph 1
    // ended, so next becomes 2 and just paragraph 1 is replaced.
    while (true) {
        if (position == length) {
            if (length == 0 || LineRule::isParagraphTerminator(text.back()))
                fresh.push_back(Paragraph::spanning(length, 0, 0));
            // The text ended before an old boundary was met, so the old paragraphs from first to
            // the last are replaced.
            next = count;
            break;
        }
        const LineRule::Bounds bounds = LineRule::paragraphBounds(text, {position, 0});
        fresh.push_back(Paragraph::spanning(position, bounds.end - position, bounds.contentsEnd - position));
        position = bounds.end;
        // A boundary inside the change has no counterpart in the old text. The end of the text
        // goes round once more, where an empty last paragraph may be added.
        if (position == length || position < changed.max())
            continue;
        const qsizetype oldPosition = position - edit.changeInLength;
        while (next < count && oldEnd(next) < oldPosition)
            ++next;
        if (next < count && oldEnd(next) == oldPosition) {
            ++next;
            break;
        }
    }

    // Counted before the erase below destroys these layouts.
    for (size_t k = first; k < next; ++k)
        if (m_paragraphs[k].layout)
            --m_cachedLayouts;
    // Lines count from their paragraph's start, so they survive the shift. The tops are put right
    // by layOutDirtyParagraphs, which finds the fresh paragraphs dirty.
    for (size_t k = next; k < count; ++k)
        m_paragraphs[k].start += edit.changeInLength;
    const auto at = m_paragraphs.erase(m_paragraphs.begin() + qsizetype(first), m_paragraphs.begin() + qsizetype(next));
    m_paragraphs.insert(at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    moveSubstitutions(changed.location, changed.max() - edit.changeInLength, edit.changeInLength);
}

// from and oldEnd are positions before the edit. Replacing the three characters at 10 by one gives
// from 10, oldEnd 13 and change -2: entries 10 to 12 go and 13 becomes 11.
void TextLayout::moveSubstitutions(qsizetype from, qsizetype oldEnd, qsizetype change) const
{
    // Substitutions of replaced characters go; those after them move with the text.
    m_substitutions.erase(m_substitutions.lower_bound(from), m_substitutions.lower_bound(oldEnd));
    if (change == 0)
        return;
    // Map keys cannot be changed in place, so the shifted entries are built apart. They lie at or
    // after the end of the new characters and cannot meet the entries left before from, so merge
    // takes them all.
    GlyphSubstitutions moved;
    const auto after = m_substitutions.lower_bound(oldEnd);
    for (auto it = after; it != m_substitutions.end(); ++it)
        moved.emplace_hint(moved.end(), it->first + change, it->second);
    m_substitutions.erase(after, m_substitutions.end());
    m_substitutions.merge(moved);
}

void TextLayout::layOutDirtyParagraphs() const
{
    size_t firstChanged = m_paragraphs.size();
    for (size_t i = 0; i < m_paragraphs.size(); ++i) {
        Paragraph& paragraph = m_paragraphs[i];
        if (!paragraph.dirty)
            continue;
        layOut(paragraph);
        firstChanged = std::min(firstChanged, i);
    }
    if (firstChanged == m_paragraphs.size())
        return;
    // A changed height moves only what lies below it, so the tops are summed again from the first
    // changed paragraph down.
    qreal top = firstChanged > 0 ? m_paragraphs[firstChanged - 1].top + m_paragraphs[firstChanged - 1].height : 0;
    for (size_t i = firstChanged; i < m_paragraphs.size(); ++i) {
        m_paragraphs[i].top = top;
        top += m_paragraphs[i].height;
    }
}

void TextLayout::layOut(Paragraph& paragraph) const
{
    // Only the lines are kept: painting and queries build the few layouts they need again, which
    // keeps a long text's layout small.
    if (paragraph.layout)
        --m_cachedLayouts;
    paragraph.layout.reset();
    makeLayout(paragraph);
    paragraph.dirty = false;
}

// Returns the layout and also, through const_cast, refills the paragraph's lines and height.
// Offsets inside the layout count from the paragraph's start, and the terminator is not part of
// its text.
std::unique_ptr<QTextLayout> TextLayout::makeLayout(const Paragraph& paragraph) const
{
    const QString& text = m_text->string();
    const TextRange content{paragraph.start, paragraph.contentLength};
    const TextAttributes& first = m_text->attributesAt(paragraph.start);
    const ParagraphStyle style = first.paragraphStyle.value_or(ParagraphStyle{});
    const auto fontOf = [&](const TextAttributes& attributes) { return attributes.font.value_or(m_defaultFont); };

    QString display = text.mid(content.location, content.length);
    // One character replaces one, so offsets in the display string still match the text. Where the
    // font lacks the glyph, the original character stays.
    for (auto it = m_substitutions.lower_bound(content.location);
         it != m_substitutions.end() && it->first < content.max(); ++it) {
        if (Font::hasGlyph(fontOf(m_text->attributesAt(it->first)), it->second))
            display[it->first - content.location] = QChar(it->second);
    }

    QList<QTextLayout::FormatRange> formats;
    struct Raised {
        TextRange range;
        QFont font;
        qreal offset;
    };
    // The formats given to Qt do not carry the baseline offset, so raised runs are remembered here
    // and enlarge the lines they fall on further down.
    std::vector<Raised> raised;
    m_text->enumerateAttributes(content, [&](const TextAttributes& attributes, TextRange range) {
        QTextCharFormat format;
        format.setFont(fontOf(attributes), QTextCharFormat::FontPropertiesAll);
        if (attributes.kern && *attributes.kern != 0) {
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(*attributes.kern);
        }
        formats.append({int(range.location - content.location), int(range.length), format});
        if (attributes.baselineOffset && *attributes.baselineOffset != 0)
            raised.push_back(Raised{range, fontOf(attributes), *attributes.baselineOffset});
    });

    // An empty paragraph is as high as its terminator, or the character before it at the end.
    const bool hasTerminator = paragraph.length > paragraph.contentLength;
    const QFont terminatorFont = fontOf(m_text->attributesAt(hasTerminator ? content.max() : paragraph.start - 1));

    // An empty string has no format range to give it a height, so the layout's own font must.
    auto layout = std::make_unique<QTextLayout>(display, content.isEmpty() ? terminatorFont : fontOf(first));
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(qtAlignment(style.alignment));
    option.setTabStopDistance(kTabInterval);
    layout->setTextOption(option);

    layout->beginLayout();
    for (bool firstLine = true;; firstLine = false) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        const qreal start = style.lineStart(firstLine);
        // With a line end of 400, a start of 20 and a padding of 5, the line is 370 wide and
        // begins at 25. Indents wider than the container give 0 instead of a negative width. The y
        // of 0 is provisional: the second loop places the lines once their metrics are known.
        line.setLineWidth(std::max<qreal>(style.lineEnd(m_containerWidth) - start - 2 * m_padding, 0));
        line.setPosition({start + m_padding, 0});
    }
    layout->endLayout();

    auto& lines = const_cast<Paragraph&>(paragraph).lines;
    lines.clear();
    qreal y = 0;
    const int lineCount = layout->lineCount();
    for (int i = 0; i < lineCount; ++i) {
        QTextLine line = layout->lineAt(i);
        const bool last = i == lineCount - 1;
        Line info;
        info.start = line.textStart();
        // The last line also owns the terminator, so that the lines together cover the paragraph's
        // whole length.
        info.length = last ? paragraph.length - info.start : line.textLength();

        Metrics metrics{line.ascent(), line.descent(), line.leading()};
        // Qt never sees the terminator, so its font is added to the last line by hand.
        if (last && hasTerminator)
            metrics.include(terminatorFont);
        const TextRange lineRange{content.location + info.start, line.textLength()};
        for (const Raised& r : raised)
            if (r.range.intersects(lineRange))
                metrics.include(r.font, r.offset);

        qreal height = metrics.ascent + metrics.descent + metrics.leading;
        if (style.minimumLineHeight > 0)
            height = std::max(height, style.minimumLineHeight);
        // Applied after the minimum, so the maximum wins when the two conflict.
        if (style.maximumLineHeight > 0)
            height = std::min(height, style.maximumLineHeight);
        if (height < kHairline)
            height = 0;
        // The first paragraph of the text gets no spacing above it.
        const qreal before = i == 0 && paragraph.start > 0 ? style.paragraphSpacingBefore : 0;
        const qreal after = last ? style.paragraphSpacing : 0;
        // The callback is given the line's characters and the distance from its used top to the
        // baseline before any room is added. A negative answer counts as none.
        qreal extra = 0;
        if (m_lineRoom)
            extra
                = std::max<qreal>(m_lineRoom({paragraph.start + info.start, info.length}, height - metrics.descent), 0);

        info.top = y;
        info.usedTop = y + before;
        info.lineHeight = height + extra;
        info.lineSpacing = style.lineSpacing;
        // Measured up from the bottom, so added height goes above the glyphs: ascent 12 and
        // descent 4 under a minimum of 20 put the baseline 16 below usedTop, with 4 free on top.
        info.baseline = info.usedTop + info.lineHeight - metrics.descent;
        info.height = before + info.lineHeight + style.lineSpacing + after;
        // Qt places a line by its top and its own ascent, which can be smaller than the one in
        // metrics. Subtracting Qt's ascent brings its baseline onto the one computed here.
        line.setPosition({line.x(), info.baseline - line.ascent()});
        info.usedX = line.cursorToX(line.textStart()) - m_padding;
        info.usedWidth = line.naturalTextWidth() + 2 * m_padding;
        y += info.height;
        lines.push_back(info);
    }
    const_cast<Paragraph&>(paragraph).height = y;
    return layout;
}

// Needs a paragraph that ensureLayout has laid out. The reference may end once another paragraph's
// layout is asked for, because that can trim the cache.
QTextLayout& TextLayout::layoutOf(const Paragraph& paragraph) const
{
    // Stamped before any trimming, so the layout just built is the most recent one and is kept.
    paragraph.lastUse = ++m_useClock;
    if (!paragraph.layout) {
        // Laid out before and evicted since: the same input gives the same lines again.
        paragraph.layout = makeLayout(paragraph);
        ++m_cachedLayouts;
        trimLayoutCache();
    }
    return *paragraph.layout;
}

// Waits for twice the limit and then cuts back to the limit, so that the pass over the paragraphs
// does not come with each new layout: the 1025th layout evicts 513 and leaves 512.
void TextLayout::trimLayoutCache() const
{
    if (m_cachedLayouts <= 2 * kCachedLayouts)
        return;
    std::vector<quint64> uses;
    uses.reserve(m_cachedLayouts);
    for (const Paragraph& paragraph : m_paragraphs)
        if (paragraph.layout)
            uses.push_back(paragraph.lastUse);
    // Puts the 512th most recent stamp 512 places from the end. Stamps are unique, so exactly the
    // older layouts go. The subtraction relies on m_cachedLayouts matching the layouts really
    // held.
    std::nth_element(uses.begin(), uses.end() - kCachedLayouts, uses.end());
    const quint64 oldestKept = *(uses.end() - kCachedLayouts);
    for (const Paragraph& paragraph : m_paragraphs) {
        if (paragraph.layout && paragraph.lastUse < oldestKept) {
            paragraph.layout.reset();
            --m_cachedLayouts;
        }
    }
}

// Finds the last paragraph that starts at or before the index. With starts 0, 3 and 6, indexes 3
// and 5 give 1, and 99 gives 2. An empty list gives 0 too, so the result is only usable as an
// index when there are paragraphs.
size_t TextLayout::paragraphIndexAt(qsizetype index) const
{
    const auto after = std::upper_bound(
        m_paragraphs.begin(), m_paragraphs.end(), index, [](qsizetype i, const Paragraph& p) { return i < p.start; });
    return after == m_paragraphs.begin() ? 0 : size_t(after - m_paragraphs.begin() - 1);
}

// A point above the text gives the first paragraph and one below it the last. Where paragraphs
// without height share a top with the next one, the last of them is found.
size_t TextLayout::paragraphIndexAtY(qreal y) const
{
    const auto after = std::upper_bound(
        m_paragraphs.begin(), m_paragraphs.end(), y, [](qreal v, const Paragraph& p) { return v < p.top; });
    return after == m_paragraphs.begin() ? 0 : size_t(after - m_paragraphs.begin() - 1);
}

// A position at a soft wrap belongs to the line that starts there. There must be at least one
// line, which Qt creates even for an empty string.
const TextLayout::Line& TextLayout::lineAt(const Paragraph& paragraph, qsizetype index) const
{
    const qsizetype offset = index - paragraph.start;
    const auto after = std::upper_bound(paragraph.lines.begin(), paragraph.lines.end(), offset,
        [](qsizetype o, const Line& line) { return o < line.start; });
    return after == paragraph.lines.begin() ? paragraph.lines.front() : *(after - 1);
}

const TextLayout::Line& TextLayout::lineAtY(const Paragraph& paragraph, qreal y) const
{
    const qreal offset = y - paragraph.top;
    const auto after = std::upper_bound(
        paragraph.lines.begin(), paragraph.lines.end(), offset, [](qreal o, const Line& line) { return o < line.top; });
    return after == paragraph.lines.begin() ? paragraph.lines.front() : *(after - 1);
}

// Turns paragraph-relative geometry into container coordinates. rect has the full width and
// includes paragraph spacing; usedRect leaves that spacing out but keeps the line spacing.
TextLayout::LineFragment TextLayout::fragmentOf(const Paragraph& paragraph, const Line& line) const
{
    LineFragment fragment;
    fragment.rect = QRectF(0, paragraph.top + line.top, m_containerWidth, line.height);
    fragment.usedRect
        = QRectF(line.usedX, paragraph.top + line.usedTop, line.usedWidth, line.lineHeight + line.lineSpacing);
    fragment.baseline = paragraph.top + line.baseline;
    fragment.characters = {paragraph.start + line.start, line.length};
    return fragment;
}

// line must be an element of paragraph.lines, because its index there picks the matching Qt line.
// Positions on or after the terminator are clamped to the end of the content, since the layout has
// no characters beyond it.
qreal TextLayout::xOf(const Paragraph& paragraph, const Line& line, qsizetype index) const
{
    const QTextLayout& layout = layoutOf(paragraph);
    const int offset = int(std::clamp<qsizetype>(index - paragraph.start, line.start, paragraph.contentLength));
    const auto lineIndex = &line - paragraph.lines.data();
    return layout.lineAt(int(lineIndex)).cursorToX(offset);
}

qreal TextLayout::height() const
{
    ensureLayout();
    return m_paragraphs.empty() ? 0 : m_paragraphs.back().top + m_paragraphs.back().height;
}

QRectF TextLayout::usedRect() const
{
    ensureLayout();
    QRectF used;
    for (const Paragraph& paragraph : m_paragraphs)
        for (const Line& line : paragraph.lines)
            used = used.united(fragmentOf(paragraph, line).usedRect);
    return used;
}

TextLayout::LineFragment TextLayout::lineFragment(qsizetype index) const
{
    ensureLayout();
    const Paragraph& paragraph = m_paragraphs[paragraphIndexAt(index)];
    return fragmentOf(paragraph, lineAt(paragraph, index));
}

void TextLayout::enumerateLineFragments(TextRange range, const std::function<void(const LineFragment&)>& visit) const
{
    ensureLayout();
    range = range.clampedTo(m_text->length());
    for (size_t p = paragraphIndexAt(range.location); p < m_paragraphs.size(); ++p) {
        const Paragraph& paragraph = m_paragraphs[p];
        if (paragraph.start > range.location && paragraph.start >= range.max())
            return;
        for (const Line& line : paragraph.lines) {
            const TextRange characters{paragraph.start + line.start, line.length};
            // An empty range intersects no characters, so the line that holds its location is
            // visited instead. At the end of the text no line holds the location, and the one that
            // ends there counts.
            const bool holdsLocation = characters.contains(range.location)
                || (characters.max() == range.location && range.location == m_text->length());
            if (characters.intersects(range) || (range.isEmpty() && holdsLocation))
                visit(fragmentOf(paragraph, line));
        }
    }
}

// x is in container coordinates, but y is the baseline's distance from the top of the line
// fragment.
QPointF TextLayout::glyphLocation(qsizetype index) const
{
    ensureLayout();
    const Paragraph& paragraph = m_paragraphs[paragraphIndexAt(index)];
    const Line& line = lineAt(paragraph, index);
    return {xOf(paragraph, line, index), line.baseline - line.top};
}

QRectF TextLayout::glyphRect(qsizetype index) const
{
    ensureLayout();
    const Paragraph& paragraph = m_paragraphs[paragraphIndexAt(index)];
    const Line& line = lineAt(paragraph, index);
    const qreal x0 = xOf(paragraph, line, index);
    // A terminator gets no width, as both positions clamp to the end of the content. In
    // right-to-left text x1 lies left of x0, which the min and abs below allow for.
    const qreal x1 = index + 1 - paragraph.start <= line.start + line.length ? xOf(paragraph, line, index + 1) : x0;
    return QRectF(
        std::min(x0, x1), paragraph.top + line.usedTop, std::abs(x1 - x0), line.lineHeight + line.lineSpacing);
}

std::vector<QRectF> TextLayout::selectionRects(TextRange range) const
{
    std::vector<QRectF> rects;
    enumerateLineFragments(range, [&](const LineFragment& fragment) {
        const Paragraph& paragraph = m_paragraphs[paragraphIndexAt(fragment.characters.location)];
        const Line& line = lineAt(paragraph, fragment.characters.location);
        const qreal x0 = xOf(paragraph, line, std::max(range.location, fragment.characters.location));
        // A selection that runs on past the line's end covers the rest of the column.
        const bool runsOn = range.max() > paragraph.start + std::min(line.start + line.length, paragraph.contentLength);
        // For "ab", an LF and "cd", the selection {0, 3} includes the terminator and passes the
        // content's end at 2, so its rectangle reaches the right edge. {0, 2} stops after the b.
        const qreal x1 = runsOn ? fragment.rect.right() : xOf(paragraph, line, range.max());
        rects.push_back(QRectF(x0, fragment.usedRect.top(), std::max<qreal>(x1 - x0, 0), fragment.usedRect.height()));
    });
    return rects;
}

QRectF TextLayout::boundingRect(TextRange range) const
{
    QRectF bounds;
    for (const QRectF& rect : selectionRects(range))
        bounds = bounds.isNull() ? rect : bounds.united(rect);
    return bounds;
}

qsizetype TextLayout::characterIndexAt(QPointF point) const
{
    ensureLayout();
    const Paragraph& paragraph = m_paragraphs[paragraphIndexAtY(point.y())];
    const Line& line = lineAtY(paragraph, point.y());
    const QTextLayout& layout = layoutOf(paragraph);
    // CursorOnCharacter asks for the character under the point, not for the nearest gap between
    // two.
    const int offset
        = layout.lineAt(int(&line - paragraph.lines.data())).xToCursor(point.x(), QTextLine::CursorOnCharacter);
    // Right of the line, its last character answers. In an empty last paragraph the result would
    // be the text's length, so the min below steps back to the last character; an empty text gives
    // 0.
    const qsizetype lastInLine = std::max<qsizetype>(line.start + line.length - 1, line.start);
    return std::min(paragraph.start + std::clamp<qsizetype>(offset, line.start, lastInLine),
        std::max<qsizetype>(m_text->length() - 1, 0));
}

qsizetype TextLayout::caretPositionAt(QPointF point) const
{
    ensureLayout();
    const Paragraph& paragraph = m_paragraphs[paragraphIndexAtY(point.y())];
    const Line& line = lineAtY(paragraph, point.y());
    const QTextLayout& layout = layoutOf(paragraph);
    const int offset = layout.lineAt(int(&line - paragraph.lines.data())).xToCursor(point.x());
    // Stays before the terminator: a point far to the right of "ab" and an LF gives 2, since 3
    // would already be the next paragraph.
    return paragraph.start
        + std::clamp<qsizetype>(offset, line.start, std::min(line.start + line.length, paragraph.contentLength));
}

QRectF TextLayout::caretRect(qsizetype position, qreal width) const
{
    ensureLayout();
    position = std::clamp<qsizetype>(position, 0, m_text->length());
    const Paragraph& paragraph = m_paragraphs[paragraphIndexAt(position)];
    const Line& line = lineAt(paragraph, position);
    // The caret leaves out the line spacing, which the rectangles of glyphs and selections
    // include.
    return QRectF(xOf(paragraph, line, position), paragraph.top + line.usedTop, width, line.lineHeight);
}

void TextLayout::paint(QPainter& painter, QPointF origin, const QRectF& clip, const PaintOptions& options) const
{
    ensureLayout();
    if (m_paragraphs.empty())
        return;
    // The clip comes in the painter's coordinates, while paragraph geometry counts from the
    // origin. It is therefore set on the painter before the translation, and this shifted copy
    // picks the paragraphs and lines to draw.
    const QRectF local = clip.translated(-origin);
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.translate(origin);
    for (size_t p = paragraphIndexAtY(local.top()); p < m_paragraphs.size() && m_paragraphs[p].top <= local.bottom();
         ++p)
        paintParagraph(painter, m_paragraphs[p], local, options);
    painter.restore();
}

void TextLayout::paintParagraph(
    QPainter& painter, const Paragraph& paragraph, const QRectF& clip, const PaintOptions& options) const
{
    const QTextLayout& layout = layoutOf(paragraph);
    const TextRange content{paragraph.start, paragraph.contentLength};
    for (size_t l = 0; l < paragraph.lines.size(); ++l) {
        const Line& line = paragraph.lines[l];
        const LineFragment fragment = fragmentOf(paragraph, line);
        if (fragment.rect.bottom() < clip.top() || fragment.rect.top() > clip.bottom())
            continue;
        const QTextLine qtLine = layout.lineAt(int(l));
        // The terminator is left out, as it has no glyph and no width.
        const TextRange glyphs = TextRange{paragraph.start + line.start, qtLine.textLength()}.intersection(content);
        const auto x = [&](qsizetype index) { return xOf(paragraph, line, index); };

        // Behind the text: screenplay tints, backgrounds, the selection.
        m_text->enumerateAttribute(TextAttribute::screenplayTint, glyphs, [&](const TextAttributes& a, TextRange r) {
            if (!a.screenplayTint)
                return;
            QColor tint = *a.screenplayTint;
            // A tint wholly outside the focus range is dimmed by scaling its own alpha, so a
            // translucent tint stays weaker than an opaque one.
            if (options.focusRange && !options.focusRange->intersection(r).length && !options.focusRange->contains(r))
                tint.setAlphaF(tint.alphaF() * options.dimOpacity);
            const qreal x0 = x(r.location);
            // The run that reaches the line's end is carried on to the edge of the used area,
            // which includes the padding.
            const qreal x1 = r.max() < glyphs.max() ? x(r.max()) : fragment.usedRect.right();
            if (x0 >= x1)
                return;
            QPainterPath path;
            path.addRoundedRect(QRectF(x0 - 2, fragment.rect.top(), x1 - x0 + 4, fragment.rect.height()), 3, 3);
            painter.fillPath(path, tint);
        });
        m_text->enumerateAttribute(TextAttribute::backgroundColor, glyphs, [&](const TextAttributes& a, TextRange r) {
            if (!a.backgroundColor)
                return;
            const qreal x0 = x(r.location);
            const qreal x1 = x(r.max());
            painter.fillRect(
                QRectF(x0, fragment.usedRect.top(), x1 - x0, fragment.usedRect.height()), *a.backgroundColor);
        });
        // The selection is cut to this line's characters first, so a selected terminator carries
        // the fill to the right edge but a soft wrap does not. The check inside the loop is needed
        // because selectionRects still returns a rectangle for an empty range.
        if (!options.selection.isEmpty())
            for (const QRectF& rect : selectionRects(options.selection.intersection(fragment.characters)))
                if (options.selection.intersects(fragment.characters))
                    painter.fillRect(rect, options.selectionColor);

        // The glyphs and their lines.
        m_text->enumerateAttributes(glyphs, [&](const TextAttributes& a, TextRange r) {
            const QColor colour = a.foregroundColor.value_or(QColor(Qt::black));
            const QFont font = a.font.value_or(m_defaultFont);
            const qreal raise = a.baselineOffset.value_or(0);
            // Fully transparent text keeps its room in the line, and its underline when that has a
            // colour of its own; just the glyphs are skipped.
            if (colour.alpha() > 0) {
                painter.save();
                painter.setPen(colour);
                // Glyph runs stand in the paragraph's own coordinates.
                painter.translate(0, paragraph.top - raise);
                // Shears about the baseline, so that the glyphs lean without shifting along the
                // line. With 0.2, a point 10 above the baseline moves 2 to the right.
                if (a.obliqueness && *a.obliqueness != 0) {
                    painter.translate(0, line.baseline);
                    painter.shear(-*a.obliqueness, 0);
                    painter.translate(0, -line.baseline);
                }
                for (const QGlyphRun& run : qtLine.glyphRuns(int(r.location - paragraph.start), int(r.length)))
                    painter.drawGlyphRun(QPointF(0, 0), run);
                painter.restore();
            }
            const QFontMetricsF metrics(font);
            const qreal x0 = x(r.location);
            const qreal x1 = x(r.max());
            // y is the top edge of the rule. A double line leaves a gap as thick as one rule: at
            // thickness 1 it fills y to y + 1 and y + 2 to y + 3.
            const auto rule = [&](LineStyle style, qreal y, const QColor& ruleColour) {
                if (style == LineStyle::none || ruleColour.alpha() == 0 || x1 <= x0)
                    return;
                const qreal thickness = std::max<qreal>(metrics.lineWidth(), 1) * (style == LineStyle::thick ? 2 : 1);
                painter.fillRect(QRectF(x0, y, x1 - x0, thickness), ruleColour);
                if (style == LineStyle::doubleLine)
                    painter.fillRect(QRectF(x0, y + 2 * thickness, x1 - x0, thickness), ruleColour);
            };
            // y grows downwards, so the raise is subtracted. The underline, strikethrough and
            // spelling mark all follow the raised glyphs.
            const qreal baseline = fragment.baseline - raise;
            if (a.underlineStyle)
                rule(*a.underlineStyle, baseline + metrics.underlinePos(), a.underlineColor.value_or(colour));
            if (a.strikethroughStyle)
                rule(*a.strikethroughStyle, baseline - metrics.strikeOutPos(), colour);
            // This mark does not depend on the text's colour, so transparent text shows it too.
            if (a.spellingState && x1 > x0) {
                QPen pen(*a.spellingState == SpellingState::spelling ? QColor(Qt::red) : QColor(Qt::darkGreen), 2,
                    Qt::DotLine);
                painter.setPen(pen);
                const qreal y = baseline + metrics.underlinePos() + 1;
                painter.drawLine(QPointF(x0, y), QPointF(x1, y));
            }
        });

        if (options.caret) {
            const qsizetype caret = *options.caret;
            const qsizetype lineEnd = paragraph.start + line.start + line.length;
            const bool lastOfText = caret == m_text->length() && lineEnd == caret;
            if (caret >= paragraph.start + line.start
                && (caret < lineEnd || lastOfText
                    || (caret == lineEnd && line.length == qtLine.textLength() && l + 1 == paragraph.lines.size())))
                painter.fillRect(
                    QRectF(x(caret), fragment.usedRect.top(), options.caretWidth, line.lineHeight), options.caretColor);
        }
    }
}

} // namespace bw
