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

} // namespace

Decision decide(const Input& input, TypingPast& typing, const InputHandlers& handlers)
{
    using Verdict = Decision::Verdict;
    if (startsBeforeFloor(input))
        return {Verdict::refuse, std::nullopt};
    // Undo and redo give back exactly what was there: rewriting them would leave the stack
    // describing a text that no longer exists.
    if (isHistory(input.kind) || input.replacements.size() != 1)
        return {Verdict::allow, std::nullopt};
    const TextReplacement& change = input.replacements.front();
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
