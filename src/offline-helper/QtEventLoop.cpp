/*
 * Runs posted work and one-shot timers on the thread that owns m_context, through Qt's event
 * queue. m_timers maps each pending id to its timer. An entry leaves the map when its timer fires
 * or is cancelled, so a later cancel of that id does nothing.
 */
#include "offline-helper/QtEventLoop.h"

#include <QCoreApplication>
#include <QTimer>

namespace bw {

QtEventLoop::~QtEventLoop()
{
    for (auto& [id, timer] : m_timers)
        delete timer;
}

void QtEventLoop::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(&m_context, std::move(work), Qt::QueuedConnection);
}

EventLoop::TimerId QtEventLoop::startTimer(std::chrono::milliseconds delay, std::function<void()> work)
{
    const TimerId id = ++m_lastId;
    auto* timer = new QTimer(&m_context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, id, work = std::move(work)] {
        // The entry goes before work runs, so work may start timers or cancel its own id.
        // deleteLater is needed because this runs inside the timer's own signal.
        if (auto it = m_timers.find(id); it != m_timers.end()) {
            it->second->deleteLater();
            m_timers.erase(it);
        }
        work();
    });
    m_timers.emplace(id, timer);
    timer->start(delay);
    return id;
}

void QtEventLoop::cancelTimer(TimerId id)
{
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        it->second->stop();
        it->second->deleteLater();
        m_timers.erase(it);
    }
}

void QtEventLoop::quit(int status)
{
    QCoreApplication::exit(status);
}

} // namespace bw
