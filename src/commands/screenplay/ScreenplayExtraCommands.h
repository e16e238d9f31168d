#pragma once

#include "commands/screenplay/ScreenplayExtra.h"
#include "document/screenplay/Screenplay.h"
#include "text/ProposedChange.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>
#include <set>

namespace bw {

// Notes, sections, synopses, boneyards, page breaks and the title page of a screenplay.
namespace ScreenplayExtraCommands {

// "Untitled" in the first line of the title-page template.
inline constexpr TextRange titleSelection{7, 8};

// Wraps the selection in the extra's markup or takes it off: a note or a boneyard around the
// selection (the whole line for an empty selection in a boneyard), the line's "# " or "= " prefix.
// A page break is always inserted, after the caret's line with a blank line either side.
ProposedChange toggle(ScreenplayExtra extra, const QString& text, TextRange selection);

// The extras the selection stands in; never a page break, which is a plain command.
std::set<ScreenplayExtra> active(const Screenplay& screenplay, const QString& text, TextRange selection);

// The six lines of a new title page, the last empty: title, credit, author, contact and the
// draft date in the locale's long form without the weekday.
QString titleTemplate(const QString& author, QDate date, const QLocale& locale = QLocale());

// The template put in place of the text's leading line feeds, with "Untitled" selected; none
// when the text already opens with a title page.
std::optional<ProposedChange> titlePage(
    const QString& text, const QString& author, QDate date, const QLocale& locale = QLocale());

} // namespace ScreenplayExtraCommands
} // namespace bw
