/*
 * Tells which footnote reference lies under a point and looks up the note it names. hit works from
 * the text layout's footnote attribute and geometry and yields a label; note and noteLocation take
 * such a label and search the whole text for its definition. Both rely on the same lookup, so the
 * bubble and the jump agree on which definition counts.
 */
#include "editor/popups/FootnoteHits.h"

#include "document/Footnotes.h"
#include "editor/popups/PlainWords.h"
#include "layout/TextLayout.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <QFontMetricsF>

#include <algorithm>

namespace bw::FootnoteHits {

namespace {

std::optional<MarkdownExtensions::Footnote> definition(
    const QString& label, const QString& text, const std::vector<TextRange>& codeRanges)
{
    using MarkdownExtensions::Footnote;
    // The first definition whose inner text equals the label exactly, case included, wins over
    // later duplicates.
    for (const Footnote& footnote : MarkdownExtensions::footnotes(text, {0, text.size()}, codeRanges))
        if (footnote.kind == Footnote::Kind::definition
            && QStringView(text).mid(footnote.inner.location, footnote.inner.length) == label)
            return footnote;
    return std::nullopt;
}

// The rest of the line after the definition's marker, without the spaces and tabs it starts with.
QString firstLine(const QString& text, qsizetype from)
{
    while (from < text.size() && (text.at(from) == u' ' || text.at(from) == u'\t'))
        ++from;
    // Stops at the line's end or the text's, so a marker with nothing after it gives an empty
    // string.
    qsizetype end = from;
    while (end < text.size() && !LineRule::isLineTerminator(text.at(end)))
        ++end;
    return text.mid(from, end - from);
}

} // namespace

std::optional<Hit> hit(QPointF point, const TextLayout& layout, TextRange characters)
{
    std::optional<Hit> found;
    layout.text()->enumerateAttribute(TextAttribute::footnote, characters,
        [&](const TextAttributes& attributes, TextRange run) {
            // The enumeration goes on after a match, so this test is what keeps the first one.
            if (found || !attributes.footnote || run.isEmpty())
                return;
            const QString& label = *attributes.footnote;
            const QRectF bounds = layout.boundingRect(run);
            const TextLayout::LineFragment fragment = layout.lineFragment(run.location);
            const QPointF location = layout.glyphLocation(run.location);
            const qreal baseline = fragment.rect.top() + location.y();
            const qreal offset = attributes.baselineOffset.value_or(0);
            const std::optional<QFontMetricsF> metrics
                = attributes.font ? std::optional<QFontMetricsF>(QFontMetricsF(*attributes.font)) : std::nullopt;
            // Without a font the mark is sized from the run's bounds; in either case it is at
            // least 4 wide.
            const qreal height = metrics ? metrics->capHeight() : bounds.height() / 3;
            const qreal width = std::max<qreal>(metrics ? metrics->horizontalAdvance(label) : bounds.width(), 4);
            // With left 50, baseline 100, width 5, cap height 6 and offset 4, the mark spans 50 to
            // 55 and 94 to 100, while the hover area spans 45 to 60 and 91 to 107.
            const QRectF mark(fragment.rect.left() + location.x(), baseline - height, width, height);
            const qreal top = mark.top() - 3;
            const QRectF hover(mark.left() - 5, top, mark.width() + 10, baseline + offset + 3 - top);
            if (hover.contains(point))
                found = Hit{label, run, hover, mark};
        });
    return found;
}

QString note(const QString& label, const QString& text, const std::vector<TextRange>& codeRanges)
{
    const auto found = definition(label, text, codeRanges);
    if (!found)
        return QStringLiteral("No note [^%1] yet.").arg(label);
    return PlainWords::of(firstLine(text, found->full.max()));
}

std::optional<qsizetype> noteLocation(
    const QString& label, const QString& text, const std::vector<TextRange>& codeRanges)
{
    // Text holding neither opening can have no footnote, which spares the search through it.
    if (!text.contains(QLatin1String("[^")) && !text.contains(QLatin1String("^[")))
        return std::nullopt;
    const auto found = definition(label, text, codeRanges);
    return found ? std::optional<qsizetype>(found->full.max()) : std::nullopt;
}

} // namespace bw::FootnoteHits
