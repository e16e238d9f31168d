/*
 * Turns key presses into caret moves, text changes and commands for the view. A key passes through
 * the completion list, then the moves, then the edits, and the first to take it ends the path.
 * Commands such as a new line go to the view's client first, and the plain action follows only if
 * the client declines. Word moves and word deletions share wordEnd(), which steps over hidden
 * markup; deletions end in deleteTo(), where a selection takes precedence over the computed
 * position.
 */
#include "editor/view/TextViewKeys.h"

#include "editor/completion/CompletionList.h"
#include "editor/input/KeyText.h"
#include "editor/view/HiddenMarkdownSource.h"
#include "editor/view/MarkdownTextView.h"
#include "editor/view/TextViewCompletions.h"
#include "engine/HiddenMarkdown.h"
#include "layout/TextLayout.h"
#include "layout/TextNavigation.h"
#include "text/ComposedCharacters.h"
#include "text/LineRule.h"

#include <QKeyEvent>

#include <algorithm>
#include <functional>

namespace bw {

namespace {

// The modifiers are compared as a whole, so a further one, such as Alt, makes it a different key.
bool isPlainPasteKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_V && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
}

// The keys the open completion list answers before any shortcut.
bool isCompletionListKey(const QKeyEvent* event)
{
    static constexpr int keys[]{Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return,
        Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Escape};
    // Shift and the keypad flag are not excluded, so the keypad's Enter or Shift with an arrow
    // still counts as a list key.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    return plain && std::find(std::begin(keys), std::end(keys), event->key()) != std::end(keys);
}

} // namespace

TextViewKeys::TextViewKeys(MarkdownTextView& view, TextViewCompletions& completions)
    : m_view(view)
    , m_completions(completions)
{
}

bool TextViewKeys::handleKey(QKeyEvent* event)
{
    // What the list takes goes no further, so the same key cannot also move the caret or change
    // the text.
    if (m_completions.list().handleKey(event))
        return true;
    if (handleMoveKey(event)) {
        // The range being completed follows the caret.
        if (m_completions.isShowing())
            m_completions.refresh();
        return true;
    }
    return handleEditKey(event);
}

// Changes nothing and only answers whether the view claims the key. The completion keys count only
// while the list is showing, so a closed list claims none of them.
bool TextViewKeys::overridesShortcut(const QKeyEvent* key) const
{
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll)
        || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)
        || isPlainPasteKey(key) || KeyText::types(*key) || (m_completions.isShowing() && isCompletionListKey(key));
}

