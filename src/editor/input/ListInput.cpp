/*
 * Works out the edits for Return, Tab, delete-backward and a typed space in lists and quotes, from
 * the text and the caret alone. Each public function first passes the selection through caretOf(),
 * which turns away anything but a valid caret, and then answers one replacement with the caret's
 * new place, or nothing. Return on a line that is no list item falls through to the quote rule.
 */
#include "editor/input/ListInput.h"

#include "commands/CommandText.h"
#include "document/markdown/ListMarkerParser.h"
#include "text/LineRule.h"

#include <algorithm>
#include <limits>

namespace bw::ListInputHandler {

namespace {

// The number of the next item. One that has no successor counts as unreadable, that is as 1.
qint64 nextNumber(const std::optional<qint64>& number)
{
    if (!number || *number == std::numeric_limits<qint64>::max())
        return 2;
    return *number + 1;
}

QString nextMarker(const QString& text, const ListMarker& item)
{
    if (item.kind == ListMarker::Kind::ordered) {
        // An ordered marker ends in its delimiter and one space, so the delimiter sits two before
        // the end: in "9. " that is index 1, and the next marker is "10. ".
        const QChar delimiter = text[item.markerRange.max() - 2] == u')' ? u')' : u'.';
        return QString::number(nextNumber(item.number)) + delimiter + QChar(u' ');
    }
    // The bullet character is copied from the item, and a box is written empty even when the
    // item's own is ticked.
    return text[item.markerStart] + QStringLiteral(" ") + (item.checked ? QStringLiteral("[ ] ") : QString());
}

std::optional<ProposedChange> quoteNewline(const QString& text, qsizetype caret)
{
    const LineRule::Bounds line = LineRule::lineBounds(text, {caret, 0});
    const QStringView contents = CommandText::lineContents(text, line);
    qsizetype prefixLength = 0;
    // Nested quotes count as one prefix: "> > text" gives the four characters "> > ".
    while (prefixLength < contents.size() && (contents[prefixLength] == u'>' || contents[prefixLength] == u' '))
        ++prefixLength;
    const QStringView prefix = contents.first(prefixLength);
    // Leading spaces alone also pass the loop, so a real ">" is required. A caret inside the
    // prefix is left to the view.
    if (!prefix.contains(u'>') || caret < line.start + prefixLength)
        return std::nullopt;
    // Return on an empty quote line ends the quote: the prefix is replaced by a newline and the
    // caret goes to the line below.
    if (CommandText::isBlank(contents.sliced(prefixLength)))
        return ProposedChange::replacing(line.contentsRange(), QStringLiteral("\n"), line.start + 1);
    // A prefix without a closing space gains one, so ">text" continues with "> ".
    const QString continued = QChar(u'\n') + prefix.toString() + (prefix.endsWith(u' ') ? QString() : QStringLiteral(" "));
    return ProposedChange::replacing({caret, 0}, continued, caret + continued.size());
}

// The caret on a character boundary; none for a selection.
std::optional<qsizetype> caretOf(const QString& text, TextRange selection)
{
    if (!selection.isEmpty() || selection.location < 0 || selection.location > text.size())
        return std::nullopt;
    return CommandText::snapped(text, selection).location;
}

// The indent of the nearest item above the line that is less indented; none past an empty line
// or the text's start.
std::optional<qsizetype> enclosingIndent(const QString& text, qsizetype lineStart, qsizetype indent)
{
    // Lines that are no items, and items at the same depth or deeper, are passed over.
    for (auto line = CommandText::previousLine(text, lineStart); line;
         line = CommandText::previousLine(text, line->start)) {
        if (CommandText::isBlank(CommandText::lineContents(text, *line)))
            return std::nullopt;
        const auto item = ListMarkerParser::marker(text, line->start);
        if (item && item->indent < indent)
            return item->indent;
    }
    return std::nullopt;
}

} // namespace

std::optional<ProposedChange> newline(const QString& text, TextRange selection)
{
    const auto at = caretOf(text, selection);
    if (!at)
        return std::nullopt;
    const qsizetype caret = *at;
    const auto item = ListMarkerParser::marker(text, caret);
    if (!item)
        return quoteNewline(text, caret);
    // With the caret in the indent or marker there is no item text to split, so the view handles
    // Return.
    if (caret < item->contentStart)
        return std::nullopt;
    // Return on an empty item ends the list here: indent and marker both give way to a newline,
    // with the caret after it.
    if (item->contentStart == item->contentsEnd) {
        return ProposedChange::replacing(
            {item->lineStart, item->contentsEnd - item->lineStart}, QStringLiteral("\n"), item->lineStart + 1);
    }
    // The indent is copied as written, so "  3. abc" with the caret at its end gains "\n  4. ".
    // Text after the caret becomes the new item's.
    const QString inserted = QChar(u'\n') + text.mid(item->lineStart, item->indent) + nextMarker(text, *item);
    return ProposedChange::replacing({caret, 0}, inserted, caret + inserted.size());
}

std::optional<ProposedChange> indent(const QString& text, TextRange selection)
{
    const auto caret = caretOf(text, selection);
    const auto item = caret ? ListMarkerParser::marker(text, *caret) : std::nullopt;
    if (!item)
        return std::nullopt;
    const auto above = CommandText::previousLine(text, item->lineStart);
    if (!above || above->contentsEnd == above->start)
        return std::nullopt;
    const auto aboveItem = ListMarkerParser::marker(text, above->start);
    if (!aboveItem)
        return std::nullopt;
    // The item moves to where the marker above ends: below an unindented "10. " that is column 4.
    // One already that deep stays put, so a step nests by one level at most.
    const qsizetype target = aboveItem->indent + aboveItem->markerRange.length;
    if (item->indent >= target)
        return std::nullopt;
    const qsizetype added = target - item->indent;
    if (item->kind == ListMarker::Kind::ordered && item->number != 1) {
        // Only a list that starts at 1 may begin under an item's line: numbered otherwise, the
        // nested item is read as more of the text above it.
        const qsizetype digitsEnd = item->markerRange.max() - 2;
        // How far text after the digits moves: the added spaces, plus one for the new "1", less
        // the old digits. Nesting "12. b" under "1. a" adds 3 spaces and drops 2 digits, so the
        // shift is 3 + 1 - 2 = 2.
        const qsizetype shift = added + 1 - (digitsEnd - item->markerStart);
        // A caret before the end of the digits moves by the added spaces only, but never past the
        // new "1", as the digits it stood among may be gone.
        return ProposedChange::replacing({item->lineStart, digitsEnd - item->lineStart},
            QString(added, u' ') + text.mid(item->lineStart, item->indent) + u'1',
            *caret >= digitsEnd ? *caret + shift : std::min(*caret + added, digitsEnd + shift));
    }
    return ProposedChange::replacing({item->lineStart, 0}, QString(added, u' '), *caret + added);
}

std::optional<ProposedChange> outdent(const QString& text, TextRange selection)
{
    const auto caret = caretOf(text, selection);
    const auto item = caret ? ListMarkerParser::marker(text, *caret) : std::nullopt;
    // Past the start of the item's text, delete-backward is ordinary deletion.
    if (!item || *caret > item->contentStart)
        return std::nullopt;
    // With no indent left to give up, the marker itself goes and the text stays as a plain line.
    if (item->indent == 0)
        return ProposedChange::replacing(item->markerRange, QString(), item->markerStart);
    // Goes back to the enclosing item's indent, not by a fixed step: under items at 0 and 2, one
    // at 4 keeps 2 and loses 2. With no enclosing item the whole indent goes.
    const qsizetype kept = enclosingIndent(text, item->lineStart, item->indent).value_or(0);
    const qsizetype removed = item->indent - kept;
    // The caret is held at the end of the kept indent, since one standing within the indent could
    // otherwise land on the line above.
    return ProposedChange::replacing({item->lineStart + kept, removed}, QString(),
        std::max(*caret - removed, item->lineStart + kept));
}

std::optional<ProposedChange> space(const QString& text, TextRange selection)
{
    const auto caret = caretOf(text, selection);
    if (!caret)
        return std::nullopt;
    const qsizetype lineStart = LineRule::lineBounds(text, {*caret, 0}).start;
    // Only what stands before the caret is matched, so text after it neither matters nor changes.
    const QStringView typed = QStringView(text).sliced(lineStart, *caret - lineStart);
    qsizetype p = 0;
    while (p < typed.size() && CommandText::isSpaceOrTab(typed[p]))
        ++p;
    const qsizetype indentation = p;
    if (p >= typed.size() || (typed[p] != u'-' && typed[p] != u'*' && typed[p] != u'+'))
        return std::nullopt;
    const QChar bullet = typed[p++];
    // Spaces between bullet and box are optional, so "-[]" and "- []" both match.
    while (p < typed.size() && typed[p] == u' ')
        ++p;
    const QString box = typed.sliced(p).toString().toLower();
    if (box != u"[]" && box != u"[ ]" && box != u"[x]")
        return std::nullopt;
    // The replacement ends in a space, which stands for the one being typed: "-[]" becomes "- [ ]
    // " and "* [X]" becomes "* [x] ".
    const QString replacement = typed.first(indentation).toString() + bullet + QStringLiteral(" [")
        + QChar(box == u"[x]" ? u'x' : u' ') + QStringLiteral("] ");
    return ProposedChange::replacing({lineStart, typed.size()}, replacement, lineStart + replacement.size());
}

} // namespace bw::ListInputHandler
