/*
 * Rewrites the caret's line as a chosen screenplay element and toggles underlining around a
 * selection. apply strips the line to its words, dresses them for the style, and tries candidates
 * in order: the plain line, the line with a forcing prefix, then the line joined to the block
 * above. parsesAs judges each by parsing a changed copy of the text, and the first that reads as
 * the style is proposed. An empty line skips the parsing and gets a bare marker.
 */
#include "commands/screenplay/ScreenplayElementCommands.h"

#include "commands/CommandText.h"
#include "commands/screenplay/ScreenplayLine.h"

namespace bw::ScreenplayElementCommands {

namespace {

using Style = ScreenplayElementStyle;

// A character name is raised only when it holds no capitals: "mary" becomes "MARY", while
// "McCLANE" stays. This is only the plain form; forcing characters are added by apply.
QString lineText(Style style, const QString& words)
{
    switch (style) {
    case Style::sceneHeading:
    case Style::transition:
        return words.toUpper();
    case Style::character:
        // A mixed-case name such as "McCLANE" is the writer's own.
        return words == words.toLower() ? words.toUpper() : words;
    case Style::parenthetical:
        return words.startsWith(u'(') ? words : u'(' + words + u')';
    case Style::centered:
        return QStringLiteral("> ") + words + QStringLiteral(" <");
    case Style::action:
    case Style::dialogue:
        return words;
    }
    return words;
}

struct Marker {
    QString text;
    // Counted from the start of the marker, so 1 in "()" is between the parentheses.
    qsizetype caret;
};

Marker emptyLineMarker(Style style)
{
    switch (style) {
    case Style::sceneHeading:
        return {QStringLiteral("."), 1};
    case Style::character:
        return {QStringLiteral("@"), 1};
    case Style::parenthetical:
        return {QStringLiteral("()"), 1};
    case Style::transition:
        return {QStringLiteral("> "), 2};
    case Style::centered:
        // Two spaces, with the caret between them, so typed words keep one on each side as in
        // lineText.
        return {QStringLiteral(">  <"), 2};
    case Style::action:
    case Style::dialogue:
        return {QString(), 0};
    }
    return {QString(), 0};
}

// An empty answer means the style has no forcing character, and apply then skips that attempt.
QString forcingPrefix(Style style)
{
    switch (style) {
    case Style::sceneHeading:
        return QStringLiteral(".");
    case Style::action:
        return QStringLiteral("!");
    case Style::character:
        return QStringLiteral("@");
    case Style::transition:
        return QStringLiteral("> ");
    case Style::parenthetical:
    case Style::dialogue:
    case Style::centered:
        return QString();
    }
    return QString();
}

// Whether the line at location reads as the style once range holds replacement.
bool parsesAs(Style style, const QString& text, TextRange range, const QString& replacement, qsizetype location)
{
    QString candidate = text;
    candidate.replace(range.location, range.length, replacement);
    // The whole text is parsed because a line's kind can depend on the lines above it. The
    // location is looked up in the changed text, so it has to be where the replacement begins.
    const Screenplay screenplay = Screenplay::parse(candidate);
    const Screenplay::Element* element = screenplay.element(location);
    return element && screenplayElementStyle(element->kind) == style;
}

// The range from just after the first blank line under the block above to the line's end, when
// the line reads as the style only joined to that block. Only line feeds count as blank lines.
std::optional<TextRange> joinedToBlockAbove(Style style, const QString& text, TextRange content, const QString& line)
{
    const qsizetype start = content.location;
    if (start < 2)
        return std::nullopt;
    qsizetype last = start - 1;
    while (last >= 0 && text.at(last) == u'\n')
        --last;
    if (last < 0)
        return std::nullopt;
    // The block's last character is at last and its own line feed at last + 1, which is kept. In
    // "A\n\nB" the line starts at 3, last stops at 0 and from is 2, so the edit leaves "A\nB".
    // With a single line feed from equals start, and there is nothing to take away.
    const qsizetype from = last + 2;
    if (from >= start)
        return std::nullopt;
    const TextRange joined{from, content.max() - from};
    if (!parsesAs(style, text, joined, line, from))
        return std::nullopt;
    return joined;
}

ProposedChange lineEdit(Style style, TextRange range, const QString& replacement)
{
    // Steps back over the closing " <", so the caret follows the words: "> HI <" is six long and
    // the caret goes to 4.
    const qsizetype back = style == Style::centered ? 2 : 0;
    const qsizetype caret = std::max(range.location, range.location + replacement.size() - back);
    return ProposedChange::replacing(range, replacement, caret);
}

} // namespace

ProposedChange apply(ScreenplayElementStyle style, const QString& text, TextRange selection)
{
    const Screenplay screenplay = Screenplay::parse(text);
    const TextRange content = ScreenplayLine::content(text, selection.location);
    const qsizetype start = content.location;
    QString words = ScreenplayLine::visibleWords(text, content, screenplay.element(start));
    // Parentheses belong to the parenthetical style, so "(quietly)" turned into another style
    // starts from "quietly".
    if (style != Style::parenthetical && words.size() >= 2 && words.startsWith(u'(') && words.endsWith(u')'))
        words = words.mid(1, words.size() - 2);

    if (words.isEmpty()) {
        const Marker marker = emptyLineMarker(style);
        return ProposedChange::replacing(content, marker.text, start + marker.caret);
    }
    const QString line = lineText(style, words);
    if (parsesAs(style, text, content, line, start))
        return lineEdit(style, content, line);
    const QString prefix = forcingPrefix(style);
    if (!prefix.isEmpty() && parsesAs(style, text, content, prefix + line, start))
        return lineEdit(style, content, prefix + line);
    if (style == Style::dialogue || style == Style::parenthetical) {
        if (const auto joined = joinedToBlockAbove(style, text, content, line))
            return lineEdit(style, *joined, line);
    }
    // When no candidate reads as the style, the plain line is still proposed, so the command
    // always answers with an edit.
    return lineEdit(style, content, line);
}

ProposedChange toggleUnderline(const QString& text, TextRange selection)
{
    selection = CommandText::snapped(text, selection);
    const qsizetype a = selection.location;
    const qsizetype b = selection.length;
    const QString selected = text.mid(a, b);
    // The bounds are tested before the characters beside the selection are read. With "ab"
    // selected in "_ab_", units 0 to 4 are replaced by "ab" and the selection moves from 1 to 0.
    if (a >= 1 && a + b < text.size() && text.at(a - 1) == u'_' && text.at(a + b) == u'_')
        return ProposedChange::replacing({a - 1, b + 2}, selected, TextRange{a - 1, b});
    // The selection keeps covering the same words, one unit further on, so a second call finds the
    // underscores and takes them off. An empty selection gives "__" with the caret between.
    return ProposedChange::replacing(selection, u'_' + selected + u'_', TextRange{a + 1, b});
}

} // namespace bw::ScreenplayElementCommands
