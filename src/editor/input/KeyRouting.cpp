/*
 * Turns an editing key into a Route by asking the handlers in a fixed order and taking the first
 * answer: tables, then line breaks, then Return by kind of document, then list indenting and
 * outdenting. Nothing is edited here; the default Route leaves the key to the view.
 */
#include "editor/input/KeyRouting.h"

#include "editor/input/InputHandlers.h"
#include "engine/HiddenMarkdown.h"

namespace bw::KeyRouting {

namespace {

using Action = Route::Action;

constexpr auto newline = EditCommand::insertNewline;
constexpr auto tab = EditCommand::insertTab;
constexpr auto backtab = EditCommand::insertBacktab;
constexpr auto lineBreak = EditCommand::insertLineBreak;
constexpr auto deleteBackward = EditCommand::deleteBackward;

// No edit becomes the default Route, whose action is none, so the view acts on the key itself.
Route answered(Action action, std::optional<ProposedChange> edit)
{
    return edit ? Route{action, std::move(*edit)} : Route{};
}

std::optional<ProposedChange> tableAnswer(const Input& input, const InputHandlers& handlers)
{
    if (input.command == newline)
        return handlers.tableNewline(input.text, input.selection);
    if (input.command == tab)
        return handlers.tableTab(input.text, input.selection);
    if (input.command == backtab)
        return handlers.tableBacktab(input.text, input.selection);
    return std::nullopt;
}

Route screenplayNewline(const Input& input, const InputHandlers& handlers)
{
    auto edit = handlers.screenplayNewline(input.text, newlinePoint(input.selection, input.map, input.showsMarkdown));
    if (!edit)
        return {};
    if (edit->movesOnly()) {
        // The handler took the key but the caret is already there, so the key is swallowed;
        // returning none would let the view type a newline.
        if (edit->selection.location == input.selection.location)
            return {Action::nothing, {}};
        return {Action::moveCaret, ProposedChange::selecting({edit->selection.location, 0})};
    }
    return {Action::apply, std::move(*edit)};
}

Route markdownNewline(const Input& input, const InputHandlers& handlers)
{
    const TextRange point = newlinePoint(input.selection, input.map, input.showsMarkdown);
    auto edit = handlers.listNewline(input.text, point);
    // The paragraph rule is asked only when no list rule answered and the Markdown is hidden.
    if (!edit && !input.showsMarkdown)
        edit = handlers.paragraphNewline(
            input.text, point, input.code ? input.code->toVector() : std::vector<TextRange>{});
    if (!edit) {
        // An unmoved point can be left to the view. Otherwise the view would break the line at the
        // wrong place, so the edit is made here: with the caret at 5 and the point at 7, the
        // newline goes in at 7 and the caret lands at 8.
        if (point == input.selection)
            return {};
        edit = ProposedChange::replacing(point, QStringLiteral("\n"), point.location + 1);
    }
    if (edit->movesOnly())
        return {Action::nothing, {}};
    return {Action::apply, std::move(*edit)};
}

} // namespace

TextRange newlinePoint(TextRange selection, const HiddenMarkdown* map, bool showsMarkdown)
{
    if (!selection.isEmpty())
        return selection;
    if (showsMarkdown || !map)
        return {selection.location, 0};
    return {map->newlinePoint(selection.location), 0};
}

Route route(const Input& input, const InputHandlers& handlers)
{
    // Tables come before the Shift test, so Shift+Return is offered to a table first, while an
    // insertLineBreak command is not.
    if (auto edit = tableAnswer(input, handlers))
        return {Action::table, std::move(*edit)};
    if (input.command == lineBreak || (input.command == newline && input.shift)) {
        const TextRange point = newlinePoint(input.selection, input.map, input.showsMarkdown);
        return {Action::lineBreak, ProposedChange::replacing(point, QStringLiteral("\n"), point.location + 1)};
    }
    if (input.command == newline) {
        // A screenplay shown as Markdown follows the Markdown rules.
        if (input.screenplay && !input.showsMarkdown)
            return screenplayNewline(input, handlers);
        return markdownNewline(input, handlers);
    }
    if (input.command == tab)
        return answered(Action::apply, handlers.listIndent(input.text, input.selection));
    if (input.command == deleteBackward)
        return answered(Action::apply, handlers.listOutdent(input.text, input.selection));
    // A back-tab that no table answered ends up here and is left to the view.
    return {};
}

} // namespace bw::KeyRouting
