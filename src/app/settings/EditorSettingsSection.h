#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace bw {

class SwitchRow;
class UserDefaults;

// Typewriter scrolling, focus highlighting, the writing prompt and the name put on comments.
class EditorSettingsSection : public QWidget {
    Q_OBJECT
public:
    // `fullName` is the comment field's placeholder: the name new comments carry while it is empty.
    EditorSettingsSection(UserDefaults& defaults, const QString& fullName, QWidget* parent = nullptr);

    SwitchRow* typewriterScrolling() const { return m_typewriter; }
    SwitchRow* focusHighlighting() const { return m_focus; }
    QCheckBox* promptSwitch() const { return m_promptSwitch; }
    QLineEdit* prompt() const { return m_prompt; }
    QLineEdit* commentAuthor() const { return m_author; }

private:
    SwitchRow* m_typewriter;
    SwitchRow* m_focus;
    QCheckBox* m_promptSwitch;
    QLineEdit* m_prompt;
    QLineEdit* m_author;
};

} // namespace bw
