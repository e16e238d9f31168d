/*
 * Shows the engine's text on a canvas inside a scroll area and turns input into edits. An edit
 * becomes a ProposedChange that the client makes, refuses or leaves to the view; the view's own
 * changes go to the engine and then to present, which brings selection, scroll bars, live views
 * and repaint regions up to date. Selection moves by the writer go through select, where the
 * client may adjust them. The selection is kept as a fixed anchor and a moving active end, which
 * painting, input methods and scrolling read. Pointer, keys, clipboard, drops, completion and
 * scrolling are left to helper objects.
 */
#include "editor/view/MarkdownTextView.h"

#include "editor/completion/CompletionList.h"
#include "editor/find/FindBar.h"
#include "editor/media/MediaViews.h"
#include "editor/view/PaintAreas.h"
#include "editor/view/TextViewAccessible.h"
#include "editor/view/TextViewClipboard.h"
#include "editor/view/TextViewCompletions.h"
#include "editor/view/TextViewDrops.h"
#include "editor/view/TextViewKeys.h"
#include "editor/view/TextViewPointer.h"
#include "editor/view/TextViewScrolling.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "layout/TextNavigation.h"
#include "rendering/CalloutDrawing.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "text/ComposedCharacters.h"
#include "text/LineRule.h"
#include "text/StepCounts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace bw {

namespace {

// How long the find indicator stays on a proofreading issue.
constexpr int kFlashDuration = 600;

// What a view without a client takes: every default.
TextViewClient unattached;

QColor mixed(const QColor& base, const QColor& ink, qreal amount)
{
    const auto channel = [amount](qreal from, qreal to) { return from + (to - from) * amount; };
    return QColor::fromRgbF(
        channel(base.redF(), ink.redF()), channel(base.greenF(), ink.greenF()), channel(base.blueF(), ink.blueF()));
}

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
    // Null puts the shared default client back, so m_client can be used without a test. The view
    // does not own the client: one that goes away first has to be replaced here.
    m_client = client ? client : &unattached;
}

// The order matters. The canvas comes first because the scrolling and the font use it, the undo
// and redo actions exist before updateActions touches them, and the helpers come last, since keys,
// drops and pointer are given references to the completions and clipboard made before them.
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
    m_scrolling->laidOutSlice = [this] {
        updateLiveViews();
        // The slice held the text in sight in place: what is shown still stands.
        noteShownHeight();
    };
    m_canvas->layout().setDefaultFont(m_canvas->theme.bodyFont);
    // An engine may come with a selection already; without one the caret starts at 0. The fields
    // are written directly, so no client is asked and no signal is sent.
    const auto selection = m_engine->selection().value_or(TextRange{});
    m_anchor = selection.location;
    m_active = {selection.max(), false};

    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    m_flashTimer.setSingleShot(true);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flashRange.reset();
        viewport()->update();
    });
    viewport()->setAutoFillBackground(false);
    // The canvas fills every pixel it paints: what lies behind the viewport need not be painted
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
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

    m_completions = std::make_unique<TextViewCompletions>(*this);
    connect(&m_completions->list(), &CompletionList::accepted, this, &MarkdownTextView::insertCompletion);
    m_clipboard = std::make_unique<TextViewClipboard>(*this);
    m_drops = std::make_unique<TextViewDrops>(*this, *m_clipboard);
    m_keys = std::make_unique<TextViewKeys>(*this, *m_completions);
    m_pointer = std::make_unique<TextViewPointer>(*this, *m_clipboard, *m_drops, *m_completions);
}

const QString& MarkdownTextView::text() const
{
    return m_engine->string();
}

// The change path

bool MarkdownTextView::applyChange(
    const std::vector<TextReplacement>& replacements, EditKind kind, TextRange selectionAfter)
{
    // The change is checked against the text as it is now; a range that does not fit, or a view
    // that is not editable, stops it before the client hears of it. False tells the caller that
    // nothing was done.
    const ProposedChange change{replacements, selectionAfter};
    if (!m_editable || !change.fits(text().size()))
        return false;
    // The lines a single replacement is about to change, so that only those it changed repaint.
    if (replacements.size() == 1 && !text().isEmpty() && !hasMarkedText())
        m_editedLines = EditedLines::around(*m_canvas, replacements.front().range);
    // Every way out drops the lines taken above. They describe the layout before this change, and
    // after a refusal they would mislead the repaint of a later one.
    const auto forgetLines = qScopeGuard([this] { m_editedLines.reset(); });
    // With made, the client has done the work and the view must not apply the change again. Only
    // leftToView goes on to makeOwnChange.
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
    // A change without replacements goes the way of an ordinary selection move, so the client may
    // still adjust it and the engine records no edit.
    if (change.movesOnly()) {
        setSelectedRange(change.selection);
        return;
    }
    // Built before the engine applies the change, while the text still holds the characters about
    // to be replaced. The selection is read back afterwards, since the engine has the last word on
    // it.
    Presentation presentation = Presentation::ofChange(text(), change.replacements, kind);
    m_engine->apply(change, kind);
    presentation.selection = m_engine->selection();
    present(presentation);
}

