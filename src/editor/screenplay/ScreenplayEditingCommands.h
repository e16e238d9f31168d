#pragma once

#include "editor/screenplay/ScreenplayEditing.h"

namespace bw {

// The screenplay commands of every screenplay window: the pure commands of ScreenplayElementCommands
// and ScreenplayExtraCommands, the title page dated in the user's locale.
class ScreenplayEditingCommands final : public ScreenplayEditing {
public:
    ProposedChange apply(ScreenplayElementStyle style, const QString& text, TextRange selection) const override;
    ProposedChange toggleUnderline(const QString& text, TextRange selection) const override;
    ProposedChange toggle(ScreenplayExtra extra, const QString& text, TextRange selection) const override;
    ScreenplayExtras active(const Screenplay& screenplay, const QString& text, TextRange selection) const override;
    std::optional<ProposedChange> titlePage(
        const QString& text, const QString& author, const QDateTime& date) const override;
};

} // namespace bw
