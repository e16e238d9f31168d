#pragma once

#include "editor/popups/FootnoteHits.h"
#include "editor/view/MarkdownTextView.h"
#include "text/TextRange.h"

#include <QBasicTimer>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QMouseEvent;

namespace bw {

class AttributedText;
class BubbleWindow;
class TextViewClipboard;
class TextViewCompletions;
class TextViewDrops;

// The pointer over the text view: selecting by clicks and drags, the presses on checkboxes, fold
// arrows, footnote marks and links, the pointer's shape, the footnote and comment bubbles that
// open where it rests, and the context menu.
class TextViewPointer {
public:
    TextViewPointer(MarkdownTextView& view, TextViewClipboard& clipboard, TextViewDrops& drops,
        TextViewCompletions& completions);
    ~TextViewPointer();

    // Each false when the scroll area takes the event.
    bool press(QMouseEvent* event);
    bool doubleClick(QMouseEvent* event);
    bool move(QMouseEvent* event);
    void release(QMouseEvent* event);
    // A selection dragged past the viewport's edge scrolls on the timer; false for another timer.
    bool autoScroll(int timerId);

    std::optional<FootnoteHits::Hit> footnoteHit(QPointF viewportPoint) const;
    std::optional<MarkdownTextView::CommentHit> commentHit(QPointF viewportPoint) const;
    void showFootnote(const FootnoteHits::Hit& hit);
    void showComments(const MarkdownTextView::CommentHit& hit);
    void closeFootnote();
    BubbleWindow* bubble() const;
    void setBubbleDelay(int milliseconds) { m_bubbleTimer.setInterval(milliseconds); }

    std::unique_ptr<QMenu> contextMenu(QPointF viewportPoint);

private:
    enum class Granularity { character, word, paragraph };

    bool handleSpecialPress(QMouseEvent* event);
    void extendByMouse(QPointF viewportPoint);
    void pointerMoved(QPointF viewportPoint);
    // The arrow over the band above the text, the outline button and checkboxes.
    bool claimsArrow(QPointF viewportPoint) const;
    std::optional<QString> linkAt(qsizetype index) const;
    std::vector<TextRange> currentCodeRanges() const;
    void scheduleBubble(TextRange range, std::function<void()> open);
    void presentBubble(const AttributedText& text, const QRectF& anchor);

    MarkdownTextView& m_view;
    TextViewClipboard& m_clipboard;
    TextViewDrops& m_drops;
    TextViewCompletions& m_completions;

    Granularity m_granularity = Granularity::character;
    TextRange m_dragOrigin;
    bool m_selectingByMouse = false;
    QBasicTimer m_autoScrollTimer;
    QPointF m_lastMousePoint;
    qint64 m_lastClickTime = 0;
    QPointF m_lastClickPoint;
    int m_clickCount = 0;

    // A press on a link, acted on at its release.
    struct PressedLink {
        QString link;
        qsizetype index = 0;
        QPointF point;
    };
    std::optional<PressedLink> m_pressedLink;
    // A press inside the selection may start a drag; released without one, it places the caret.
    std::optional<QPointF> m_dragStart;

    QPointer<BubbleWindow> m_bubble;
    // The range whose bubble is showing or about to show.
    std::optional<TextRange> m_bubbleShown;
    QTimer m_bubbleTimer;
    std::function<void()> m_openBubble;
};

} // namespace bw
