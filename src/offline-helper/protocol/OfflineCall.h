#pragma once

#include <QtGlobal>

namespace bw {

enum class OfflineMethod { report, goOffline, goOnline, setRehearsalMode, simulateCrash };

// One call from the application to the helper as it travels: the id pairs it with its reply.
struct OfflineCall {
    qint64 id = 0;
    OfflineMethod method = OfflineMethod::report;
    qint64 seconds = 0; // goOffline
    bool enabled = false; // setRehearsalMode

    friend bool operator==(const OfflineCall&, const OfflineCall&) = default;
};

} // namespace bw
