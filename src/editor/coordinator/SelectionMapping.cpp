#include "editor/coordinator/SelectionMapping.h"

#include "engine/HiddenMarkdown.h"

#include <algorithm>

namespace bw::SelectionMapping {

namespace {

TextRange between(qsizetype a, qsizetype b)
{
    return {std::min(a, b), std::abs(b - a)};
}

// A selection that ends where a line begins leaves that line's hidden mark out, though a caret
// there rests after it: cut, copied or typed over, the mark stays with its line instead of going
// to the clipboard and coming back as a stray mark in front of the next line pasted.
TextRange endingBeforeLineMark(const HiddenMarkdown& map, TextRange selection)
{
    const std::optional<TextRange> mark = map.run(selection.max());
    if (!mark || mark->max() != selection.max() || mark->location <= selection.location
        || map.text[mark->location - 1] != u'\n')
        return selection;
    return between(selection.location, mark->location);
}

// A selection that starts at a line's words, where a caret rests, and takes the line's break takes
// the line's hidden mark too: cut, the whole line goes, instead of its mark staying to join the
// next line and take the place of that line's own.
TextRange startingBeforeLineMark(const HiddenMarkdown& map, TextRange selection)
{
    const std::optional<TextRange> mark = map.run(selection.location);
    if (!mark || mark->max() != selection.location || mark->location >= selection.location
        || (mark->location > 0 && map.text[mark->location - 1] != u'\n'))
        return selection;
    const qsizetype lineEnd = map.text.indexOf(u'\n', selection.location);
    if (lineEnd < 0 || selection.max() <= lineEnd)
        return selection;
    return between(mark->location, selection.max());
}

// Lines selected by keys hold their hidden marks whole.
TextRange wholeLineMarks(const HiddenMarkdown& map, TextRange selection)
{
    return endingBeforeLineMark(map, startingBeforeLineMark(map, selection));
}

// The end a key moved rests as a caret would; the other stays.
TextRange extended(const HiddenMarkdown& map, TextRange o, TextRange n, bool byCharacter)
{
    const bool endMoves = n.location == o.location && (!o.isEmpty() || n.max() > o.max());
    if (endMoves)
        return wholeLineMarks(map, map.selection(between(n.location, map.caret(n.max(), o.max(), byCharacter))));
    const qsizetype from = o.isEmpty() ? o.max() : o.location;
    return wholeLineMarks(map, map.selection(between(map.caret(n.location, from, byCharacter), n.max())));
}

TextRange aroundHiddenMarkup(const Input& input)
{
    const HiddenMarkdown& map = *input.map;
    const TextRange o = input.old;
    const TextRange n = input.proposed;
    if (n.isEmpty())
        return {map.caret(n.location, o.isEmpty() ? o.location : n.location, input.byCharacter), 0};
    if (input.extendingByCharacter || input.extendingByKey)
        return extended(map, o, n, input.byCharacter);
    return map.selection(n);
}

} // namespace

TextRange map(const Input& input)
{
    TextRange n = input.map ? aroundHiddenMarkup(input) : input.proposed;
    if (input.floor && n.location < *input.floor) {
        const qsizetype end = std::max(n.max(), *input.floor);
        n = {*input.floor, end - *input.floor};
    }
    return n;
}

} // namespace bw::SelectionMapping
