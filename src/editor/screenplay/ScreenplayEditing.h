#pragma once

#include "commands/screenplay/ScreenplayElementStyle.h"
#include "commands/screenplay/ScreenplayExtra.h"
#include "text/ProposedChange.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace bw {

struct Screenplay;

// The screenplay commands the controller runs: pure edits of the whole text at the selection, and
// which extras the selection is in. Until the window's controller is given them, its screenplay
// actions only count their usage.
class ScreenplayEditing {
public:
    virtual ~ScreenplayEditing() = default;

    virtual ProposedChange apply(ScreenplayElementStyle style, const QString& text, TextRange selection) const = 0;
    virtual ProposedChange toggleUnderline(const QString& text, TextRange selection) const = 0;
    virtual ProposedChange toggle(ScreenplayExtra extra, const QString& text, TextRange selection) const = 0;
    virtual ScreenplayExtras active(const Screenplay& screenplay, const QString& text, TextRange selection) const = 0;
    // None when the screenplay already opens with a title page.
    virtual std::optional<ProposedChange> titlePage(
        const QString& text, const QString& author, const QDateTime& date) const = 0;
};

} // namespace bw