// Goes straight to the client instead of through applyChange, so a view that is not editable can
// still be reloaded. When the client makes or refuses the reload itself, nothing more happens
// here.
void MarkdownTextView::replaceAllText(const QString& newText)
{
    const ProposedChange reload = ProposedChange::replacing({0, text().size()}, newText, TextRange{});
    if (m_client->proposeChange(reload, EditKind::reload) == TextViewClient::ChangeOutcome::leftToView)
        makeOwnChange(reload, EditKind::reload);
}

void MarkdownTextView::present(const Presentation& presentation)
{
    BW_COUNT_STEP("present");
    // Read before placeSelection overwrites it: repaintStep needs the old range to clear its
    // highlight.
    const TextRange oldSelection = selectedRange();
    if (presentation.replacesAll) {
        closeCompletions();
        if (hasMarkedText()) {
            // Reset instead of commit: committing would type the half-composed word into a text it
            // was never meant for.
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
    // Comes after the selection is placed, because showPreedit puts the composition at the active
    // end.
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
    repaintStep(presentation, oldSelection);
    if (presentation.textChanged) {
        m_changeUnpainted = true;
        // Accepting a completion also changes the text and comes through here; without the flag
        // the list would be refreshed in the middle of its own insertion.
        if (isShowingCompletions() && !m_isCompleting)
            refreshCompletions();
        // Sent after the selection, scroll bars and repaint request are settled, so a listener
        // that asks the view about its state gets the new one.
        emit textChanged();
    }
    if (presentation.selection)
        emit selectionChanged();
    if (m_findBar)
        m_findBar->stylingDidAdvance();
}

// Picks the smallest repaint that is still right: nothing when the step shows no change, the whole
// viewport when the effect may reach anywhere, and otherwise the old and new selection plus the
// redrawn stretches. A text change that names no redrawn stretch counts as reaching anywhere.
void MarkdownTextView::repaintStep(const Presentation& presentation, TextRange oldSelection)
{
    // The lines taken before a change tell only about the first change shown after them.
    const std::optional<EditedLines> taken
        = presentation.textChanged ? std::exchange(m_editedLines, std::nullopt) : std::nullopt;
    if (!presentation.textChanged && presentation.redrawn.empty() && !presentation.selection && !presentation.repaint)
        return;
    // The writing prompt, a whole new text and find highlights searched again reach past the
    // changed lines.
    const bool wide = presentation.textChanged
        && (presentation.redrawn.empty() || presentation.replacesAll || m_paintedPrompt
            || m_canvas->isPromptVisible() || (m_findBar && m_findBar->isVisible()));
    if (presentation.repaint || wide) {
        viewport()->update();
        return;
    }
    // Only a single replacement can be matched with the lines taken before it. In other cases this
    // stays empty and redrawnRegion falls back on whole paragraphs.
    std::optional<EditedLines::Span> changedLines;
    if (taken && presentation.replacements.size() == 1)
        changedLines = taken->changedBy(*m_canvas, presentation.replacements.front(), presentation.redrawn);
    viewport()->update(selectionRepaintRegion(oldSelection)
        + redrawnRegion(presentation.redrawn, presentation.placementsChanged, changedLines));
}

QRegion MarkdownTextView::redrawnRegion(
    const std::vector<TextRange>& stretches, bool placementsChanged, std::optional<EditedLines::Span> changedLines)
{
    if (stretches.empty())
        return {};
    // Starts inside out, so the first stretch sets both ends. Stretches {10, 5} and {40, 2} give
    // start 10 and end 42, hence the span {10, 32}.
    qsizetype start = text().size();
    qsizetype end = 0;
    for (const TextRange& stretch : stretches) {
        start = std::min(start, stretch.location);
        end = std::max(end, stretch.max());
    }
    // One band from the first stretch to the last: lines between two stretches whose heights
    // changed in opposite ways moved.
    const TextRange span{start, std::max<qsizetype>(end - start, 0)};
    QRect band = changedLines ? bandBetween(changedLines->top, changedLines->bottom) : lineBand(span);
    // A restyled container or picture stands beyond its lines, and so did a container the change
    // took away, whose background is no longer among the placements.
    const qreal gone = placementsChanged ? m_canvas->containerReach() : 0;
    // Takes the larger of what reaches beyond the lines now and what did so before, rounded up so
    // that no part of a pixel is left stale. The band grows by it above and below.
    const int reach = int(std::ceil(std::max(m_canvas->reach(span), gone)));
    band.adjust(0, -reach, 0, reach);
    // A change of the document's height means that the lines under the band moved up or down, so
    // everything to the bottom of the viewport has to be drawn again.
    if (heightChangedSinceShown())
        band.setBottom(viewport()->height());
    return band;
}

QRect MarkdownTextView::bandBetween(qreal top, qreal bottom) const
{
    // Glyphs and the caret's pill reach a little past their lines.
    return viewportRect(QRectF(0, top, viewport()->width(), bottom - top)).adjusted(0, -3, 0, 3).toAlignedRect();
}

// Gives the band of the whole paragraphs the range touches, from the first one's top line to the
// end of the last. The range is clamped first, as an old selection may reach past a text that has
// since become shorter.
QRect MarkdownTextView::lineBand(TextRange range) const
{
    const QString& string = text();
    range = range.clampedTo(string.size());
    // A change rewraps its whole paragraph: a word may move up to the line before.
    const qsizetype first = LineRule::paragraphBounds(string, {range.location, 0}).start;
    const qsizetype next = LineRule::paragraphBounds(string, {range.max(), 0}).end;
    const QRectF top = m_canvas->lineRect(first);
    // The last character before the next paragraph stands for the last line. In an empty text next
    // is 0, and the maximum with first keeps the index at 0 instead of -1.
    const QRectF last = m_canvas->lineRect(std::max(first, next - 1));
    const QRectF below = m_canvas->lineRect(next);
    // Reaching down to the top of the following line takes in the space between paragraphs. Where
    // that line does not lie lower, the last line's own bottom counts.
    return bandBetween(top.top(), std::max(last.bottom(), below.top()));
}

// The caret's place is included even when the selection stands still. When it moved, both ranges
// are added, the old one to remove its highlight and the new one to draw it.
QRegion MarkdownTextView::selectionRepaintRegion(TextRange oldSelection) const
{
    QRegion region = caretRepaintRegion();
    const TextRange selection = selectedRange();
    if (oldSelection == selection)
        return region;
    if (!oldSelection.isEmpty())
        region += lineBand(oldSelection);
    if (!selection.isEmpty())
        region += lineBand(selection);
    return region;
}

// Compares the height now with the one last noted, and notes the new one. A second call straight
// after therefore answers false, so ask once for each repaint.
bool MarkdownTextView::heightChangedSinceShown()
{
    // Lines in sight are laid out first, because laying them out can itself change the document's
    // height; without this the change would show up only during painting.
    m_canvas->layOutDrawnLines(QRectF(0, scrollY(), viewport()->width(), viewport()->height()));
    const qreal height = m_canvas->documentHeight();
    const bool changed = m_shownHeight != height;
    m_shownHeight = height;
    return changed;
}

void MarkdownTextView::noteShownHeight()
{
    m_shownHeight = m_canvas->documentHeight();
}

void MarkdownTextView::showTextChange(const Presentation& presentation)
{
    m_goalX.reset();
    updateActions();
    const std::vector<TextReplacement>& replacements = presentation.replacements;
    // Reported from last to first: with replacements in text order, a change of length at a later
    // one leaves the locations before it valid. For two replacements i is 1, then 0; for none the
    // body does not run. The minimum keeps the index inside both lists.
    for (size_t i = std::min(presentation.removed.size(), replacements.size()); i-- > 0;)
        TextViewAccessible::notifyReplaced(
            this, replacements[i].range.location, presentation.removed[i], replacements[i].replacement);
    // The characters moved: the next frame takes its anchor afresh.
    m_scrolling->textChanged();
    if (m_findBar)
        m_findBar->textDidChange();
}

// Shows a selection that was already decided. Unlike select, it does not ask the client, tell the
// engine or emit a signal; present does the emitting. The anchor becomes the start of the range,
// so the direction of an earlier backwards selection is not kept.
void MarkdownTextView::placeSelection(TextRange selection)
{
    selection = selection.clampedTo(text().size());
    // Compared before the fields are overwritten. Only a real move is published as the primary
    // selection.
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
    // Made on first use, so code elsewhere in the view has to test m_findBar before using it.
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
    // A missing or hidden bar gives height 0, which hands its strip back to the text. isHidden
    // stays false for a shown bar whose window is not on the screen yet, where isVisible would
    // answer false too and give it no room.
    const int height = m_findBar && !m_findBar->isHidden() ? m_findBar->sizeHint().height() : 0;
    setViewportMargins(0, height, 0, 0);
    if (m_findBar) {
        // The scroll bar's column runs the view's whole height.
        const int scrollBarWidth = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
        // The width leaves out the frame on both sides and the scroll bar: a view 800 wide with a
        // frame of 1 and a bar of 15 gives 800 - 2 - 15 = 783.
        m_findBar->setGeometry(frameWidth(), frameWidth(), width() - 2 * frameWidth() - scrollBarWidth, height);
    }
}

// Selection

TextRange MarkdownTextView::selectedRange() const
{
    // The anchor may lie after the active end. Anchor 12 and active 5, a selection made backwards,
    // give {5, 7}.
    return {std::min(m_anchor, m_active.position), std::abs(m_active.position - m_anchor)};
}

void MarkdownTextView::setSelectedRange(TextRange range)
{
    m_goalX.reset();
    range = range.clampedTo(text().size());
    select(range.location, {range.max(), false});
}

// Moves the selection on the writer's behalf: both ends are snapped to character starts, the
// client may change the range, and then the fields, the engine, the client and the screen follow
// in that order. The anchor stays put while the active end is the one that later moves extend.
void MarkdownTextView::select(qsizetype anchor, TextCaret active, bool scroll)
{
    const QString& string = text();
    // Clamps to the text and steps back to the start of a composed character. With an emoji of two
    // UTF-16 units at 4, position 5 becomes 4, so an edit cannot split the pair.
    const auto snap = [&](qsizetype position) {
        return ComposedCharacters::sequenceStart(string, std::clamp<qsizetype>(position, 0, string.size()));
    };
    anchor = snap(anchor);
    active.position = snap(active.position);

    const TextRange old = selectedRange();
    TextRange proposed{std::min(anchor, active.position), std::abs(active.position - anchor)};
    const TextRange chosen = m_client->willChangeSelection(old, proposed).clampedTo(string.size());
    // The client's range has no direction, so the writer's is kept. With anchor 12 and active 5,
    // an answer of {3, 10} gives anchor 13 and active 3, and the next extending move still works
    // from the same side.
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
    // An engine that already holds this selection is not asked again. The empty update then means
    // no restyled stretches to repaint below.
    const EngineUpdate update = m_engine->selection() != proposed ? m_engine->select(proposed) : EngineUpdate{};
    advanceEditingFloor();
    m_client->didChangeSelection(update);
    if (scroll)
        scrollRangeToVisible({m_active.position, 0});
    if (moved)
        publishPrimarySelection();
    restartBlink();
    std::vector<TextRange> restyled;
    for (const TextChange& change : update.changes)
        restyled.push_back(change.range);
    // Besides the old and new selection, a move can make the engine restyle text elsewhere, and
    // those stretches are repainted with it.
    viewport()->update(selectionRepaintRegion(old) + redrawnRegion(restyled));
    TextViewAccessible::notifySelection(this, m_anchor, m_active.position);
    emit selectionChanged();
}

void MarkdownTextView::moveTo(TextCaret caret, bool extend)
{
    // Extending keeps the anchor and moves the active end alone; otherwise both land on the caret
    // and the selection becomes empty.
    select(extend ? m_anchor : caret.position, caret);
}

// Goes by the start of the selection, not by its active end, so a selection over several
// paragraphs counts as being in its first one.
qsizetype MarkdownTextView::caretParagraphStart() const
{
    const qsizetype location = std::clamp<qsizetype>(selectedRange().location, 0, text().size());
    return LineRule::paragraphRange(text(), {location, 0}).location;
}

void MarkdownTextView::selectAll()
{
    // Passing false for scroll leaves the view where it is; otherwise it would jump to the end of
    // the text, where the active end now stands.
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

// Offers the history's next step as an ordinary change, so the client and the editable check have
// their say over undo and redo too. An empty history does nothing, while a refused step beeps.
void MarkdownTextView::replayStep(bool backwards)
{
    // Done before the history is read, because committing a composition is an edit of its own and
    // can become the step to undo.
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
    // Depends on both the history and the editable state, so it has to run again after a change of
    // either.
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
    // Starts afresh from the caret's paragraph, which may lie earlier than the old floor. With the
    // lock off there is no floor at all.
    m_editingFloor = m_locksEarlierParagraphs ? std::optional<qsizetype>(caretParagraphStart()) : std::nullopt;
}

// The floor moves down the text only. With a floor of 100, a caret in a paragraph starting at 60
// leaves it at 100, and one in a paragraph starting at 140 raises it to 140.
void MarkdownTextView::advanceEditingFloor()
{
    if (!m_locksEarlierParagraphs)
        return;
    const qsizetype start = caretParagraphStart();
    if (start > m_editingFloor.value_or(0))
        m_editingFloor = start;
}

// The clipboard

void MarkdownTextView::cut()
{
    m_clipboard->cut();
}

void MarkdownTextView::copy()
{
    m_clipboard->copy();
}

std::unique_ptr<QMimeData> MarkdownTextView::selectionMimeData() const
{
    return m_clipboard->selectionMimeData();
}

void MarkdownTextView::paste()
{
    m_clipboard->paste();
}

void MarkdownTextView::pastePlainText()
{
    m_clipboard->pastePlainText();
}

bool MarkdownTextView::insertImage(const QMimeData& data, std::optional<qsizetype> location)
{
    return m_clipboard->insertImage(data, location);
}

void MarkdownTextView::deleteSelection()
{
    m_clipboard->deleteSelection();
}

void MarkdownTextView::publishPrimarySelection() const
{
    m_clipboard->publishPrimarySelection();
}

void MarkdownTextView::setPasteBlocked(bool blocked)
{
    m_clipboard->setPasteBlocked(blocked);
}

bool MarkdownTextView::canPaste() const
{
    return !m_clipboard->isPasteBlocked();
}

bool MarkdownTextView::dragMove(TextRange range, qsizetype position)
{
    return m_drops->dragMove(range, position);
}

// Keys

void MarkdownTextView::keyPressEvent(QKeyEvent* event)
{
    if (m_keys->handleKey(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool MarkdownTextView::isExtendingByCharacter() const
{
    return m_keys->isExtendingByCharacter();
}

bool MarkdownTextView::isMovingByCharacter() const
{
    return m_keys->isMovingByCharacter();
}

bool MarkdownTextView::isExtendingByKey() const
{
    return m_keys->isExtendingByKey();
}

Qt::KeyboardModifiers MarkdownTextView::commandModifiers() const
{
    return m_keys->commandModifiers();
}

bool MarkdownTextView::event(QEvent* event)
{
    // This is the resize of the whole view. A QAbstractScrollArea's resizeEvent reports the
    // viewport's, which the find bar's own margin changes.
    if (event->type() == QEvent::Resize && m_findBar)
        placeFindBar();
    // Tab belongs to the text; Ctrl+Tab still moves the focus. A key pressed in the find bar
    // comes by here on its way up, and is not the text's.
    if (event->type() == QEvent::ShortcutOverride && !keysGoToFindBar()
        && m_keys->overridesShortcut(static_cast<QKeyEvent*>(event))) {
        // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary key press
        // instead of triggering a shortcut bound to it.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool MarkdownTextView::keysGoToFindBar() const
{
    return m_findBar && m_findBar->isAncestorOf(QApplication::focusWidget());
}

bool MarkdownTextView::focusNextPrevChild(bool next)
{
    // Answering false keeps the focus here, and Tab goes on to the text as a key.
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
    // A commit replaces the selection unless the input method names other characters, counted from
    // the active end. With the caret at 10, a start of -3 and a length of 3 replace {7, 3}, and a
    // commit of three characters leaves the caret at 7 + 3 = 10. An empty commit with a length is
    // a plain deletion and does not announce writing.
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
    // Without a cursor attribute the cursor stands at the end of the preedit.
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

// Lays the composition into the layout at the active end; the engine's text does not contain it.
// The layout has to be given it again after a text change, which is why present calls this too.
void MarkdownTextView::showPreedit()
{
    if (m_preedit.isEmpty())
        return;
    // A copy, so that the fallback underline over the whole preedit is not taken for a format the
    // input method sent.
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
    // The commit normally comes back as an input method event, which clears the preedit and enters
    // the text. The test after it therefore finds marked text only when no such event came.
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
    // Offsets count from the start of the paragraph, to match the surrounding text given below,
    // which is that paragraph without its line break. For a paragraph from 100 with contents
    // ending at 140, position 112 gives 12, and 141 is held at 40.
    const auto inParagraph = [&](qsizetype position) {
        return int(std::clamp(position, paragraph.start, paragraph.contentsEnd) - paragraph.start);
    };
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The caret's rectangle is in viewport coordinates, but Qt expects the widget's; the two
        // differ by the frame and by the find bar's height while it is shown.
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
    // Unlike the cursor position above, this one counts from the start of the whole text.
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
    // The text scrolls vertically only. With the view scrolled by 300, a pointer at y 20 is at 320
    // on the canvas; viewportRect goes the other way.
    return viewportPoint + QPointF(0, scrollY());
}

TextRange MarkdownTextView::drawnCharacters() const
{
    return m_canvas->drawnCharacters(QRectF(viewport()->rect()).translated(0, scrollY()));
}

QRectF MarkdownTextView::viewportRect(const QRectF& canvasRect) const
{
    return canvasRect.translated(0, -scrollY());
}

TextCaret MarkdownTextView::caretAtViewport(QPointF viewportPoint) const
{
    // The layout has its own origin, the corner of the text container, so the container's place on
    // the canvas is taken off after the scroll offset is added.
    return TextNavigation::caretAt(m_canvas->layout(), canvasPoint(viewportPoint) - textContainerOrigin());
}

qsizetype MarkdownTextView::pointToPosition(QPointF viewportPoint) const
{
    return caretAtViewport(viewportPoint).position;
}

qsizetype MarkdownTextView::clickedPosition(QPointF viewportPoint)
{
    const qsizetype position = pointToPosition(viewportPoint);
    // Asks the client where an empty selection would land, without moving anything.
    return m_client->willChangeSelection(selectedRange(), {position, 0}).location;
}

void MarkdownTextView::mousePressEvent(QMouseEvent* event)
{
    if (!m_pointer->press(event))
        QAbstractScrollArea::mousePressEvent(event);
}

void MarkdownTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_pointer->doubleClick(event))
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void MarkdownTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pointer->move(event))
        QAbstractScrollArea::mouseMoveEvent(event);
}

void MarkdownTextView::mouseReleaseEvent(QMouseEvent* event)
{
    // Unlike a press or a move, a release goes to both the pointer helper and the base class.
    m_pointer->release(event);
    QAbstractScrollArea::mouseReleaseEvent(event);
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
    // The layout answers with a nearby character even for a point beside the text, so the glyph
    // itself must contain the point. In the margin or past a line's end the result is nothing.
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
    // A range's end is exclusive: a box at {4, 3} is hit at 4, 5 and 6, but not at 7.
    return index && std::any_of(boxes.begin(), boxes.end(), [&](const TextRange& box) {
        return *index >= box.location && *index < box.max();
    });
}

QRectF MarkdownTextView::textCursorArea() const
{
    const QRectF visible = viewport()->rect();
    // Held within the viewport's height: an inset of 80 in a viewport 50 high counts as 50 and
    // leaves an empty area instead of an inverted one.
    const qreal inset = std::clamp<qreal>(topContentInset(), 0, visible.height());
    return visible.adjusted(0, inset, 0, 0);
}

std::optional<CalloutBox> MarkdownTextView::calloutArrow(QPointF viewportPoint) const
{
    // The boxes' arrows are placed in canvas coordinates, so the scroll offset is added but the
    // container's origin is not taken off. The first box whose arrow holds the point is the
    // answer.
    const QPointF point = canvasPoint(viewportPoint);
    for (const CalloutBox& box : m_canvas->calloutBoxes) {
        const auto area = CalloutDrawing::arrowArea(box, m_canvas->layout(), textContainerOrigin());
        if (area && area->contains(point))
            return box;
    }
    return std::nullopt;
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
    return m_pointer->footnoteHit(viewportPoint);
}

std::optional<MarkdownTextView::CommentHit> MarkdownTextView::commentHit(QPointF viewportPoint) const
{
    return m_pointer->commentHit(viewportPoint);
}

void MarkdownTextView::showFootnote(const FootnoteHits::Hit& hit)
{
    m_pointer->showFootnote(hit);
}

void MarkdownTextView::showComments(const CommentHit& hit)
{
    m_pointer->showComments(hit);
}

void MarkdownTextView::closeFootnote()
{
    m_pointer->closeFootnote();
}

BubbleWindow* MarkdownTextView::bubble() const
{
    return m_pointer->bubble();
}

void MarkdownTextView::setBubbleDelay(int milliseconds)
{
    m_pointer->setBubbleDelay(milliseconds);
}

// Drags and drops

void MarkdownTextView::setDropCaret(std::optional<qsizetype> position)
{
    // Drag moves arrive in quick succession, many over the same position; those cause no repaint.
    if (position == m_dropCaret)
        return;
    m_dropCaret = position;
    viewport()->update();
}

void MarkdownTextView::dragEnterEvent(QDragEnterEvent* event)
{
    m_drops->dragEnterEvent(event);
}

void MarkdownTextView::dragMoveEvent(QDragMoveEvent* event)
{
    m_drops->dragMoveEvent(event);
}

void MarkdownTextView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropCaret(std::nullopt);
    QAbstractScrollArea::dragLeaveEvent(event);
}

void MarkdownTextView::dropEvent(QDropEvent* event)
{
    m_drops->dropEvent(event);
}

// The context menu

std::unique_ptr<QMenu> MarkdownTextView::contextMenu(QPointF viewportPoint)
{
    return m_pointer->contextMenu(viewportPoint);
}

void MarkdownTextView::contextMenuEvent(QContextMenuEvent* event)
{
    closeFootnote();
    const std::unique_ptr<QMenu> menu = contextMenu(event->pos());
    // exec returns once the menu has closed, so the menu can be destroyed at the end of this
    // method.
    menu->exec(event->globalPos());
}


// Proofreading steps

void MarkdownTextView::checkSpelling()
{
    // Searches from the end of the selection, so repeated steps move on: with the issue {20, 5}
    // selected, the next search starts at 25.
    const auto issue = m_client->nextProofreadingIssue(selectedRange().max());
    const QString word
        = issue && !issue->grammar ? text().mid(issue->range.location, issue->range.length) : QString();
    if (issue) {
        setSelectedRange(issue->range);
        scrollRangeToVisible(issue->range);
        flash(issue->range);
    }
    // The word is empty for a grammar issue and when nothing was found. The client is still told,
    // so a word from an earlier step does not linger.
    m_client->showSpellingWord(word);
    m_client->proofreadingStepped();
}

void MarkdownTextView::showGuessPanel()
{
    // The step comes first, so the panel opens on the word just found.
    checkSpelling();
    m_client->showSpellingPanel();
}

void MarkdownTextView::flash(TextRange range)
{
    m_flashRange = range;
    // Starting a running timer restarts it, so a second flash gets its full time.
    m_flashTimer.start(kFlashDuration);
    viewport()->update();
}

void MarkdownTextView::wheelEvent(QWheelEvent* event)
{
    if (m_scrollLocked) {
        // Accepted though nothing scrolls, so that the event does not travel on to a parent that
        // might scroll instead.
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
    // A composition is turned into text before the focus goes, since later keys will no longer
    // reach this view to finish it.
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
    // The caret is shown at once after a move or a key, whatever phase the blinking was in.
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The system's flash time covers one showing and one hiding, so the timer runs at half of it:
    // 1000 ms toggles every 500 ms. A time of 0 means no blinking, and the caret stays on.
    if (m_caretBlinks && flash > 0 && hasFocus())
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
}

void MarkdownTextView::timerEvent(QTimerEvent* event)
{
    // Other timers are offered to the pointer helper for scrolling during a drag before the base
    // class gets them. A blink repaints only the caret's own area.
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update(caretRepaintRegion());
    } else if (!m_pointer->autoScroll(event->timerId())) {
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
    // The scroll bar holds whole numbers, so 120.6 becomes 121, and it keeps the value inside its
    // range. Reading scrollY back may therefore give a slightly different value.
    verticalScrollBar()->setValue(int(std::lround(y)));
}

qreal MarkdownTextView::pageHeight() const
{
    // Never less than 20, so paging still moves in a very low window: a viewport of 50 with a
    // padding of 40 would leave 10 and gives 20.
    return std::max<qreal>(viewport()->height() - m_canvas->theme.verticalPadding, 20);
}

QRectF MarkdownTextView::caretViewportRect() const
{
    // While composing, the caret stands inside the preedit, which the text's own positions do not
    // know, so the layout is asked for its cursor instead.
    QRectF caret = m_canvas->caretRect(m_active, 1);
    if (hasMarkedText())
        caret = m_canvas->layout().preeditCursorRect(m_preeditCursor).translated(textContainerOrigin());
    return viewportRect(caret);
}

// Covers where the caret belongs now and where the last frame drew it. Without the second part, a
// caret that moved would leave its old image behind.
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
    // The new inset can rewrap the text, so it is worked out under the scrolling helper's hold.
    // The client hears of it afterwards, and only if the column really moved.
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
        // A picture without a rectangle is passed on as nothing, while the others are given theirs
        // in viewport coordinates, since the live views are children of the viewport.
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
    // Set before the inset is worked out again and the caret centred, so both follow the new mode.
    // Turning the mode off leaves the caret where it stands.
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

void MarkdownTextView::setCompletionSource(CompletionSource* source)
{
    m_completions->setSource(source);
}

CompletionList& MarkdownTextView::completionList() const
{
    return m_completions->list();
}

std::optional<TextRange> MarkdownTextView::rangeForUserCompletion() const
{
    return m_completions->rangeForUserCompletion();
}

bool MarkdownTextView::isShowingCompletions() const
{
    return m_completions->isShowing();
}

void MarkdownTextView::showCompletions()
{
    m_completions->show();
}

void MarkdownTextView::refreshCompletions()
{
    m_completions->refresh();
}

void MarkdownTextView::closeCompletions()
{
    m_completions->close();
}

void MarkdownTextView::insertCompletion(const QString& word)
{
    // Raised for the length of the insertion, whose change comes back through present and must not
    // refresh the list.
    m_isCompleting = true;
    m_completions->insert(word);
    m_isCompleting = false;
}

// Painting

// Selected text keeps its own colours, links and all, so the selection is a light wash of the
// accent over the page (grey in a window in the background), as the system draws text selections:
// the accent itself would hide the links and dim the text.
QColor MarkdownTextView::selectionColor() const
{
    const MarkdownTheme& theme = m_canvas->theme;
    if (!isActiveWindow())
        return mixed(theme.backgroundColor, theme.textColor, 0.15);
    // A dark page needs more of the accent to stand out, hence 0.4 against 0.3. On a light channel
    // of 1.0 with an accent of 0.2, the result is 1.0 - 0.8 * 0.3 = 0.76.
    const bool dark = theme.backgroundColor.lightnessF() < 0.5;
    return mixed(theme.backgroundColor, palette().color(QPalette::Active, QPalette::Highlight), dark ? 0.4 : 0.3);
}

// Draws one frame: text, selection, marks and caret through the canvas for each damaged area, then
// the preedit cursor, the drop caret and the flash on top. It also records what this frame showed,
// which later steps use to decide how little they can repaint.
void MarkdownTextView::paintEvent(QPaintEvent* event)
{
    // A question about a far line (the caret's, an input method's) may have laid out lines above
    // the top since the last frame.
    m_scrolling->holdBeforePaint(*event);
    QPainter painter(viewport());
    // From here on the painter works in canvas coordinates: with a scroll of 300, a line at 320
    // lands at 20 in the viewport.
    painter.translate(0, -scrollY());
    TextCanvas::Overlay overlay;
    overlay.selection = selectedRange();
    overlay.selectionColor = selectionColor();
    overlay.spellingMarks = &m_engine->spellingMarks().ranges();
    if (m_findBar && m_findBar->isVisible()) {
        overlay.findMatches = &m_findBar->highlights();
        overlay.currentFindMatch = m_findBar->currentMatch();
    }
    // No caret goes to the canvas while text is selected or composed; a composition has its own
    // cursor, drawn further down.
    if (hasFocus() && m_caretShown && overlay.selection.isEmpty() && !hasMarkedText()) {
        overlay.caret = m_active;
        overlay.caretColor = m_canvas->theme.caretColor.isValid() ? m_canvas->theme.caretColor : QColor(Qt::black);
    }
    bool drewOverCaret = false;
    for (const QRect& area : PaintAreas::of(event->region())) {
        const QRectF clip = QRectF(area).translated(0, scrollY());
        // Clipped to itself: what crosses two areas (a code block's background) must not cover what
        // the other area drew.
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        m_canvas->paint(painter, clip, overlay);
        painter.restore();
        drewOverCaret = drewOverCaret || (m_drawnCaret && clip.contains(*m_drawnCaret));
    }
    m_paintedPrompt = m_canvas->isPromptVisible();
    m_painted = true;
    m_scrolling->painted();
    noteShownHeight();
    // Remembers where a caret is on the screen, so that caretRepaintRegion can clear it. Without a
    // caret in this frame the place is forgotten only if an area covered it whole; otherwise part
    // of the old image may still be showing.
    if (overlay.caret)
        m_drawnCaret = m_canvas->insertionPointRect(*overlay.caret, overlay.selection, overlay.caretWidth);
    else if (drewOverCaret)
        m_drawnCaret.reset();
    const QColor caretColor = m_canvas->theme.caretColor.isValid() ? m_canvas->theme.caretColor : QColor(Qt::black);
    if (hasMarkedText() && hasFocus() && m_caretShown)
        painter.fillRect(
            m_canvas->layout().preeditCursorRect(m_preeditCursor).translated(textContainerOrigin()), caretColor);
    if (m_dropCaret)
        painter.fillRect(m_canvas->caretRect({*m_dropCaret, false}, 1), caretColor);
    // Drawn last with a translucent colour, so the text under the flash stays readable.
    if (m_flashRange)
        for (const QRectF& rect : m_canvas->layout().selectionRects(*m_flashRange))
            painter.fillRect(rect.translated(textContainerOrigin()), QColor(255, 221, 0, 140));
    // The next key reads the map of hidden markup: brought up to date once this frame is on the
    // screen, it is out of that key's way.
    if (std::exchange(m_changeUnpainted, false))
        QTimer::singleShot(0, this, [this] { m_engine->catchUpMap(); });
}

void MarkdownTextView::pasteAsPlainText()
{
    pastePlainText();
}

} // namespace bw
