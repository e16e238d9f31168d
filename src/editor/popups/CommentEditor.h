#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace bw {

class CommentEditorModel;

// The comment popup: the thread's comments (scrolling beyond 220 px), "Your name" when no name is
// known, the comment field (3 to 8 lines; Return submits, Shift+Return breaks the line), then
// Resolve for a thread, Cancel (Escape) and Reply or Comment. It edits its model only; the model's
// actions change the text.
class CommentEditor final : public QWidget {
    Q_OBJECT

public:
    // The model outlives the popup.
    CommentEditor(CommentEditorModel& model, QWidget* parent);

    QScrollArea* entryList() const { return m_entries; }
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* textField() const { return m_text; }
    QPushButton* resolveButton() const { return m_resolve; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit();
    void updateConfirm();
    // Follows the typed lines between the field's least and greatest height.
    void fitTextField();

    QPointer<CommentEditorModel> m_model;
    QScrollArea* m_entries = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_resolve = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace bw
