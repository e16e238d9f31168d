#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace bw {

class Proofreader;

// The spelling panel: a small window beside the documents with the misspelled word, what to put
// instead, and Change, Find Next, Ignore and Learn, which act on the editor that showed the word.
// Return in the replacement changes the word; Escape or Ctrl+W closes the panel and hands the
// keyboard back to that editor's window. It hides too when that editor goes with its window.
class SpellingPanel final : public QWidget {
    Q_OBJECT

public:
    // The one panel every editor shows its words in.
    static SpellingPanel& shared();

    explicit SpellingPanel(QWidget* parent = nullptr);

    // Shows the word (empty when the document has no issue) with its suggestions, for the editor
    // of that proofreader, and brings the panel forward.
    void showWord(const QString& word, Proofreader* client);
    // Shows the panel in front with the keyboard in the replacement.
    void present();

    QString word() const { return m_word; }
    QLineEdit& replacementField() const { return *m_replacement; }
    QListWidget& suggestionList() const { return *m_suggestions; }
    QPushButton& changeButton() const { return *m_change; }
    QPushButton& findNextButton() const { return *m_findNext; }
    QPushButton& ignoreButton() const { return *m_ignore; }
    QPushButton& learnButton() const { return *m_learn; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void follow(Proofreader* client);
    void updateButtons();
    void placeBeside(const QWidget* window);

    QString m_word;
    // Placed beside a document window once; after that it stays where it was left.
    bool m_placed = false;
    QPointer<Proofreader> m_client;
    QMetaObject::Connection m_clientGone;
    QLabel* m_wordLabel;
    QLineEdit* m_replacement;
    QListWidget* m_suggestions;
    QPushButton* m_change;
    QPushButton* m_findNext;
    QPushButton* m_ignore;
    QPushButton* m_learn;
};

} // namespace bw
