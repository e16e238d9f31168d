/*
 * Shows a find row and an optional replace row inside a text view, searches the text as displayed
 * and marks the matches in the source text. Two kinds of range run side by side: m_displayed is in
 * the displayed text, for selecting and replacing, while m_marks and m_current are in the source,
 * for painting. Buttons, Return and Escape go through perform, which drops what validates refuses.
 * An edit makes the matches stale; they are found again in the next turn of the event loop while
 * the bar is visible, or when a command needs them.
 */
#include "editor/find/FindBar.h"

#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace bw {

namespace {

QPushButton* addButton(QHBoxLayout* row, const QString& title)
{
    auto* button = new QPushButton(title);
    button->setAutoDefault(false);
    // Tab reaches the button but a click does not focus it: the click's focus goes to the bar,
    // whose focusInEvent hands it back to the field last used.
    button->setFocusPolicy(Qt::TabFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(button);
    return button;
}

// Orders by location, then by length: {3, 2} comes before {3, 5}, and both before {4, 1}. The
// binary search in replaceCurrent and the difference in setHighlights need their lists sorted this
// way.
bool startsBefore(TextRange a, TextRange b)
{
    return a.location < b.location || (a.location == b.location && a.length < b.length);
}

} // namespace

FindBar::FindBar(MarkdownTextView& view)
    : QWidget(&view)
    , m_view(view)
    , m_client(&view)
    , m_marks(&view.engine().text())
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("findField"));
    m_searchField->setPlaceholderText(tr("Find"));
    m_searchField->setClearButtonEnabled(true);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("matchCount"));
    m_count->setForegroundRole(QPalette::PlaceholderText);
    m_previous = new QToolButton;
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setAccessibleName(tr("Previous"));
    m_next = new QToolButton;
    m_next->setArrowType(Qt::RightArrow);
    m_next->setAccessibleName(tr("Next"));
    m_matchCase = new QCheckBox(tr("Match Case"));
    // The platform's find bar offers replacing beside finding whenever the text can be edited.
    m_replaceShown = new QCheckBox(tr("Replace"));
    auto* done = new QToolButton;
    done->setText(tr("Done"));

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(m_searchField, 1);
    findRow->addWidget(m_count);
    findRow->addWidget(m_previous);
    findRow->addWidget(m_next);
    findRow->addWidget(m_matchCase);
    findRow->addWidget(m_replaceShown);
    findRow->addWidget(done);

    m_replaceRow = new QWidget;
    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    m_replaceField = new QLineEdit;
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    m_replaceField->setPlaceholderText(tr("Replace"));
    m_replaceField->setMinimumWidth(100);
    replaceRow->addWidget(m_replaceField, 1);
    m_replace = addButton(replaceRow, tr("Replace"));
    m_replaceAndFind = addButton(replaceRow, tr("Replace && Find"));
    m_replaceAll = addButton(replaceRow, tr("All"));
    m_replaceAllInSelection = addButton(replaceRow, tr("All in Selection"));
    m_replaceRow->hide();

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(8, 4, 8, 4);
    rows->setSpacing(4);
    rows->addLayout(findRow);
    rows->addWidget(m_replaceRow);

    m_searchField->installEventFilter(this);
    m_replaceField->installEventFilter(this);
    // A click on a button, which takes no focus itself, would otherwise give the keyboard to the
    // text view around the bar: the next words typed would land in the document.
    setFocusPolicy(Qt::ClickFocus);
    connect(m_searchField, &QLineEdit::textChanged, this, [this] { search(true); });
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { search(true); });
    connect(m_replaceShown, &QCheckBox::toggled, this, &FindBar::setReplaceShown);
    connect(m_previous, &QToolButton::clicked, this, [this] { perform(FindAction::previousMatch); });
    connect(m_next, &QToolButton::clicked, this, [this] { perform(FindAction::nextMatch); });
    connect(done, &QToolButton::clicked, this, [this] { perform(FindAction::hideFindInterface); });
    connect(m_replace, &QPushButton::clicked, this, [this] { perform(FindAction::replace); });
    connect(m_replaceAndFind, &QPushButton::clicked, this, [this] { perform(FindAction::replaceAndFind); });
    connect(m_replaceAll, &QPushButton::clicked, this, [this] { perform(FindAction::replaceAll); });
    connect(
        m_replaceAllInSelection, &QPushButton::clicked, this, [this] { perform(FindAction::replaceAllInSelection); });

    // With no interval the search runs once control is back in the event loop, so several changes
    // made in one turn cost a single search.
    m_researchSoon.setSingleShot(true);
    m_researchSoon.setInterval(0);
    connect(&m_researchSoon, &QTimer::timeout, this, [this] {
        // The bar may have been hidden between the timer's start and this turn.
        if (isVisible())
            search(false);
    });
    hide();
}

