#pragma once

#include "sessions/WritingSprint.h"
#include "support/OfflineRig.h"
#include "support/TimerRig.h"

#include <QWidget>

#include <memory>

namespace bw::test {

// A writing sprint over a settings file of its own, a hand-moved timer, and the offline rig's
// scripted helper, fake systemctl and recording alerts. What the timer and the sprint count lands in
// one log, in order, with the alarm's rings.
struct SprintRig {
    explicit SprintRig(OfflineWaits waits = {})
        : offline(waits)
    {
    }

    OfflineRig offline;
    TimerRig timers;
    QWidget* activeWindow = nullptr;
    std::unique_ptr<WritingSprint> sprint = make(offline.defaults);

    std::unique_ptr<WritingSprint> make(UserDefaults& defaults)
    {
        return std::make_unique<WritingSprint>(WritingSprint::Environment{&defaults, &timers.timer,
            [this](UsageFeature f) { timers.log.append(rawValue(f)); }, [this] { return activeWindow; },
            offline.controller.get(), &offline.dialogs});
    }

    UserDefaults& defaults() { return offline.defaults; }
    WritingTimer& timer() { return timers.timer; }
    QStringList& log() { return timers.log; }
};

} // namespace bw::test
