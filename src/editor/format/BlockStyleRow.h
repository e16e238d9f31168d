#pragma once

#include "commands/BlockStyle.h"
#include "editor/format/FormatRow.h"

namespace bw {

// A block style in the popover's list, its title set in the size of the style.
class BlockStyleRow final : public FormatRow {
    Q_OBJECT

public:
    explicit BlockStyleRow(MarkdownCommands::BlockStyle style, QWidget* parent = nullptr);

    MarkdownCommands::BlockStyle style() const { return m_style; }

    static QString label(MarkdownCommands::BlockStyle style);
    static QFont font(MarkdownCommands::BlockStyle style);

private:
    MarkdownCommands::BlockStyle m_style;
};

} // namespace bw
