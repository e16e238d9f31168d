#pragma once

#include <QListWidget>

class QKeyEvent;

namespace bw {

// The list of completions under the caret. It never takes the keyboard focus: the text view
// hands it the keys it answers and keeps the rest, so typing goes on into the text.
class CompletionList final : public QListWidget {
    Q_OBJECT

public:
    explicit CompletionList(QWidget* parent);

    // Shows the words with the row chosen (-1: none) below the caret rectangle, or above it when
    // there is no room below in the parent.
    void present(const QStringList& words, int chosen, const QRect& caret);
    QStringList words() const;
    // -1 when no row is chosen.
    int chosenRow() const;

    // Up, Down, Page Up and Page Down move the choice; Return, Enter and Tab accept the chosen row;
    // Escape closes. False for a key the text should have, Return without a chosen row included,
    // which closes the list first.
    bool handleKey(QKeyEvent* event);

signals:
    void accepted(const QString& word);
    void dismissed();

private:
    void choose(int row);
    void acceptChosen();
    void dismiss();
    int rowsPerPage() const;
};

} // namespace bw
