#include "editor/coordinator/SelectionMapping.h"

#include "engine/HiddenMarkdown.h"

#include <algorithm>

namespace bw::SelectionMapping {

namespace {

TextRange between(qsizetype a, qsizetype b)
{
    return {std::min(a, b), std::abs(b - a)};
}

// The end a key moved rests as a caret would; the other stays.
TextRange extended(const HiddenMarkdown& map, TextRange o, TextRange n, bool byCharacter)
{
    const bool endMoves = n.location == o.location && (!o.isEmpty() || n.max() > o.max());
    if (endMoves)
        return map.selection(between(n.location, map.caret(n.max(), o.max(), byCharacter)));
    const qsizetype from = o.isEmpty() ? o.max() : o.location;
    return map.selection(between(map.caret(n.location, from, byCharacter), n.max()));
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
