#pragma once

#include "canvas/TextCanvas.h"
#include "editor/find/FindAction.h"
#include "editor/popups/FootnoteHits.h"
#include "editor/view/EditedLines.h"
#include "editor/view/PresentedView.h"
#include "editor/view/TextViewClient.h"
#include "text/TextCaret.h"
#include "text/TextRange.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QList>
#include <QTimer>
#include <QRegion>
#include <QTextLayout>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QMimeData;

namespace bw {

class BubbleWindow;
class CompletionList;
class FindBar;
class CompletionSource;
class DocumentEngine;
class MediaViews;
class TextViewClipboard;
class TextViewCompletions;
class TextViewDrops;
class TextViewKeys;
class TextViewPointer;
class TextViewScrolling;

// The editor's text view: the caret, the selection, input methods and undo over one document
// engine's text, drawn through a TextCanvas. Keys, the clipboard, drags and drops, the pointer
// with its bubbles and menu, completion and scrolling each have a helper that the view's events
// reach. It is also the scroll view, which the writer can lock against the wheel. Every change of
// the characters goes through applyChange(), which hands the whole change to the client; the
// client makes it and presents the result in one call. What the view cannot decide on its own it
// reports to its one TextViewClient.
class MarkdownTextView : public QAbstractScrollArea, public PresentedView {
    Q_OBJECT

public:
    // On the caller's engine, which outlives the view.
    explicit MarkdownTextView(DocumentEngine& engine, QWidget* parent = nullptr);
    ~MarkdownTextView() override;

    DocumentEngine& engine() const { return *m_engine; }
    TextCanvas& canvas() { return *m_canvas; }
    const TextCanvas& canvas() const { return *m_canvas; }
    const QString& text() const;

    // The client outlives the view or detaches itself with setClient(nullptr); without one the view
    // takes the defaults.
    void setClient(TextViewClient* client);
    TextViewClient* client() const { return m_client; }

    // The one change path: hands the whole change to the client, which decides, makes and presents
    // it; without a client the view makes it as proposed. False when refused.
    bool applyChange(const std::vector<TextReplacement>& replacements, EditKind kind, TextRange selectionAfter);
    // The whole text, as a load or revert gives it: no rules, no undo, no composition left.
    void replaceAllText(const QString& text);
    // PresentedView: shows one step of the editor, asking the client nothing.
    void present(const Presentation& presentation) override;
    bool isComposing() const override { return hasMarkedText(); }

    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);
    qsizetype anchorPosition() const { return m_anchor; }
    qsizetype activePosition() const { return m_active.position; }
    TextCaret caret() const { return m_active; }

