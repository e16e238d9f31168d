/*
 * Replaces a paragraph holding one display formula with its typeset picture. The formula is cut
 * out of the source and rendered first; only when both succeed is the picture's size fitted to the
 * column, room made for it in the paragraph styles, the source hidden and the picture recorded for
 * that range.
 */
#include "styling/passes/BlockMath.h"

#include "document/markdown/BlockRange.h"
#include "platform/Font.h"
#include "rendering/MathRenderer.h"
#include "styling/LineHelpers.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <algorithm>
#include <limits>

namespace bw::BlockMath {

namespace {

const QLatin1StringView marks{"$$"};

std::optional<QString> displayFormula(const QString& text, TextRange range)
{
    // The shortest formula, "$$x$$", has five characters, so anything shorter is turned away
    // before any text is copied.
    if (range.length < 5 || text[range.location] != u'$')
        return std::nullopt;
    const QString source = text.mid(range.location, range.length).trimmed();
    if (source.size() < 5 || !source.startsWith(marks) || !source.endsWith(marks))
        return std::nullopt;
    // "$$ x^2 $$" has 9 characters, so the 5 between the marks are taken and trimmed to "x^2".
    const QString formula = source.mid(2, source.size() - 4).trimmed();
    // Marks left inside mean more than one formula, as in "$$a$$ and $$b$$".
    if (formula.isEmpty() || formula.contains(marks))
        return std::nullopt;
    return formula;
}

QSizeF fittedSize(QSizeF size, const StylingRun& run)
{
    const qreal column = run.styler.columnWidth.value_or(std::numeric_limits<qreal>::infinity());
    const qreal limit = std::min(column, run.theme().contentWidth());
    // Scales both sides alike: 800 by 100 under a limit of 400 becomes 400 by 50. Without a column
    // width only the theme's content width limits it.
    if (size.width() > limit)
        return {limit, size.height() * limit / size.width()};
    return size;
}

void setParagraphStyle(StylingRun& run, const ParagraphStyle& style, TextRange range)
{
    TextAttributes attributes;
    attributes.paragraphStyle = style;
    run.storage.addAttributes(attributes, range);
}

// The picture's height on the first line; a formula over several lines collapses the others,
// the last keeping the paragraph spacing after it.
void makeRoom(StylingRun& run, TextRange range, qreal height)
{
    ParagraphStyle style = run.styler.lineStyle(run.theme().bodyFont);
    style.lineSpacing = 0;
    style.minimumLineHeight = style.maximumLineHeight = height;
    setParagraphStyle(run, style, range);

    const QString& text = run.text();
    const TextRange firstLine = LineRule::lineRange(text, {range.location, 0}).intersection(range);
    // A formula on one line is done here, with the style already set on the whole range.
    if (firstLine.max() >= range.max())
        return;
    setParagraphStyle(run, LineHelpers::collapsedLineStyle(), {firstLine.max(), range.max() - firstLine.max()});
    ParagraphStyle last = LineHelpers::collapsedLineStyle();
    last.paragraphSpacing = run.theme().paragraphSpacing;
    // The later styles replace the earlier ones on their lines, so the last line must come after
    // the collapse of all lines below the first.
    setParagraphStyle(run, last, LineRule::lineRange(text, {range.max() - 1, 1}).intersection(range));
    // The spacing belongs after the last line; left here it would open a gap between the first
    // line and the collapsed ones.
    style.paragraphSpacing = 0;
    setParagraphStyle(run, style, firstLine);
}

} // namespace

bool apply(StylingRun& run, const BlockRange& block)
{
    const TextRange range = block.utf16Range;
    const std::optional<QString> formula = displayFormula(run.text(), range);
    if (!formula)
        return false;
    const MarkdownTheme& theme = run.theme();
    const auto rendered
        = run.stores().math.render(*formula, Font::pointSize(theme.bodyFont) * 1.1, theme.textColor, true);
    if (!rendered)
        return false;

    const QSizeF size = fittedSize(rendered->size, run);
    makeRoom(run, range, size.height());
    run.result.hiddenRanges.push_back(range);
    run.result.images.push_back({range, rendered->url, size, false, 0});
    return true;
}

} // namespace bw::BlockMath
