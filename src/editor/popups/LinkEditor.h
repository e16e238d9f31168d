#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace bw {

class LinkEditorModel;

// The link popup: "Text:" when the words must be typed, "Link:", then Remove Link and Open for a
// link in the text, Cancel (Escape) and Add Link or Update (Return), disabled while the address is
// no address. It edits its model only; the model's actions change the text.
class LinkEditor final : public QWidget {
    Q_OBJECT

public:
    // The model outlives the popup.
    LinkEditor(LinkEditorModel& model, QWidget* parent);

    QLineEdit* wordsField() const { return m_words; }
    QLineEdit* addressField() const { return m_address; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The confirm button and Return: only an address the link commands take.
    void commit();
    void updateConfirm();

    QPointer<LinkEditorModel> m_model;
    QLineEdit* m_words = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace bw