    bool hasMarkedText() const { return !m_preedit.isEmpty(); }
    // Whether the text has been painted on screen since the view was made.
    bool hasPainted() const { return m_painted; }
    QString markedText() const { return m_preedit; }
    // Asks the input method to commit its composition; one that sends nothing has it dropped.
    void commitComposition();

    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    // For the shell's Edit menu; enabled as the stack allows.
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }

    // Scroll lock: the wheel does nothing and the vertical scroll bar hides; keys still scroll.
    bool isScrollLocked() const { return m_scrollLocked; }
    void setScrollLocked(bool locked);

    // Writing sprint.
    void setPasteBlocked(bool blocked);
    bool locksEarlierParagraphs() const { return m_locksEarlierParagraphs; }
    void setLocksEarlierParagraphs(bool locks);
    std::optional<qsizetype> editingFloor() const { return m_editingFloor; }
    void resetEditingFloor();
    void advanceEditingFloor();

    bool isExtendingByCharacter() const;
    bool isMovingByCharacter() const;
    bool isExtendingByKey() const;
    bool isTypewriterScrolling() const { return m_canvas->isTypewriterScrolling; }
    void setTypewriterScrolling(bool on);
    // A view that is not editable refuses every change but a whole new text.
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // The find bar at the top of the view, made when first used.
    FindBar& findBar();
    // An action of the Find menu, the toolbar or the find bar itself.
    void performFindAction(FindAction action);

    // Room the client draws over at the top of the text.
    qreal topContentInset() const { return m_client->topContentInset(); }

    // Ends a layout pass: moves the live media views to their placements, then tells the client.
    void didLayOut();
    // The players, PDF views and animated pictures laid over the text while the canvas shows live
    // views (not in print and preview views).
    const MediaViews& mediaViews() const { return *m_mediaViews; }

    // Geometry and scrolling.
    void updateMeasureInset();
    qreal columnWidth() const { return m_canvas->columnWidth(); }
    QPointF textContainerOrigin() const { return m_canvas->textContainerOrigin(); }
    qreal topRoom() const { return m_canvas->topRoom(); }
    void scrollToTopOfText();
    void centerCaretForTypewriter();
    void scrollRangeToVisible(TextRange range);
    // The text held in place while it is laid out, and the rest of the view's scrolling.
    TextViewScrolling& scrolling() const { return *m_scrolling; }
    // The vertical scroll value: the top of the visible part in canvas coordinates.
    qreal scrollY() const;
    void setScrollY(qreal y);
    // The canvas point under a viewport point, and back.
    QPointF canvasPoint(QPointF viewportPoint) const;
    QRectF viewportRect(const QRectF& canvasRect) const;
    // The characters the viewport draws, those whose containers or pictures reach into it included.
    TextRange drawnCharacters() const;
    // The caret's rectangle in the viewport.
    QRectF caretViewportRect() const;

    // What a blink or a move of the caret repaints: the caret as it will be drawn and the one drawn
    // last (a tall one beside a picture included), each grown by 2 pt.
    QRegion caretRepaintRegion() const;

    // Keeps the caret shown instead of blinking (deterministic grabs).
    void setCaretBlinks(bool blinks);

    // The clipboard entry points; what they carry is kept plain here.
    void cut();
    void copy();
    void paste();
    void selectAll();
    // Moves the range's text to the position (in the text before the move): one change.
    bool dragMove(TextRange range, qsizetype position);
    // Paste as plain text (and as rich text): the clipboard's plain text only.
    void pastePlainText();
    void deleteSelection();
    // The clipboard's content for the selection: the raw Markdown and the media it links.
    std::unique_ptr<QMimeData> selectionMimeData() const;
    // Media from the clipboard or a drop, at the location or the selection; true when handled,
    // also when a file was refused with an alert.
    bool insertImage(const QMimeData& data, std::optional<qsizetype> location);
    // Whether the shell's copy-as actions and the paste items apply now.
    bool hasSelectedText() const { return !selectedRange().isEmpty(); }
    bool canPaste() const;

    // Pointer hit tests, in viewport coordinates.
    // The character whose glyph holds the point.
    std::optional<qsizetype> characterIndex(QPointF viewportPoint) const;
    bool isOverCheckbox(QPointF viewportPoint) const;
    // The viewport below the band the shell draws over the text.
    QRectF textCursorArea() const;
    // The callout whose fold arrow is under the point.
    std::optional<CalloutBox> calloutArrow(QPointF viewportPoint) const;

    // Bubbles.
    struct CommentHit {
        // The characters carrying the comment attribute.
        TextRange words;
        // The commented words on the pointer's line, viewport coordinates.
        QRectF rect;
    };
    std::optional<FootnoteHits::Hit> footnoteHit(QPointF viewportPoint) const;
    std::optional<CommentHit> commentHit(QPointF viewportPoint) const;
    void showFootnote(const FootnoteHits::Hit& hit);
    void showComments(const CommentHit& hit);
    void closeFootnote();
    // The bubble on screen, if any.
    BubbleWindow* bubble() const;
    // How long the pointer rests before a bubble opens.
    static constexpr int bubbleDelay = 250;
    // Another rest; a bubble about to open waits the new one from now.
    void setBubbleDelay(int milliseconds);

    // The context menu for a press at the point; the client's items are added.
    std::unique_ptr<QMenu> contextMenu(QPointF viewportPoint);

    // Completion. The list under the caret shows what the source answers for the range being
    // completed; without a source it never opens.
    void setCompletionSource(CompletionSource* source);
    // At an empty selection: the screenplay offer's range in a screenplay, else the unfinished
    // wiki-link name, else the word before the caret.
    std::optional<TextRange> rangeForUserCompletion() const;
    // Opens the list, unless it is open or the text is still the one it was last closed at.
    void showCompletions();
    // While a chosen word is being made.
    bool isCompleting() const { return m_isCompleting; }
    bool isShowingCompletions() const;
    CompletionList& completionList() const;

    // The modifiers of the key that runs the client's command (Shift+Return inserts a line break).
    Qt::KeyboardModifiers commandModifiers() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    // The Edit menu's actions, found by name on the focused widget. Check Document Now selects the
    // next issue after the selection, reveals it and shows it in the spelling panel.
    void checkSpelling();
    void showGuessPanel();
    void pasteAsPlainText();

