/*
 * Passes each key on to the free function that knows the construct around the caret: a table, a
 * screenplay, a list or a paragraph. The methods hold no state and add no checks of their own, so
 * an empty optional reaches the caller as it is and means that the rule declined. Nothing here
 * tries a second rule after the first declines; the order among them is the caller's to choose.
 */
#include "editor/input/MarkdownInputHandlers.h"

#include "editor/input/ListInput.h"
#include "editor/input/ParagraphInput.h"
#include "editor/input/ScreenplayInput.h"
#include "editor/input/TableInput.h"

namespace bw {

std::optional<ProposedChange> MarkdownInputHandlers::tableNewline(const QString& text, TextRange selection) const
{
    return TableInputHandler::newline(text, selection);
}

std::optional<ProposedChange> MarkdownInputHandlers::tableTab(const QString& text, TextRange selection) const
{
    return TableInputHandler::tab(text, selection);
}

std::optional<ProposedChange> MarkdownInputHandlers::tableBacktab(const QString& text, TextRange selection) const
{
    return TableInputHandler::backtab(text, selection);
}

std::optional<ProposedChange> MarkdownInputHandlers::screenplayNewline(const QString& text, TextRange selection) const
{
    return ScreenplayInputHandler::newline(text, selection);
}

std::optional<ProposedChange> MarkdownInputHandlers::listNewline(const QString& text, TextRange selection) const
{
    return ListInputHandler::newline(text, selection);
}

std::optional<ProposedChange> MarkdownInputHandlers::paragraphNewline(
    const QString& text, TextRange selection, const std::vector<TextRange>& code) const
{
    // Of these rules only this one takes the code ranges: it needs them to decline inside code,
    // where a paragraph break would be wrong.
    return ParagraphInputHandler::newline(text, selection, code);
}

std::optional<ProposedChange> MarkdownInputHandlers::listIndent(const QString& text, TextRange selection) const
{
    return ListInputHandler::indent(text, selection);
}

std::optional<ProposedChange> MarkdownInputHandlers::listOutdent(const QString& text, TextRange selection) const
{
    return ListInputHandler::outdent(text, selection);
}

std::optional<ProposedChange> MarkdownInputHandlers::listSpace(const QString& text, TextRange selection) const
{
    return ListInputHandler::space(text, selection);
}

} // namespace bw
