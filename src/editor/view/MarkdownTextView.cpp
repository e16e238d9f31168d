#include "editor/view/MarkdownTextView.h"

#include "document/CommentThreads.h"
#include "document/WikiLinks.h"
#include "editor/completion/CompletionList.h"
#include "editor/completion/CompletionSource.h"
#include "editor/completion/ScreenplayCompletion.h"
#include "editor/find/FindBar.h"
#include "editor/input/KeyText.h"
#include "editor/media/ClipboardMedia.h"
#include "editor/media/MediaViews.h"
#include "editor/popups/BubbleWindow.h"
#include "editor/popups/CommentHits.h"
#include "editor/popups/LinkMenuHandling.h"
#include "editor/view/TextViewAccessible.h"
#include "editor/view/TextViewScrolling.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "layout/TextNavigation.h"
#include "rendering/CalloutDrawing.h"
#include "shell/Alerts.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "text/ComposedCharacters.h"
#include "text/LineRule.h"
#include "text/StepCounts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// How often a drag past the viewport's edge scrolls, in milliseconds.
constexpr int kAutoScrollInterval = 50;
// How long the find indicator stays on a proofreading issue.
constexpr int kFlashDuration = 600;

bool hasLocalFiles(const QMimeData& data)
{
    const QList<QUrl> urls = data.urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

bool isPlainPasteKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_V && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
}

// The keys the open completion list answers before any shortcut.
bool isCompletionListKey(const QKeyEvent* event)
{
    static constexpr int keys[]{Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return,
        Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Escape};
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    return plain && std::find(std::begin(keys), std::end(keys), event->key()) != std::end(keys);
}

// What a view without a client takes: every default.
TextViewClient unattached;

} // namespace

MarkdownTextView::MarkdownTextView(DocumentEngine& engine, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_engine(&engine)
    , m_client(&unattached)
{
    setUp();
}

MarkdownTextView::~MarkdownTextView() = default;

void MarkdownTextView::setClient(TextViewClient* client)
{
    m_client = client ? client : &unattached;
}

void MarkdownTextView::setUp()
{
    TextViewAccessible::install();
    m_canvas = std::make_unique<TextCanvas>(m_engine->layout());
    m_canvas->theme = m_engine->styler().theme;
    m_canvas->pictures = &m_engine->styler().context.pictures;
    m_canvas->formulas = &m_engine->styler().context.math;
    m_mediaViews = std::make_unique<MediaViews>(m_engine->styler().context.pictures, m_engine->styler().context.media);
    m_scrolling = new TextViewScrolling(*this);
    // Paragraphs above a live view may have found their real heights.
    m_scrolling->laidOutSlice = [this] { updateLiveViews(); };
    m_canvas->layout().setDefaultFont(m_canvas->theme.bodyFont);
    const auto selection = m_engine->selection().value_or(TextRange{});
    m_anchor = selection.location;
    m_active = {selection.max(), false};

    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    m_bubbleTimer.setSingleShot(true);
    m_bubbleTimer.setInterval(bubbleDelay);
    connect(&m_bubbleTimer, &QTimer::timeout, this, [this] {
        if (auto open = std::exchange(m_openBubble, {}))
            open();
    });
    m_flashTimer.setSingleShot(true);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flashRange.reset();
        viewport()->update();
    });
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);

    m_undoAction = new QAction(tr("Undo"), this);
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_undoAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_undoAction, &QAction::triggered, this, &MarkdownTextView::undo);
    m_redoAction = new QAction(tr("Redo"), this);
    m_redoAction->setShortcut(QKeySequence::Redo);
    m_redoAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_redoAction, &QAction::triggered, this, &MarkdownTextView::redo);
    updateActions();

    m_completionList = new CompletionList(viewport());
    connect(m_completionList, &CompletionList::accepted, this, &MarkdownTextView::insertCompletion);
    connect(m_completionList, &CompletionList::dismissed, this, [this] { m_completionsClosedAt = text(); });
}

const QString& MarkdownTextView::text() const
{
    return m_engine->string();
}

// The change path

bool MarkdownTextView::applyChange(
    const std::vector<TextReplacement>& replacements, EditKind kind, TextRange selectionAfter)
{
    const ProposedChange change{replacements, selectionAfter};
    if (!m_editable || !change.fits(text().size()))
        return false;
    switch (m_client->proposeChange(change, kind)) {
    case TextViewClient::ChangeOutcome::made:
        return true;
    case TextViewClient::ChangeOutcome::refused:
        return false;
    case TextViewClient::ChangeOutcome::leftToView:
        break;
    }
    makeOwnChange(change, kind);
    return true;
}

void MarkdownTextView::makeOwnChange(const ProposedChange& change, EditKind kind)
{
    if (change.movesOnly()) {
        setSelectedRange(change.selection);
        return;
    }
    Presentation presentation;
    presentation.removed = TextViewAccessible::replacedTexts(text(), change.replacements);
    presentation.replacements = change.replacements;
    m_engine->apply(change, kind);
    presentation.textChanged = true;
    presentation.replacesAll = kind == EditKind::reload;
    presentation.selection = m_engine->selection();
    presentation.revealCaret = kind != EditKind::reload;
    present(presentation);
}

void MarkdownTextView::replaceAllText(const QString& newText)
{
    const ProposedChange reload = ProposedChange::replacing({0, text().size()}, newText, TextRange{});
    if (m_client->proposeChange(reload, EditKind::reload) == TextViewClient::ChangeOutcome::leftToView)
        makeOwnChange(reload, EditKind::reload);
}

void MarkdownTextView::present(const Presentation& presentation)
{
    BW_COUNT_STEP("present");
    if (presentation.replacesAll) {
        closeCompletions();
        if (hasMarkedText()) {
            QGuiApplication::inputMethod()->reset();
            m_preedit.clear();
            m_canvas->layout().clearPreedit();
        }
        // The floor belongs to the old text: kept, it would hold the caret away from the new start.
        m_editingFloor.reset();
    }
    if (presentation.textChanged)
        showTextChange(presentation);
    if (presentation.selection)
        placeSelection(*presentation.selection);
    if (presentation.replacesAll)
        resetEditingFloor();
    if (presentation.textChanged) {
        // A change made while composing (the editor's own) keeps the preedit at the caret.
        showPreedit();
        m_scrolling->updateScrollBars();
    }
    // Placements and paragraph heights may have moved what the live views lie over.
    updateLiveViews();
    if (presentation.revealCaret)
        scrollRangeToVisible({m_active.position, 0});
    if (presentation.textChanged || presentation.selection)
        restartBlink();
    if (presentation.textChanged || presentation.selection || presentation.repaint)
        viewport()->update();
    if (presentation.textChanged) {
        if (isShowingCompletions() && !m_isCompleting)
            refreshCompletions();
        emit textChanged();
    }
    if (presentation.selection)
        emit selectionChanged();
}

