/*
 * Styles a list item by item, recursing into nested lists with the depth raised by one. For each
 * item the marker is parsed from the text and measured, and its width decides the hanging indent.
 * The paragraph style is applied first, then the marker is hidden or replaced by a sign, and last
 * the item's children are styled. That order lets nested lists, inline styles and pictures
 * override what the item laid over its whole range.
 */
#include "styling/passes/ListStyles.h"

#include "document/markdown/ListMarkerParser.h"
#include "document/markdown/MarkdownNode.h"
#include "platform/Font.h"
#include "rendering/GlyphRenderer.h"
#include "styling/LineHelpers.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingRun.h"
#include "styling/passes/InlineStyles.h"
#include "styling/passes/PicturePlacement.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <QFontMetricsF>

#include <algorithm>

namespace bw::ListStyles {

namespace {

bool isList(const MarkdownNode& node)
{
    return node.kind() == MarkdownNodeKind::unorderedList || node.kind() == MarkdownNodeKind::orderedList;
}

// Half of a surrogate pair cannot be measured as a character of its own, so markerWidth falls back
// to the typed marker text for it.
bool isSurrogate(char16_t character)
{
    return character >= 0xD800 && character <= 0xDFFF;
}

char16_t bullet(const MarkdownTheme& theme, int depth)
{
    const auto& bullets = theme.bulletCharacters;
    if (bullets.empty())
        return u'\u2022';
    // Depths beyond the theme's list reuse its last sign: with 3 bullets, depth 5 takes index 2.
    return bullets[std::min<size_t>(bullets.size() - 1, size_t(depth))];
}

// A task box takes precedence over the bullet of its depth.
char16_t markerGlyph(const ListMarker& marker, const MarkdownTheme& theme, int depth)
{
    if (marker.checked)
        return *marker.checked ? theme.checkboxChecked : theme.checkboxUnchecked;
    return bullet(theme, depth);
}

// The body font when it has the sign; otherwise the face for signs at the body size, since the
// system text face lacks most of them too.
QFont markerFont(char16_t glyph, const MarkdownTheme& theme)
{
    if (GlyphRenderer::glyph(glyph, theme.bodyFont))
        return theme.bodyFont;
    return Font::signs(Font::pointSize(theme.bodyFont));
}

void setMarkerFont(StylingRun& run, char16_t glyph, qsizetype position)
{
    const QFont font = markerFont(glyph, run.theme());
    // Only a sign missing from the body font needs another face. The position is checked because
    // the attribute covers exactly one character, which must exist.
    if (font == run.theme().bodyFont || position < 0 || position >= run.text().size())
        return;
    TextAttributes attributes;
    attributes.font = font;
    run.storage.addAttributes(attributes, {position, 1});
}

// The marker as drawn with the space after it, measured once per text and fonts.
qreal markerWidth(StylingRun& run, const ListMarker& marker, int depth)
{
    const MarkdownTheme& theme = run.theme();
    const QString markerText = run.text().mid(marker.markerRange.location, marker.markerRange.length);
    QString measured;
    QFont font = theme.bodyFont;
    bool addSpace = true;
    // A number is shown as typed, so its own text is measured and no space is added. Bullets and
    // boxes are measured by the sign that replaces them, in the font that will draw it.
    if (!marker.checked && marker.kind == ListMarker::Kind::ordered) {
        measured = markerText;
        addSpace = false;
    } else if (const char16_t glyph = markerGlyph(marker, theme, depth); isSurrogate(glyph)) {
        measured = markerText;
    } else {
        measured = QString(QChar(glyph));
        font = markerFont(glyph, theme);
    }

    // Every property of both fonts, not only family and size: two themes can share those and
    // still measure apart, and the cache outlives a theme change.
    const QString key = measured + u'|' + font.key() + (addSpace ? u'|' + theme.bodyFont.key() : QString());
    auto& cache = run.styler.markerWidths;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    qreal width = QFontMetricsF(font).horizontalAdvance(measured);
    if (addSpace)
        width += QFontMetricsF(theme.bodyFont).horizontalAdvance(QStringLiteral(" "));
    cache.insert(key, width);
    return width;
}

// The first line starts at the indent of the depth and wrapped lines start after the marker. With
// no first line indent, a list indent of 20, depth 1 and a marker 12 wide, the first line begins
// at 40 and the others at 52.
ParagraphStyle itemStyle(const MarkdownStyler& styler, int depth, qreal markerWidth)
{
    const MarkdownTheme& theme = styler.theme;
    const qreal indent = theme.firstLineIndent + theme.listIndent * (depth + 1);
    ParagraphStyle style;
    style.lineSpacing = theme.lineSpacing;
    style.firstLineHeadIndent = indent;
    style.headIndent = indent + markerWidth;
    style.paragraphSpacingBefore = theme.paragraphSpacing > 0 ? theme.paragraphSpacing * 0.5 : 0;
    // Equal minimum and maximum pin the line height to the body font, so a sign drawn from another
    // face cannot make its line taller.
    style.minimumLineHeight = style.maximumLineHeight = Font::lineHeight(theme.bodyFont);
    return style;
}

// A numbered item without a box matches neither branch: its marker stays visible as typed.
void applyListMarker(StylingRun& run, const ListMarker& marker, int depth)
{
    const MarkdownTheme& theme = run.theme();
    StylingResult& result = run.result;
    const qsizetype length = run.text().size();
    if (marker.checked) {
        const bool checked = *marker.checked;
        result.hiddenRanges.push_back(marker.markerRange);
        const char16_t glyph = checked ? theme.checkboxChecked : theme.checkboxUnchecked;
        // The box's first character is kept to carry the sign, while the marker before it and the
        // tail after it are hidden. Hiding this character too would leave nothing to draw the sign
        // on.
        result.glyphSubstitutions.insert_or_assign(marker.boxStart, glyph);
        setMarkerFont(run, glyph, marker.boxStart);
        result.hiddenRanges.push_back(marker.boxTail);
        // The checkbox covers the box from its first character to the end of its tail: a box
        // starting at 2 with a tail ending at 5 is recorded as 3 characters.
        result.checkboxes.push_back({{marker.boxStart, marker.boxTail.max() - marker.boxStart}, checked});
        if (checked) {
            TextAttributes muted;
            muted.foregroundColor = theme.completedTaskColor;
            if (marker.boxStart < length)
                run.storage.addAttributes(muted, {marker.boxStart, 1});
            // Muted before the item's children are styled, so links and inline code in a completed
            // item still receive their own colours. The range is checked because an item may have
            // no content yet.
            const TextRange content{marker.contentStart, marker.contentsEnd - marker.contentStart};
            if (!content.isEmpty() && content.max() <= length)
                run.storage.addAttributes(muted, content);
        }
    } else if (marker.kind == ListMarker::Kind::bullet) {
        const char16_t glyph = bullet(theme, depth);
        result.glyphSubstitutions.insert_or_assign(marker.markerStart, glyph);
        setMarkerFont(run, glyph, marker.markerStart);
    }
}

// A list of one empty item whose marker is still being typed ("-" without its space yet).
bool isLoneMarkerBeingTyped(const StylingRun& run, const MarkdownNode& list, const MarkdownNode& item, TextRange range)
{
    const QString& text = run.text();
    if (list.childCount() != 1 || item.childCount() != 0
        || !LineHelpers::cursorIsOnLines(range, text, run.styler.typingCursor))
        return false;
    const TextRange line = LineRule::lineBounds(text, {range.location, 0}).contentsRange();
    // Once a space follows the marker, the line counts as a list item and is styled.
    return !QStringView(text).sliced(line.location, line.length).endsWith(u' ');
}

} // namespace

void apply(StylingRun& run, const MarkdownNode& list, int depth)
{
    const QString& text = run.text();
    for (const MarkdownNode& item : list.children()) {
        if (item.kind() != MarkdownNodeKind::listItem)
            continue;
        const std::optional<TextRange> source = run.rangeOf(item);
        if (!source || source->length <= 0 || source->max() > text.size())
            continue;
        if (isLoneMarkerBeingTyped(run, list, item, *source))
            continue;

        const std::optional<ListMarker> marker = ListMarkerParser::marker(text, source->location);
        // Without a recognised marker the item is still indented, with the list indent standing
        // for the marker's width, and nothing is hidden or replaced.
        const qreal width = marker ? markerWidth(run, *marker, depth) : run.theme().listIndent;
        const ParagraphStyle style = itemStyle(run.styler, depth, width);

        // The item's source can begin after its typed indentation. Moving back to the line's start
        // puts the paragraph style on the whole line.
        qsizetype start = source->location;
        if (marker && marker->lineStart < start)
            start = marker->lineStart;
        qsizetype length = source->max() - start;
        // Blank lines after a list keep no list indent.
        if (item.indexInParent() == list.childCount() - 1) {
            // One line break is kept as the end of the item's own line: "a" followed by three
            // breaks shrinks from 4 characters to 2.
            while (length >= 2 && text[start + length - 1] == u'\n' && text[start + length - 2] == u'\n')
                --length;
        }
        TextAttributes attributes;
        attributes.paragraphStyle = style;
        run.storage.addAttributes(attributes, {start, length});

        if (marker) {
            if (marker->indent >= 1)
                run.result.hiddenRanges.push_back({marker->lineStart, marker->indent});
            applyListMarker(run, *marker, depth);
        }

        // The style above also covered the lines of nested lists, so these must be styled
        // afterwards to replace it with their deeper indent.
        for (const MarkdownNode& child : item.children()) {
            if (isList(child)) {
                if (depth + 1 < StylingRun::deepestNesting)
                    apply(run, child, depth + 1);
            } else {
                InlineStyles::apply(run, child);
                // The item's style is passed along so that a picture's line keeps the item's
                // indents and changes only its height and spacing.
                PicturePlacement::applyListImages(run, child, style);
            }
        }
    }
}

} // namespace bw::ListStyles