signals:
    // A change or an undo was refused.
    void beeped();
    void writingStarted();
    void selectionChanged();
    void textChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The helpers select, hit-test, beep and place the drop caret through the private functions below.
    friend class TextViewClipboard;
    friend class TextViewDrops;
    friend class TextViewKeys;
    friend class TextViewPointer;

    void setUp();
    void placeFindBar();
    // The keyboard is in the find bar, which lies inside the view.
    bool keysGoToFindBar() const;
    // A change with no client to make it: made as proposed.
    void makeOwnChange(const ProposedChange& change, EditKind kind);
    void showTextChange(const Presentation& presentation);
    // Takes a selection placed by the editing rules as it is.
    void placeSelection(TextRange selection);
    // Marks what a step changed for repainting: the lines of the redrawn stretches (down to the
    // viewport's bottom when heights changed), the old and new selection and caret.
    void repaintStep(const Presentation& presentation, TextRange oldSelection);
    // Full-width bands over the lines from the first to the last character of range, in viewport
    // coordinates.
    QRect lineBand(TextRange range) const;
    QRect bandBetween(qreal top, qreal bottom) const;
    // The stretches' lines, or the lines a change was seen to have changed when they are given.
    QRegion redrawnRegion(const std::vector<TextRange>& stretches, bool placementsChanged = false,
        std::optional<EditedLines::Span> changedLines = std::nullopt);
    QRegion selectionRepaintRegion(TextRange oldSelection) const;
    QColor selectionColor() const;
    // Lays out the lines in sight and answers whether the text's height differs from the one last
    // shown: then lines below a change moved.
    bool heightChangedSinceShown();
    void noteShownHeight();
    // The writer's selection: mapped by the client and held above the editing floor.
    void select(qsizetype anchor, TextCaret active, bool scroll = true);
    void moveTo(TextCaret caret, bool extend);
    // The x a vertical caret move keeps to across shorter lines.
    std::optional<qreal> goalX() const { return m_goalX; }
    void setGoalX(std::optional<qreal> x) { m_goalX = x; }
    void replayStep(bool backwards);
    void showPreedit();
    void updateActions();
    void restartBlink();
    qreal pageHeight() const;
    qsizetype pointToPosition(QPointF viewportPoint) const;
    // Where a click at the point puts the caret: past a line's hidden mark, out of hidden markup.
    // Text dropped or middle-clicked there goes in where typing would, inside the line's element.
    qsizetype clickedPosition(QPointF viewportPoint);
    TextCaret caretAtViewport(QPointF viewportPoint) const;
    // The word a double-click on the point selects.
    TextRange wordAtViewport(QPointF viewportPoint) const;
    qsizetype caretParagraphStart() const;
    void beep();
    void updateLiveViews();
    void publishPrimarySelection() const;
    void setDropCaret(std::optional<qsizetype> position);
    void flash(TextRange range);
    void refreshCompletions();
    void closeCompletions();
    void insertCompletion(const QString& word);

    // First, so that they outlive the rest of the view's state while it is torn down.
    std::unique_ptr<TextViewCompletions> m_completions;
    std::unique_ptr<TextViewClipboard> m_clipboard;
    std::unique_ptr<TextViewDrops> m_drops;
    std::unique_ptr<TextViewKeys> m_keys;
    std::unique_ptr<TextViewPointer> m_pointer;

    DocumentEngine* m_engine = nullptr;
    std::unique_ptr<TextCanvas> m_canvas;
    std::unique_ptr<MediaViews> m_mediaViews;
    TextViewClient* m_client;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;

    qsizetype m_anchor = 0;
    TextCaret m_active;
    std::optional<qreal> m_goalX;
    bool m_locksEarlierParagraphs = false;
    std::optional<qsizetype> m_editingFloor;
    bool m_scrollLocked = false;
    bool m_editable = true;
    FindBar* m_findBar = nullptr;

    QString m_preedit;
    int m_preeditCursor = 0;
    QList<QTextLayout::FormatRange> m_preeditFormats;

    QBasicTimer m_blinkTimer;
    bool m_caretBlinks = true;
    // Owned as the view's child.
    TextViewScrolling* m_scrolling = nullptr;
    bool m_caretShown = true;
    // The wide caret as last painted, in canvas coordinates.
    std::optional<QRectF> m_drawnCaret;
    // The text's height as last shown: lines below a change moved when it differs.
    std::optional<qreal> m_shownHeight;
    // The lines around a single replacement about to be made, taken for its repaint.
    std::optional<EditedLines> m_editedLines;
    bool m_paintedPrompt = false;
    bool m_painted = false;
    // A change of the text was shown and has not been painted yet.
    bool m_changeUnpainted = false;

    // Where a drag over the view would drop.
    std::optional<qsizetype> m_dropCaret;
    std::optional<TextRange> m_flashRange;
    QTimer m_flashTimer;
    // While a chosen completion is being made: the change leaves the list alone.
    bool m_isCompleting = false;
};

} // namespace bw
