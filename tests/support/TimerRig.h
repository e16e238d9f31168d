#pragma once

#include "sessions/Alarm.h"
#include "sessions/WritingTimer.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <cmath>

namespace bw::test {

// A writing timer on a clock the test moves by hand, logging what it counts and each ring of its
// alarm in the order they happen.
struct TimerRig {
    struct LoggingAlarm final : Alarm {
        QStringList* log;
        explicit LoggingAlarm(QStringList* into)
            : log(into)
        {
        }
        void ring() override { log->append(QStringLiteral("alarm")); }
    };

    QDateTime now{QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc()};
    QStringList log;
    LoggingAlarm alarm{&log};
    WritingTimer timer{{[this] { return now; }, &alarm, [this](UsageFeature f) { log.append(rawValue(f)); }}};

    void advance(double seconds) { now = now.addMSecs(std::llround(seconds * 1000)); }
    // Moves the clock and lets the timer read it, as its ticker would.
    void tickAfter(double seconds)
    {
        advance(seconds);
        timer.tick();
    }
};

} // namespace bw::test
