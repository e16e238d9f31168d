/*
 * Filters a fixed list of documents as the user types, then opens the one chosen or asks for the
 * open dialog. The constructor builds the widgets and runs filter(), which rebuilds m_rows and the
 * table together, so that an index in one is the same row in the other. Keys meant for the search
 * field pass through eventFilter() first, which turns some of them into move(), openSelected() or
 * close(). Choosing a row closes the panel and closing deletes it, so a panel serves one use.
 */
#include "app/welcome/OpenQuicklyPanel.h"

#include "app/welcome/FileRow.h"
#include "app/welcome/OpenQuicklyMatch.h"
#include "shell/RecentDocuments.h"

#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace bw {

namespace {

const QString browseTitle = QStringLiteral("Browse…");
const QString browseDetail = QStringLiteral("Open another document  Ctrl+O");

bool isOpenShortcut(const QKeyEvent& event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+O does not count.
    return event.key() == Qt::Key_O && event.modifiers() == Qt::ControlModifier;
}

} // namespace

OpenQuicklyPanel::OpenQuicklyPanel(QList<QUrl> candidates, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_all(std::move(candidates))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(panelWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, bottomMargin);
    layout->setSpacing(0);

    auto* searchArea = new QWidget;
    // The separator below takes the remaining pixel, so the two together fill the searchAreaHeight
    // that fitHeight() reckons with.
    searchArea->setFixedHeight(searchAreaHeight - 1);
    auto* searchRow = new QHBoxLayout(searchArea);
    searchRow->setContentsMargins(18, 0, 16, 0);
    searchRow->setSpacing(10);
    auto* glass = new QLabel;
    glass->setPixmap(QIcon::fromTheme(QStringLiteral("edit-find")).pixmap(18, 18));
    searchRow->addWidget(glass);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Open Quickly"));
    m_search->setFrame(false);
    QFont searchFont = m_search->font();
    searchFont.setPointSize(20);
    m_search->setFont(searchFont);
    m_search->installEventFilter(this);
    searchRow->addWidget(m_search, 1);
    layout->addWidget(searchArea);

    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedHeight(1);
    layout->addWidget(separator);

    m_table = new QListWidget;
    m_table->setFrameShape(QFrame::NoFrame);
    // A click on the list leaves the keyboard in the search field, where eventFilter() catches the
    // keys.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setUniformItemSizes(true);
    m_table->setSpacing(0);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FileRow::followSelection(m_table);
    connect(m_table, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_table->setCurrentItem(item);
        openSelected();
    });
    layout->addWidget(m_table, 1);

    connect(m_search, &QLineEdit::textChanged, this, &OpenQuicklyPanel::filter);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            close();
    });
    // Needs both m_search and m_table; with the field still empty it lists every candidate.
    filter();
}

int OpenQuicklyPanel::selectedRow() const
{
    return m_table->currentRow();
}

// The height is settled before place(), which reads size(), and the field takes the focus once the
// window is shown and activated.
void OpenQuicklyPanel::present(QWidget* over)
{
    fitHeight();
    place(over);
    show();
    raise();
    activateWindow();
    m_search->setFocus();
}

// Runs on each change of the text and starts over from m_all, so deleting a character brings names
// back. The selection returns to the first row.
void OpenQuicklyPanel::filter()
{
    const QString query = OpenQuicklyMatch::folded(OpenQuicklyMatch::trimmedQuery(m_search->text()));
    m_rows.clear();
    for (const QUrl& url : m_all) {
        if (OpenQuicklyMatch::matches(QFileInfo(url.toLocalFile()).fileName(), query))
            m_rows.append(url);
    }
    // The Browse row ends the list whatever the query, so there is at least one row after
    // filtering: row 0 can be selected and move() has a valid range to clamp to.
    m_rows.append(std::nullopt);

    m_table->clear();
    for (const Row& row : m_rows) {
        auto* item = new QListWidgetItem(m_table);
        item->setSizeHint(QSize(0, rowHeight));
        m_table->setItemWidget(item, makeRowWidget(row));
    }
    m_table->setCurrentRow(0);
    fitHeight();
}

QWidget* OpenQuicklyPanel::makeRowWidget(const Row& row) const
{
    if (!row) {
        return FileRow::make(QIcon::fromTheme(QStringLiteral("folder")), 28, browseTitle, 14, browseDetail, 11);
    }
    return FileRow::make(FileRow::icon(*row), 28, FileRow::title(*row), 14, FileRow::folder(*row), 11);
}

// Three matches and the Browse row give 4 * 44 + 56 + 12 = 244 pixels. From eight rows on the
// height stays at 420 and the list scrolls.
void OpenQuicklyPanel::fitHeight()
{
    const int visibleRows = std::min<int>(int(m_rows.size()), maximumVisibleRows);
    const int height = rowHeight * visibleRows + searchAreaHeight + bottomMargin;
    // Qt keeps the top edge when only the height changes.
    setFixedHeight(height);
}

void OpenQuicklyPanel::place(QWidget* over)
{
    // A Wayland client cannot place its windows; the compositor puts a transient one over its parent.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return;
    QRect reference;
    const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (over)
        reference = over->frameGeometry();
    else if (screen)
        reference = screen->availableGeometry();
    QRect frame(QPoint(), size());
    // The panel's centre goes a quarter of the way down the reference: with top 100 and height
    // 800, to y = 300.
    frame.moveCenter(QPoint(reference.center().x(), reference.top() + reference.height() / 4));
    if (screen) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1: on an area from 0 to 1919 the panel,
        // 560 wide, can start at 1360 at most. std::max keeps the upper bound from falling below
        // the lower one, which std::clamp does not allow, when the panel is larger than the area.
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    }
    // Qualified because the panel's own move(int) hides QWidget::move().
    QWidget::move(frame.topLeft());
}

// The selection stops at the first and last rows instead of wrapping round.
void OpenQuicklyPanel::move(int step)
{
    const int row = std::clamp(m_table->currentRow() + step, 0, int(m_rows.size()) - 1);
    m_table->setCurrentRow(row);
    m_table->scrollToItem(m_table->item(row));
}

void OpenQuicklyPanel::openSelected()
{
    const int selected = m_table->currentRow();
    if (selected < 0 || selected >= m_rows.size())
        return;
    const Row row = m_rows[selected];
    // Closing schedules the deletion for later, so the panel can still emit its signal below.
    close();
    if (!row) {
        emit browseRequested();
        return;
    }
    // Closing hands the keyboard back to the window under the panel; the document's window is
    // brought forward once that has happened, so that it keeps the keyboard.
    QMetaObject::invokeMethod(
        qApp, [url = *row] { RecentDocuments::open(url); }, Qt::QueuedConnection);
}

bool OpenQuicklyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_search || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isOpenShortcut(*key)) {
        close();
        emit browseRequested();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Down:
        move(+1);
        return true;
    case Qt::Key_Up:
        move(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openSelected();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    // Other keys go on to the line edit, whose textChanged runs filter().
    default:
        return false;
    }
}

void OpenQuicklyPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange comes for gaining activation as well as losing it, so the present state is
    // checked; a panel already hidden is left alone.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}

} // namespace bw
