#pragma once

#include "editor/coordinator/EditorCommandHost.h"
#include "editor/input/EditCommand.h"

#include <QObject>
#include <QPointer>

class QAction;
class QVariantAnimation;

namespace bw {

class EditorCoordinator;
class MarkdownTextView;

namespace KeyRouting {
struct Route;
}

// The editor's commands: what the window's controller reaches (edits, typing styles, the
// outline, the comment, link and media popups, find), the key commands the view hands over, which
// the Markdown rules route, and the jumps to headings. Every edit it makes goes through the
// coordinator as one undoable step.
class CommandHost final : public QObject, public EditorCommandHost {
    Q_OBJECT

public:
    explicit CommandHost(EditorCoordinator& coordinator);

    std::optional<TextView> textView() const override;
    const MarkdownDocument& document() const override;
    const PositionedRanges& codeRanges() const override;
    void endComposition() override;
    void applyCommand(const ProposedChange& edit) override;
    bool endTypingStyle(const QString& marker) override;
    bool hasHeadings() const override;
    void editComment() override;
    void editLink() override;
    void insertMedia() override;
    void showOutline() override;
    void showFindInterface() override;

    // A key command of the view: true when the Markdown rules handled it.
    bool doCommand(EditCommand command);
    // A table handler's answer: a move when it changes no text.
    void applyTableEdit(const ProposedChange& edit);
    // The outline menu's choice: counts the use and jumps to the location the item carries.
    void goToHeading(const QAction& item);
    // The caret to the end of the heading line, the heading's cap top scrolled to just below the
    // top of the visible text.
    void goToHeading(qsizetype location);

private:
    MarkdownTextView* view() const;
    bool follow(const KeyRouting::Route& route);

    EditorCoordinator& m_coordinator;
    QPointer<QVariantAnimation> m_headingScroll;
};

} // namespace bw
