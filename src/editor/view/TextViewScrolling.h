#pragma once

#include "text/TextRange.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QPaintEvent;

namespace bw {

class MarkdownTextView;

// The text view's scrolling: the text at the top held in place while paragraphs above it find
// their real heights (laid out in idle slices, or read by painting or by a question about a far
// line), the typewriter's centred caret, and bringing a range into view. Its own moves of the
// scroll bar scroll the viewport here and are not reported back to the view as a scroll.
class TextViewScrolling final : public QObject {
public:
    // The character at the top of the viewport and how far its line's top stands from the
    // viewport's top (negative when the line is cut).
    struct Anchor {
        qsizetype character = 0;
        qreal offset = 0;
    };

    explicit TextViewScrolling(MarkdownTextView& view);

    Anchor anchor() const;
    // The view scrolled (the writer, or a move of the view's own): the text at the new top is held.
    void scrolled();
    // The characters moved: the next frame takes its anchor afresh, and the idle layout waits for
    // a pause in typing so that its slices do not hold up the next key.
    void textChanged();
    void setTypingPause(std::chrono::milliseconds pause) { m_typingPause = pause; }
    // A new measure or mode changes the room above and the paragraphs' heights: the text at the
    // top stays where it stands.
    void holdWhile(const std::function<void()>& change);
    // Before a paint: a question about a far line laid out lines above the top since the last
    // frame, and the text goes back to where it was before it is seen.
    void holdBeforePaint(const QPaintEvent& event);
    // After a paint: the anchor of this frame, and the idle layout of what still stands at
    // estimated heights.
    void painted();

    void scrollToTopOfText();
    void centerCaretForTypewriter();
    void scrollRangeToVisible(TextRange range);
    void updateScrollBars();

    // Called after each idle layout slice: paragraphs above a live view may have found their heights.
    std::function<void()> laidOutSlice;

private:
    // Lays out more paragraphs that stand at estimated heights, keeping the visible text in place.
    void layOutSlice();
    // Holds the anchor in place while laying out what painting the viewport reads, above the top
    // too: painting itself then never moves the text.
    void holdText(const Anchor& anchor);
    // The anchor's line stands where it was held.
    bool stands(const Anchor& anchor) const;
    void restore(const Anchor& anchor);
    void scrollTo(qreal y);

    MarkdownTextView& m_view;
    // Where the text at the top stood in the last frame.
    std::optional<Anchor> m_heldAnchor;
    // Runs in idle time while paragraphs stand at estimated heights.
    QTimer m_layoutTimer;
    std::chrono::milliseconds m_typingPause{300};
};

} // namespace bw
