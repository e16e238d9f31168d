#include "layout/TextLayout.h"

#include "platform/Font.h"
#include "text/LineRule.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// Lines whose height comes out below this are hairline lines of hidden markup: they take no room.
constexpr qreal kHairline = 0.05;
// The distance between default tab stops.
constexpr qreal kTabInterval = 28;
// Glyph runs closer than this stand side by side.
constexpr qreal kTouching = 0.01;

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

// The direction Qt finds for a paragraph, from its first character that has one. Left to Qt, the
// search starts again at the paragraph's start for every line that ends in spaces: thousands of
// lines behind a long stretch of marks and spaces took more than a minute.
Qt::LayoutDirection directionOf(const QString& shaped)
{
    if (shaped.isEmpty())
        return Qt::LayoutDirectionAuto;
    return shaped.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// Qt wraps a stretch with no break opportunity by measuring on to its end from each line's start: a
// stretch of two megabytes took more than a minute. A paragraph with a stretch longer than any line
// could hold wraps anywhere instead.
constexpr qsizetype kLongestUnbroken = 10'000;

bool hasUnbreakableStretch(const QString& shaped)
{
    if (shaped.size() <= kLongestUnbroken)
        return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shaped);
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        if (at - last > kLongestUnbroken)
            return true;
        last = at;
    }
    return false;
}

// Hidden markup is set at a size that rounds to no pixel. For such a font Qt tries every installed
// font that could stand for the family before it settles on an empty box, which costs tens of
// milliseconds on the window's first layout and hundreds in a fresh process (the thumbnailer).
// Every font this small lays out alike, with no advance and no height, so they all share one, and
// it names no family: Qt then goes to the empty box at once.
constexpr qreal kLargestUnseenPoints = 0.1;

QFont laidOutFont(const QFont& font)
{
    const qreal points = font.pointSizeF();
    if (!(points > 0 && points < kLargestUnseenPoints))
        return font;
    QFont unseen;
    unseen.setFamilies({});
    unseen.setPointSizeF(points);
    return unseen;
}

