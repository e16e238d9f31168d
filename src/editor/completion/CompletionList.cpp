/*
 * Shows words in a small child widget and reports how the choice ended. present() fills, places
 * and shows it; while it is shown, handleKey() takes the keys passed to it, and the list closes
 * with accepted() for a click or a confirmed row, or with dismissed() when nothing was taken. It
 * hides before either signal goes out.
 */
#include "editor/completion/CompletionList.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace bw {

namespace {

constexpr int maximumVisibleRows = 8;

} // namespace

CompletionList::CompletionList(QWidget* parent)
    : QListWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    hide();
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        hide();
        emit accepted(item->text());
    });
}

void CompletionList::present(const QStringList& words, int chosen, const QRect& caret)
{
    clear();
    addItems(words);
    choose(chosen);
    const int rowHeight = std::max(sizeHintForRow(0), 1);
    // At most eight rows show: twelve words at 20 pixels a row with a 1-pixel frame give 20 * 8 +
    // 2 = 162.
    const int height = rowHeight * int(std::min<qsizetype>(words.size(), maximumVisibleRows)) + 2 * frameWidth();
    const int width = std::max(sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(), 120);
    const QWidget* area = parentWidget();
    int top = caret.bottom() + 1;
    // Moves above the caret only if the list fits there in full; otherwise it stays below, even if
    // cut off.
    if (area && top + height > area->height() && caret.top() - height >= 0)
        top = caret.top() - height;
    int left = caret.left();
    // The inner max keeps the upper bound from falling below 0 when the list is wider than the
    // parent, which std::clamp does not allow.
    if (area)
        left = std::clamp(left, 0, std::max(0, area->width() - width));
    setGeometry(left, top, width, height);
    show();
    raise();
}

QStringList CompletionList::words() const
{
    QStringList found;
    for (int row = 0; row < count(); ++row)
        found << item(row)->text();
    return found;
}

int CompletionList::chosenRow() const
{
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.front());
}

void CompletionList::choose(int row)
{
    clearSelection();
    if (row < 0 || row >= count()) {
        setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        return;
    }
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(row));
}

int CompletionList::rowsPerPage() const
{
    return std::max(1, viewport()->height() / std::max(sizeHintForRow(0), 1));
}

bool CompletionList::handleKey(QKeyEvent* event)
{
    if (isHidden() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // With no rows this is -1, and choose() answers a row out of range by choosing none.
    const int last = count() - 1;
    const int chosen = chosenRow();
    switch (event->key()) {
    case Qt::Key_Down:
        choose(chosen < 0 ? 0 : std::min(chosen + 1, last));
        return true;
    case Qt::Key_Up:
        choose(chosen < 0 ? last : std::max(chosen - 1, 0));
        return true;
    case Qt::Key_PageDown:
        choose(std::min(std::max(chosen, 0) + rowsPerPage(), last));
        return true;
    case Qt::Key_PageUp:
        choose(std::max(chosen - rowsPerPage(), 0));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (chosen < 0) {
            dismiss();
            return false;
        }
        acceptChosen();
        return true;
    case Qt::Key_Escape:
        dismiss();
        return true;
    default:
        return false;
    }
}

void CompletionList::acceptChosen()
{
    // Needs a chosen row. The word is copied out first, since a receiver may refill the list and
    // delete the item.
    const QString word = item(chosenRow())->text();
    hide();
    emit accepted(word);
}

void CompletionList::dismiss()
{
    hide();
    emit dismissed();
}

} // namespace bw
