/*
 * Finds the "==text==" runs of a text that touch neither code nor comment threads. One overload
 * scans a scope against ranges it is given; the other widens a range to whole lines, gathers the
 * code and threads around them and hands over to the first. Code is settled before the threads,
 * because reading the threads needs it.
 */
#include "document/HighlightRuns.h"

#include "document/CommentThreads.h"
#include "document/markdown/CodeRangeCollector.h"
#include "text/LineRule.h"
#include "text/SortedRanges.h"

#include <algorithm>

namespace bw::MarkdownExtensions {

namespace {

bool holdsLineBreak(QStringView content)
{
    return std::any_of(content.begin(), content.end(), [](QChar c) { return LineRule::isLineTerminator(c); });
}

bool isBlankLine(const QString& text, const LineRule::Bounds& line)
{
    return QStringView(text).sliced(line.start, line.contentsEnd - line.start).trimmed().isEmpty();
}

// From the line after the last blank line before the range to the end of the last line before
// the next blank line: where a thread or a code span that reaches the range can lie.
TextRange paragraphsAround(const QString& text, TextRange lines)
{
    LineRule::Bounds first = LineRule::lineBounds(text, {lines.location, 0});
    // The unit before a line's start belongs to the previous line's terminator, so its bounds are
    // those of the previous line. The loop ends at a blank line or at the top of the text.
    while (first.start > 0) {
        const LineRule::Bounds before = LineRule::lineBounds(text, {first.start - 1, 0});
        if (isBlankLine(text, before))
            break;
        first = before;
    }
    qsizetype end = lines.max();
    while (end < text.size()) {
        const LineRule::Bounds after = LineRule::lineBounds(text, {end, 0});
        if (isBlankLine(text, after))
            break;
        end = after.end;
    }
    return {first.start, end - first.start};
}

std::vector<TextRange> codeRangesIn(const QString& text, TextRange part)
{
    std::vector<TextRange> ranges = CodeRangeCollector::codeRanges(text.mid(part.location, part.length));
    // The collector saw only the part, so its positions count from the part's start and are moved
    // back into the text's own.
    for (TextRange& range : ranges)
        range.location += part.location;
    return ranges;
}

} // namespace

std::vector<HighlightRun> highlightRuns(
    const QString& text, TextRange scope, const SortedRanges& code, const SortedRanges& threads)
{
    std::vector<HighlightRun> runs;
    const TextRange scan = scope.clampedTo(text.size());
    // The view ends where the scope does, so a closer beyond the scope is never found.
    const QStringView scoped = QStringView(text).first(scan.max());
    qsizetype start = scan.location;
    while (start < scan.max()) {
        const qsizetype open = scoped.indexOf(u"==", start);
        if (open < 0 || open + 2 >= scan.max())
            break;
        const qsizetype contentStart = open + 2;
        const qsizetype close = scoped.indexOf(u"==", contentStart);
        if (close < 0)
            break;
        // For "==a==" at 0 the content starts at 2 and the closer at 3, giving a full range of
        // length 5 and a content of length 1.
        const HighlightRun run{{open, close + 2 - open}, {contentStart, close - contentStart}};
        if (run.content.isEmpty() || holdsLineBreak(scoped.sliced(contentStart, close - contentStart))
            || code.meets(run.full) || threads.meets(run.full)) {
            // Only the opener is skipped. In "====a==" the first pair closes at once on nothing,
            // and its closer at 2 then opens the run around "a".
            start = contentStart;
            continue;
        }
        runs.push_back(run);
        // A closer is used up by its run, so "==a==b==" holds one run and "b" stays plain.
        start = run.full.max();
    }
    return runs;
}

std::vector<HighlightRun> highlightRuns(
    const QString& text, TextRange range, const std::optional<std::vector<TextRange>>& code)
{
    const TextRange lines = LineRule::lineRange(text, range.clampedTo(text.size()));
    const QStringView part = QStringView(text).sliced(lines.location, lines.length);
    // Most lines hold no pair, and this leaves before the costlier reading of paragraphs, code and
    // threads.
    if (!part.contains(u"=="))
        return {};
    const TextRange paragraphs = paragraphsAround(text, lines);
    const std::vector<TextRange> codeRanges = code ? *code : codeRangesIn(text, paragraphs);
    std::vector<TextRange> threads;
    for (const CommentThreads::Thread& thread : CommentThreads::threads(text, paragraphs, codeRanges))
        threads.push_back(thread.full);
    return highlightRuns(text, lines, SortedRanges(codeRanges), SortedRanges(std::move(threads)));
}

} // namespace bw::MarkdownExtensions
