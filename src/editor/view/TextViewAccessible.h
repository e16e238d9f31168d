#pragma once

#include "text/ProposedChange.h"

#include <QAccessibleWidget>

#include <vector>

namespace bw {

class MarkdownTextView;

// What a screen reader sees of the editor's text view: editable multi-line text over the text as
// stored, so offsets are text positions. Edits made through it take the view's change path.
class TextViewAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit TextViewAccessible(MarkdownTextView* view);

    // Registers the factory once per process.
    static void install();
    // What the replacements are about to remove from the text, for notifyReplaced(); nothing
    // while no assistive technology listens.
    static std::vector<QString> replacedTexts(const QString& text, const std::vector<TextReplacement>& replacements);
    // Posts the events of a replacement and of a selection change.
    static void notifyReplaced(MarkdownTextView* view, qsizetype position, const QString& oldText, const QString& newText);
    static void notifySelection(MarkdownTextView* view, qsizetype anchor, qsizetype active);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAtOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    MarkdownTextView* view() const;
    QString rangeText(qsizetype start, qsizetype end, int* startOffset, int* endOffset) const;
};

} // namespace bw
