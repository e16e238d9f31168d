#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLineEdit;
class QListWidget;

namespace bw {

// The Open Quickly panel: a search field over the candidates whose file names contain the query,
// and a last row that leads to the open dialog. Arrows move the selection, Return or a click
// opens, Escape closes; the panel closes whenever it stops being the active window.
class OpenQuicklyPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 560;
    static constexpr int rowHeight = 44;
    static constexpr int maximumVisibleRows = 8;
    static constexpr int searchAreaHeight = 56;
    static constexpr int bottomMargin = 12;

    // A row: a document, or the Browse row when empty.
    using Row = std::optional<QUrl>;

    explicit OpenQuicklyPanel(QList<QUrl> candidates, QWidget* parent = nullptr);

    // Sizes and places the panel over `over` (or the screen) and gives it the focus.
    void present(QWidget* over);

    const QList<Row>& rows() const { return m_rows; }
    int selectedRow() const;
    QLineEdit* searchField() const { return m_search; }
    QListWidget* table() const { return m_table; }

signals:
    // The Browse row was chosen, or Ctrl+O pressed while the panel shows.
    void browseRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void filter();
    void fitHeight();
    void place(QWidget* over);
    void move(int step);
    void openSelected();
    QWidget* makeRowWidget(const Row& row) const;

    const QList<QUrl> m_all;
    QList<Row> m_rows;
    QLineEdit* m_search = nullptr;
    QListWidget* m_table = nullptr;
};

} // namespace bw