// Looks the key up in a table of moves, each with a plain and an extending form, and runs the
// target of the first row that matches. False means that the key moves nothing and handleEditKey()
// may have it.
bool TextViewKeys::handleMoveKey(QKeyEvent* event)
{
    TextCanvas& canvas = m_view.canvas();
    const TextLayout& layout = canvas.layout();
    const QString& string = m_view.text();
    const TextRange selection = m_view.selectedRange();
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey extend;
        std::function<TextCaret()> target;
        bool vertical = false;
    };
    const qsizetype active = m_view.activePosition();
    // The x that vertical moves aim at: the one kept from the vertical move before, else the
    // caret's own. Passing through a short line therefore does not lose the column.
    const auto goal = [&] { return m_view.goalX().value_or(TextNavigation::caretX(layout, m_view.caret())); };
    const auto pageTarget = [&](qreal direction) {
        // Lines a page away may still stand at estimated heights: laid out first, so that the
        // caret lands a real page away.
        const QRectF caret = TextNavigation::caretRect(layout, m_view.caret());
        const qreal y = caret.center().y() + direction * m_view.pageHeight();
        canvas.layOutDrawnLines(QRectF(0, std::min(caret.top(), y), 1, std::abs(y - caret.top()))
                .translated(0, m_view.textContainerOrigin().y()));
        // The caret's place is asked for again, because laying out the lines may have changed
        // heights above it and made the earlier rectangle stale.
        return TextNavigation::caretAt(layout,
            QPointF(goal(),
                TextNavigation::caretRect(layout, m_view.caret()).center().y() + direction * m_view.pageHeight()));
    };
    // The targets capture this method's locals by reference, so they must not outlive the call.
    // Only the matching row's target runs, which spares the other keys the layout work of a page
    // move.
    const std::vector<Move> moves{
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar,
            [&] {
                return TextCaret{ComposedCharacters::nextBoundary(string, active), false};
            }},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
            [&] {
                return TextCaret{ComposedCharacters::previousBoundary(string, active), false};
            }},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord,
            [&] {
                return TextCaret{wordMoveTarget(active, true), false};
            }},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
            [&] {
                return TextCaret{wordMoveTarget(active, false), false};
            }},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine,
            [&] { return TextNavigation::lineBelow(layout, m_view.caret(), goal()); }, true},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
            [&] { return TextNavigation::lineAbove(layout, m_view.caret(), goal()); }, true},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, [&] { return pageTarget(1); }, true},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, [&] { return pageTarget(-1); }, true},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine,
            [&] { return TextNavigation::lineStart(layout, m_view.caret()); }},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine,
            [&] { return TextNavigation::lineEnd(layout, m_view.caret()); }},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock,
            [&] {
                return TextCaret{LineRule::paragraphBounds(string, {active, 0}).start, false};
            }},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock,
            [&] {
                return TextCaret{LineRule::paragraphBounds(string, {active, 0}).contentsEnd, false};
            }},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
            [&] {
                return TextCaret{0, false};
            }},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
            [&] {
                return TextCaret{string.size(), false};
            }},
    };
    for (const Move& move : moves) {
        const bool plain = event->matches(move.move);
        const bool extend = !plain && event->matches(move.extend);
        if (!plain && !extend)
            continue;
        // Read before the caret moves and stored after it. A vertical move hands its x on to the
        // next one; any other move stores none, so that the next vertical move starts from the
        // caret's new x.
        const std::optional<qreal> goalX = move.vertical ? std::optional<qreal>(goal()) : std::nullopt;
        // These flags describe the move only while it runs and are cleared right after it.
        // Shift+Right sets both character flags, Shift+Down only m_extendingByKey, and a plain
        // Down none.
        m_movingByCharacter
            = move.move == QKeySequence::MoveToNextChar || move.move == QKeySequence::MoveToPreviousChar;
        m_extendingByCharacter = extend && m_movingByCharacter;
        m_extendingByKey = extend && !m_movingByCharacter;
        if (plain && !selection.isEmpty() && m_movingByCharacter) {
            // An arrow collapses a selection to its edge instead of moving past it.
            const qsizetype edge = move.move == QKeySequence::MoveToNextChar ? selection.max() : selection.location;
            // With {3, 4} selected, Right puts the caret at 7 and Left at 3, whichever end was
            // active.
            m_view.moveTo({edge, false}, false);
        } else if (move.move == QKeySequence::MoveToNextPage || move.move == QKeySequence::MoveToPreviousPage) {
            // The view turns the page with the caret, which keeps its place on the screen.
            const qreal onScreen = m_view.caretViewportRect().top();
            m_view.moveTo(move.target(), extend);
            // Scrolls by the caret's new place less its old height on the screen: a caret now at
            // 900 that stood 120 below the viewport's top asks for a scroll of 780.
            m_view.setScrollY(canvas.caretRect(m_view.caret(), 1).top() - onScreen);
        } else {
            m_view.moveTo(move.target(), extend);
        }
        m_extendingByCharacter = false;
        m_movingByCharacter = false;
        m_extendingByKey = false;
        m_view.setGoalX(goalX);
        return true;
    }
    // Paragraph moves where the desktop binds none.
    if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const bool down = event->key() == Qt::Key_Down;
        const LineRule::Bounds bounds = LineRule::paragraphBounds(string, {active, 0});
        qsizetype target = down ? bounds.contentsEnd : bounds.start;
        // A caret already at the paragraph's edge would stay put, so the neighbouring paragraph is
        // taken. In "ab\ncd", Ctrl+Down goes from 1 to 2, then to 5; Ctrl+Up goes from 5 to 3,
        // then to 0. At either end of the text there is no neighbour and the target stays.
        if (down && target == active && bounds.end < string.size())
            target = LineRule::paragraphBounds(string, {bounds.end, 0}).contentsEnd;
        if (!down && target == active && active > 0)
            target = LineRule::paragraphBounds(string, {active - 1, 0}).start;
        m_view.moveTo({target, false}, event->modifiers() & Qt::ShiftModifier);
        return true;
    }
    return false;
}

// The desktop's own key sequences are tested before the bare keys, so a word deletion bound to
// Backspace with a modifier is not taken for a plain Backspace. False leaves the key unhandled.
bool TextViewKeys::handleEditKey(QKeyEvent* event)
{
    const QString& string = m_view.text();
    const qsizetype active = m_view.activePosition();
    if (event->matches(QKeySequence::SelectAll))
        m_view.selectAll();
    else if (event->matches(QKeySequence::Undo))
        m_view.undo();
    else if (event->matches(QKeySequence::Redo))
        m_view.redo();
    else if (event->matches(QKeySequence::Cut))
        m_view.cut();
    else if (event->matches(QKeySequence::Copy))
        m_view.copy();
    else if (event->matches(QKeySequence::Paste))
        m_view.paste();
    else if (isPlainPasteKey(event))
        m_view.pastePlainText();
    else if (event->matches(QKeySequence::DeleteStartOfWord))
        deleteTo(wordEnd(active, false));
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        deleteTo(wordEnd(active, true));
    else if (event->matches(QKeySequence::Delete))
        deleteTo(ComposedCharacters::nextBoundary(string, active));
    else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
        if (!runCommand(EditCommand::deleteBackward))
            deleteBackward();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Kept only while the command runs, so that the modifiers held with Return can be told
        // during it and do not linger for a later command.
        m_commandModifiers = event->modifiers();
        // typeText() sends writingStarted itself, so it is sent here only when the client took the
        // command; either way a Return sends it once from this class.
        if (!runCommand(EditCommand::insertNewline))
            typeText(QStringLiteral("\n"));
        else
            emit m_view.writingStarted();
        m_commandModifiers = Qt::NoModifier;
    } else if (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ControlModifier)) {
        if (!runCommand(EditCommand::insertTab))
            typeText(QStringLiteral("\t"));
    } else if (event->key() == Qt::Key_Backtab && !(event->modifiers() & Qt::ControlModifier)) {
        // The answer is not needed: there is no plain action to fall back on, and the key counts
        // as handled either way.
        runCommand(EditCommand::insertBacktab);
    } else if (KeyText::types(*event)) {
        typeText(event->text());
    } else {
        return false;
    }
    return true;
}

