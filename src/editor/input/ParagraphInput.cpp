/*
 * Decides what Return does in running Markdown text, given the text, the selection and the known
 * code ranges. The checks run from the special to the ordinary: leaving a fenced block, then the
 * places that decline (code, front matter, an open formula), then blank lines, and at last the
 * paragraph break with its exception for pictures. That order matters, since a caret about to
 * leave a fenced block may also lie in a code range. The answer is an edit with its new caret, a
 * bare caret move, or none.
 */
#include "editor/input/ParagraphInput.h"

#include "commands/CommandText.h"
#include "document/markdown/FrontMatter.h"
#include "text/LineRule.h"
#include "text/Regex.h"

#include <algorithm>

namespace bw::ParagraphInputHandler {

namespace {

// Matches a line that holds one picture and nothing else but white space; the pattern is built on
// the first call and reused.
const Regex& picture()
{
    static const Regex pattern(QStringLiteral(R"(^\s*!\[[^\]\n]*\]\([^)\n]*\)\s*$)"));
    return pattern;
}

// A fence line: three or more of one fence character and nothing else.
bool isFenceOnly(QStringView trimmed, QChar fence)
{
    return trimmed.size() >= 3 && std::all_of(trimmed.begin(), trimmed.end(), [fence](QChar c) { return c == fence; });
}

// Whether the fence lines before the line leave a block open.
bool opensBlock(const QString& text, qsizetype lineStart, QChar fence)
{
    // Parity decides: an opening line such as "```cpp" counts as well as a bare fence, so one
    // fence line before the caret leaves a block open and two leave it closed.
    const QString three(3, fence);
    int count = 0;
    for (const LineRule::Bounds& line : LineRule::lines(text.first(lineStart))) {
        const QStringView trimmed = CommandText::trimmedSpacesAndTabs(CommandText::lineContents(text, line));
        if (trimmed.startsWith(three))
            ++count;
    }
    return count % 2 == 1;
}

bool inFormula(const QString& text, qsizetype x)
{
    // The search starts at x - 2 so that the gap found ends at or before x. Below 2 it is skipped,
    // because a negative start would make lastIndexOf count from the end of the text.
    const qsizetype gapBefore = x >= 2 ? text.lastIndexOf(u"\n\n", x - 2) : -1;
    const qsizetype start = gapBefore < 0 ? 0 : gapBefore + 2;
    const qsizetype gapAfter = text.indexOf(u"\n\n", x);
    const qsizetype end = gapAfter < 0 ? text.size() : gapAfter + 1;
    if (!QStringView(text).sliced(start, end - start).trimmed().startsWith(u"$$"))
        return false;
    // An odd number of "$$" before x means the formula is still open. In "$$\na\n$$" position 4
    // has one before it and is inside; position 7 has two and is outside.
    return QStringView(text).sliced(start, x - start).count(u"$$") % 2 == 1;
}

bool nextLineIsEmptyOrEnd(const QString& text, const LineRule::Bounds& line)
{
    if (line.end >= text.size())
        return true;
    return CommandText::isBlank(CommandText::lineContents(text, LineRule::lineBounds(text, {line.end, 0})));
}

bool inCode(const std::vector<TextRange>& code, qsizetype c)
{
    // The end of a range that is not empty counts as inside too, so a caret right behind the last
    // code character is still in code.
    return std::any_of(code.begin(), code.end(),
        [c](TextRange range) { return range.contains(c) || (c == range.max() && range.location < c); });
}

} // namespace

std::optional<ProposedChange> leavingCodeBlock(const QString& text, TextRange selection)
{
    if (!selection.isEmpty())
        return std::nullopt;
    const LineRule::Bounds line = LineRule::lineBounds(text, {selection.location, 0});
    // The blank line must end in a line break and have text after it, or there is no fence line
    // below to move.
    if (!CommandText::isBlank(CommandText::lineContents(text, line)) || line.end == line.contentsEnd
        || line.end >= text.size())
        return std::nullopt;
    const LineRule::Bounds fenceLine = LineRule::lineBounds(text, {line.end, 0});
    const QStringView fence = CommandText::lineContents(text, fenceLine);
    const QStringView trimmed = CommandText::trimmedSpacesAndTabs(fence);
    if (trimmed.isEmpty() || !isFenceOnly(trimmed, trimmed.front()) || (trimmed.front() != u'`' && trimmed.front() != u'~'))
        return std::nullopt;
    if (!opensBlock(text, line.start, trimmed.front()))
        return std::nullopt;
    // The untrimmed fence keeps its indentation. In "```\na\n\n```" the four characters from 6
    // become "```\n\n" and the caret lands at 11, with an empty line between it and the fence.
    const QString replacement = fence.toString() + QStringLiteral("\n\n");
    return ProposedChange::replacing(
        {line.start, fenceLine.contentsEnd - line.start}, replacement, line.start + replacement.size());
}

std::optional<ProposedChange> newline(const QString& text, TextRange selection, const std::vector<TextRange>& code)
{
    if (selection.location < 0 || selection.max() > text.size())
        return std::nullopt;
    selection = CommandText::snapped(text, selection);
    const qsizetype c = selection.location;
    // Asked before the code test, which would decline for a caret inside the block and so never
    // let it out.
    if (auto leaving = leavingCodeBlock(text, selection))
        return leaving;
    if (inCode(code, c))
        return std::nullopt;
    const auto frontMatter = FrontMatter::range(text);
    if ((frontMatter && c < frontMatter->max()) || inFormula(text, c))
        return std::nullopt;
    const LineRule::Bounds line = LineRule::lineBounds(text, {c, 0});
    const QStringView contents = CommandText::lineContents(text, line);
    if (selection.isEmpty() && CommandText::isBlank(contents)) {
        // Below a line of text one more break makes the paragraph gap: "a\n" becomes "a\n\n".
        // Where the gap is there already, or on the first line, the caret stays and no further
        // empty lines pile up.
        const auto before = CommandText::previousLine(text, line.start);
        if (before && !CommandText::isBlank(CommandText::lineContents(text, *before)))
            return ProposedChange::replacing({c, 0}, QStringLiteral("\n"), c + 1);
        return ProposedChange::selecting({c, 0});
    }
    const ProposedChange paragraphBreak = ProposedChange::replacing(selection, QStringLiteral("\n\n"), c + 2);
    if (!selection.isEmpty() || c != line.contentsEnd)
        return paragraphBreak;
    // A formula's closing "$$" takes a paragraph break like any line: words on the next line would
    // join the formula's paragraph, which then shows as text rather than as the formula.
    if (picture().hasMatch(contents.toString()) && nextLineIsEmptyOrEnd(text, line))
        return ProposedChange::replacing({c, 0}, QStringLiteral("\n"), c + 1);
    return paragraphBreak;
}

} // namespace bw::ParagraphInputHandler
