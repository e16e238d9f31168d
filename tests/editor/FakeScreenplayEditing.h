/*
 * Replaces the screenplay commands with ones that leave the text alone, so a test can check which
 * command was reached. Each styling or toggling call notes a name and returns a change that merely
 * selects the range it was given. The active extras are whatever the test put there, whatever the
 * text says.
 */
#pragma once

#include "editor/screenplay/ScreenplayEditing.h"

#include <QStringList>

namespace bw::test {

// Screenplay commands that note what they were asked and report the extras the test sets.
class FakeScreenplayEditing final : public ScreenplayEditing {
public:
    // Independent of the toggles: asking for one notes it but does not alter this set.
    ScreenplayExtras activeExtras;
    mutable QStringList asked;

    ProposedChange apply(ScreenplayElementStyle style, const QString&, TextRange selection) const override
    {
        asked << rawValue(style);
        // A real change rather than none, so the caller can go on applying it with the selection
        // kept.
        return ProposedChange::selecting(selection);
    }
    ProposedChange toggleUnderline(const QString&, TextRange selection) const override
    {
        asked << QStringLiteral("underline");
        return ProposedChange::selecting(selection);
    }
    ProposedChange toggle(ScreenplayExtra extra, const QString&, TextRange selection) const override
    {
        asked << rawValue(extra);
        return ProposedChange::selecting(selection);
    }
    ScreenplayExtras active(const Screenplay&, const QString&, TextRange) const override { return activeExtras; }
    std::optional<ProposedChange> titlePage(const QString&, const QString&, const QDateTime&) const override
    {
        asked << QStringLiteral("titlePage");
        // Without a change the caller has nothing to apply; the note above is the only trace.
        return std::nullopt;
    }
};

} // namespace bw::test
