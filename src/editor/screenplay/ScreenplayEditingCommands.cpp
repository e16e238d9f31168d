/*
 * Stands between the controller's interface and two sets of command functions: text styles and
 * underline go to one, extras and the title page to the other. The class has no fields, and the
 * text and selection go through as given. The one value changed on the way is the title page's
 * date.
 */
#include "editor/screenplay/ScreenplayEditingCommands.h"

#include "commands/screenplay/ScreenplayElementCommands.h"
#include "commands/screenplay/ScreenplayExtraCommands.h"

namespace bw {

ProposedChange ScreenplayEditingCommands::apply(
    ScreenplayElementStyle style, const QString& text, TextRange selection) const
{
    return ScreenplayElementCommands::apply(style, text, selection);
}

ProposedChange ScreenplayEditingCommands::toggleUnderline(const QString& text, TextRange selection) const
{
    return ScreenplayElementCommands::toggleUnderline(text, selection);
}

ProposedChange ScreenplayEditingCommands::toggle(ScreenplayExtra extra, const QString& text, TextRange selection) const
{
    return ScreenplayExtraCommands::toggle(extra, text, selection);
}

ScreenplayExtras ScreenplayEditingCommands::active(
    const Screenplay& screenplay, const QString& text, TextRange selection) const
{
    return ScreenplayExtraCommands::active(screenplay, text, selection);
}

std::optional<ProposedChange> ScreenplayEditingCommands::titlePage(
    const QString& text, const QString& author, const QDateTime& date) const
{
    // Drops the time of day: 23:59 and 00:01 on one day give the commands the same date.
    return ScreenplayExtraCommands::titlePage(text, author, date.date());
}

} // namespace bw
