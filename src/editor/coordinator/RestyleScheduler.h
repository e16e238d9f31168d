#pragma once

#include "text/TextRange.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace bw {

class DocumentEngine;
class EditPresenter;
class MarkdownStyler;
class MarkdownTextView;

// When the editor restyles besides the edits: a restyle asked for (from scratch when full), the
// rest of a full pass in slices while the editor is idle, a column width once a live resize
// settles, and pictures once they arrive. Nothing is styled while an input method composes, nor
// in idle slices while a view on screen waits for its first paint; a slice due meanwhile looks
// again later. Each styling goes to the presenter.
class RestyleScheduler final : public QObject {
    Q_OBJECT

public:
    RestyleScheduler(DocumentEngine& engine, EditPresenter& presenter, QObject* parent = nullptr);

    // The view whose width, visible text and composition the scheduler follows.
    void attach(MarkdownTextView* view) { m_view = view; }

    // Restyles (from scratch when full) and shows the result. A full pass styles what the view
    // shows, and the rest in slices while the editor is idle.
    void restyle(bool full);
    // Styles more of a full pass for about the time given (at least one step), what the view
    // shows first.
    void styleSlice(double milliseconds);
    // The next idle slice of a full pass, unless one is due already.
    void continuePass();
    // The wait between two idle slices of a full pass: none by default, the next turn of the event
    // loop. A test that styles the slices itself makes it long.
    void setSliceInterval(int milliseconds);
    // The column's width moved: acted on once it settles, or at once for the view's first width,
    // which the opening pass should have had.
    void columnWidthDidChange();
    // A live resize is acted on once its width settles; true while the scheduler waits for that.
    bool isSettlingWidth() const { return m_widthSettled.isActive(); }
    // Acts on the width now, as when the resize settles.
    void settleWidth();

signals:
    // A restyle's styling was shown (not each idle slice of a full pass).
    void restyled();

private:
    MarkdownStyler& styler() const;
    // Tells the engine which characters the view shows.
    void followVisibleRange();
    // The characters the view draws; none while it is hidden.
    std::optional<TextRange> rangeInSight() const;
    bool dependsOnWidth() const;
    void restyleForWidth();
    // The idle slice the timer runs, unless the view's first paint is still to come.
    void idleSlice();
    bool waitsForFirstPaint();

    DocumentEngine& m_engine;
    EditPresenter& m_presenter;
    QPointer<MarkdownTextView> m_view;
    // A live resize reports every step; the width is acted on once it settles.
    QTimer m_widthSettled;
    // Pictures that arrive together make one restyle.
    QTimer m_imagesArrived;
    // The rest of a full pass, a slice at each idle turn of the event loop.
    QTimer m_slices;
    int m_sliceInterval = 0;
    // How long idle slices still wait for the view's first paint, from the first slice held.
    std::optional<QDeadlineTimer> m_firstPaintWait;
};

} // namespace bw