void MarkdownTextView::showTextChange(const Presentation& presentation)
{
    m_goalX.reset();
    updateActions();
    const std::vector<TextReplacement>& replacements = presentation.replacements;
    for (size_t i = std::min(presentation.removed.size(), replacements.size()); i-- > 0;)
        TextViewAccessible::notifyReplaced(
            this, replacements[i].range.location, presentation.removed[i], replacements[i].replacement);
    // The characters moved: the next frame takes its anchor afresh.
    m_scrolling->textChanged();
    if (m_findBar)
        m_findBar->textDidChange();
}

void MarkdownTextView::placeSelection(TextRange selection)
{
    selection = selection.clampedTo(text().size());
    const bool moved = selection.location != m_anchor || selection.max() != m_active.position;
    m_anchor = selection.location;
    m_active = TextNavigation::normalized(m_canvas->layout(), {selection.max(), false});
    advanceEditingFloor();
    if (moved)
        publishPrimarySelection();
    TextViewAccessible::notifySelection(this, m_anchor, m_active.position);
}

void MarkdownTextView::setEditable(bool editable)
{
    m_editable = editable;
    updateActions();
}

// Find

FindBar& MarkdownTextView::findBar()
{
    if (!m_findBar) {
        m_findBar = new FindBar(*this);
        connect(m_findBar, &FindBar::heightChanged, this, &MarkdownTextView::placeFindBar);
    }
    return *m_findBar;
}

void MarkdownTextView::performFindAction(FindAction action)
{
    findBar().perform(action);
}

void MarkdownTextView::placeFindBar()
{
    const int height = m_findBar && !m_findBar->isHidden() ? m_findBar->sizeHint().height() : 0;
    setViewportMargins(0, height, 0, 0);
    if (m_findBar) {
        // The scroll bar's column runs the view's whole height.
        const int scrollBarWidth = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
        m_findBar->setGeometry(frameWidth(), frameWidth(), width() - 2 * frameWidth() - scrollBarWidth, height);
    }
}

// Selection

TextRange MarkdownTextView::selectedRange() const
{
    return {std::min(m_anchor, m_active.position), std::abs(m_active.position - m_anchor)};
}

void MarkdownTextView::setSelectedRange(TextRange range)
{
    m_goalX.reset();
    range = range.clampedTo(text().size());
    select(range.location, {range.max(), false});
}

void MarkdownTextView::select(qsizetype anchor, TextCaret active, bool scroll)
{
    const QString& string = text();
    const auto snap = [&](qsizetype position) {
        position = std::clamp<qsizetype>(position, 0, string.size());
        const TextRange composed = ComposedCharacters::rangeAt(string, position);
        return composed.location < position ? composed.location : position;
    };
    anchor = snap(anchor);
    active.position = snap(active.position);

    const TextRange old = selectedRange();
    TextRange proposed{std::min(anchor, active.position), std::abs(active.position - anchor)};
    const TextRange chosen = m_client->willChangeSelection(old, proposed).clampedTo(string.size());
    if (chosen != proposed) {
        const bool backwards = active.position < anchor;
        anchor = backwards ? chosen.max() : chosen.location;
        active = {backwards ? chosen.location : chosen.max(), false};
        proposed = chosen;
    }
    const bool moved = anchor != m_anchor || active.position != m_active.position;
    m_anchor = anchor;
    m_active = TextNavigation::normalized(m_canvas->layout(), active);
    // A selection the writer moves ends the engine's edit run.
    if (moved)
        m_engine->endEditRun();
    const EngineUpdate update = m_engine->selection() != proposed ? m_engine->select(proposed) : EngineUpdate{};
    advanceEditingFloor();
    m_client->didChangeSelection(update);
    if (scroll)
        scrollRangeToVisible({m_active.position, 0});
    if (moved)
        publishPrimarySelection();
    restartBlink();
    viewport()->update();
    TextViewAccessible::notifySelection(this, m_anchor, m_active.position);
    emit selectionChanged();
}

void MarkdownTextView::moveTo(TextCaret caret, bool extend)
{
    select(extend ? m_anchor : caret.position, caret);
}

qsizetype MarkdownTextView::caretParagraphStart() const
{
    const qsizetype location = std::clamp<qsizetype>(selectedRange().location, 0, text().size());
    return LineRule::paragraphRange(text(), {location, 0}).location;
}

void MarkdownTextView::selectAll()
{
    select(0, {text().size(), false}, false);
}

// Undo

void MarkdownTextView::undo()
{
    replayStep(true);
}

void MarkdownTextView::redo()
{
    replayStep(false);
}

void MarkdownTextView::replayStep(bool backwards)
{
    commitComposition();
    const EditHistory& history = m_engine->history();
    const EditStep* step = backwards ? history.nextUndo() : history.nextRedo();
    if (!step)
        return;
    // The step leaves its stack only once its change was made: a refused undo leaves both stacks
    // describing the text as it is.
    const ProposedChange change = backwards ? step->undoChange() : step->redoChange();
    // Made, the step moves across in the history.
    if (!applyChange(change.replacements, backwards ? EditKind::undo : EditKind::redo, change.selection))
        beep();
}

bool MarkdownTextView::canUndo() const
{
    return m_engine->history().canUndo();
}

bool MarkdownTextView::canRedo() const
{
    return m_engine->history().canRedo();
}

void MarkdownTextView::updateActions()
{
    m_undoAction->setEnabled(m_editable && canUndo());
    m_redoAction->setEnabled(m_editable && canRedo());
}

void MarkdownTextView::beep()
{
    QApplication::beep();
    emit beeped();
}

// Editing floor

void MarkdownTextView::setLocksEarlierParagraphs(bool locks)
{
    if (locks == m_locksEarlierParagraphs)
        return;
    m_locksEarlierParagraphs = locks;
    resetEditingFloor();
}

void MarkdownTextView::resetEditingFloor()
{
    m_editingFloor = m_locksEarlierParagraphs ? std::optional<qsizetype>(caretParagraphStart()) : std::nullopt;
}

void MarkdownTextView::advanceEditingFloor()
{
    if (!m_locksEarlierParagraphs)
        return;
    const qsizetype start = caretParagraphStart();
    if (start > m_editingFloor.value_or(0))
        m_editingFloor = start;
}

// Typing and deleting

void MarkdownTextView::typeText(const QString& typed)
{
    const TextRange range = selectedRange();
    // Also when the client made the keystroke its own way.
    emit writingStarted();
    applyChange({{range, typed}}, EditKind::typing, {range.location + typed.size(), 0});
}

