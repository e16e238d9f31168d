/*
 * Works out the edits that insert footnotes, code and picture links, returning each as a
 * replacement without touching the text. The public functions snap the range first, and the
 * helpers for code rely on that, as they index the text directly. code chooses between the inline
 * and the fenced form, and both size their backticks from what they enclose.
 */
#include "commands/InsertionCommands.h"

#include "commands/CommandText.h"
#include "document/Footnotes.h"
#include "document/files/BundleAssets.h"
#include "document/markdown/ListMarkerParser.h"
#include "text/LineRule.h"
#include "text/Regex.h"

#include <algorithm>

namespace bw::MarkdownCommands {

namespace {

const Regex& definitionLine()
{
    // Static, so the pattern is compiled on first use only. It matches a line that opens with a
    // label and a colon, such as "[^1]:", where the label has no white space or "]".
    static const Regex pattern(QStringLiteral("^\\[\\^[^\\]\\s]+\\]:"));
    return pattern;
}

bool holdsLineBreak(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return LineRule::isLineTerminator(c); });
}

// A closing fence needs as many backticks as the opening one, after at most three spaces.
qsizetype longestFenceRun(const QString& selected)
{
    qsizetype longest = 0;
    for (const LineRule::Bounds& line : LineRule::lines(selected)) {
        QStringView contents = CommandText::lineContents(selected, line);
        qsizetype spaces = 0;
        // Stops at three spaces, so backticks indented by four or more count as a run of 0 and
        // don't lengthen the fence.
        while (spaces < 3 && spaces < contents.size() && contents[spaces] == u' ')
            ++spaces;
        contents = contents.sliced(spaces);
        qsizetype run = 0;
        while (run < contents.size() && contents[run] == u'`')
            ++run;
        longest = std::max(longest, run);
    }
    return longest;
}

ProposedChange inlineCode(const QString& text, TextRange selection)
{
    const QString selected = text.mid(selection.location, selection.length);
    // One backtick on each side, just outside the selection, means the command takes that pair
    // off. The bounds are tested first because the selection may touch either end of the text.
    if (selection.location > 0 && text[selection.location - 1] == u'`' && selection.max() < text.size()
        && text[selection.max()] == u'`') {
        return ProposedChange::replacing({selection.location - 1, selection.length + 2}, selected,
            TextRange{selection.location - 1, selection.length});
    }
    // One more than the longest run inside: "a`b" gets two ticks on each side. A backtick at
    // either edge would merge with the delimiter, so a space then goes in on both sides, and the
    // new selection starts after it.
    const QString ticks(CommandText::longestRun(selected, u'`') + 1, u'`');
    const QString pad = selected.startsWith(u'`') || selected.endsWith(u'`') ? QStringLiteral(" ") : QString();
    return ProposedChange::replacing(selection, ticks + pad + selected + pad + ticks,
        TextRange{selection.location + ticks.size() + pad.size(), selection.length});
}

ProposedChange codeBlock(const QString& text, TextRange selection)
{
    const QString selected = CommandText::slice(text, selection).toString();
    const bool atLineStart = LineRule::lineBounds(text, {selection.location, 0}).start == selection.location;
    // A fence must begin its line, so a selection starting mid-line gets a break first.
    const QString lead = atLineStart ? QString() : QStringLiteral("\n");
    // Three is the least a fence may have; a selected line of three backticks makes it four.
    const QString fence(std::max<qsizetype>(3, longestFenceRun(selected) + 1), u'`');
    // The selection moves past the lead, the fence and its line break. For an empty selection,
    // that puts the caret on the empty line between the fences.
    return ProposedChange::replacing(selection, lead + fence + QChar(u'\n') + selected + QChar(u'\n') + fence + QChar(u'\n'),
        TextRange{selection.location + lead.size() + fence.size() + 1, selection.length});
}

} // namespace

ProposedChange footnote(const QString& text, TextRange selection)
{
    selection = CommandText::snapped(text, selection);
    const QString label = QStringLiteral("[^%1]").arg(MarkdownExtensions::nextFootnoteNumber(text));
    const qsizetype a = selection.max();
    // White space at the end of the text is dropped, so the gap before the definition is the same
    // however the text ended.
    const qsizetype t = CommandText::trailingWhitespace(text);
    const QStringView kept = QStringView(text).chopped(t);
    const qsizetype lastLineStart = LineRule::lineBounds(text, {kept.size(), 0}).start;
    const QString lastLine = kept.sliced(lastLineStart).toString();
    // A definition directly after another needs just a line break; after anything else a blank
    // line keeps it apart from the paragraph above.
    const QString separator = definitionLine().hasMatch(lastLine) ? QStringLiteral("\n") : QStringLiteral("\n\n");
    // When the selection ends within the trailing white space the length would be negative: a text
    // of 4 units with 2 trailing and a at 4 gives -2, hence the floor of 0.
    const QString after = text.mid(a, std::max<qsizetype>(0, text.size() - a - t));
    const QString replacement = label + after + separator + label + QStringLiteral(": ");
    // The final line break is left out of the caret's offset, so the caret stays right after ": ".
    // With label "[^1]" and a caret at the end of "Hi", it lands at 2 + 12 = 14.
    return ProposedChange::replacing({a, text.size() - a}, replacement + QChar(u'\n'), a + replacement.size());
}

ProposedChange code(const QString& text, TextRange selection)
{
    selection = CommandText::snapped(text, selection);
    const QStringView selected = CommandText::slice(text, selection);
    if (!selected.isEmpty() && !holdsLineBreak(selected))
        return inlineCode(text, selection);
    return codeBlock(text, selection);
}

TextReplacement pictureInsertion(const QString& path, const QString& text, TextRange range)
{
    range = CommandText::snapped(text, range);
    const QString picture = QStringLiteral("![](") + path + QChar(u')');
    // A caret after the last line break is on a new empty line, outside any list item above it, so
    // the list case is passed over.
    const bool afterFinalBreak = range.location == text.size() && text.endsWith(u'\n');
    if (range.isEmpty() && !afterFinalBreak) {
        const auto item = ListMarkerParser::marker(text, range.location);
        // An item with no content yet is passed over too, and its picture goes in as a paragraph.
        if (item && item->contentStart < item->contentsEnd) {
            // The picture goes below the item's line, wherever in it the caret is, indented by as
            // many spaces as the line's indentation and marker take up.
            const qsizetype column = item->markerRange.max() - item->lineStart;
            return {{item->contentsEnd, 0}, QChar(u'\n') + QString(column, u' ') + picture};
        }
    }
    return {range, BundleAssets::ownLine(picture, text, range.location, range.length)};
}

} // namespace bw::MarkdownCommands
