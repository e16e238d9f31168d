/*
 * Scans plain text for callout headers and hidden comments and turns what it finds into edits,
 * without a parse tree. The functions that give a ProposedChange collect replacements in text
 * order, and the ones that give a string apply that same change to the text. Offsets throughout
 * refer to the text as passed in, so the ranges to avoid must be measured on that very text,
 * before any edit is applied to it.
 */
#include "document/markdown/MarkdownExtensions.h"

#include "text/CharacterSets.h"
#include "text/ForwardSearch.h"
#include "text/LineRule.h"
#include "text/Regex.h"
#include "text/SortedRanges.h"

#include <algorithm>

namespace bw::MarkdownExtensions {

namespace {

bool overlapsAny(const std::vector<TextRange>& ranges, TextRange range)
{
    return std::any_of(ranges.begin(), ranges.end(), [&](TextRange other) { return other.intersects(range); });
}

// "NOTE" → "Note", "my-type" → "My-type".
QString capitalised(const QString& word)
{
    // Lowering the whole word first drops inner capitals too, so "myType" gives "Mytype".
    QString lower = word.toLower();
    if (!lower.isEmpty())
        lower[0] = lower[0].toUpper();
    return lower;
}

} // namespace

const Regex& calloutPattern()
{
    // Built once, on the first call. The mark may follow ">" after one space at most, so ">
    // [!note]" with two spaces is no header.
    static const Regex pattern(QStringLiteral(R"(^[ ]{0,3}>[ ]?(\[!([A-Za-z][A-Za-z-]*)\][+-]?[ \t]*)(.*)$)"));
    return pattern;
}

std::optional<ProposedChange> toggleFold(const QString& text, qsizetype location, qsizetype caret)
{
    // A location outside the text counts as its start or end, so it falls on the first or last
    // line.
    const qsizetype at = std::clamp<qsizetype>(location, 0, text.size());
    TextRange line = LineRule::lineRange(text, {at, 0});
    if (line.length > 0 && text[line.max() - 1] == u'\n')
        --line.length;
    const auto header = calloutPattern().firstMatch(text, line);
    if (!header)
        return std::nullopt;
    // Group 2 ends right before the "]", so one further is where a sign stands or would go. In ">
    // [!note]" the word covers 4 to 8 and the sign belongs at 9, which is also the end of the
    // text, hence the bounds check below.
    const qsizetype sign = header->range(2).max() + 1;
    const bool hasSign = sign < text.size() && (text[sign] == u'-' || text[sign] == u'+');
    const QString replacement = hasSign && text[sign] == u'-' ? QStringLiteral("+") : QStringLiteral("-");
    const TextRange range{sign, hasSign ? 1 : 0};
    // Only an inserted sign shifts the caret, as swapping one sign for another keeps the length.
    // In "> [!note] Hi" the sign goes in at 9: a caret at 11 moves to 12, while one at 9 stays in
    // front of the new sign.
    const qsizetype moved = range.location < caret ? caret + replacement.size() - range.length : caret;
    return ProposedChange::replacing(range, replacement, moved);
}

ProposedChange plainCalloutChange(const QString& text, const std::vector<TextRange>& avoiding, bool tagged)
{
    ProposedChange change;
    if (!text.contains(u"[!"))
        return change;
    const SortedRanges code(avoiding);
    // Only a line holding "[!" can hold a header.
    qsizetype lineEnd = 0;
    // The next search starts at the end of the line just handled, so a second "[!" in a title is
    // not taken for another header.
    for (qsizetype mark = text.indexOf(u"[!"); mark >= 0; mark = text.indexOf(u"[!", lineEnd)) {
        const LineRule::Bounds line = LineRule::lineBounds(text, {mark, 0});
        lineEnd = line.end;
        const TextRange contents = line.contentsRange();
        const auto header = calloutPattern().firstMatch(text, contents);
        // The whole line is tested, so an avoided range that touches only the title also leaves
        // the header as written.
        if (!header || code.meets(contents))
            continue;
        const QString type = header->captured(text, 2);
        // Without a title the type stands in for it: "[!warning]" becomes "**Warning**".
        const QString title = header->range(3).isEmpty() ? capitalised(type) : header->captured(text, 3);
        QString replacement = QStringLiteral("**") + title + QStringLiteral("**");
        if (tagged)
            replacement.prepend(
                QStringLiteral("<span data-callout=\"") + type.toLower() + QStringLiteral("\"></span>"));
        // The replacement begins at "[!", so the quote marker survives: "> [!note]- Tip" becomes
        // "> **Tip**".
        const qsizetype start = header->range(1).location;
        change.replacements.push_back({{start, contents.max() - start}, replacement});
    }
    return change;
}

QString plainCallouts(const QString& text, const std::vector<TextRange>& avoiding, bool tagged)
{
    return plainCalloutChange(text, avoiding, tagged).applied(text);
}

std::vector<Comment> comments(const QString& text, TextRange range, const std::vector<TextRange>& avoiding)
{
    std::vector<Comment> found;
    const TextRange scan = range.clampedTo(text.size());
    const qsizetype end = scan.max();
    // Every search only moves forward, so a scan full of unclosed openers stays linear.
    ForwardSearch percentOpeners(text, u"%%", end);
    ForwardSearch htmlOpeners(text, u"<!--", end);
    // "%%" both opens and closes, and looking for a closer runs ahead of the opener. One
    // forward-only search for both could not go back when a candidate is rejected.
    ForwardSearch percentClosers(text, u"%%", end);
    ForwardSearch htmlClosers(text, u"-->", end);
    // A blank line ends the paragraph, and with it the comment; the second search finds the blank
    // lines of CRLF text.
    ForwardSearch blankLines(text, u"\n\n", end);
    ForwardSearch blankCrLfLines(text, u"\n\r\n", end);
    qsizetype position = scan.location;
    while (position < end) {
        const qsizetype percent = percentOpeners.next(position);
        const qsizetype html = htmlOpeners.next(position);
        if (percent < 0 && html < 0)
            break;
        // The nearer opener wins, so a "<!--" inside "%%…%%" is part of that comment's content,
        // and the other way round.
        const bool isHtml = percent < 0 || (html >= 0 && html < percent);
        const qsizetype opener = isHtml ? html : percent;
        const qsizetype openerLength = isHtml ? 4 : 2;
        const qsizetype closerLength = isHtml ? 3 : 2;
        const qsizetype contentStart = opener + openerLength;
        const qsizetype closer = (isHtml ? htmlClosers : percentClosers).next(contentStart);
        if (closer < 0) {
            // Only this opener is skipped, since comments of the other kind may still follow it.
            position = contentStart;
            continue;
        }
        const TextRange full{opener, closer + closerLength - opener};
        if (closer == contentStart || blankLines.occursIn(full) || blankCrLfLines.occursIn(full)
            || overlapsAny(avoiding, full)) {
            // Going on right after the opener lets the rejected closer open a comment itself:
            // "%%%%a%%" is refused as empty at 0, then gives "%%a%%" at 2.
            position = contentStart;
            continue;
        }
        Comment comment{full, openerLength, closerLength};
        if (text[contentStart] == u' ' && contentStart < closer)
            ++comment.openLength;
        // Two units of content are needed so that a single space is not counted twice: "%% %%"
        // gets an opener of 3 and a closer of 2, together its full length of 5.
        if (closer - contentStart >= 2 && text[closer - 1] == u' ')
            ++comment.closeLength;
        found.push_back(comment);
        position = full.max();
    }
    return found;
}

namespace {

// The comments removed from the back, within the lines they share: a comment's removal sees the
// rest of its line as the later comments of that line left it.
QString removedFromLines(const QString& lines, qsizetype offset, const Comment* first, const Comment* last)
{
    QString result = lines;
    // `last` is one past the final comment. Going backwards keeps the offsets of the earlier
    // comments valid while the string shrinks.
    for (const Comment* comment = last; comment-- != first;) {
        const TextRange full{comment->full.location - offset, comment->full.length};
        const LineRule::Bounds bounds = LineRule::lineBounds(result, full);
        const QString before = result.mid(bounds.start, full.location - bounds.start);
        const QString after = result.mid(full.max(), bounds.end - full.max());
        if (CharacterSets::trimmedWhitespace(before).isEmpty()
            && CharacterSets::trimmedWhitespaceAndNewlines(after).isEmpty()) {
            // Nothing but white space is left, so the line ending goes as well. For "%%a%% %%b%%"
            // this happens at the first comment, once the second is gone.
            result.remove(bounds.start, bounds.end - bounds.start);
        } else if (before.endsWith(u' ') && after.startsWith(u' ')) {
            // One of the two surrounding spaces goes too: "a %%x%% b" becomes "a b".
            result.remove(full.location, full.length + 1);
        } else {
            result.remove(full.location, full.length);
        }
    }
    return result;
}

} // namespace

ProposedChange removingCommentsChange(const QString& text, const std::vector<TextRange>& avoiding)
{
    ProposedChange change;
    if (!text.contains(u"%%") && !text.contains(u"<!--"))
        return change;
    const std::vector<Comment> found = comments(text, {0, text.size()}, avoiding);
    for (size_t i = 0; i < found.size();) {
        TextRange lines = LineRule::lineRange(text, found[i].full);
        size_t next = i + 1;
        // Comments that share a line must end up in one replacement, or two replacements would
        // cover the same text. A comment starting on the line after the run begins a run of its
        // own.
        for (; next < found.size(); ++next) {
            const TextRange more = LineRule::lineRange(text, found[next].full);
            if (more.location >= lines.max())
                break;
            lines.length = std::max(lines.max(), more.max()) - lines.location;
        }
        const QString removed = removedFromLines(
            text.mid(lines.location, lines.length), lines.location, found.data() + i, found.data() + next);
        change.replacements.push_back({lines, removed});
        i = next;
    }
    return change;
}

QString removingComments(const QString& text, const std::vector<TextRange>& avoiding)
{
    return removingCommentsChange(text, avoiding).applied(text);
}

} // namespace bw::MarkdownExtensions
