#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QWidget;

namespace bw {

// Keeps the document's scrolling when the pointer is over a live view: a wheel event over one is
// handed to the text view's scroll area, unless the view is the PDF view the writer last clicked
// into, which then scrolls its own pages. A press on another live view, or on the text, hands
// scrolling back to the document. Filters sit on the watched views and the text view's viewport
// only, and go with them.
class ScrollPassThrough final : public QObject {
    Q_OBJECT

public:
    // host is the text view's viewport, the parent of the live views.
    explicit ScrollPassThrough(QWidget* host);

    // A new live view and everything inside it.
    void watch(QWidget* view, bool scrollsItself);

    // The PDF view under the last press, while there is one; one for the whole process, as the
    // pointer is.
    static QWidget* activePdf();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The watched live view that holds the widget.
    QWidget* liveViewOf(QObject* object) const;
    void forwardWheel(QWidget* from, QEvent* event);

    QPointer<QWidget> m_host;
    QHash<QWidget*, bool> m_scrollsItself;
};

} // namespace bw
