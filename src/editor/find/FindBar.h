#pragma once

#include "editor/find/FindAction.h"
#include "editor/find/VisibleTextFinderClient.h"
#include "text/TextMarks.h"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace bw {

class MarkdownTextView;

// The bar at the top of an editor's text view that finds and replaces over the text as the writer
// sees it. The search is incremental: every match is highlighted and the current one selected and
// scrolled into view. Matches are marks over the view's text, so they follow its changes until the
// search runs again.
class FindBar final : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(MarkdownTextView& view);

    void perform(FindAction action);
    // Whether the action can run now (for the menu items that send it).
    bool validates(FindAction action) const;
    bool showsReplace() const;

    // Source ranges of the view's text, sorted.
    const std::vector<TextRange>& highlights() { return m_marks.ranges(); }
    std::optional<TextRange> currentMatch() const { return m_current; }
    VisibleTextFinderClient& client() { return m_client; }

    // The view's text changed: what was cached is stale, and the highlights are found again soon.
    void textDidChange();
    // The styling moved on: matches found in the raw text while it was still being styled are
    // found again over what is shown once it has been.
    void stylingDidAdvance();

signals:
    // Shown or hidden, or the replace row was.
    void heightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void showBar(bool withReplace);
    void hideBar();
    void setReplaceShown(bool shown);
    // Searches the visible text again; with select, the first match from the selection on is
    // selected.
    void search(bool select);
    void ensureSearched();
    void selectMatch(size_t index);
    void findNext(bool forward);
    void replaceCurrent();
    void replaceAll(bool inSelection);
    void useSelection();
    // Marks the matches, repainting only what changed on screen.
    void setHighlights(std::vector<TextRange> sources, std::optional<TextRange> current);
    // The source on screen.
    TextRange shownSource() const;
    // Repaints the sources that lie on screen.
    void repaintSources(const std::vector<TextRange>& sources, TextRange shown);
    void updateCount();
    Qt::CaseSensitivity sensitivity() const;

    MarkdownTextView& m_view;
    VisibleTextFinderClient m_client;
    TextMarks m_marks;
    std::optional<TextRange> m_current;
    // Displayed ranges of the last search, valid while the text is unchanged.
    std::vector<TextRange> m_displayed;
    bool m_stale = true;
    QTimer m_researchSoon;

    QLineEdit* m_searchField = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_replaceShown = nullptr;
    QWidget* m_replaceRow = nullptr;
    QLineEdit* m_replaceField = nullptr;
    // The field that last held the keyboard, which a click on the bar's buttons leaves it with.
    QLineEdit* m_lastField = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_replaceAndFind = nullptr;
    QPushButton* m_replaceAll = nullptr;
    QPushButton* m_replaceAllInSelection = nullptr;
};

} // namespace bw