void MarkdownTextView::deleteTo(qsizetype position)
{
    TextRange range = selectedRange();
    if (range.isEmpty())
        range = {std::min(position, m_active.position), std::abs(position - m_active.position)};
    if (range.isEmpty())
        return;
    applyChange({{range, QString()}}, EditKind::deletion, {range.location, 0});
}

void MarkdownTextView::deleteBackward()
{
    deleteTo(ComposedCharacters::previousBoundary(text(), m_active.position));
}

bool MarkdownTextView::runCommand(EditCommand command)
{
    return m_client->doCommand(command);
}

void MarkdownTextView::cut()
{
    const TextRange range = selectedRange();
    if (range.isEmpty())
        return;
    copy();
    applyChange({{range, QString()}}, EditKind::cut, {range.location, 0});
}

void MarkdownTextView::copy()
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setMimeData(selectionMimeData().release());
}

std::unique_ptr<QMimeData> MarkdownTextView::selectionMimeData() const
{
    const TextRange range = selectedRange();
    const QString selected = text().mid(range.location, range.length);
    auto data = std::make_unique<QMimeData>();
    data->setText(selected);
    if (const auto payload = m_client->mediaForCopy(selected))
            ClipboardMedia::writePayload(*data, *payload);
    return data;
}

void MarkdownTextView::paste()
{
    if (m_pasteBlocked) {
        beep();
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || insertImage(*data, std::nullopt) || pasteWithMedia(*data))
        return;
    insertPlain(ClipboardMedia::plainText(*data), selectedRange(), EditKind::paste);
}

void MarkdownTextView::pastePlainText()
{
    if (m_pasteBlocked) {
        beep();
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data)
        insertPlain(ClipboardMedia::plainText(*data), selectedRange(), EditKind::paste);
}

void MarkdownTextView::insertPlain(const QString& pasted, TextRange range, EditKind kind)
{
    if (pasted.isEmpty())
        return;
    applyChange({{range, pasted}}, kind, {range.location + pasted.size(), 0});
}

bool MarkdownTextView::pasteWithMedia(const QMimeData& data)
{
    const QString pasted = ClipboardMedia::plainText(data);
    if (pasted.isEmpty())
        return false;
    const auto payload = ClipboardMedia::payload(data);
    return payload && m_client->pasteWithMedia(pasted, *payload);
}

bool MarkdownTextView::insertImage(const QMimeData& data, std::optional<qsizetype> location)
{
    const ClipboardMedia::Found found = ClipboardMedia::image(data);
    if (found.refusal) {
        if (Alerts* alerts = Alerts::shared())
            alerts->say(tr("The media was not added"), *found.refusal, WindowToken{window()});
        else
            beep();
        return true;
    }
    if (!found.picture)
        return false;
    const PastedPicture& picture = *found.picture;
    return m_client->insertImage(picture.data, picture.ext, picture.base, location, picture.source);
}

void MarkdownTextView::deleteSelection()
{
    const TextRange range = selectedRange();
    if (!range.isEmpty())
        applyChange({{range, QString()}}, EditKind::deletion, {range.location, 0});
}

void MarkdownTextView::publishPrimarySelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const TextRange range = selectedRange();
    if (!range.isEmpty() && clipboard->supportsSelection())
        clipboard->setText(text().mid(range.location, range.length), QClipboard::Selection);
}

void MarkdownTextView::pasteSelectionAt(QPointF viewportPoint)
{
    if (m_pasteBlocked) {
        beep();
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    const QString pasted = data ? ClipboardMedia::plainText(*data) : QString();
    if (pasted.isEmpty())
        return;
    const qsizetype position = pointToPosition(viewportPoint);
    insertPlain(pasted, {position, 0}, EditKind::paste);
}

bool MarkdownTextView::dragMove(TextRange range, qsizetype position)
{
    range = range.clampedTo(text().size());
    if (range.isEmpty() || (position >= range.location && position <= range.max()))
        return false;
    const QString moved = text().mid(range.location, range.length);
    std::vector<TextReplacement> replacements;
    qsizetype start = 0;
    if (position < range.location) {
        replacements = {{{position, 0}, moved}, {range, QString()}};
        start = position;
    } else {
        replacements = {{range, QString()}, {{position, 0}, moved}};
        start = position - range.length;
    }
    return applyChange(replacements, EditKind::dragMove, {start, moved.size()});
}

// Keys

bool MarkdownTextView::handleMoveKey(QKeyEvent* event)
{
    const TextLayout& layout = m_canvas->layout();
    const QString& string = text();
    const TextRange selection = selectedRange();
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey extend;
        std::function<TextCaret()> target;
        bool vertical = false;
    };
    const qsizetype active = m_active.position;
    const auto goal = [&] { return m_goalX.value_or(TextNavigation::caretX(layout, m_active)); };
    const auto pageTarget = [&](qreal direction) {
        // Lines a page away may still stand at estimated heights: laid out first, so that the
        // caret lands a real page away.
        const QRectF caret = TextNavigation::caretRect(layout, m_active);
        const qreal y = caret.center().y() + direction * pageHeight();
        m_canvas->layOutDrawnLines(
            QRectF(0, std::min(caret.top(), y), 1, std::abs(y - caret.top())).translated(0, textContainerOrigin().y()));
        return TextNavigation::caretAt(layout,
            QPointF(goal(), TextNavigation::caretRect(layout, m_active).center().y() + direction * pageHeight()));
    };
    const std::vector<Move> moves{
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar,
            [&] { return TextCaret{ComposedCharacters::nextBoundary(string, active), false}; }},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
            [&] { return TextCaret{ComposedCharacters::previousBoundary(string, active), false}; }},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord,
            [&] { return TextCaret{TextNavigation::nextWord(string, active), false}; }},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
            [&] { return TextCaret{TextNavigation::previousWord(string, active), false}; }},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine,
            [&] { return TextNavigation::lineBelow(layout, m_active, goal()); }, true},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
            [&] { return TextNavigation::lineAbove(layout, m_active, goal()); }, true},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, [&] { return pageTarget(1); }, true},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, [&] { return pageTarget(-1); }, true},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine,
            [&] { return TextNavigation::lineStart(layout, m_active); }},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine,
            [&] { return TextNavigation::lineEnd(layout, m_active); }},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock,
            [&] { return TextCaret{LineRule::paragraphBounds(string, {active, 0}).start, false}; }},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock,
            [&] { return TextCaret{LineRule::paragraphBounds(string, {active, 0}).contentsEnd, false}; }},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, [&] { return TextCaret{0, false}; }},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
            [&] { return TextCaret{string.size(), false}; }},
    };
    for (const Move& move : moves) {
        const bool plain = event->matches(move.move);
        const bool extend = !plain && event->matches(move.extend);
        if (!plain && !extend)
            continue;
        const std::optional<qreal> goalX = move.vertical ? std::optional<qreal>(goal()) : std::nullopt;
        const bool byCharacter
            = extend && (move.extend == QKeySequence::SelectNextChar || move.extend == QKeySequence::SelectPreviousChar);
        m_extendingByCharacter = byCharacter;
        if (plain && !selection.isEmpty()
            && (move.move == QKeySequence::MoveToNextChar || move.move == QKeySequence::MoveToPreviousChar)) {
            // An arrow collapses a selection to its edge instead of moving past it.
            const qsizetype edge = move.move == QKeySequence::MoveToNextChar ? selection.max() : selection.location;
            moveTo({edge, false}, false);
        } else if (move.move == QKeySequence::MoveToNextPage || move.move == QKeySequence::MoveToPreviousPage) {
            // The view turns the page with the caret, which keeps its place on the screen.
            const qreal onScreen = caretViewportRect().top();
            moveTo(move.target(), extend);
            setScrollY(m_canvas->caretRect(m_active, 1).top() - onScreen);
        } else {
            moveTo(move.target(), extend);
        }
        m_extendingByCharacter = false;
        m_goalX = goalX;
        return true;
    }
    // Paragraph moves where the desktop binds none.
    if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const bool down = event->key() == Qt::Key_Down;
        const LineRule::Bounds bounds = LineRule::paragraphBounds(string, {active, 0});
        qsizetype target = down ? bounds.contentsEnd : bounds.start;
        if (down && target == active && bounds.end < string.size())
            target = LineRule::paragraphBounds(string, {bounds.end, 0}).contentsEnd;
        if (!down && target == active && active > 0)
            target = LineRule::paragraphBounds(string, {active - 1, 0}).start;
        moveTo({target, false}, event->modifiers() & Qt::ShiftModifier);
        return true;
    }
    return false;
}