bool FindBar::validates(FindAction action) const
{
    switch (action) {
    case FindAction::showFindInterface:
    case FindAction::setSearchString:
    case FindAction::hideFindInterface:
    case FindAction::showReplaceInterface:
    case FindAction::hideReplaceInterface:
        return true;
    case FindAction::nextMatch:
    case FindAction::previousMatch:
        return !m_searchField->text().isEmpty();
    case FindAction::replace:
    case FindAction::replaceAndFind:
    case FindAction::replaceAll:
    case FindAction::replaceAllInSelection:
        // replaceCurrent and replaceAll do not test these conditions themselves; they rely on
        // perform having asked here first.
        return m_client.isEditable() && !m_searchField->text().isEmpty();
    case FindAction::selectAll:
    case FindAction::selectAllInSelection:
        // The text view holds one selection.
        return false;
    }
    return false;
}

void FindBar::perform(FindAction action)
{
    if (!validates(action))
        return;
    switch (action) {
    case FindAction::showFindInterface:
        showBar(false);
        break;
    case FindAction::showReplaceInterface:
        showBar(true);
        break;
    case FindAction::hideReplaceInterface:
        setReplaceShown(false);
        break;
    case FindAction::hideFindInterface:
        hideBar();
        break;
    case FindAction::nextMatch:
        findNext(true);
        break;
    case FindAction::previousMatch:
        findNext(false);
        break;
    case FindAction::setSearchString:
        useSelection();
        break;
    case FindAction::replace:
        replaceCurrent();
        break;
    case FindAction::replaceAndFind:
        // When the selection is not a match this replaces nothing, and the step only moves to the
        // next match; a second call then replaces that one.
        replaceCurrent();
        findNext(true);
        break;
    case FindAction::replaceAll:
        replaceAll(false);
        break;
    case FindAction::replaceAllInSelection:
        replaceAll(true);
        break;
    case FindAction::selectAll:
    case FindAction::selectAllInSelection:
        break;
    }
}

bool FindBar::showsReplace() const
{
    // isHidden reads the row's own flag, so the answer holds while the whole bar is hidden;
    // isVisible would then be false for an open row too.
    return !m_replaceRow->isHidden();
}

void FindBar::showBar(bool withReplace)
{
    // Read before show() changes it: only a bar that was closed alters the height and needs its
    // opening search.
    const bool wasHidden = isHidden();
    // Asking for find alone leaves a replace row that is already open as it is.
    setReplaceShown(withReplace || showsReplace());
    show();
    if (wasHidden)
        emit heightChanged();
    m_searchField->setFocus(Qt::OtherFocusReason);
    m_searchField->selectAll();
    if (wasHidden)
        search(false);
}

void FindBar::hideBar()
{
    hide();
    setHighlights({}, std::nullopt);
    m_displayed.clear();
    // The field keeps its text, so nextMatch still works with the bar hidden; being stale makes
    // ensureSearched find the matches again first.
    m_stale = true;
    emit heightChanged();
    m_view.setFocus(Qt::OtherFocusReason);
}

void FindBar::setReplaceShown(bool shown)
{
    // Whether the text can be edited is looked up on each call, ahead of the early return below,
    // so the controls are brought up to date even when the row itself stays as it was.
    const bool editable = m_client.isEditable();
    for (QWidget* control : {static_cast<QWidget*>(m_replaceField), static_cast<QWidget*>(m_replace),
             static_cast<QWidget*>(m_replaceAndFind), static_cast<QWidget*>(m_replaceAll),
             static_cast<QWidget*>(m_replaceAllInSelection)})
        control->setEnabled(editable);
    m_replaceShown->setEnabled(editable);
    // Without the blocker, setChecked would emit toggled and call this method again.
    const QSignalBlocker quiet(m_replaceShown);
    m_replaceShown->setChecked(shown);
    if (shown == showsReplace())
        return;
    m_replaceRow->setVisible(shown);
    // The row adds no height to a hidden bar. showBar calls this before show() and then emits the
    // signal itself, so opening both rows reports one change.
    if (!isHidden())
        emit heightChanged();
}

