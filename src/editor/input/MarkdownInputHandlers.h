/*
 * Binds the InputHandlers interface to this editor's rules for Return, Tab, back-tab and space.
 * Each method is const, takes the whole text with the selection, and answers with a proposed
 * change or none; the text itself is untouched until the caller applies the answer. With no
 * fields, one object serves calls in whatever order they come.
 */
#pragma once

#include "editor/input/InputHandlers.h"

namespace bw {

// The editor's own Markdown editing rules behind the coordinator's keys: lists and quotes,
// paragraphs and fenced code, tables and screenplays.
class MarkdownInputHandlers final : public InputHandlers {
public:
    std::optional<ProposedChange> tableNewline(const QString& text, TextRange selection) const override;
    std::optional<ProposedChange> tableTab(const QString& text, TextRange selection) const override;
    std::optional<ProposedChange> tableBacktab(const QString& text, TextRange selection) const override;
    std::optional<ProposedChange> screenplayNewline(const QString& text, TextRange selection) const override;
    std::optional<ProposedChange> listNewline(const QString& text, TextRange selection) const override;
    std::optional<ProposedChange> paragraphNewline(
        const QString& text, TextRange selection, const std::vector<TextRange>& code) const override;
    std::optional<ProposedChange> listIndent(const QString& text, TextRange selection) const override;
    std::optional<ProposedChange> listOutdent(const QString& text, TextRange selection) const override;
    std::optional<ProposedChange> listSpace(const QString& text, TextRange selection) const override;
};

} // namespace bw