bool MarkdownTextView::handleEditKey(QKeyEvent* event)
{
    const QString& string = text();
    if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Redo))
        redo();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (isPlainPasteKey(event))
        pastePlainText();
    else if (event->matches(QKeySequence::DeleteStartOfWord))
        deleteTo(TextNavigation::previousWord(string, m_active.position));
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        deleteTo(TextNavigation::nextWord(string, m_active.position));
    else if (event->matches(QKeySequence::Delete))
        deleteTo(ComposedCharacters::nextBoundary(string, m_active.position));
    else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
        if (!runCommand(EditCommand::deleteBackward))
            deleteBackward();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_commandModifiers = event->modifiers();
        if (!runCommand(EditCommand::insertNewline))
            typeText(QStringLiteral("\n"));
        else
            emit writingStarted();
        m_commandModifiers = Qt::NoModifier;
    } else if (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ControlModifier)) {
        if (!runCommand(EditCommand::insertTab))
            typeText(QStringLiteral("\t"));
    } else if (event->key() == Qt::Key_Backtab && !(event->modifiers() & Qt::ControlModifier)) {
        runCommand(EditCommand::insertBacktab);
    } else if (KeyText::types(*event)) {
        typeText(event->text());
    } else {
        return false;
    }
    return true;
}

void MarkdownTextView::keyPressEvent(QKeyEvent* event)
{
    if (m_completionList->handleKey(event)) {
        event->accept();
        return;
    }
    if (handleMoveKey(event)) {
        // The range being completed follows the caret.
        if (isShowingCompletions())
            refreshCompletions();
        event->accept();
        return;
    }
    if (handleEditKey(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool MarkdownTextView::event(QEvent* event)
{
    if (event->type() == QEvent::Resize && m_findBar)
        placeFindBar();
    // Tab belongs to the text; Ctrl+Tab still moves the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll)
            || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)
            || isPlainPasteKey(key)
            || KeyText::types(*key) || (isShowingCompletions() && isCompletionListKey(key))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool MarkdownTextView::focusNextPrevChild(bool next)
{
    if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Input methods

void MarkdownTextView::inputMethodEvent(QInputMethodEvent* event)
{
    TextLayout& layout = m_canvas->layout();
    // The preedit goes before the commit is submitted: the client sees plain typing.
    m_preedit.clear();
    layout.clearPreedit();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        const TextRange selection = selectedRange();
        TextRange range = selection;
        if (event->replacementLength() > 0 || event->replacementStart() != 0)
            range = TextRange{m_active.position + event->replacementStart(), event->replacementLength()}.clampedTo(
                text().size());
        const QString commit = event->commitString();
        if (!commit.isEmpty())
            emit writingStarted();
        applyChange({{range, commit}}, EditKind::inputMethod, {range.location + commit.size(), 0});
    }
    m_preedit = event->preeditString();
    m_preeditCursor = int(m_preedit.size());
    m_preeditFormats.clear();
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            m_preeditCursor = attribute.start;
        else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid())
                m_preeditFormats.append({attribute.start, attribute.length, format});
        }
    }
    showPreedit();
    restartBlink();
    viewport()->update();
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    event->accept();
}

void MarkdownTextView::showPreedit()
{
    if (m_preedit.isEmpty())
        return;
    auto formats = m_preeditFormats;
    if (formats.isEmpty()) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        formats.append({0, int(m_preedit.size()), underline});
    }
    m_canvas->layout().setPreedit(m_active.position, m_preedit, formats);
}

void MarkdownTextView::commitComposition()
{
    if (!hasMarkedText())
        return;
    QGuiApplication::inputMethod()->commit();
    // An input method that sent nothing leaves a preedit that never reached the text: drop it.
    if (hasMarkedText()) {
        m_preedit.clear();
        m_canvas->layout().clearPreedit();
        viewport()->update();
    }
}

QVariant MarkdownTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QString& string = text();
    const LineRule::Bounds paragraph = LineRule::paragraphBounds(string, {m_active.position, 0});
    const auto inParagraph = [&](qsizetype position) {
        return int(std::clamp(position, paragraph.start, paragraph.contentsEnd) - paragraph.start);
    };
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretViewportRect().translated(viewport()->pos()).toAlignedRect();
    case Qt::ImFont:
        return m_canvas->layout().text()->attributesAt(m_active.position).font.value_or(m_canvas->theme.bodyFont);
    case Qt::ImCursorPosition:
        return inParagraph(m_active.position);
    case Qt::ImAnchorPosition:
        return inParagraph(m_anchor);
    case Qt::ImSurroundingText:
        return string.mid(paragraph.start, paragraph.contentsEnd - paragraph.start);
    case Qt::ImCurrentSelection: {
        const TextRange selection = selectedRange();
        return string.mid(selection.location, selection.length);
    }
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImAbsolutePosition:
        return qlonglong(m_active.position);
    case Qt::ImTextBeforeCursor:
        return string.mid(paragraph.start, std::clamp(m_active.position, paragraph.start, paragraph.contentsEnd) - paragraph.start);
    case Qt::ImTextAfterCursor: {
        const qsizetype from = std::clamp(m_active.position, paragraph.start, paragraph.contentsEnd);
        return string.mid(from, paragraph.contentsEnd - from);
    }
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Mouse

