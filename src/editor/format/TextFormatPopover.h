#pragma once

#include "commands/InlineStyle.h"
#include "commands/screenplay/ScreenplayElementStyle.h"
#include "commands/screenplay/ScreenplayExtra.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace bw {

class BlockStyleRow;
class EditorController;
class ElementRow;
class HighlightColourMenu;
class InlineActionButton;
class InlineStyleButton;

// The window's text-format popover: inline styles, insertions and the block styles of a Markdown
// document, or the styles, elements and extras of a screenplay, each control running one of the
// controller's actions and showing its state at the caret as the controller reports it. Using a
// control leaves it open. A popup takes the keyboard, so a key that types closes it and goes on
// to the text view, where the writer was typing.
class TextFormatPopover final : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 220;

    TextFormatPopover(EditorController* editor, QWidget* textView, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* markdown();
    QWidget* screenplay();
    QWidget* group(QLayout* content);
    InlineStyleButton* styleButton(MarkdownCommands::InlineStyle style);
    InlineActionButton* actionButton(const QString& title, const QString& symbol, void (EditorController::*action)());
    void follow();

    QPointer<EditorController> m_editor;
    QPointer<QWidget> m_textView;
    QWidget* m_content = nullptr;
    std::vector<InlineStyleButton*> m_styleButtons;
    InlineActionButton* m_commentButton = nullptr;
    std::vector<BlockStyleRow*> m_blockRows;
    std::vector<std::pair<ElementRow*, ScreenplayElementStyle>> m_elementRows;
    std::vector<std::pair<ElementRow*, ScreenplayExtra>> m_extraRows;
};

} // namespace bw
