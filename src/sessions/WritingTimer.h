#pragma once

#include "analytics/UsageFeature.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace bw {

class Alarm;

// The application's one countdown. The writer sets hours and minutes and starts, pauses or cancels
// it; a writing sprint sets its length, locks it and is called back when the time is up. The
// countdown follows the clock through its end moment, so late or missed ticks never make it drift.
// Main thread only.
class WritingTimer : public QObject {
    Q_OBJECT
public:
    enum class State { idle, running, paused };

    struct Environment {
        std::function<QDateTime()> now;
        Alarm* alarm = nullptr;
        std::function<void(UsageFeature)> countUsage;
    };

    // The most the clock can show, 99:59.
    static constexpr int hoursLimit = 99;
    static constexpr int minutesLimit = 59;
    static constexpr qint64 longestMinutes = hoursLimit * 60 + minutesLimit;
    static constexpr int tickMilliseconds = 250;

    // The system clock, the chime and the shared usage recorder.
    static Environment systemEnvironment();
    static WritingTimer& shared();

    explicit WritingTimer(Environment environment, QObject* parent = nullptr);
    ~WritingTimer() override;

    State state() const { return m_state; }
    double duration() const { return m_duration; }
    double remaining() const { return m_remaining; }
    int enteredHours() const { return m_enteredHours; }
    int enteredMinutes() const { return m_enteredMinutes; }
    bool isLocked() const { return m_isLocked; }
    bool isTicking() const { return m_ticker.isActive(); }

    // Clamped to 0…99 and 0…59, so nothing entered can start a countdown the clock cannot show.
    void setEnteredHours(int hours);
    void setEnteredMinutes(int minutes);

    // "HH:MM" of the countdown, or of the entered time while idle, with minutes rounded up.
    QString displayText() const;
    // How much of the countdown is left, 0…1; 0 before any start.
    double fractionRemaining() const;
    bool canStart() const;
    bool canCancel() const;

    // Only while idle; the minutes are clamped to 0…5999.
    void set(qint64 minutes);
    void start();
    void pause();
    void cancel();
    void lockForSprint(std::function<void()> onFinish);
    void unlockFromSprint();

    // What the ticker runs every quarter second: reads the clock and finishes at the end moment.
    void tick();

signals:
    // Any of the state, duration, remaining time, entered values or lock changed.
    void changed();

private:
    bool hasEntry() const { return m_enteredHours >= 1 || m_enteredMinutes > 0; }
    double secondsLeft() const;
    void finish();
    void reset();
    template<typename T> void update(T& field, T value);

    Environment m_environment;
    State m_state = State::idle;
    double m_duration = 0;
    double m_remaining = 0;
    int m_enteredHours = 0;
    int m_enteredMinutes = 0;
    bool m_isLocked = false;
    QTimer m_ticker;
    std::optional<QDateTime> m_endDate;
    std::function<void()> m_onFinish;
};

} // namespace bw