QPointF MarkdownTextView::canvasPoint(QPointF viewportPoint) const
{
    return viewportPoint + QPointF(0, scrollY());
}

QRectF MarkdownTextView::viewportRect(const QRectF& canvasRect) const
{
    return canvasRect.translated(0, -scrollY());
}

TextCaret MarkdownTextView::caretAtViewport(QPointF viewportPoint) const
{
    return TextNavigation::caretAt(m_canvas->layout(), canvasPoint(viewportPoint) - textContainerOrigin());
}

qsizetype MarkdownTextView::pointToPosition(QPointF viewportPoint) const
{
    return caretAtViewport(viewportPoint).position;
}

void MarkdownTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        commitComposition();
        pasteSelectionAt(event->position());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    commitComposition();
    closeCompletions();
    m_pressedLink.reset();
    m_dragStart.reset();
    if (handleSpecialPress(event)) {
        event->accept();
        return;
    }
    const QPointF point = event->position();
    const std::optional<qsizetype> index = characterIndex(point);
    if (index)
        if (const auto link = linkAt(*index))
            m_pressedLink = PressedLink{*link, *index, point};
    const qint64 now = event->timestamp();
    const bool tripled = m_clickCount == 2 && now - m_lastClickTime < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (point - m_lastClickPoint).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    m_clickCount = tripled ? 3 : 1;
    m_lastClickTime = now;
    m_lastClickPoint = point;
    m_selectingByMouse = true;
    m_goalX.reset();
    const TextCaret caret = caretAtViewport(point);
    const TextRange selection = selectedRange();
    if (!tripled && !(event->modifiers() & Qt::ShiftModifier) && index && !selection.isEmpty()
        && *index >= selection.location && *index < selection.max()) {
        // Perhaps the start of a drag: the selection stays until the button is released.
        m_dragStart = point;
        m_selectingByMouse = false;
        return;
    }
    if (tripled) {
        m_granularity = Granularity::paragraph;
        m_dragOrigin = LineRule::paragraphRange(text(), {caret.position, 0});
        select(m_dragOrigin.location, {m_dragOrigin.max(), false});
    } else if (event->modifiers() & Qt::ShiftModifier) {
        m_granularity = Granularity::character;
        m_dragOrigin = {m_anchor, 0};
        moveTo(caret, true);
    } else {
        m_granularity = Granularity::character;
        m_dragOrigin = {caret.position, 0};
        moveTo(caret, false);
    }
}

void MarkdownTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    m_clickCount = 2;
    m_lastClickTime = event->timestamp();
    m_lastClickPoint = event->position();
    m_selectingByMouse = true;
    m_granularity = Granularity::word;
    m_dragOrigin = wordAtViewport(event->position());
    select(m_dragOrigin.location, {m_dragOrigin.max(), false});
}

void MarkdownTextView::extendByMouse(QPointF viewportPoint)
{
    const TextCaret caret = caretAtViewport(viewportPoint);
    TextRange unit{caret.position, 0};
    if (m_granularity == Granularity::word)
        unit = wordAtViewport(viewportPoint);
    else if (m_granularity == Granularity::paragraph)
        unit = LineRule::paragraphRange(text(), {caret.position, 0});
    if (unit.location < m_dragOrigin.location)
        select(m_dragOrigin.max(), {unit.location, false});
    else if (m_granularity == Granularity::character)
        select(m_dragOrigin.location, caret);
    else
        select(m_dragOrigin.location, {std::max(unit.max(), m_dragOrigin.max()), false});
}

void MarkdownTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragStart && (event->buttons() & Qt::LeftButton)) {
        if ((event->position() - *m_dragStart).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
            m_dragStart.reset();
            m_pressedLink.reset();
            startDrag();
        }
        return;
    }
    if (event->buttons() == Qt::NoButton)
        pointerMoved(event->position());
    if (!m_selectingByMouse || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    m_lastMousePoint = event->position();
    const qreal y = m_lastMousePoint.y();
    if (y < 0 || y > viewport()->height()) {
        if (!m_autoScrollTimer.isActive())
            m_autoScrollTimer.start(kAutoScrollInterval, this);
    } else {
        m_autoScrollTimer.stop();
    }
    extendByMouse(m_lastMousePoint);
}