Qt::CaseSensitivity FindBar::sensitivity() const
{
    return m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Rebuilds the matches, marks and count from the field's text. With select it also moves the
// selection to a match; without, it leaves the selection alone and treats a match as current only
// if it equals the selection.
void FindBar::search(bool select)
{
    if (m_client.isOutdated())
        m_client.dropCache();
    const VisibleText& visible = m_client.visibleText();
    m_displayed = visible.matches(m_searchField->text(), sensitivity());
    m_stale = false;
    // Entry i here is the source range of m_displayed[i], so one index serves both lists.
    std::vector<TextRange> sources = visible.sources(m_displayed);

    std::optional<size_t> current;
    const TextRange selection = m_client.firstSelectedRange();
    // With matches at 3, 10 and 20, a selection at 8 leads to 10, and one at 25 wraps to 3. Since
    // the start of the selection counts, typing one more letter stays on the same match while it
    // still fits.
    for (size_t i = 0; i < m_displayed.size() && !current; ++i) {
        if (select ? m_displayed[i].location >= selection.location : m_displayed[i] == selection)
            current = i;
    }
    if (select && !current && !m_displayed.empty())
        current = 0;
    // Taken out before sources is moved from on the next line.
    const std::optional<TextRange> currentSource = current ? std::optional(sources[*current]) : std::nullopt;
    setHighlights(std::move(sources), currentSource);
    updateCount();
    if (select && current)
        selectMatch(*current);
}

void FindBar::ensureSearched()
{
    // Matches found while a long text was still being styled stand in its raw text.
    if (m_stale || m_client.isOutdated())
        search(false);
}

// The index must lie within m_displayed; both callers make sure the list is not empty first.
void FindBar::selectMatch(size_t index)
{
    const TextRange match = m_displayed[index];
    const std::optional<TextRange> before = m_current;
    m_current = m_client.visibleText().source(match);
    // The list of marks does not change here, only which one is current, so the old and the new
    // current match are what needs repainting.
    std::vector<TextRange> changed{m_current.value()};
    if (before)
        changed.push_back(*before);
    repaintSources(changed, shownSource());
    m_client.setSelectedRange(match);
    m_client.scrollRangeToVisible(match);
}

void FindBar::findNext(bool forward)
{
    ensureSearched();
    if (m_displayed.empty()) {
        updateCount();
        return;
    }
    const TextRange selection = m_client.firstSelectedRange();
    size_t index = 0;
    if (forward) {
        // A selected match at 10 with length 4 makes the search go on from 14, so it is not found
        // again, while a match right behind it is. A bare caret at 10 still takes a match at 10.
        const qsizetype from = selection.isEmpty() ? selection.location : selection.max();
        const auto next = std::find_if(
            m_displayed.begin(), m_displayed.end(), [&](TextRange match) { return match.location >= from; });
        // Past the last match the search wraps to the first.
        index = next == m_displayed.end() ? 0 : size_t(next - m_displayed.begin());
    } else {
        const auto previous = std::find_if(m_displayed.rbegin(), m_displayed.rend(),
            [&](TextRange match) { return match.location < selection.location; });
        // Turns the reverse iterator into a forward index: on the middle one of three matches,
        // rend() - previous is 2, which gives index 1. With no match before the selection it wraps
        // to the last.
        index = previous == m_displayed.rend() ? m_displayed.size() - 1 : size_t(m_displayed.rend() - previous) - 1;
    }
    selectMatch(index);
}

void FindBar::replaceCurrent()
{
    ensureSearched();
    const TextRange selection = m_client.firstSelectedRange();
    // The selection must equal a match in both location and length; a wider selection, or a bare
    // caret, replaces nothing.
    if (std::binary_search(m_displayed.begin(), m_displayed.end(), selection, startsBefore))
        m_client.replaceCharacters(selection, m_replaceField->text());
}

void FindBar::replaceAll(bool inSelection)
{
    ensureSearched();
    std::vector<TextRange> chosen;
    const TextRange selection = m_client.firstSelectedRange();
    for (const TextRange match : m_displayed)
        if (!inSelection || selection.contains(match))
            chosen.push_back(match);
    // The marks would otherwise follow each of the change's many replacements.
    setHighlights({}, std::nullopt);
    m_client.replaceAll(chosen, m_replaceField->text());
}

void FindBar::useSelection()
{
    const TextRange selection = m_client.firstSelectedRange();
    // Read from the displayed text, so hidden markup does not get into the field.
    const QString chosen = m_client.visibleText().string.mid(selection.location, selection.length);
    showBar(showsReplace());
    // A changed text fires textChanged and so search(true), which begins at the selection's start,
    // where these words stand.
    m_searchField->setText(chosen);
}

void FindBar::textDidChange()
{
    m_client.dropCache();
    m_stale = true;
    // This range belongs to the text before the change. m_displayed keeps its old ranges too, but
    // m_stale has ensureSearched replace them before a command uses them.
    m_current.reset();
    if (isVisible())
        m_researchSoon.start();
}

void FindBar::stylingDidAdvance()
{
    // A styling step that leaves the displayed text up to date needs no new search, because the
    // matches still stand where they were.
    if (isVisible() && m_client.isOutdated())
        m_researchSoon.start();
}

void FindBar::setHighlights(std::vector<TextRange> sources, std::optional<TextRange> current)
{
    // Only what is on screen: the rest is painted fresh when it scrolls into view, and a search of
    // a long text may mark hundreds of thousands.
    const TextRange shown = shownSource();
    const auto onScreen = [shown](const std::vector<TextRange>& ranges) {
        // For a shown range from 100 to 150 this skips what ends before 100 and stops at the first
        // that starts after 150. Both searches need ranges in order that do not overlap.
        const auto first = std::partition_point(
            ranges.begin(), ranges.end(), [&](TextRange range) { return range.max() < shown.location; });
        return std::pair(first,
            std::partition_point(first, ranges.end(), [&](TextRange range) { return range.location <= shown.max(); }));
    };
    const auto [beforeFirst, beforeEnd] = onScreen(m_marks.ranges());
    const auto [nowFirst, nowEnd] = onScreen(sources);
    std::vector<TextRange> changed;
    // Marks at 5, 9 and 12 replaced by marks at 9, 12 and 20 repaint only 5 and 20. This comes
    // before sources is moved into the marks, while the iterators into both lists still hold.
    std::set_symmetric_difference(beforeFirst, beforeEnd, nowFirst, nowEnd, std::back_inserter(changed), startsBefore);
    // A match that becomes or stops being current may be in both lists, where the difference
    // leaves it out.
    if (m_current != current) {
        for (const auto& one : {m_current, current})
            if (one)
                changed.push_back(*one);
    }
    repaintSources(changed, shown);
    m_marks.replace(std::move(sources));
    m_current = current;
}

TextRange FindBar::shownSource() const
{
    if (m_view.text().isEmpty())
        return {};
    const TextLayout& layout = m_view.canvas().layout();
    const QRectF visible(m_view.canvasPoint({0, 0}) - m_view.textContainerOrigin(), QSizeF(m_view.viewport()->size()));
    const qsizetype top = layout.characterIndexAt(visible.topLeft());
    // The character at the bottom right is included: 100 at the top and 150 at the bottom give a
    // length of 51.
    return {top, layout.characterIndexAt(visible.bottomRight()) - top + 1};
}

void FindBar::repaintSources(const std::vector<TextRange>& sources, TextRange shown)
{
    if (sources.empty() || m_view.text().isEmpty())
        return;
    const TextLayout& layout = m_view.canvas().layout();
    const QPointF origin = m_view.textContainerOrigin();
    for (const TextRange source : sources) {
        if (source.max() < shown.location || source.location > shown.max())
            continue;
        // The layout's rectangles lack the container's inset: adding the origin gives canvas
        // coordinates, and viewportRect turns those into the viewport's.
        for (const QRectF& rect : layout.selectionRects(source))
            m_view.viewport()->update(
                m_view.viewportRect(rect.translated(origin)).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void FindBar::updateCount()
{
    // An empty field shows no count, rather than reporting that nothing was found.
    if (m_searchField->text().isEmpty())
        m_count->clear();
    else if (m_displayed.empty())
        m_count->setText(tr("Not found"));
    else
        m_count->setText(m_displayed.size() == 1 ? tr("1 match") : tr("%1 matches").arg(m_displayed.size()));
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    // focusInEvent returns the keyboard to this field.
    if (event->type() == QEvent::FocusIn)
        m_lastField = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return steps through matches from the replace field as well; it does not replace.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            perform(key->modifiers().testFlag(Qt::ShiftModifier) ? FindAction::previousMatch : FindAction::nextMatch);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            perform(FindAction::hideFindInterface);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::focusInEvent(QFocusEvent* event)
{
    // The replace field may have been hidden with its row since it last had the focus.
    QLineEdit* field = m_lastField && m_lastField->isVisible() ? m_lastField : m_searchField;
    field->setFocus(event->reason());
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        perform(FindAction::hideFindInterface);
    // The bar lies inside the text view: a key its controls leave unused would go on to the text
    // and type over the selected match.
    event->accept();
}

// Tab moves among the bar's own controls; the text view around it keeps Tab for the text.
bool FindBar::focusNextPrevChild(bool next)
{
    QWidget* const start = QApplication::focusWidget();
    if (!isAncestorOf(start))
        return false;
    const auto step
        = [next](QWidget* widget) { return next ? widget->nextInFocusChain() : widget->previousInFocusChain(); };
    // The focus chain is a ring through the whole window. Widgets outside the bar are passed over,
    // so Tab on the bar's last control comes round to its first, and the loop ends back at start
    // if no other control can take the focus.
    for (QWidget* candidate = step(start); candidate != start; candidate = step(candidate)) {
        if (isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
    }
    // Reports Tab as handled even when the focus stayed where it was, so the key does not go on to
    // the text.
    return true;
}

} // namespace bw
