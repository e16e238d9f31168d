/*
 * Handles callout headers and comments directly in the Markdown source, without a parsed tree. The
 * callout functions share one pattern: toggleFold flips the sign of a single header, and
 * plainCalloutChange rewrites each header as bold text, which plainCallouts applies. The comments
 * function finds %% and HTML comments, and removingComments deletes what it finds. Callers pass
 * ranges to avoid, and a match that intersects one is left as it stands.
 */
#include "document/MarkdownExtensions.h"

#include "platform/CharacterSets.h"
#include "platform/ForwardSearch.h"
#include "platform/LineRule.h"
#include "platform/Regex.h"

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
    QString lower = word.toLower();
    if (!lower.isEmpty())
        lower[0] = lower[0].toUpper();
    return lower;
}

} // namespace

// Callers depend on the group numbers. In "> [!note]- Title", group 1 is "[!note]- " with its
// trailing blanks, group 2 is "note" and group 3 is "Title". Since group 1 takes the blanks, a
// title of blanks alone leaves group 3 empty.
const Regex& calloutPattern()
{
    static const Regex pattern(QStringLiteral(R"(^[ ]{0,3}>[ ]?(\[!([A-Za-z][A-Za-z-]*)\][+-]?[ \t]*)(.*)$)"));
    return pattern;
}

std::optional<ProposedChange> toggleFold(const QString& text, qsizetype location, qsizetype caret)
{
    const qsizetype at = std::clamp<qsizetype>(location, 0, text.size());
    TextRange line = LineRule::lineRange(text, {at, 0});
    // The line range takes in its terminator, so the line feed is dropped before the header is
    // matched.
    if (line.length > 0 && text[line.max() - 1] == u'\n')
        --line.length;
    const auto header = calloutPattern().firstMatch(text, line);
    if (!header)
        return std::nullopt;
    // Group 2 ends at the "]", so the sign stands, or will be inserted, one further on. In ">
    // [!note]" the type ends at 8 and the sign belongs at 9, which is also the text's size, hence
    // the bounds test below.
    const qsizetype sign = header->range(2).max() + 1;
    const bool hasSign = sign < text.size() && (text[sign] == u'-' || text[sign] == u'+');
    // A header without a sign gains "-", as does one with "+". Toggling never takes the sign away
    // again.
    const QString replacement = hasSign && text[sign] == u'-' ? QStringLiteral("+") : QStringLiteral("-");
    const TextRange range{sign, hasSign ? 1 : 0};
    // Swapping one sign for another leaves the caret alone, while inserting one pushes a later
    // caret along by 1. A caret exactly at the insertion point stays in front of the new sign.
    const qsizetype moved = range.location < caret ? caret + replacement.size() - range.length : caret;
    return ProposedChange::replacing(range, replacement, moved);
}

ProposedChange plainCalloutChange(const QString& text, const std::vector<TextRange>& avoiding, bool tagged)
{
    ProposedChange change;
    if (!text.contains(u"[!"))
        return change;
    for (const LineRule::Bounds& line : LineRule::lines(text)) {
        const TextRange contents = line.contentsRange();
        const auto header = calloutPattern().firstMatch(text, contents);
        // An avoided range anywhere on the line spares the whole line, since the replacement runs
        // to the end of its contents.
        if (!header || overlapsAny(avoiding, contents))
            continue;
        const QString type = header->captured(text, 2);
        const QString title = header->range(3).isEmpty() ? capitalised(type) : header->captured(text, 3);
        QString replacement = QStringLiteral("**") + title + QStringLiteral("**");
        if (tagged)
            replacement.prepend(
                QStringLiteral("<span data-callout=\"") + type.toLower() + QStringLiteral("\"></span>"));
        // Starting at group 1 keeps the "> ", so the line stays in its block quote: ">
        // [!my-type]-" becomes "> **My-type**", and "> [!tip] Look" becomes "> **Look**".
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
    // Percent openers and closers are the same string but need separate searches, because the
    // closer search runs ahead of the opener search.
    ForwardSearch percentClosers(text, u"%%", end);
    ForwardSearch htmlClosers(text, u"-->", end);
    ForwardSearch blankLines(text, u"\n\n", end);
    ForwardSearch blankCrLfLines(text, u"\n\r\n", end);
    qsizetype position = scan.location;
    while (position < end) {
        const qsizetype percent = percentOpeners.next(position);
        const qsizetype html = htmlOpeners.next(position);
        if (percent < 0 && html < 0)
            break;
        // The nearer opener wins, so a marker of the other kind inside a comment is part of its
        // content.
        const bool isHtml = percent < 0 || (html >= 0 && html < percent);
        const qsizetype opener = isHtml ? html : percent;
        const qsizetype openerLength = isHtml ? 4 : 2;
        const qsizetype closerLength = isHtml ? 3 : 2;
        const qsizetype contentStart = opener + openerLength;
        const qsizetype closer = (isHtml ? htmlClosers : percentClosers).next(contentStart);
        if (closer < 0) {
            position = contentStart;
            continue;
        }
        const TextRange full{opener, closer + closerLength - opener};
        // An empty comment or one spanning a blank line is rejected, but only its opener is
        // skipped. In "%%%% a %%" the first pair is empty, and the second "%%" then opens a
        // comment that closes at the end.
        if (closer == contentStart || blankLines.occursIn(full) || blankCrLfLines.occursIn(full)
            || overlapsAny(avoiding, full)) {
            position = contentStart;
            continue;
        }
        Comment comment{full, openerLength, closerLength};
        if (text[contentStart] == u' ' && contentStart < closer)
            ++comment.openLength;
        // One space beside each marker counts as part of that marker. In "%% %%" the single space
        // goes to the opener only, giving lengths 3 and 2, so the two never overlap.
        if (closer - contentStart >= 2 && text[closer - 1] == u' ')
            ++comment.closeLength;
        found.push_back(comment);
        position = full.max();
    }
    return found;
}

QString removingComments(const QString& text, const std::vector<TextRange>& avoiding)
{
    if (!text.contains(u"%%") && !text.contains(u"<!--"))
        return text;
    QString result = text;
    const std::vector<Comment> found = comments(text, {0, text.size()}, avoiding);
    // Working from the last comment back keeps the positions of the earlier ones valid. Lines are
    // read from the shrinking result, so "%%a%% %%b%%" loses its second comment first, and the
    // first, by then alone on the line, takes the whole line with it.
    for (auto comment = found.rbegin(); comment != found.rend(); ++comment) {
        const LineRule::Bounds lines = LineRule::lineBounds(result, comment->full);
        const QString before = result.mid(lines.start, comment->full.location - lines.start);
        const QString after = result.mid(comment->full.max(), lines.end - comment->full.max());
        if (CharacterSets::trimmedWhitespace(before).isEmpty()
            && CharacterSets::trimmedWhitespaceAndNewlines(after).isEmpty()) {
            result.remove(lines.start, lines.end - lines.start);
        } else if (before.endsWith(u' ') && after.startsWith(u' ')) {
            // One of the two surrounding spaces goes too, so "a %%x%% b" becomes "a b".
            result.remove(comment->full.location, comment->full.length + 1);
        } else {
            result.remove(comment->full.location, comment->full.length);
        }
    }
    return result;
}

} // namespace bw::MarkdownExtensions