void MarkdownTextView::mouseReleaseEvent(QMouseEvent* event)
{
    m_selectingByMouse = false;
    m_autoScrollTimer.stop();
    if (event->button() == Qt::LeftButton) {
        if (std::exchange(m_dragStart, std::nullopt))
            moveTo(caretAtViewport(event->position()), false);
        const auto pressed = std::exchange(m_pressedLink, std::nullopt);
        if (pressed
            && (event->position() - pressed->point).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) {
            const bool handled = m_client->linkClicked(pressed->link, pressed->index);
            if (!handled && (event->modifiers() & Qt::ControlModifier))
                m_client->openLink(pressed->link);
        }
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

bool MarkdownTextView::handleSpecialPress(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (const auto box = calloutArrow(point)) {
        m_client->calloutFoldClicked(box->range.location);
        return true;
    }
    if (const auto hit = footnoteHit(point)) {
        closeFootnote();
        if (const auto location = FootnoteHits::noteLocation(hit->label, text(), currentCodeRanges())) {
            setSelectedRange({*location, 0});
            scrollRangeToVisible({*location, 0});
            setFocus(Qt::MouseFocusReason);
        }
        return true;
    }
    const auto index = characterIndex(point);
    if (!index)
        return false;
    for (const TextRange& box : m_canvas->checkboxHitRanges) {
        if (*index >= box.location && *index < box.max()) {
            m_client->checkboxClicked(box.location);
            return true;
        }
    }
    return false;
}

// Hit tests

TextRange MarkdownTextView::wordAtViewport(QPointF viewportPoint) const
{
    // The word of the character under the pointer: the nearest caret place lies after the word
    // on its last letter's trailing half, where the space begins.
    if (text().isEmpty())
        return {0, 0};
    const QPointF point = canvasPoint(viewportPoint) - textContainerOrigin();
    return TextNavigation::wordAt(text(), m_canvas->layout().characterIndexAt(point));
}

std::optional<qsizetype> MarkdownTextView::characterIndex(QPointF viewportPoint) const
{
    const TextLayout& layout = m_canvas->layout();
    if (text().isEmpty())
        return std::nullopt;
    const QPointF point = canvasPoint(viewportPoint) - textContainerOrigin();
    const qsizetype index = layout.characterIndexAt(point);
    if (index < 0 || index >= text().size() || !layout.glyphRect(index).contains(point))
        return std::nullopt;
    return index;
}

bool MarkdownTextView::isOverCheckbox(QPointF viewportPoint) const
{
    const auto& boxes = m_canvas->checkboxHitRanges;
    if (boxes.empty())
        return false;
    const auto index = characterIndex(viewportPoint);
    return index && std::any_of(boxes.begin(), boxes.end(), [&](const TextRange& box) {
        return *index >= box.location && *index < box.max();
    });
}

QRectF MarkdownTextView::textCursorArea() const
{
    const QRectF visible = viewport()->rect();
    const qreal inset = std::clamp<qreal>(topContentInset(), 0, visible.height());
    return visible.adjusted(0, inset, 0, 0);
}

std::optional<CalloutBox> MarkdownTextView::calloutArrow(QPointF viewportPoint) const
{
    const QPointF point = canvasPoint(viewportPoint);
    for (const CalloutBox& box : m_canvas->calloutBoxes) {
        const auto area = CalloutDrawing::arrowArea(box, m_canvas->layout(), textContainerOrigin());
        if (area && area->contains(point))
            return box;
    }
    return std::nullopt;
}

bool MarkdownTextView::claimsArrow(QPointF viewportPoint) const
{
    const auto outlineButton = m_client->outlineButtonZone();
    return !textCursorArea().contains(viewportPoint) || (outlineButton && outlineButton->contains(viewportPoint))
        || isOverCheckbox(viewportPoint);
}

std::optional<QString> MarkdownTextView::linkAt(qsizetype index) const
{
    return m_canvas->layout().text()->attributesAt(index).link;
}

std::vector<TextRange> MarkdownTextView::currentCodeRanges() const
{
    return m_client->codeRangesIn(text());
}

void MarkdownTextView::pointerMoved(QPointF viewportPoint)
{
    if (claimsArrow(viewportPoint)) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    if (const auto hit = footnoteHit(viewportPoint)) {
        viewport()->setCursor(Qt::PointingHandCursor);
        showFootnote(*hit);
        return;
    }
    viewport()->setCursor(Qt::IBeamCursor);
    if (const auto hit = commentHit(viewportPoint)) {
        showComments(*hit);
        return;
    }
    closeFootnote();
    const auto index = characterIndex(viewportPoint);
    if (calloutArrow(viewportPoint) || (index && linkAt(*index)))
        viewport()->setCursor(Qt::PointingHandCursor);
}

bool MarkdownTextView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        closeFootnote();
    return QAbstractScrollArea::viewportEvent(event);
}

// Bubbles

std::optional<FootnoteHits::Hit> MarkdownTextView::footnoteHit(QPointF viewportPoint) const
{
    if (text().isEmpty())
        return std::nullopt;
    const TextLayout& layout = m_canvas->layout();
    const QPointF point = canvasPoint(viewportPoint) - textContainerOrigin();
    const qsizetype first = layout.characterIndexAt(point - QPointF(40, 40));
    const qsizetype last = layout.characterIndexAt(point + QPointF(40, 40));
    const qsizetype start = layout.lineFragment(std::min(first, last)).characters.location;
    const qsizetype end = layout.lineFragment(std::max(first, last)).characters.max();
    if (end <= start)
        return std::nullopt;
    return FootnoteHits::hit(point, layout, {start, end - start});
}

std::optional<MarkdownTextView::CommentHit> MarkdownTextView::commentHit(QPointF viewportPoint) const
{
    const auto index = characterIndex(viewportPoint);
    if (!index)
        return std::nullopt;
    const AttributedText& styled = *m_canvas->layout().text();
    const auto commented = [&](qsizetype at) { return styled.attributesAt(at).commentThread.value_or(false); };
    if (!commented(*index))
        return std::nullopt;
    TextRange run;
    styled.attributesAt(*index, &run);
    qsizetype start = run.location;
    qsizetype end = run.max();
    while (start > 0 && commented(start - 1)) {
        styled.attributesAt(start - 1, &run);
        start = run.location;
    }
    while (end < styled.length() && commented(end)) {
        styled.attributesAt(end, &run);
        end = run.max();
    }
    const TextRange words{start, end - start};
    const TextRange line = m_canvas->layout().lineFragment(*index).characters;
    const qsizetype from = std::max(words.location, line.location);
    const qsizetype to = std::min(words.max(), line.max());
    const QRectF bounds = m_canvas->layout().boundingRect({from, std::max<qsizetype>(to - from, 0)});
    return CommentHit{words, viewportRect(bounds.translated(textContainerOrigin()))};
}

void MarkdownTextView::scheduleBubble(TextRange range, std::function<void()> open)
{
    if (m_bubbleShown == range)
        return;
    closeFootnote();
    m_bubbleShown = range;
    m_openBubble = std::move(open);
    m_bubbleTimer.start();
}

void MarkdownTextView::showFootnote(const FootnoteHits::Hit& hit)
{
    scheduleBubble(hit.range, [this, hit] {
        if (m_bubbleShown != hit.range)
            return;
        TextAttributes attributes;
        attributes.font = CommentHits::regularFont();
        attributes.foregroundColor = QGuiApplication::palette().color(QPalette::Text);
        const AttributedText note(FootnoteHits::note(hit.label, text(), currentCodeRanges()), attributes);
        presentBubble(note, viewportRect(hit.rect.adjusted(0, -3, 0, 3).translated(textContainerOrigin())));
    });
}

void MarkdownTextView::showComments(const CommentHit& hit)
{
    scheduleBubble(hit.words, [this, hit] {
        if (m_bubbleShown != hit.words)
            return;
        const auto thread = CommentThreads::thread(hit.words.location, text(), currentCodeRanges());
        if (!thread || thread->entries.empty())
            return;
        presentBubble(CommentHits::bubbleText(*thread), hit.rect.adjusted(0, -2, 0, 2));
    });
}

void MarkdownTextView::presentBubble(const AttributedText& content, const QRectF& anchor)
{
    if (m_bubble)
        m_bubble->close();
    m_bubble = new BubbleWindow(content, this);
    const QRect rect = anchor.toAlignedRect();
    m_bubble->showBeside(QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size()));
}

void MarkdownTextView::closeFootnote()
{
    m_bubbleTimer.stop();
    m_openBubble = {};
    m_bubbleShown.reset();
    if (m_bubble)
        m_bubble->close();
    m_bubble = nullptr;
}

BubbleWindow* MarkdownTextView::bubble() const
{
    return m_bubble && m_bubble->isVisible() ? m_bubble.data() : nullptr;
}