// Replaces the selection, or inserts at the caret when it is empty, and puts the caret behind the
// typed text. The signal goes out before the change is applied.
void TextViewKeys::typeText(const QString& typed)
{
    const TextRange range = m_view.selectedRange();
    // Also when the client made the keystroke its own way.
    emit m_view.writingStarted();
    m_view.applyChange({{range, typed}}, EditKind::typing, {range.location + typed.size(), 0});
}

// The word boundary a word move or deletion reaches. Hidden markup is no word of its own: a step
// that would cross only markers (and the spaces beside them) goes on to the word they mark, whose
// markers a deletion then takes along.
qsizetype TextViewKeys::wordEnd(qsizetype from, bool forward) const
{
    const QString& string = m_view.text();
    const auto step = [&](qsizetype position) {
        return forward ? TextNavigation::nextWord(string, position) : TextNavigation::previousWord(string, position);
    };
    const HiddenMarkdown* hidden = hiddenMarkdown();
    qsizetype to = step(from);
    while (hidden) {
        // Covers everything crossed since the start, not just the last step. If a step from 10 to
        // 12 crosses markers alone, taken is {10, 2} and the walk goes on, say to 17; {10, 7} then
        // holds a word and the loop ends. It also ends where a further step no longer moves, at
        // the text's edge.
        const TextRange taken{std::min(from, to), std::abs(to - from)};
        const qsizetype further = step(to);
        if (taken.isEmpty() || further == to || !hidden->isMarkupBetweenWords(taken))
            break;
        to = further;
    }
    return to;
}

// Where Ctrl+Left or Ctrl+Right puts the caret: a word's start, as in the text shown. Forward,
// hidden markers standing where a word starts (a span's closing ones) are no word there.
qsizetype TextViewKeys::wordMoveTarget(qsizetype from, bool forward) const
{
    // Backward, the end found by wordEnd() is the answer; only a forward move is carried further
    // below.
    qsizetype to = wordEnd(from, forward);
    const HiddenMarkdown* hidden = hiddenMarkdown();
    while (forward && hidden) {
        const qsizetype next = TextNavigation::nextWord(m_view.text(), to);
        // Tests only the stretch ahead, unlike wordEnd(): with to at 9 and next at 12, {9, 3} must
        // be markup alone for the caret to go on to 12. The comparison with to stops the loop at
        // the text's end.
        if (next == to || !hidden->isMarkupBetweenWords({to, next - to}))
            break;
        to = next;
    }
    return to;
}

const HiddenMarkdown* TextViewKeys::hiddenMarkdown() const
{
    // A client that is no HiddenMarkdownSource gives null, and the word steps then follow the
    // plain text, markers included.
    const auto* source = dynamic_cast<const HiddenMarkdownSource*>(m_view.client());
    return source ? source->hiddenMarkdown() : nullptr;
}

// Deletes the selection if there is one, whatever the position; otherwise what lies between caret
// and position, in either direction. With the caret at 8, position 5 gives {5, 3} and position 12
// gives {8, 4}. At the text's edge the position equals the caret, and no change is applied.
void TextViewKeys::deleteTo(qsizetype position)
{
    const qsizetype active = m_view.activePosition();
    TextRange range = m_view.selectedRange();
    if (range.isEmpty())
        range = {std::min(position, active), std::abs(position - active)};
    if (range.isEmpty())
        return;
    m_view.applyChange({{range, QString()}}, EditKind::deletion, {range.location, 0});
}

// Steps back by a composed character rather than by a code unit, so a letter and its combining
// accent go together.
void TextViewKeys::deleteBackward()
{
    deleteTo(ComposedCharacters::previousBoundary(m_view.text(), m_view.activePosition()));
}

bool TextViewKeys::runCommand(EditCommand command)
{
    return m_view.client()->doCommand(command);
}

} // namespace bw
