#pragma once

#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {

// The Markdown editing rules the coordinator hands keys to: Return, Tab, back-tab and
// delete-backward, and a lone space after a list marker. Each reads the whole text and the
// selection and answers the edit to make, or nothing for the view's own action. The base answers
// nothing to everything, which leaves every key to the view.
class InputHandlers {
public:
    virtual ~InputHandlers() = default;

    virtual std::optional<ProposedChange> tableNewline(const QString&, TextRange) const { return std::nullopt; }
    virtual std::optional<ProposedChange> tableTab(const QString&, TextRange) const { return std::nullopt; }
    virtual std::optional<ProposedChange> tableBacktab(const QString&, TextRange) const { return std::nullopt; }
    virtual std::optional<ProposedChange> screenplayNewline(const QString&, TextRange) const { return std::nullopt; }
    virtual std::optional<ProposedChange> listNewline(const QString&, TextRange) const { return std::nullopt; }
    // code: the code ranges of the last styling, where no paragraph rule applies.
    virtual std::optional<ProposedChange> paragraphNewline(
        const QString&, TextRange, const std::vector<TextRange>& /*code*/) const
    {
        return std::nullopt;
    }
    virtual std::optional<ProposedChange> listIndent(const QString&, TextRange) const { return std::nullopt; }
    virtual std::optional<ProposedChange> listOutdent(const QString&, TextRange) const { return std::nullopt; }
    virtual std::optional<ProposedChange> listSpace(const QString&, TextRange) const { return std::nullopt; }
};

} // namespace bw