// Drags and drops

void MarkdownTextView::startDrag()
{
    const TextRange range = selectedRange();
    auto* drag = new QDrag(this);
    drag->setMimeData(selectionMimeData().release());
    m_droppedHere = false;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved to another window: the text leaves this one. A move within the view made its own change.
    if (action == Qt::MoveAction && !m_droppedHere && text().mid(range.location, range.length) == drag->mimeData()->text())
        applyChange({{range, QString()}}, EditKind::deletion, {range.location, 0});
    drag->deleteLater();
}

bool MarkdownTextView::acceptsDrop(const QMimeData& data) const
{
    const bool hasText = !ClipboardMedia::plainText(data).isEmpty();
    if (m_pasteBlocked)
        return hasText && !hasLocalFiles(data);
    return hasLocalFiles(data) || hasText || data.hasImage() || data.hasFormat(QStringLiteral("image/png"))
        || data.hasFormat(QStringLiteral("image/gif"));
}

void MarkdownTextView::setDropCaret(std::optional<qsizetype> position)
{
    if (position == m_dropCaret)
        return;
    m_dropCaret = position;
    viewport()->update();
}

void MarkdownTextView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void MarkdownTextView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrop(*event->mimeData())) {
        setDropCaret(std::nullopt);
        event->ignore();
        return;
    }
    setDropCaret(pointToPosition(event->position()));
    event->acceptProposedAction();
}

void MarkdownTextView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropCaret(std::nullopt);
    QAbstractScrollArea::dragLeaveEvent(event);
}

