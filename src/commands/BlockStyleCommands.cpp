/*
 * Reads and rewrites the Markdown marker at the start of lines, behind spaces or tabs that are
 * left as they are. The length functions measure the marker a line has, blockStyle() turns it into
 * a style, and applyBlock() swaps it for another on every line the selection touches. The result
 * is returned as a proposed change with the selection to set; the text itself is not modified
 * here.
 */
#include "commands/BlockStyleCommands.h"

#include "commands/CommandText.h"
#include "text/LineRule.h"


#include <algorithm>

namespace bw::MarkdownCommands {

namespace {

qsizetype indentationLength(QStringView line)
{
    qsizetype length = 0;
    while (length < line.size() && CommandText::isSpaceOrTab(line[length]))
        ++length;
    return length;
}

qsizetype headingMarkerLength(QStringView line)
{
    // Seven hashes are no heading, since the character after the sixth must be a space; "## a"
    // gives 3, the space included.
    for (qsizetype hashes = 6; hashes >= 1; --hashes) {
        if (line.size() > hashes && line[hashes] == u' '
            && std::all_of(line.begin(), line.begin() + hashes, [](QChar c) { return c == u'#'; }))
            return hashes + 1;
    }
    return 0;
}

bool startsWithBullet(QStringView line)
{
    return line.startsWith(u"- ") || line.startsWith(u"* ") || line.startsWith(u"+ ");
}

QString prefix(BlockStyle style, int number)
{
    switch (style) {
    case BlockStyle::title:
        return QStringLiteral("# ");
    case BlockStyle::heading:
        return QStringLiteral("## ");
    case BlockStyle::subheading:
        return QStringLiteral("### ");
    case BlockStyle::body:
        return {};
    case BlockStyle::bulleted:
        return QStringLiteral("- ");
    case BlockStyle::numbered:
        return QString::number(number) + QStringLiteral(". ");
    case BlockStyle::checklist:
        return QStringLiteral("- [ ] ");
    case BlockStyle::quote:
        return QStringLiteral("> ");
    }
    return {};
}

// Cuts the old marker before the new one goes in, so markers never pile up: "  3. milk" as
// bulleted keeps its two spaces, loses "3. " and becomes "  - milk".
QString restyled(QStringView line, BlockStyle style, int number)
{
    const qsizetype indentation = indentationLength(line);
    const QStringView rest = line.sliced(indentation);
    return line.first(indentation).toString() + prefix(style, number) + rest.sliced(markerLength(rest)).toString();
}

} // namespace

qsizetype checklistMarkerLength(QStringView line)
{
    if (!startsWithBullet(line))
        return 0;
    const QStringView box = line.sliced(2);
    // The box needs its trailing space, so "- [x]" alone counts as a plain bullet. The 6 is two
    // characters of bullet and four of box.
    return box.startsWith(u"[ ] ") || box.startsWith(u"[x] ") || box.startsWith(u"[X] ") ? 6 : 0;
}

qsizetype numberedMarkerLength(QStringView line)
{
    qsizetype end = 0;
    while (end < line.size()) {
        // A number outside the BMP takes two UTF-16 units and is tested as one code point, while
        // the length still counts units, as slicing needs.
        const bool pair = line[end].isHighSurrogate() && end + 1 < line.size() && line[end + 1].isLowSurrogate();
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(line[end], line[end + 1]) : line[end].unicode();
        if (!QChar::isNumber(codePoint))
            break;
        end += pair ? 2 : 1;
    }
    return end > 0 && line.sliced(end).startsWith(u". ") ? end + 2 : 0;
}

qsizetype markerLength(QStringView line)
{
    // Must come before the bullet test, which would match "- [ ] milk" too and leave "[ ] " behind
    // in the text.
    if (const qsizetype checklist = checklistMarkerLength(line))
        return checklist;
    if (const qsizetype heading = headingMarkerLength(line))
        return heading;
    if (line.startsWith(u"> "))
        return 2;
    if (const qsizetype numbered = numberedMarkerLength(line))
        return numbered;
    return startsWithBullet(line) ? 2 : 0;
}

qsizetype prefixEnd(QStringView line)
{
    const qsizetype indentation = indentationLength(line);
    return indentation + markerLength(line.sliced(indentation));
}

// Only the line where the selection starts counts. Headings of four to six hashes answer body,
// though markerLength() measures them, so applying body still strips them.
BlockStyle blockStyle(const QString& text, TextRange selection)
{
    const qsizetype location = std::clamp<qsizetype>(selection.location, 0, text.size());
    const QStringView whole = CommandText::lineContents(text, LineRule::lineBounds(text, {location, 0}));
    const QStringView line = whole.sliced(indentationLength(whole));
    if (checklistMarkerLength(line) > 0)
        return BlockStyle::checklist;
    if (line.startsWith(u"### "))
        return BlockStyle::subheading;
    if (line.startsWith(u"## "))
        return BlockStyle::heading;
    if (line.startsWith(u"# "))
        return BlockStyle::title;
    if (line.startsWith(u"> "))
        return BlockStyle::quote;
    if (line.startsWith(u"- "))
        return BlockStyle::bulleted;
    if (numberedMarkerLength(line) > 0)
        return BlockStyle::numbered;
    return startsWithBullet(line) ? BlockStyle::bulleted : BlockStyle::body;
}

ProposedChange applyBlock(BlockStyle style, const QString& text, TextRange selection)
{
    selection = CommandText::snapped(text, selection);
    const LineRule::Bounds firstLine = LineRule::lineBounds(text, {selection.location, 0});
    const TextRange whole = LineRule::lineRange(text, selection);
    // Applying the style the first line already has turns all the selected lines into body,
    // whatever the others are.
    const BlockStyle target = blockStyle(text, selection) == style ? BlockStyle::body : style;

    const QString original = CommandText::slice(text, whole).toString();
    std::vector<LineRule::Bounds> lines = LineRule::lines(original);
    // An empty last entry would get a marker of its own; a lone empty line stays, so that a style
    // can be started on it.
    if (lines.size() >= 2 && lines.back().start == lines.back().end)
        lines.pop_back();
    QString replacement;
    qsizetype newFirstLineLength = 0;
    int number = 1;
    for (const LineRule::Bounds& line : lines) {
        const QString styled = restyled(CommandText::lineContents(original, line), target, number);
        if (target == BlockStyle::numbered)
            ++number;
        if (&line == &lines.front())
            newFirstLineLength = styled.size();
        // The line's own break is copied over unchanged.
        replacement += styled + original.mid(line.contentsEnd, line.end - line.contentsEnd);
    }
    if (!selection.isEmpty())
        return ProposedChange::replacing(whole, replacement, TextRange{whole.location, replacement.size()});

    // Only the front of the line changes, so the caret keeps its distance from the end, but never
    // lands inside the indentation or marker. With the caret at the start of "milk", title gives 6
    // - 4 = 2, just after "# "; going back from the start of "# milk", 4 - 6 = -2 is raised to 0.
    const qsizetype fromEnd = firstLine.contentsEnd - selection.location;
    const QStringView newFirstLine = QStringView(replacement).first(newFirstLineLength);
    const qsizetype caret = std::clamp(newFirstLineLength - fromEnd, prefixEnd(newFirstLine), newFirstLineLength);
    return ProposedChange::replacing(whole, replacement, whole.location + caret);
}

} // namespace bw::MarkdownCommands
