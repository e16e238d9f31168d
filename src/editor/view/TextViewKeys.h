#pragma once

#include "editor/input/EditCommand.h"

#include <QString>

class QKeyEvent;

namespace bw {

struct HiddenMarkdown;

class MarkdownTextView;
class TextViewCompletions;

// The text view's keys: the open completion list's keys first, then caret moves, then edits.
// Return, Tab, back-tab and delete-backward go to the client as commands; the view types or
// deletes itself when the client leaves one.
class TextViewKeys {
public:
    TextViewKeys(MarkdownTextView& view, TextViewCompletions& completions);

    // False leaves the key to the scroll area.
    bool handleKey(QKeyEvent* event);
    // The keys the text takes before any shortcut of the window.
    bool overridesShortcut(const QKeyEvent* event) const;

    bool isExtendingByCharacter() const { return m_extendingByCharacter; }
    // Left or Right, with or without Shift, is moving the caret.
    bool isMovingByCharacter() const { return m_movingByCharacter; }
    // Shift with a move key other than Left or Right.
    bool isExtendingByKey() const { return m_extendingByKey; }
    // The modifiers of the key that runs the client's command (Shift+Return inserts a line break).
    Qt::KeyboardModifiers commandModifiers() const { return m_commandModifiers; }

private:
    bool handleMoveKey(QKeyEvent* event);
    bool handleEditKey(QKeyEvent* event);
    void typeText(const QString& text);
    const HiddenMarkdown* hiddenMarkdown() const;
    qsizetype wordEnd(qsizetype from, bool forward) const;
    qsizetype wordMoveTarget(qsizetype from, bool forward) const;
    void deleteTo(qsizetype position);
    void deleteBackward();
    bool runCommand(EditCommand command);

    MarkdownTextView& m_view;
    TextViewCompletions& m_completions;
    bool m_extendingByCharacter = false;
    bool m_movingByCharacter = false;
    bool m_extendingByKey = false;
    Qt::KeyboardModifiers m_commandModifiers = Qt::NoModifier;
};

} // namespace bw