void MarkdownTextView::dropEvent(QDropEvent* event)
{
    setDropCaret(std::nullopt);
    const QMimeData& data = *event->mimeData();
    const qsizetype position = pointToPosition(event->position());
    if (!m_pasteBlocked && insertImage(data, position)) {
        event->acceptProposedAction();
        return;
    }
    // Only plain text ever enters: no file while paste is blocked, no rich text, no attachment.
    const QString dropped = ClipboardMedia::plainText(data);
    if ((m_pasteBlocked && hasLocalFiles(data)) || dropped.isEmpty()) {
        beep();
        event->ignore();
        return;
    }
    const bool fromHere = event->source() == this;
    if (fromHere)
        m_droppedHere = true;
    if (fromHere && !(event->modifiers() & Qt::ControlModifier)) {
        if (!dragMove(selectedRange(), position))
            beep();
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    insertPlain(dropped, {position, 0}, EditKind::drop);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// The context menu

std::unique_ptr<QMenu> MarkdownTextView::contextMenu(QPointF viewportPoint)
{
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [&](const QString& title, bool enabled, void (MarkdownTextView::*action)()) {
        QAction* item = menu->addAction(title, this, action);
        item->setEnabled(enabled);
        return item;
    };
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool hasContent = clipboard && !clipboard->formats().isEmpty();
    add(tr("Undo"), canUndo(), &MarkdownTextView::undo);
    add(tr("Redo"), canRedo(), &MarkdownTextView::redo);
    menu->addSeparator();
    add(tr("Cut"), hasSelectedText(), &MarkdownTextView::cut);
    add(tr("Copy"), hasSelectedText(), &MarkdownTextView::copy);
    add(tr("Paste"), canPaste() && hasContent, &MarkdownTextView::paste);
    add(tr("Delete"), hasSelectedText(), &MarkdownTextView::deleteSelection);
    menu->addSeparator();
    add(tr("Select All"), !text().isEmpty(), &MarkdownTextView::selectAll);
    const qsizetype index = characterIndex(viewportPoint).value_or(pointToPosition(viewportPoint));
    if (m_client->linkMenu()) {
        menu->addSeparator();
        // Each item carries the index its menu was opened at, so nothing of one menu outlives it.
        menu->addAction(tr("Edit Link…"), this, [this, index] {
            if (LinkMenuHandling* links = m_client->linkMenu())
                links->editLinkFromMenu(index);
        });
        menu->addAction(tr("Remove Link"), this, [this, index] {
            LinkMenuHandling* links = m_client->linkMenu();
            if (!links || !links->removeLinkFromMenu(index))
                beep();
        });
    }
    m_client->addContextMenuItems(*menu, index);
    return menu;
}

void MarkdownTextView::contextMenuEvent(QContextMenuEvent* event)
{
    closeFootnote();
    const std::unique_ptr<QMenu> menu = contextMenu(event->pos());
    menu->exec(event->globalPos());
}


// Proofreading steps

void MarkdownTextView::checkSpelling()
{
    const auto issue = m_client->nextProofreadingIssue(selectedRange().max());
    const QString word
        = issue && !issue->grammar ? text().mid(issue->range.location, issue->range.length) : QString();
    if (issue) {
        setSelectedRange(issue->range);
        scrollRangeToVisible(issue->range);
        flash(issue->range);
    }
    m_client->showSpellingWord(word);
    m_client->proofreadingStepped();
}

void MarkdownTextView::showGuessPanel()
{
    // Showing the word brings the panel forward, so this is the same step.
    checkSpelling();
}

void MarkdownTextView::flash(TextRange range)
{
    m_flashRange = range;
    m_flashTimer.start(kFlashDuration);
    viewport()->update();
}

void MarkdownTextView::wheelEvent(QWheelEvent* event)
{
    if (m_scrollLocked) {
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void MarkdownTextView::setScrollLocked(bool locked)
{
    m_scrollLocked = locked;
    setVerticalScrollBarPolicy(locked ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// Focus and the caret

void MarkdownTextView::focusInEvent(QFocusEvent* event)
{
    restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void MarkdownTextView::focusOutEvent(QFocusEvent* event)
{
    commitComposition();
    closeCompletions();
    m_blinkTimer.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void MarkdownTextView::setCaretBlinks(bool blinks)
{
    m_caretBlinks = blinks;
    restartBlink();
}

void MarkdownTextView::restartBlink()
{
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (m_caretBlinks && flash > 0 && hasFocus())
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
}

void MarkdownTextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update(caretRepaintRegion());
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        const qreal y = m_lastMousePoint.y();
        const qreal over = y < 0 ? y : y - viewport()->height();
        if (over == 0) {
            m_autoScrollTimer.stop();
            return;
        }
        setScrollY(scrollY() + over);
        extendByMouse(m_lastMousePoint);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// Geometry and scrolling

qreal MarkdownTextView::scrollY() const
{
    return verticalScrollBar()->value();
}

void MarkdownTextView::setScrollY(qreal y)
{
    verticalScrollBar()->setValue(int(std::lround(y)));
}

qreal MarkdownTextView::pageHeight() const
{
    return std::max<qreal>(viewport()->height() - m_canvas->theme.verticalPadding, 20);
}

QRectF MarkdownTextView::caretViewportRect() const
{
    QRectF caret = m_canvas->caretRect(m_active, 1);
    if (hasMarkedText())
        caret = m_canvas->layout().preeditCursorRect(m_preeditCursor).translated(textContainerOrigin());
    return viewportRect(caret);
}

QRegion MarkdownTextView::caretRepaintRegion() const
{
    const auto grown = [this](const QRectF& caret) {
        return viewportRect(caret).adjusted(-2, -2, 2, 2).toAlignedRect();
    };
    QRegion region = grown(m_canvas->insertionPointRect(m_active, selectedRange(), 1));
    if (m_drawnCaret)
        region += grown(*m_drawnCaret);
    return region;
}

void MarkdownTextView::updateMeasureInset()
{
    bool columnMoved = false;
    m_scrolling->holdWhile(
        [&] { columnMoved = m_canvas->updateMeasureInset(viewport()->width(), viewport()->height()); });
    if (columnMoved)
        m_client->columnWidthDidChange();
}

void MarkdownTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateMeasureInset();
    didLayOut();
}

void MarkdownTextView::didLayOut()
{
    updateLiveViews();
    m_client->didLayOut();
}

void MarkdownTextView::updateLiveViews()
{
    if (!m_canvas->showsLiveViews)
        return;
    m_mediaViews->update(m_canvas->imagePlacements, viewport(), [this](const ImagePlacement& placement) {
        const std::optional<QRectF> rect = m_canvas->pictureRect(placement);
        return rect ? std::optional(viewportRect(*rect)) : std::nullopt;
    });
}

void MarkdownTextView::scrollContentsBy(int, int dy)
{
    // Scrolling the viewport moves its children, the live media views, with the text.
    viewport()->scroll(0, dy);
    m_scrolling->scrolled();
}

void MarkdownTextView::scrollToTopOfText()
{
    m_scrolling->scrollToTopOfText();
}

void MarkdownTextView::centerCaretForTypewriter()
{
    m_scrolling->centerCaretForTypewriter();
}

void MarkdownTextView::setTypewriterScrolling(bool on)
{
    if (on == isTypewriterScrolling())
        return;
    m_canvas->isTypewriterScrolling = on;
    updateMeasureInset();
    if (on)
        centerCaretForTypewriter();
    restartBlink();
    viewport()->update();
}

void MarkdownTextView::scrollRangeToVisible(TextRange range)
{
    m_scrolling->scrollRangeToVisible(range);
}

// Completion

std::optional<TextRange> MarkdownTextView::rangeForUserCompletion() const
{
    const TextRange selection = selectedRange();
    if (!selection.isEmpty())
        return std::nullopt;
    const QString& string = text();
    const qsizetype caret = selection.location;
    const MarkdownDocument& document = m_engine->document();
    if (document.screenplay()) {
        const Screenplay* parsed = document.text() == string ? &*document.screenplay() : nullptr;
        if (const auto offer = ScreenplayCompletion::offer(string, caret, parsed))
            return offer->range;
    }
    if (const auto partial = WikiLinks::partial(string, caret))
        return partial;
    qsizetype start = caret;
    while (start > 0 && string.at(start - 1).isLetterOrNumber())
        --start;
    return TextRange{start, caret - start};
}

bool MarkdownTextView::isShowingCompletions() const
{
    return !m_completionList->isHidden();
}

void MarkdownTextView::showCompletions()
{
    if (isShowingCompletions() || m_completionsClosedAt == text())
        return;
    refreshCompletions();
}

void MarkdownTextView::refreshCompletions()
{
    const std::optional<TextRange> range = rangeForUserCompletion();
    const Completions found = range && m_completionSource ? m_completionSource->completions(*range) : Completions{};
    if (found.words.isEmpty()) {
        closeCompletions();
        return;
    }
    m_completionRange = *range;
    m_completionList->present(found.words, found.selectedIndex, caretViewportRect().toAlignedRect());
}

void MarkdownTextView::closeCompletions()
{
    if (!isShowingCompletions())
        return;
    m_completionList->hide();
    m_completionsClosedAt = text();
}

void MarkdownTextView::insertCompletion(const QString& word)
{
    m_completionsClosedAt = text();
    const TextRange range = m_completionRange;
    m_isCompleting = true;
    if (m_completionSource)
        m_completionSource->insertCompletion(range, word);
    else
        applyChange({{range, word}}, EditKind::command, {range.location + word.size(), 0});
    m_isCompleting = false;
}

// Painting

void MarkdownTextView::paintEvent(QPaintEvent* event)
{
    // A question about a far line (the caret's, an input method's) may have laid out lines above
    // the top since the last frame.
    m_scrolling->holdBeforePaint(*event);
    QPainter painter(viewport());
    painter.translate(0, -scrollY());
    const QRectF clip = QRectF(event->rect()).translated(0, scrollY());
    TextCanvas::Overlay overlay;
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    overlay.selection = selectedRange();
    overlay.selectionColor = palette().color(group, QPalette::Highlight);
    overlay.spellingMarks = &m_engine->spellingMarks().ranges();
    if (m_findBar && m_findBar->isVisible()) {
        overlay.findMatches = &m_findBar->highlights();
        overlay.currentFindMatch = m_findBar->currentMatch();
    }
    if (hasFocus() && m_caretShown && overlay.selection.isEmpty() && !hasMarkedText()) {
        overlay.caret = m_active;
        overlay.caretColor = m_canvas->theme.caretColor.isValid() ? m_canvas->theme.caretColor : QColor(Qt::black);
    }
    m_canvas->paint(painter, clip, overlay);
    m_scrolling->painted();
    if (overlay.caret)
        m_drawnCaret = m_canvas->insertionPointRect(*overlay.caret, overlay.selection, overlay.caretWidth);
    else if (m_drawnCaret && clip.contains(*m_drawnCaret))
        m_drawnCaret.reset();
    const QColor caretColor = m_canvas->theme.caretColor.isValid() ? m_canvas->theme.caretColor : QColor(Qt::black);
    if (hasMarkedText() && hasFocus() && m_caretShown)
        painter.fillRect(
            m_canvas->layout().preeditCursorRect(m_preeditCursor).translated(textContainerOrigin()), caretColor);
    if (m_dropCaret)
        painter.fillRect(m_canvas->caretRect({*m_dropCaret, false}, 1), caretColor);
    if (m_flashRange)
        for (const QRectF& rect : m_canvas->layout().selectionRects(*m_flashRange))
            painter.fillRect(rect.translated(textContainerOrigin()), QColor(255, 221, 0, 140));
}

void MarkdownTextView::pasteAsPlainText()
{
    pastePlainText();
}

} // namespace bw
