/*
 * Counts down from an entered time to an end moment, driven by a repeating event-loop timer.
 * start() fixes the end moment, each tick works out the remaining seconds from the clock, and
 * finish() resets the timer before it rings or calls back. pause() keeps the seconds left, from
 * which start() later sets a new end moment. A sprint's lock blocks pause() and cancel(), but not
 * start() or set().
 */
#include "sessions/WritingTimer.h"

#include "analytics/UsageData.h"
#include "sessions/ChimeAlarm.h"

#include <algorithm>
#include <cmath>

namespace bw {

WritingTimer::Environment WritingTimer::systemEnvironment()
{
    // Static because the environment holds only a pointer to it, which must outlive this call.
    static ChimeAlarm chime;
    return {[] { return QDateTime::currentDateTimeUtc(); }, &chime,
        [](UsageFeature feature) { UsageData::shared().count(feature); }};
}

WritingTimer& WritingTimer::shared()
{
    static WritingTimer* const instance = new WritingTimer(systemEnvironment());
    return *instance;
}

WritingTimer::WritingTimer(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // A timer of the event loop keeps firing in the nested loops of menus and modal dialogs.
    m_ticker.setInterval(tickMilliseconds);
    connect(&m_ticker, &QTimer::timeout, this, &WritingTimer::tick);
}

WritingTimer::~WritingTimer() = default;

// For changes to a single field. Methods that change several, such as set() and reset(), write
// them all first and then emit changed() once.
template<typename T> void WritingTimer::update(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void WritingTimer::setEnteredHours(int hours)
{
    update(m_enteredHours, std::clamp(hours, 0, hoursLimit));
}

void WritingTimer::setEnteredMinutes(int minutes)
{
    update(m_enteredMinutes, std::clamp(minutes, 0, minutesLimit));
}

QString WritingTimer::displayText() const
{
    const double seconds
        = m_state == State::idle ? double(m_enteredHours) * 3600 + double(m_enteredMinutes) * 60 : m_remaining;
    // Rounded up, so 61 seconds show as 00:02 and a countdown shows 00:00 only when no time is
    // left.
    const qint64 minutes = qint64(std::ceil(seconds / 60));
    return QString::asprintf("%02lld:%02lld", minutes / 60, minutes % 60);
}

double WritingTimer::fractionRemaining() const
{
    // Also keeps the division below from a zero duration, which is what reset() leaves.
    if (m_duration <= 0)
        return 0;
    return std::clamp(m_remaining / m_duration, 0.0, 1.0);
}

bool WritingTimer::canStart() const
{
    return !m_isLocked && (m_state == State::paused || hasEntry());
}

bool WritingTimer::canCancel() const
{
    return !m_isLocked && (m_state != State::idle || hasEntry());
}

void WritingTimer::set(qint64 minutes)
{
    if (m_state != State::idle)
        return;
    minutes = std::clamp<qint64>(minutes, 0, longestMinutes);
    // 90 minutes become 1 hour and 30 minutes. Both fields are written before the one changed(),
    // so no listener sees half of the new time.
    const int hours = int(minutes / 60);
    const int rest = int(minutes % 60);
    if (hours == m_enteredHours && rest == m_enteredMinutes)
        return;
    m_enteredHours = hours;
    m_enteredMinutes = rest;
    emit changed();
}

void WritingTimer::start()
{
    switch (m_state) {
    case State::running:
        return;
    case State::paused:
        // The end moment is set anew from the seconds left, so time spent paused does not count:
        // 12.5 seconds left put the end 12,500 milliseconds from now.
        m_endDate = m_environment.now().addMSecs(qint64(std::llround(m_remaining * 1000)));
        m_state = State::running;
        m_ticker.start();
        emit changed();
        return;
    case State::idle: {
        const double total = double(m_enteredHours) * 3600 + double(m_enteredMinutes) * 60;
        if (total <= 0)
            return;
        m_duration = total;
        m_remaining = total;
        m_endDate = m_environment.now().addSecs(qint64(total));
        m_state = State::running;
        m_ticker.start();
        emit changed();
        // A locked timer belongs to a sprint, which counts its own start.
        if (!m_isLocked && m_environment.countUsage)
            m_environment.countUsage(UsageFeature::timerStarted);
        return;
    }
    }
}

void WritingTimer::pause()
{
    if (m_isLocked || m_state != State::running)
        return;
    // Read from the clock, because the value from the last tick is already old; a pause after the
    // end moment gives 0 rather than a negative time.
    m_remaining = std::max(0.0, secondsLeft());
    m_state = State::paused;
    m_ticker.stop();
    emit changed();
}

void WritingTimer::cancel()
{
    if (m_isLocked)
        return;
    reset();
}

void WritingTimer::lockForSprint(std::function<void()> onFinish)
{
    m_onFinish = std::move(onFinish);
    update(m_isLocked, true);
}

void WritingTimer::unlockFromSprint()
{
    m_onFinish = {};
    // The lock must go before cancel(), which does nothing while it holds. After a countdown that
    // ran out the timer is already idle, and there is nothing to cancel.
    update(m_isLocked, false);
    if (m_state != State::idle)
        cancel();
}

void WritingTimer::tick()
{
    // Without an end moment secondsLeft() gives 0, which would finish a countdown that never
    // began.
    if (!m_endDate)
        return;
    const double left = secondsLeft();
    if (left <= 0) {
        finish();
        return;
    }
    update(m_remaining, left);
}

double WritingTimer::secondsLeft() const
{
    return m_endDate ? double(m_environment.now().msecsTo(*m_endDate)) / 1000 : 0;
}

void WritingTimer::finish()
{
    // Comes first because WritingSprint::end(), reached through the callback, takes an idle timer
    // as the sign that the time ran out. A finish with a callback is not counted as timerFinished.
    reset();
    if (m_onFinish) {
        if (m_environment.alarm)
            m_environment.alarm->ring();
        // The sprint's end unlocks the timer and so drops this very closure: call a copy.
        const std::function<void()> onFinish = m_onFinish;
        onFinish();
        return;
    }
    if (m_environment.countUsage)
        m_environment.countUsage(UsageFeature::timerFinished);
    if (m_environment.alarm)
        m_environment.alarm->ring();
}

void WritingTimer::reset()
{
    m_ticker.stop();
    // Compared before the fields are cleared, so cancelling an idle timer with nothing entered
    // emits no signal.
    const bool differs = m_state != State::idle || m_duration != 0 || m_remaining != 0 || m_enteredHours != 0
        || m_enteredMinutes != 0;
    m_state = State::idle;
    m_duration = 0;
    m_remaining = 0;
    m_endDate.reset();
    m_enteredHours = 0;
    m_enteredMinutes = 0;
    if (differs)
        emit changed();
}

} // namespace bw
