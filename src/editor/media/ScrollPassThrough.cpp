/*
 * Event filters on the live views and on their host decide where a wheel event goes. A press
 * stores the view under it in lastPressedPdf(), or clears that when the view was registered as not
 * scrolling itself or when the press hit the host. A wheel over the stored view passes through
 * untouched; over another watched view it is swallowed and a copy is sent to the host.
 */
#include "editor/media/ScrollPassThrough.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

namespace bw {

namespace {

QPointer<QWidget>& lastPressedPdf()
{
    // Shared by all instances, and empties itself when the view is destroyed.
    static QPointer<QWidget> view;
    return view;
}

} // namespace

ScrollPassThrough::ScrollPassThrough(QWidget* host)
    : QObject(host)
    , m_host(host)
{
    host->installEventFilter(this);
}

QWidget* ScrollPassThrough::activePdf()
{
    return lastPressedPdf();
}

void ScrollPassThrough::watch(QWidget* view, bool scrollsItself)
{
    m_scrollsItself.insert(view, scrollsItself);
    // Drops the entry with the view, as a later widget could get the same address and inherit its
    // flag.
    connect(view, &QObject::destroyed, this, [this, view] { m_scrollsItself.remove(view); });
    // Presses and wheels go to the widget under the pointer first: a scroll bar or a slider would
    // take the wheel for itself.
    view->setAttribute(Qt::WA_NoMousePropagation);
    view->installEventFilter(this);
    // The search is recursive but covers the children that exist now; ones added later get no
    // filter here.
    for (QWidget* child : view->findChildren<QWidget*>())
        child->installEventFilter(this);
}

QWidget* ScrollPassThrough::liveViewOf(QObject* object) const
{
    for (QObject* at = object; at && at != m_host; at = at->parent())
        if (auto* widget = qobject_cast<QWidget*>(at); widget && m_scrollsItself.contains(widget))
            return widget;
    return nullptr;
}

bool ScrollPassThrough::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::MouseButtonPress)
        return false;
    if (watched == m_host) {
        if (type == QEvent::MouseButtonPress)
            lastPressedPdf() = nullptr;
        // Forwarded wheels arrive here too, and returning false lets the host handle them instead
        // of forwarding again.
        return false;
    }
    QWidget* view = liveViewOf(watched);
    if (!view)
        return false;
    if (type == QEvent::MouseButtonPress) {
        // The press passes up through the filters of its view; each decides alike.
        lastPressedPdf() = m_scrollsItself.value(view) ? view : nullptr;
        return false;
    }
    if (view == lastPressedPdf())
        return false;
    forwardWheel(qobject_cast<QWidget*>(watched), event);
    return true;
}

void ScrollPassThrough::forwardWheel(QWidget* from, QEvent* event)
{
    if (!m_host || !from)
        return;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // mapTo needs the host to be an ancestor of the widget, and the host reads the position in its
    // own coordinates.
    const QPointF at = from->mapTo(m_host.data(), wheel->position());
    QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
        wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(m_host.data(), &forwarded);
}

} // namespace bw
