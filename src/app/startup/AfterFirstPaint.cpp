/*
 * Watches every event of the application for the first paint and races it against a single-shot
 * timer; both routes end in run(), which calls the function at most once.
 */
#include "app/startup/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace bw {

AfterFirstPaint::AfterFirstPaint(std::chrono::milliseconds longestWait, std::function<void()> then, QObject* parent)
    : QObject(parent)
    , m_then(std::move(then))
{
    m_longestWait.setSingleShot(true);
    connect(&m_longestWait, &QTimer::timeout, this, &AfterFirstPaint::run);
    m_longestWait.start(longestWait);
    qApp->installEventFilter(this);
}

AfterFirstPaint::~AfterFirstPaint()
{
    // The application object may already be gone, and qApp is then null.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        qApp->removeEventFilter(this);
        // The paint is one of several in a pass that ends with the flush to the screen.
        QMetaObject::invokeMethod(this, &AfterFirstPaint::run, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstPaint::run()
{
    qApp->removeEventFilter(this);
    m_longestWait.stop();
    // Emptied before the call, so a second arrival from the other route finds nothing to run and
    // isPending() is already false inside the function.
    if (const std::function<void()> then = std::exchange(m_then, nullptr))
        then();
}

} // namespace bw
