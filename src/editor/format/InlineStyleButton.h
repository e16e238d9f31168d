#pragma once

#include "commands/InlineStyle.h"
#include "editor/format/FormatControl.h"

namespace bw {

// One inline style of the popover: its symbol, shaded while the style holds at the caret.
class InlineStyleButton final : public FormatControl {
    Q_OBJECT

public:
    explicit InlineStyleButton(MarkdownCommands::InlineStyle style, QWidget* parent = nullptr);

    MarkdownCommands::InlineStyle style() const { return m_style; }
    bool isActive() const { return m_active; }
    void setActive(bool active);

    // The symbol and the help text of a style.
    static QString symbol(MarkdownCommands::InlineStyle style);
    static QString helpText(MarkdownCommands::InlineStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MarkdownCommands::InlineStyle m_style;
    bool m_active = false;
};

} // namespace bw