// Whether any character of the text runs right to left, or makes what follows it do so.
bool holdsRightToLeft(QStringView text)
{
    return std::ranges::any_of(text.toUcs4(), [](char32_t c) {
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

// The character whose glyph stands under x on the line, as an offset into the shaped paragraph;
// none off the glyphs. Where the direction changes Qt can answer with a neighbour of the character
// under x, so its answer is checked against where the glyphs stand, and the search goes out from it.
std::optional<int> characterUnder(const QTextLine& line, qreal x)
{
    // Points beside the line, as at the column's edges, are under no glyph: no search.
    const QRectF glyphs = line.naturalTextRect();
    if (x < glyphs.left() || x >= glyphs.right())
        return std::nullopt;
    const int guess = line.xToCursor(x, QTextLine::CursorOnCharacter);
    const int first = line.textStart();
    const int end = first + line.textLength();
    for (int distance = 0; guess - distance >= first || guess + distance < end; ++distance)
        for (const int character : {guess - distance, guess + distance})
            if (character >= first && character < end)
                for (const QGlyphRun& run : line.glyphRuns(character, 1))
                    if (run.boundingRect().left() <= x && x < run.boundingRect().right())
                        return character;
    return std::nullopt;
}

// The caret place nearest to x on the line, as an offset into the shaped paragraph: over a glyph,
// the edge of its cluster on the side of x, which in right-to-left text is the start on the right.
// Qt's answer stands where it agrees; at a change of direction it can be the other edge.
int caretUnder(const QTextLayout& layout, const QTextLine& line, qreal x)
{
    const int answer = line.xToCursor(x);
    const std::optional<int> character = characterUnder(line, x);
    if (!character)
        return answer;
    const QGlyphRun run = line.glyphRuns(*character, 1).front();
    const qreal middle = run.boundingRect().center().x();
    const bool leadingHalf = run.isRightToLeft() ? x > middle : x < middle;
    const int start = layout.isValidCursorPosition(*character) ? *character : layout.previousCursorPosition(*character);
    const int end = layout.nextCursorPosition(start);
    // Inside a ligature Qt shares the glyph between its characters: a place between them stands.
    if (answer >= start && answer <= end && answer != (leadingHalf ? end : start))
        return answer;
    return leadingHalf ? start : end;
}

struct Metrics {
    qreal ascent = 0;
    qreal descent = 0;
    qreal leading = 0;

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
    qreal height = 0;
    qreal usedTop = 0;
    // The line height with any extra room, without line spacing.
    qreal lineHeight = 0;
    qreal lineSpacing = 0;
    qreal baseline = 0;
    qreal usedX = 0;
    qreal usedWidth = 0;
    // The characters of the text on the line, without a paragraph terminator.
    qsizetype textLength = 0;
};

struct TextLayout::Paragraph {
    // Before the layout's hole, where the paragraph starts; past it, that less the layout's
    // shift. Read through startOf().
    qsizetype storedStart = 0;
    // With the terminator.
    qsizetype length = 0;
    qsizetype contentLength = 0;
    // The lines behind the paragraph's height, laid out or estimated.
    qreal lineCount = 1;
    bool laidOut = false;
    std::vector<Line> lines;
    mutable LayoutCache::Ticket layout;

    static Paragraph spanning(qsizetype start, qsizetype length, qsizetype contentLength)
    {
        Paragraph paragraph;
        paragraph.storedStart = start;
        paragraph.length = length;
        paragraph.contentLength = contentLength;
        return paragraph;
    }

    qreal height() const { return lines.empty() ? 0 : lines.back().top + lines.back().height; }
};

TextLayout::TextLayout(const AttributedText* text)
    : m_text(text)
    , m_reader(text)
{
    setDefaultFont(Font::system(12));
}

TextLayout::~TextLayout() = default;

void TextLayout::setContainerWidth(qreal width)
{
    if (width == m_containerWidth)
        return;
    const qreal oldLineWidth = lineWidth();
    m_containerWidth = width;
    rescaleEstimates(oldLineWidth);
}

void TextLayout::setLineFragmentPadding(qreal padding)
{
    if (padding == m_padding)
        return;
    const qreal oldLineWidth = lineWidth();
    m_padding = padding;
    rescaleEstimates(oldLineWidth);
}

void TextLayout::setJoinsLigatures(bool joins)
{
    if (joins == m_joinsLigatures)
        return;
    m_joinsLigatures = joins;
    invalidateAll();
}

void TextLayout::setDefaultFont(const QFont& font)
{
    // A theme change that keeps the fonts must not lay a long text out again from scratch.
    if (font == m_defaultFont && m_defaultLineHeight > 0)
        return;
    m_defaultFont = font;
    const QFontMetricsF metrics(font);
    m_defaultLineHeight = metrics.ascent() + metrics.descent() + metrics.leading();
    m_averageCharacterWidth = metrics.averageCharWidth();
    invalidateAll();
}

void TextLayout::setGlyphSubstitutions(const GlyphSubstitutions* substitutions)
{
    if (substitutions == m_substitutions)
        return;
    m_substitutions = substitutions;
    invalidateAll();
}

void TextLayout::setLineRoom(LineRoom room)
{
    m_lineRoom = std::move(room);
    invalidateAll();
}

void TextLayout::invalidate(TextRange range)
{
    if (!m_split)
        return;
    // The text's pending changes come first, so that the range means today's text.
    sync();
    markStale(range);
}

void TextLayout::invalidateAll()
{
    for (size_t i = 0; i < heldCount(); ++i)
        markStale(i);
}

void TextLayout::ensureLayout() const
{
    sync();
    for (size_t i = 0; i < heldCount(); ++i)
        layOut(i);
}

bool TextLayout::layOutSlice(double milliseconds)
{
    sync();
    const size_t count = heldCount();
    if (count == 0)
        return false;
    const auto start = m_sliceClock();
    // A run that reaches the visible paragraph goes on where the last slice stopped: walking the
    // paragraphs laid out before it again would cost each slice the whole text.
    const size_t first = m_heights.indexAt(m_visibleRect.top());
    if (m_sliceLength == 0 || m_sliceLength >= count || (first + count - m_sliceFrom) % count > m_sliceLength) {
        m_sliceFrom = first;
        m_sliceLength = 0;
    }
    while (m_sliceLength < count && m_laidOut < count) {
        const size_t i = (m_sliceFrom + m_sliceLength) % count;
        ++m_sliceLength;
        if (paragraphAt(i).laidOut)
            continue;
        layOut(i);
        if (std::chrono::duration<double, std::milli>(m_sliceClock() - start).count() >= milliseconds)
            break;
    }
    return m_laidOut < count;
}

bool TextLayout::isFullyLaidOut() const
{
    sync();
    return m_laidOut == heldCount();
}

size_t TextLayout::paragraphCount() const
{
    sync();
    return heldCount();
}

size_t TextLayout::laidOutParagraphCount() const
{
    sync();
    return m_laidOut;
}

void TextLayout::sync() const
{
    if (!m_split) {
        splitParagraphs();
        return;
    }
    const auto changes = m_reader.read();
    if (!changes)
        splitParagraphs();
    else if (!changes->empty())
        apply(*changes);
}

void TextLayout::splitParagraphs() const
{
    const QString& text = m_text->string();
    m_reader.skipToCurrent();
    m_paragraphs.clear();
    m_hole = 0;
    m_shift = 0;
    m_laidOut = 0;
    m_sliceLength = 0;
    m_layouts.clear();
    qsizetype position = 0;
    while (position < text.size()) {
        const LineRule::Bounds bounds = LineRule::paragraphBounds(text, {position, 0});
        m_paragraphs.push_back(Paragraph::spanning(position, bounds.end - position, bounds.contentsEnd - position));
        position = bounds.end;
    }
    if (text.isEmpty() || LineRule::isParagraphTerminator(text.back()))
        m_paragraphs.push_back(Paragraph::spanning(text.size(), 0, 0));
    std::vector<qreal> heights;
    heights.reserve(m_paragraphs.size());
    for (Paragraph& paragraph : m_paragraphs) {
        heights.push_back(lengthEstimate(paragraph.contentLength));
        paragraph.lineCount = heights.back() / m_defaultLineHeight;
    }
    m_heights.assign(std::move(heights));
    m_gap = m_paragraphs.size();
    m_split = true;
}

void TextLayout::apply(const std::vector<TextChange>& changes) const
{
    // Each change's range is carried into today's text across the character changes after it.
    const auto carried = [](TextRange range, const TextChange& change) {
        const qsizetype oldEnd = change.range.location + change.oldLength;
        const auto move = [&](qsizetype position, qsizetype inside) {
            if (position <= change.range.location)
                return position;
            return position >= oldEnd ? position + change.changeInLength() : inside;
        };
        const qsizetype start = move(range.location, change.range.location);
        return TextRange{start, move(range.max(), change.range.max()) - start};
    };
    std::optional<TextRange> characters;
    qsizetype changeInLength = 0;
    std::vector<TextRange> attributes;
    for (const TextChange& change : changes) {
        if (!change.charactersChanged) {
            attributes.push_back(change.range);
            continue;
        }
        characters = characters ? carried(*characters, change).unionWith(change.range) : change.range;
        for (TextRange& range : attributes)
            range = carried(range, change);
        changeInLength += change.changeInLength();
    }
    if (characters)
        splitAgain(*characters, changeInLength);
    for (const TextRange range : attributes)
        markStale(range);
}

void TextLayout::splitAgain(TextRange changed, qsizetype changeInLength) const
{
    const QString& text = m_text->string();
    const qsizetype length = text.size();
    const qsizetype oldLength = length - changeInLength;
    const size_t count = heldCount();
    const auto oldEnd = [&](size_t k) { return k + 1 < count ? startOf(k + 1) : oldLength; };

    // An LF typed after a CR joins the paragraph that the CR ends.
    qsizetype from = changed.location;
    if (from > 0 && text[from - 1] == QLatin1Char('\r'))
        --from;
    const size_t first = paragraphIndexAt(from);

    // Split the new text from the first touched paragraph until a paragraph ends where an old
    // one ended, past the change.
    std::vector<Paragraph> fresh;
    qsizetype position = startOf(first);
    size_t next = first;
    while (true) {
        if (position == length) {
            if (length == 0 || LineRule::isParagraphTerminator(text.back()))
                fresh.push_back(Paragraph::spanning(length, 0, 0));
            next = count;
            break;
        }
        const LineRule::Bounds bounds = LineRule::paragraphBounds(text, {position, 0});
        fresh.push_back(Paragraph::spanning(position, bounds.end - position, bounds.contentsEnd - position));
        position = bounds.end;
        if (position == length || position < changed.max())
            continue;
        const qsizetype oldPosition = position - changeInLength;
        while (next < count && oldEnd(next) < oldPosition)
            ++next;
        if (next < count && oldEnd(next) == oldPosition) {
            ++next;
            break;
        }
    }

    // Paragraphs typed into keep their last height as an estimate, so that the column does not
    // jump before they are laid out; new ones are estimated from their length.
    const bool sameCount = fresh.size() == next - first;
    std::vector<qreal> heights;
    heights.reserve(fresh.size());
    for (size_t k = 0; k < fresh.size(); ++k) {
        if (sameCount) {
            fresh[k].lineCount = paragraphAt(first + k).lineCount;
            heights.push_back(m_heights[first + k]);
        } else {
            heights.push_back(lengthEstimate(fresh[k].contentLength));
            fresh[k].lineCount = heights.back() / m_defaultLineHeight;
        }
    }
    // Paragraphs from the first touched one on may move: a run that held them ends before it.
    if (!sameCount && m_sliceFrom >= first)
        m_sliceLength = 0;
    else
        endSliceRunAt(first);
    for (size_t k = first; k < next; ++k) {
        releaseLayout(paragraphAt(k));
        if (paragraphAt(k).laidOut)
            --m_laidOut;
        paragraphAt(k) = Paragraph{};
    }
    moveHoleTo(next);
    m_shift += changeInLength;
    // The paragraphs replaced join the hole, and the fresh ones fill it from its start.
    m_gap = first;
    m_hole += next - first;
    if (m_hole < fresh.size())
        widenHole(fresh.size() - m_hole);
    for (Paragraph& paragraph : fresh)
        m_paragraphs[m_gap++] = std::move(paragraph);
    m_hole -= fresh.size();
    m_heights.splice(first, next - first, heights);
}

void TextLayout::markStale(size_t index) const
{
    // The height stays as the estimate until the paragraph is laid out again.
    Paragraph& paragraph = paragraphAt(index);
    if (!paragraph.laidOut)
        return;
    paragraph.laidOut = false;
    paragraph.lines.clear();
    releaseLayout(paragraph);
    --m_laidOut;
    endSliceRunAt(index);
}

void TextLayout::endSliceRunAt(size_t index) const
{
    // The next slice starts at the paragraph: those before it in the run stay laid out.
    const size_t count = heldCount();
    const size_t into = (index + count - m_sliceFrom) % count;
    m_sliceLength = std::min(m_sliceLength, into);
}

void TextLayout::markStale(TextRange range) const
{
    if (heldCount() == 0)
        return;
    for (size_t i = paragraphIndexAt(range.location); i < heldCount(); ++i) {
        if (startOf(i) > range.location && startOf(i) >= range.max())
            break;
        markStale(i);
    }
    // The empty paragraph after a final line break is laid out in the last character's attributes.
    if (range.max() >= m_text->length())
        markStale(heldCount() - 1);
}

void TextLayout::rescaleEstimates(qreal oldLineWidth) const
{
    // A paragraph keeps its height, scaled by how many more or fewer lines the new width should
    // give it, and is laid out again when it is needed.
    const qreal ratio = oldLineWidth / lineWidth();
    std::vector<qreal> heights;
    heights.reserve(heldCount());
    for (size_t i = 0; i < heldCount(); ++i) {
        markStale(i);
        Paragraph& paragraph = paragraphAt(i);
        const qreal lines = std::max<qreal>(1, paragraph.lineCount * ratio);
        heights.push_back(paragraph.lineCount > 0 ? m_heights[i] * lines / paragraph.lineCount : m_heights[i]);
        paragraph.lineCount = lines;
    }
    m_heights.assign(std::move(heights));
}

qreal TextLayout::lineWidth() const
{
    return std::max<qreal>(m_containerWidth - 2 * m_padding, 1);
}

qreal TextLayout::lengthEstimate(qsizetype contentLength) const
{
    const qreal lines = std::ceil(qreal(contentLength) * m_averageCharacterWidth / lineWidth());
    return std::max<qreal>(lines, 1) * m_defaultLineHeight;
}

void TextLayout::layOut(size_t index) const
{
    Paragraph& paragraph = paragraphAt(index);
    if (paragraph.laidOut)
        return;
    // The shaped layout is kept for the painting and queries that usually follow at once.
    releaseLayout(paragraph);
    paragraph.layout = m_layouts.hold(shape(paragraph));
    paragraph.laidOut = true;
    paragraph.lineCount = qreal(paragraph.lines.size());
    ++m_laidOut;
    m_heights.set(index, paragraph.height());
}

std::unique_ptr<QTextLayout> TextLayout::shape(Paragraph& paragraph) const
{
    const QString& text = m_text->string();
    const qsizetype paragraphStart = startOf(paragraph);
    const TextRange content{paragraphStart, paragraph.contentLength};
    const TextAttributes& first = m_text->attributesAt(paragraphStart);
    const ParagraphStyle style = first.paragraphStyle.value_or(ParagraphStyle{});
    const auto fontOf = [&](const TextAttributes& attributes) {
        return laidOutFont(attributes.font.value_or(m_defaultFont));
    };

    QString display = text.mid(content.location, content.length);
    if (m_substitutions) {
        for (auto it = m_substitutions->lower_bound(content.location);
             it != m_substitutions->end() && it->first < content.max(); ++it) {
            if (Font::hasGlyph(fontOf(m_text->attributesAt(it->first)), it->second))
                display[it->first - content.location] = QChar(it->second);
        }
    }

    QList<QTextLayout::FormatRange> formats;
    struct Raised {
        TextRange range;
        QFont font;
        qreal offset;
    };
    std::vector<Raised> raised;
    m_text->enumerateAttributes(content, [&](const TextAttributes& attributes, TextRange range) {
        QTextCharFormat format = formatOf(fontOf(attributes));
        if (attributes.kern && *attributes.kern != 0) {
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(*attributes.kern);
        } else if (!m_joinsLigatures) {
            // Qt shapes any spaced text without ligatures; spacing of 100 % adds nothing.
            format.setFontLetterSpacingType(QFont::PercentageSpacing);
            format.setFontLetterSpacing(100);
        }
        formats.append({int(range.location - content.location), int(range.length), format});
        if (attributes.baselineOffset && *attributes.baselineOffset != 0)
            raised.push_back(Raised{range, fontOf(attributes), *attributes.baselineOffset});
    });

    // An empty paragraph is as high as its terminator, or the character before it at the end.
    const bool hasTerminator = paragraph.length > paragraph.contentLength;
    const QFont terminatorFont = fontOf(m_text->attributesAt(hasTerminator ? content.max() : paragraphStart - 1));

    auto layout = std::make_unique<QTextLayout>(display, content.isEmpty() ? terminatorFont : fontOf(first));
    Qt::LayoutDirection direction = directionOf(display);
    if (const auto preedit = preeditIn(paragraph)) {
        const auto [offset, length] = *preedit;
        layout->setPreeditArea(int(offset), m_preedit->text);
        direction = directionOf(QString(display).insert(offset, m_preedit->text));
        QList<QTextLayout::FormatRange> shifted;
        for (const QTextLayout::FormatRange& range : formats) {
            const int end = range.start + range.length;
            if (range.start < offset)
                shifted.append({range.start, int(std::min<qsizetype>(end, offset) - range.start), range.format});
            if (end > offset) {
                const qsizetype start = std::max<qsizetype>(range.start, offset);
                shifted.append({int(start + length), int(end - start), range.format});
            }
        }
        QTextCharFormat base;
        base.setFont(fontOf(m_text->attributesAt(std::max<qsizetype>(paragraphStart + offset - 1, 0))),
            QTextCharFormat::FontPropertiesAll);
        shifted.append({int(offset), int(length), base});
        for (const QTextLayout::FormatRange& range : m_preedit->formats) {
            QTextCharFormat format = base;
            format.merge(range.format);
            shifted.append({int(offset + range.start), range.length, format});
        }
        formats = shifted;
    }
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(
        hasUnbreakableStretch(display) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(qtAlignment(style.alignment));
    option.setTabStopDistance(kTabInterval);
    option.setTextDirection(direction);
    layout->setTextOption(option);
    // Without the cache Qt drops the shaped glyphs at endLayout() and shapes the paragraph again
    // for the measuring below and for every paint.
    layout->setCacheEnabled(true);

    layout->beginLayout();
    for (bool firstLine = true;; firstLine = false) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        const qreal start = style.lineStart(firstLine);
        line.setLineWidth(std::max<qreal>(style.lineEnd(m_containerWidth) - start - 2 * m_padding, 0));
        line.setPosition({start + m_padding, 0});
    }
    layout->endLayout();

    auto& lines = paragraph.lines;
    lines.clear();
    qreal y = 0;
    const int lineCount = layout->lineCount();
    for (int i = 0; i < lineCount; ++i) {
        QTextLine line = layout->lineAt(i);
        const bool last = i == lineCount - 1;
        Line info;
        info.start = fromShaped(paragraph, line.textStart());
        info.textLength = fromShaped(paragraph, line.textStart() + line.textLength()) - info.start;
        info.length = last ? paragraph.length - info.start : info.textLength;

        Metrics metrics{line.ascent(), line.descent(), line.leading()};
        if (last && hasTerminator)
            metrics.include(terminatorFont);
        const TextRange lineRange{content.location + info.start, info.textLength};
        for (const Raised& r : raised)
            if (r.range.intersects(lineRange))
                metrics.include(r.font, r.offset);

        qreal height = metrics.ascent + metrics.descent + metrics.leading;
        if (style.minimumLineHeight > 0)
            height = std::max(height, style.minimumLineHeight);
        if (style.maximumLineHeight > 0)
            height = std::min(height, style.maximumLineHeight);
        if (height < kHairline)
            height = 0;
        const qreal before = i == 0 && paragraphStart > 0 ? style.paragraphSpacingBefore : 0;
        const qreal after = last ? style.paragraphSpacing : 0;
        qreal extra = 0;
        if (m_lineRoom)
            extra
                = std::max<qreal>(m_lineRoom({paragraphStart + info.start, info.length}, height - metrics.descent), 0);

        info.top = y;
        info.usedTop = y + before;
        info.lineHeight = height + extra;
        info.lineSpacing = style.lineSpacing;
        info.baseline = info.usedTop + info.lineHeight - metrics.descent;
        info.height = before + info.lineHeight + style.lineSpacing + after;
        line.setPosition({line.x(), info.baseline - line.ascent()});
        // Not the x of the line's first character: Qt shapes the line to find it, and in a paragraph
        // of one unbroken run the shaping reads on to the run's end from every line.
        info.usedX = line.naturalTextRect().x() - m_padding;
        info.usedWidth = line.naturalTextWidth() + 2 * m_padding;
        y += info.height;
        lines.push_back(info);
    }
    return layout;
}

const QTextCharFormat& TextLayout::formatOf(const QFont& font) const
{
    // A document uses a handful of fonts; the bound only guards against a stream of odd sizes.
    constexpr qsizetype kCachedFormats = 256;
    if (const auto found = m_fontFormats.constFind(font); found != m_fontFormats.cend())
        return *found;
    if (m_fontFormats.size() >= kCachedFormats)
        m_fontFormats.clear();
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    return *m_fontFormats.insert(font, format);
}

QTextLayout& TextLayout::layoutOf(const Paragraph& paragraph) const
{
    if (QTextLayout* layout = m_layouts.use(paragraph.layout))
        return *layout;
    // Laid out before and dropped since: the same input gives the same lines again.
    paragraph.layout = m_layouts.hold(shape(const_cast<Paragraph&>(paragraph)));
    return *m_layouts.use(paragraph.layout);
}

void TextLayout::releaseLayout(const Paragraph& paragraph) const
{
    m_layouts.remove(paragraph.layout);
}

size_t TextLayout::paragraphIndexAt(qsizetype index) const
{
    // Past the hole the stored starts are all off by the same shift: the index is shifted instead.
    const auto byStart = [](qsizetype i, const Paragraph& p) { return i < p.storedStart; };
    const auto begin = m_paragraphs.begin();
    const auto pastHole = begin + qsizetype(m_gap + m_hole);
    if (pastHole != m_paragraphs.end() && index >= pastHole->storedStart + m_shift) {
        const auto after = std::upper_bound(pastHole, m_paragraphs.end(), index - m_shift, byStart);
        return size_t(after - begin) - m_hole - 1;
    }
    const auto after = std::upper_bound(begin, begin + qsizetype(m_gap), index, byStart);
    return after == begin ? 0 : size_t(after - begin - 1);
}

TextLayout::Paragraph& TextLayout::paragraphAt(size_t index) const
{
    return m_paragraphs[index < m_gap ? index : index + m_hole];
}

size_t TextLayout::heldCount() const
{
    return m_paragraphs.size() - m_hole;
}

qsizetype TextLayout::startOf(size_t index) const
{
    return paragraphAt(index).storedStart + (index < m_gap ? 0 : m_shift);
}

qsizetype TextLayout::startOf(const Paragraph& paragraph) const
{
    const size_t stored = size_t(&paragraph - m_paragraphs.data());
    return startOf(stored < m_gap ? stored : stored - m_hole);
}

void TextLayout::moveHoleTo(size_t index) const
{
    for (; m_gap < index; ++m_gap) {
        Paragraph& paragraph = m_paragraphs[m_gap + m_hole];
        paragraph.storedStart += m_shift;
        if (m_hole > 0)
            m_paragraphs[m_gap] = std::move(paragraph);
    }
    for (; m_gap > index; --m_gap) {
        Paragraph& paragraph = m_paragraphs[m_gap - 1];
        paragraph.storedStart -= m_shift;
        if (m_hole > 0)
            m_paragraphs[m_gap - 1 + m_hole] = std::move(paragraph);
    }
}

void TextLayout::widenHole(size_t atLeast) const
{
    // Room for many more paragraphs than asked, so that typing new paragraphs widens it seldom.
    const size_t added = atLeast + m_paragraphs.size() / 8 + 16;
    std::vector<Paragraph> spare(added);
    m_paragraphs.insert(m_paragraphs.begin() + qsizetype(m_gap), std::make_move_iterator(spare.begin()),
        std::make_move_iterator(spare.end()));
    m_hole += added;
}

size_t TextLayout::laidOutParagraphAtY(qreal y) const
{
    // Laying a paragraph out changes its height, which may move y into a later paragraph.
    size_t index = m_heights.indexAt(y);
    while (!paragraphAt(index).laidOut) {
        layOut(index);
        index = m_heights.indexAt(y);
    }
    return index;
}

const TextLayout::Line& TextLayout::lineAt(const Paragraph& paragraph, qsizetype index) const
{
    const qsizetype offset = index - startOf(paragraph);
    const auto after = std::upper_bound(paragraph.lines.begin(), paragraph.lines.end(), offset,
        [](qsizetype o, const Line& line) { return o < line.start; });
    return after == paragraph.lines.begin() ? paragraph.lines.front() : *(after - 1);
}

const TextLayout::Line& TextLayout::lineAtY(const Paragraph& paragraph, qreal y) const
{
    const auto after = std::upper_bound(
        paragraph.lines.begin(), paragraph.lines.end(), y, [](qreal o, const Line& line) { return o < line.top; });
    return after == paragraph.lines.begin() ? paragraph.lines.front() : *(after - 1);
}

TextLayout::LineFragment TextLayout::fragmentOf(size_t index, const Line& line) const
{
    const Paragraph& paragraph = paragraphAt(index);
    const qreal top = m_heights.top(index);
    LineFragment fragment;
    fragment.rect = QRectF(0, top + line.top, m_containerWidth, line.height);
    fragment.usedRect = QRectF(line.usedX, top + line.usedTop, line.usedWidth, line.lineHeight + line.lineSpacing);
    fragment.baseline = top + line.baseline;
    fragment.characters = {startOf(paragraph) + line.start, line.length};
    return fragment;
}

qreal TextLayout::xOf(const Paragraph& paragraph, const Line& line, qsizetype index, bool trailing) const
{
    const QTextLayout& layout = layoutOf(paragraph);
    const int offset = int(std::clamp<qsizetype>(index - startOf(paragraph), line.start, paragraph.contentLength));
    const auto lineIndex = &line - paragraph.lines.data();
    return layout.lineAt(int(lineIndex)).cursorToX(int(toShaped(paragraph, offset, trailing)));
}

bool TextLayout::runsRightToLeft(const Paragraph& paragraph, const Line& line) const
{
    const QTextLayout& layout = layoutOf(paragraph);
    if (layout.textOption().textDirection() == Qt::RightToLeft)
        return true;
    // The paragraph as shaped, substitutions and all; Qt keeps the preedit apart from it.
    const QString shaped = layout.text();
    return holdsRightToLeft(QStringView(shaped).mid(line.start, line.textLength))
        || (preeditIn(paragraph) && holdsRightToLeft(m_preedit->text));
}

TextLayout::Extents TextLayout::runExtents(
    const Paragraph& paragraph, const Line& line, TextRange characters, const QRectF* column) const
{
    const QTextLayout& layout = layoutOf(paragraph);
    const QTextLine qtLine = layout.lineAt(int(&line - paragraph.lines.data()));
    Extents extents;
    // Qt's glyph runs stand where the glyphs are drawn, each as wide as its advances; the cursor's
    // x at a run's first character stands at the run before it instead.
    if (!characters.isEmpty())
        for (const TextRange part : shapedParts(paragraph, characters))
            if (!part.isEmpty())
                for (const QGlyphRun& run : qtLine.glyphRuns(int(part.location), int(part.length)))
                    extents.emplace_back(run.boundingRect().left(), run.boundingRect().right());
    if (column) {
        const QRectF glyphs = qtLine.naturalTextRect();
        if (layout.textOption().textDirection() == Qt::RightToLeft)
            extents.emplace_back(column->left(), glyphs.left());
        else
            extents.emplace_back(glyphs.right(), column->right());
    }
    std::ranges::sort(extents);
    // Runs that touch make one: a translucent highlight must not be painted twice anywhere.
    Extents merged;
    for (const auto& [left, right] : extents) {
        if (!merged.empty() && left <= merged.back().second + kTouching)
            merged.back().second = std::max(merged.back().second, right);
        else
            merged.emplace_back(left, right);
    }
    return merged;
}

qreal TextLayout::estimatedHeight() const
{
    sync();
    return m_heights.total();
}

qreal TextLayout::height() const
{
    ensureLayout();
    return m_heights.total();
}

QRectF TextLayout::usedRect() const
{
    ensureLayout();
    QRectF used;
    for (size_t p = 0; p < heldCount(); ++p)
        for (const Line& line : paragraphAt(p).lines)
            used = used.united(fragmentOf(p, line).usedRect);
    return used;
}

TextLayout::LineFragment TextLayout::lineFragment(qsizetype index) const
{
    sync();
    const size_t p = paragraphIndexAt(index);
    layOut(p);
    return fragmentOf(p, lineAt(paragraphAt(p), index));
}

void TextLayout::enumerateLineFragments(TextRange range, const std::function<void(const LineFragment&)>& visit) const
{
    sync();
    range = range.clampedTo(m_text->length());
    for (size_t p = paragraphIndexAt(range.location); p < heldCount(); ++p) {
        if (startOf(p) > range.location && startOf(p) >= range.max())
            return;
        layOut(p);
        const Paragraph& paragraph = paragraphAt(p);
        for (const Line& line : paragraph.lines) {
            const TextRange characters{startOf(paragraph) + line.start, line.length};
            const bool holdsLocation = characters.contains(range.location)
                || (characters.max() == range.location && range.location == m_text->length());
            if (characters.intersects(range) || (range.isEmpty() && holdsLocation))
                visit(fragmentOf(p, line));
        }
    }
}

QPointF TextLayout::glyphLocation(qsizetype index) const
{
    sync();
    const size_t p = paragraphIndexAt(index);
    layOut(p);
    const Paragraph& paragraph = paragraphAt(p);
    const Line& line = lineAt(paragraph, index);
    return {xOf(paragraph, line, index), line.baseline - line.top};
}

QRectF TextLayout::glyphRect(qsizetype index) const
{
    sync();
    const size_t p = paragraphIndexAt(index);
    layOut(p);
    const Paragraph& paragraph = paragraphAt(p);
    const Line& line = lineAt(paragraph, index);
    const qreal top = m_heights.top(p) + line.usedTop;
    const qreal height = line.lineHeight + line.lineSpacing;
    const bool onLine = index + 1 - startOf(paragraph) <= line.start + line.length;
    // Where the direction changes the cursor's x stands at the neighbouring run, not at the glyph.
    if (onLine && runsRightToLeft(paragraph, line)) {
        const Extents glyph = runExtents(paragraph, line, {index, 1}, nullptr);
        if (!glyph.empty())
            return QRectF(glyph.front().first, top, glyph.back().second - glyph.front().first, height);
    }
    const qreal x0 = xOf(paragraph, line, index);
    const qreal x1 = onLine ? xOf(paragraph, line, index + 1, true) : x0;
    return QRectF(std::min(x0, x1), top, std::abs(x1 - x0), height);
}

std::vector<QRectF> TextLayout::selectionRects(TextRange range) const
{
    std::vector<QRectF> rects;
    enumerateLineFragments(range, [&](const LineFragment& fragment) {
        const Paragraph& paragraph = paragraphAt(paragraphIndexAt(fragment.characters.location));
        const Line& line = lineAt(paragraph, fragment.characters.location);
        const qsizetype lineEnd = startOf(paragraph) + std::min(line.start + line.length, paragraph.contentLength);
        // A selection that runs on past the line's end covers the rest of the column.
        const bool runsOn = range.max() > lineEnd;
        const TextRange glyphs
            = range.intersection({fragment.characters.location, lineEnd - fragment.characters.location});
        if (runsRightToLeft(paragraph, line) && (!glyphs.isEmpty() || runsOn)) {
            for (const auto& [x0, x1] : runExtents(paragraph, line, glyphs, runsOn ? &fragment.rect : nullptr))
                rects.push_back(QRectF(x0, fragment.usedRect.top(), x1 - x0, fragment.usedRect.height()));
            return;
        }
        const qreal x0 = xOf(paragraph, line, std::max(range.location, fragment.characters.location));
        const qreal x1 = runsOn ? fragment.rect.right() : xOf(paragraph, line, range.max(), true);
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
    sync();
    const size_t p = laidOutParagraphAtY(point.y());
    const Paragraph& paragraph = paragraphAt(p);
    const Line& line = lineAtY(paragraph, point.y() - m_heights.top(p));
    const QTextLine qtLine = layoutOf(paragraph).lineAt(int(&line - paragraph.lines.data()));
    const std::optional<int> under
        = runsRightToLeft(paragraph, line) ? characterUnder(qtLine, point.x()) : std::nullopt;
    const qsizetype offset
        = fromShaped(paragraph, under.value_or(qtLine.xToCursor(point.x(), QTextLine::CursorOnCharacter)));
    const qsizetype lastInLine = std::max<qsizetype>(line.start + line.length - 1, line.start);
    return std::min(startOf(paragraph) + std::clamp<qsizetype>(offset, line.start, lastInLine),
        std::max<qsizetype>(m_text->length() - 1, 0));
}

qsizetype TextLayout::caretPositionAt(QPointF point) const
{
    sync();
    const size_t p = laidOutParagraphAtY(point.y());
    const Paragraph& paragraph = paragraphAt(p);
    const Line& line = lineAtY(paragraph, point.y() - m_heights.top(p));
    const QTextLayout& layout = layoutOf(paragraph);
    const QTextLine qtLine = layout.lineAt(int(&line - paragraph.lines.data()));
    const qsizetype offset = fromShaped(paragraph,
        runsRightToLeft(paragraph, line) ? caretUnder(layout, qtLine, point.x()) : qtLine.xToCursor(point.x()));
    return startOf(paragraph)
        + std::clamp<qsizetype>(offset, line.start, std::min(line.start + line.length, paragraph.contentLength));
}

QRectF TextLayout::caretRect(qsizetype position, qreal width) const
{
    sync();
    position = std::clamp<qsizetype>(position, 0, m_text->length());
    const size_t p = paragraphIndexAt(position);
    layOut(p);
    const Paragraph& paragraph = paragraphAt(p);
    const Line& line = lineAt(paragraph, position);
    return QRectF(xOf(paragraph, line, position), m_heights.top(p) + line.usedTop, width, line.lineHeight);
}

void TextLayout::setPreedit(qsizetype position, const QString& text, const QList<QTextLayout::FormatRange>& formats)
{
    clearPreedit();
    if (text.isEmpty())
        return;
    m_preedit = Preedit{std::clamp<qsizetype>(position, 0, m_text->length()), text, formats};
    invalidate({m_preedit->position, 0});
}

void TextLayout::clearPreedit()
{
    if (!m_preedit)
        return;
    const qsizetype position = std::min(m_preedit->position, m_text->length());
    m_preedit.reset();
    invalidate({position, 0});
}

std::optional<std::pair<qsizetype, qsizetype>> TextLayout::preeditIn(const Paragraph& paragraph) const
{
    if (!m_preedit || m_preedit->position < startOf(paragraph)
        || m_preedit->position > startOf(paragraph) + paragraph.contentLength)
        return std::nullopt;
    return std::pair{m_preedit->position - startOf(paragraph), m_preedit->text.size()};
}

qsizetype TextLayout::toShaped(const Paragraph& paragraph, qsizetype offset, bool trailing) const
{
    const auto preedit = preeditIn(paragraph);
    const bool after = preedit && (trailing ? offset > preedit->first : offset >= preedit->first);
    return after ? offset + preedit->second : offset;
}

qsizetype TextLayout::fromShaped(const Paragraph& paragraph, qsizetype offset) const
{
    const auto preedit = preeditIn(paragraph);
    if (!preedit || offset <= preedit->first)
        return offset;
    return std::max(preedit->first, offset - preedit->second);
}

std::vector<TextRange> TextLayout::shapedParts(const Paragraph& paragraph, TextRange range) const
{
    const TextRange local{range.location - startOf(paragraph), range.length};
    const auto preedit = preeditIn(paragraph);
    if (!preedit || local.max() <= preedit->first)
        return {local};
    if (local.location >= preedit->first)
        return {{local.location + preedit->second, local.length}};
    return {{local.location, preedit->first - local.location}, {preedit->first + preedit->second, local.max() - preedit->first}};
}

void TextLayout::paintPreedit(QPainter& painter, const Paragraph& paragraph, const QTextLine& line, qreal top) const
{
    const auto preedit = preeditIn(paragraph);
    if (!preedit)
        return;
    const qsizetype start = std::max<qsizetype>(preedit->first, line.textStart());
    const qsizetype end = std::min<qsizetype>(preedit->first + preedit->second, line.textStart() + line.textLength());
    if (start >= end)
        return;
    const qsizetype before = std::max<qsizetype>(startOf(paragraph) + preedit->first - 1, 0);
    const TextAttributes& attributes = m_text->attributesAt(before);
    QColor colour = attributes.foregroundColor.value_or(QColor(Qt::black));
    if (colour.alpha() == 0)
        colour = Qt::black;
    painter.save();
    painter.setPen(colour);
    painter.translate(0, top);
    for (const QGlyphRun& run : line.glyphRuns(int(start), int(end - start)))
        painter.drawGlyphRun(QPointF(0, 0), run);
    // Uncommitted text is always underlined, whatever formats the input method sent.
    const QFontMetricsF metrics(attributes.font.value_or(m_defaultFont));
    const qreal y = line.y() + line.ascent() + metrics.underlinePos();
    const qreal x0 = line.cursorToX(int(start));
    const qreal x1 = line.cursorToX(int(end));
    painter.fillRect(QRectF(std::min(x0, x1), y, std::abs(x1 - x0), std::max<qreal>(metrics.lineWidth(), 1)), colour);
    painter.restore();
}

void TextLayout::paintSpellingMarks(QPainter& painter, const LineFragment& fragment, TextRange glyphs,
    const std::vector<TextRange>& marks, const std::function<Extents(TextRange)>& extents) const
{
    auto mark = std::lower_bound(
        marks.begin(), marks.end(), glyphs.location, [](TextRange m, qsizetype at) { return m.max() <= at; });
    for (; mark != marks.end() && mark->location < glyphs.max(); ++mark) {
        const TextRange part = mark->intersection(glyphs);
        if (part.isEmpty())
            continue;
        const TextAttributes& a = m_text->attributesAt(part.location);
        const QFontMetricsF metrics(a.font.value_or(m_defaultFont));
        const qreal y = fragment.baseline - a.baselineOffset.value_or(0) + metrics.underlinePos() + 1;
        painter.setPen(QPen(QColor(Qt::red), 2, Qt::DotLine));
        for (const auto& [x0, x1] : extents(part))
            if (x1 > x0)
                painter.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
}

QRectF TextLayout::preeditCursorRect(int cursor, qreal width) const
{
    if (!m_preedit)
        return {};
    sync();
    const size_t p = paragraphIndexAt(m_preedit->position);
    layOut(p);
    const Paragraph& paragraph = paragraphAt(p);
    const QTextLayout& layout = layoutOf(paragraph);
    const int shaped
        = int(m_preedit->position - startOf(paragraph) + std::clamp<qsizetype>(cursor, 0, m_preedit->text.size()));
    const QTextLine qtLine = layout.lineForTextPosition(shaped);
    const Line& line
        = qtLine.isValid() ? paragraph.lines[size_t(qtLine.lineNumber())] : lineAt(paragraph, m_preedit->position);
    const qreal x = qtLine.isValid() ? qtLine.cursorToX(shaped) : 0;
    return QRectF(x, m_heights.top(p) + line.usedTop, width, line.lineHeight);
}

void TextLayout::paint(QPainter& painter, QPointF origin, const QRectF& clip, const PaintOptions& options) const
{
    sync();
    if (heldCount() == 0)
        return;
    const QRectF local = clip.translated(-origin);
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.translate(origin);
    for (size_t p = laidOutParagraphAtY(local.top()); p < heldCount(); ++p) {
        if (m_heights.top(p) > local.bottom())
            break;
        layOut(p);
        paintParagraph(painter, p, local, options);
    }
    painter.restore();
}

void TextLayout::paintParagraph(QPainter& painter, size_t index, const QRectF& clip, const PaintOptions& options) const
{
    const Paragraph& paragraph = paragraphAt(index);
    const qreal top = m_heights.top(index);
    const QTextLayout& layout = layoutOf(paragraph);
    const TextRange content{startOf(paragraph), paragraph.contentLength};
    for (size_t l = 0; l < paragraph.lines.size(); ++l) {
        const Line& line = paragraph.lines[l];
        const LineFragment fragment = fragmentOf(index, line);
        if (fragment.rect.bottom() < clip.top() || fragment.rect.top() > clip.bottom())
            continue;
        const QTextLine qtLine = layout.lineAt(int(l));
        const TextRange glyphs = TextRange{startOf(paragraph) + line.start, line.textLength}.intersection(content);
        const auto x = [&](qsizetype index, bool trailing = false) { return xOf(paragraph, line, index, trailing); };
        // Where a range's glyphs stand: in right-to-left text the x of its ends need not bound them.
        // Asked only of lines with something drawn under or over their glyphs.
        std::optional<bool> rightToLeft;
        const auto stretches = [&](TextRange r) {
            if (!rightToLeft)
                rightToLeft = runsRightToLeft(paragraph, line);
            return *rightToLeft ? runExtents(paragraph, line, r) : Extents{{x(r.location), x(r.max(), true)}};
        };

        // Behind the text: screenplay tints, backgrounds, the selection.
        m_text->enumerateAttribute(TextAttribute::screenplayTint, glyphs, [&](const TextAttributes& a, TextRange r) {
            if (!a.screenplayTint)
                return;
            QColor tint = *a.screenplayTint;
            if (options.focusRange && !options.focusRange->intersection(r).length && !options.focusRange->contains(r))
                tint.setAlphaF(tint.alphaF() * options.dimOpacity);
            const qreal x0 = x(r.location);
            const qreal x1 = r.max() < glyphs.max() ? x(r.max(), true) : fragment.usedRect.right();
            if (x0 >= x1)
                return;
            QPainterPath path;
            path.addRoundedRect(QRectF(x0 - 2, fragment.rect.top(), x1 - x0 + 4, fragment.rect.height()), 3, 3);
            painter.fillPath(path, tint);
        });
        m_text->enumerateAttribute(TextAttribute::backgroundColor, glyphs, [&](const TextAttributes& a, TextRange r) {
            if (!a.backgroundColor)
                return;
            for (const auto& [x0, x1] : stretches(r))
                painter.fillRect(
                    QRectF(x0, fragment.usedRect.top(), x1 - x0, fragment.usedRect.height()), *a.backgroundColor);
        });
        if (!options.selection.isEmpty())
            for (const QRectF& rect : selectionRects(options.selection.intersection(fragment.characters)))
                if (options.selection.intersects(fragment.characters))
                    painter.fillRect(rect, options.selectionColor);

        // The glyphs and their lines.
        m_text->enumerateAttributes(glyphs, [&](const TextAttributes& a, TextRange r) {
            const QColor colour = a.foregroundColor.value_or(QColor(Qt::black));
            const QFont& font = a.font ? *a.font : m_defaultFont;
            const qreal raise = a.baselineOffset.value_or(0);
            if (colour.alpha() > 0) {
                painter.save();
                painter.setPen(colour);
                // Glyph runs stand in the paragraph's own coordinates.
                painter.translate(0, top - raise);
                if (a.obliqueness && *a.obliqueness != 0) {
                    painter.translate(0, line.baseline);
                    painter.shear(-*a.obliqueness, 0);
                    painter.translate(0, -line.baseline);
                }
                for (const TextRange part : shapedParts(paragraph, r))
                    for (const QGlyphRun& run : qtLine.glyphRuns(int(part.location), int(part.length)))
                        painter.drawGlyphRun(QPointF(0, 0), run);
                painter.restore();
            }
            // Most runs have no rule: their metrics and edges are not worth measuring.
            if (!a.underlineStyle && !a.strikethroughStyle)
                return;
            // Hidden markup can be underlined: its metrics come from the one font all hidden text
            // shares, which the shaping has already loaded.
            const QFontMetricsF metrics(laidOutFont(font));
            const Extents ruled = stretches(r);
            const auto rule = [&](LineStyle style, qreal y, const QColor& ruleColour) {
                if (style == LineStyle::none || ruleColour.alpha() == 0)
                    return;
                const qreal thickness = std::max<qreal>(metrics.lineWidth(), 1) * (style == LineStyle::thick ? 2 : 1);
                for (const auto& [x0, x1] : ruled) {
                    if (x1 <= x0)
                        continue;
                    painter.fillRect(QRectF(x0, y, x1 - x0, thickness), ruleColour);
                    if (style == LineStyle::doubleLine)
                        painter.fillRect(QRectF(x0, y + 2 * thickness, x1 - x0, thickness), ruleColour);
                }
            };
            const qreal baseline = fragment.baseline - raise;
            if (a.underlineStyle)
                rule(*a.underlineStyle, baseline + metrics.underlinePos(), a.underlineColor.value_or(colour));
            if (a.strikethroughStyle)
                rule(*a.strikethroughStyle, baseline - metrics.strikeOutPos(), colour);
        });
        if (options.spellingMarks)
            paintSpellingMarks(painter, fragment, glyphs, *options.spellingMarks, stretches);

        paintPreedit(painter, paragraph, qtLine, top);

        if (options.caret) {
            const qsizetype caret = *options.caret;
            const qsizetype lineEnd = startOf(paragraph) + line.start + line.length;
            const bool lastOfText = caret == m_text->length() && lineEnd == caret;
            if (caret >= startOf(paragraph) + line.start
                && (caret < lineEnd || lastOfText
                    || (caret == lineEnd && line.length == line.textLength && l + 1 == paragraph.lines.size())))
                painter.fillRect(
                    QRectF(x(caret), fragment.usedRect.top(), options.caretWidth, line.lineHeight), options.caretColor);
        }
    }
}

} // namespace bw
