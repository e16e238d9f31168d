#pragma once

#include <QString>
#include <functional>

namespace bw {

// What a status report tells the application.
struct OfflineReport {
    bool isRoot = false;
    bool isOffline = false;
    qint64 secondsLeft = 0;
    QString summary;
};

// The answer to a command: whether it worked and what happened, in words.
struct OfflineCommandReply {
    bool ok = false;
    QString message;
};

// The only contract between the application and the offline helper. Both sides build from this one
// declaration; only Booleans, integers and strings cross, and every call but simulateCrash has exactly
// one reply.
class OfflineServiceProtocol {
public:
    using ReportReply = std::function<void(const OfflineReport&)>;
    using CommandReply = std::function<void(const OfflineCommandReply&)>;

    static constexpr const char* serviceName = "com.osterlaine.brellonwick.offline";
    static constexpr const char* socketPath = "/run/com.osterlaine.brellonwick.offline.sock";

    virtual ~OfflineServiceProtocol() = default;

    virtual void report(ReportReply reply) = 0;
    virtual void goOffline(qint64 seconds, CommandReply reply) = 0;
    virtual void goOnline(CommandReply reply) = 0;
    virtual void setRehearsalMode(bool enabled, CommandReply reply) = 0;
    virtual void simulateCrash() = 0;
};

} // namespace bw
