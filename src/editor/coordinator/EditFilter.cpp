#include "editor/coordinator/EditFilter.h"

#include "editor/input/InputHandlers.h"
#include "engine/HiddenMarkdown.h"
#include "engine/TypingPast.h"

#include <algorithm>

namespace bw::EditFilter {

namespace {

bool startsBeforeFloor(const Input& input)
{
    return input.floor && std::any_of(input.replacements.begin(), input.replacements.end(),
                              [&](const TextReplacement& r) { return r.range.location < *input.floor; });
}

bool isHistory(EditKind kind)
{
    return kind == EditKind::undo || kind == EditKind::redo;
}

bool isTyped(EditKind kind)
{
    return kind == EditKind::typing || kind == EditKind::inputMethod;
}

// A drag-move's removal made as a cut of the same text would be made: the markers of a span whose
// words all leave go with them instead of staying behind empty. The insertion keeps its place in
// the text before the change; nothing when the rewritten removal would swallow that place.
std::optional<ProposedChange> movedAsCut(const std::vector<TextReplacement>& replacements, const HiddenMarkdown& map)
{
    if (replacements.size() != 2)
        return std::nullopt;
    const bool insertsFirst = replacements.front().range.isEmpty();
    const TextReplacement& insertion = insertsFirst ? replacements.front() : replacements.back();
    const TextReplacement& removal = insertsFirst ? replacements.back() : replacements.front();
    const std::optional<ProposedChange> cut = map.edit(removal.range, QString(), removal.range);
    if (!cut)
        return std::nullopt;
    const qsizetype at = insertion.range.location;
    ProposedChange moved;
    qsizetype start = at;
    bool inserted = false;
    for (const TextReplacement& part : cut->replacements) {
        if (part.range.location < at && at < part.range.max())
            return std::nullopt;
        if (!inserted && part.range.location >= at) {
            moved.replacements.push_back(insertion);
            inserted = true;
        }
        // What changes before the insertion moves the moved text.
        if (!inserted)
            start += part.replacement.size() - part.range.length;
        moved.replacements.push_back(part);
    }
    if (!inserted)
        moved.replacements.push_back(insertion);
    moved.selection = {start, insertion.replacement.size()};
    return moved;
}

// Whole lines pasted or dropped where a caret rests, after the hidden mark that opens a line, go in
// front of the mark: a chapter pasted before another's heading, or a scene before a forced scene
// heading, would take the mark and leave that line a plain one behind it.
std::optional<ProposedChange> linesBeforeLineMark(const TextReplacement& change, const HiddenMarkdown& map)
{
    const qsizetype at = change.range.location;
    if (!change.range.isEmpty() || !change.replacement.endsWith(u'\n'))
        return std::nullopt;
    const std::optional<TextRange> mark = map.lineMarkEndingAt(at);
    if (!mark)
        return std::nullopt;
    return ProposedChange::replacing({mark->location, 0}, change.replacement, change.replacement.size() + at);
}

} // namespace

Decision decide(const Input& input, TypingPast& typing, const InputHandlers& handlers)
{
    using Verdict = Decision::Verdict;
    if (startsBeforeFloor(input))
        return {Verdict::refuse, std::nullopt};
    if (input.kind == EditKind::dragMove && !input.rewriting && input.map)
        if (auto moved = movedAsCut(input.replacements, *input.map))
            return {Verdict::rewrite, std::move(moved)};
    // Undo and redo give back exactly what was there: rewriting them would leave the stack
    // describing a text that no longer exists.
    if (isHistory(input.kind) || input.replacements.size() != 1)
        return {Verdict::allow, std::nullopt};
    const TextReplacement& change = input.replacements.front();
    if (!input.rewriting && input.map && (input.kind == EditKind::paste || input.kind == EditKind::drop))
        if (auto edit = linesBeforeLineMark(change, *input.map))
            return {Verdict::rewrite, std::move(edit)};
    if (!input.rewriting && input.map) {
        if (auto edit = typing.keystroke(*input.map, change.replacement, change.range, input.selection))
            return {Verdict::rewrite, std::move(edit)};
        if (auto edit = input.map->edit(change.range, change.replacement, input.selection))
            return {Verdict::rewrite, std::move(edit)};
    }
    // Only a space typed by the writer: a command's own space is the command's business.
    if (isTyped(input.kind) && change.range.isEmpty() && change.replacement == QStringLiteral(" ")) {
        if (auto edit = handlers.listSpace(input.text, {change.range.location, 0}))
            return {Verdict::apply, std::move(edit)};
    }
    return {Verdict::allow, std::nullopt};
}

} // namespace bw::EditFilter
