#pragma once

#include "offline-helper/Clock.h"
#include "offline-helper/EventLoop.h"
#include "offline-helper/protocol/LineBuffer.h"
#include "offline-helper/protocol/OfflineCall.h"
#include "offline-helper/protocol/OfflineService.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <unordered_map>

class QLocalSocket;
class QSocketNotifier;

namespace bw {

// The helper's end of the socket: admits each connecting peer (or hangs up on it), reads one call per
// line, hands it to the service and writes the reply back on the same connection. A line that is
// malformed or too long ends that connection only; the others are served on.
//
// No peer can take the helper from the others: connections are bounded in all and per user, one
// that stays silent or leaves its replies unread is closed, and each connection is served a bounded
// number of calls per turn of the event loop. When accepting fails for want of descriptors or memory,
// the listener pauses and tries again instead of closing.
class OfflineServer : public QObject {
    Q_OBJECT
public:
    // Decides, from the connected socket's descriptor, whether the peer may talk to the helper.
    using PeerCheck = std::function<bool(qintptr descriptor)>;

    struct Limits {
        std::size_t connections = 64;
        std::size_t connectionsPerUser = 8;
        int callsPerTurn = 16;
        // Replies written but not yet taken by the peer, beyond what the kernel holds.
        qint64 unreadReplyBytes = 64 * 1024;
        std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
        std::chrono::milliseconds acceptRetryDelay{250};
        // Connections refused over the bounds are logged once, then counted and logged together
        // at most once per this long: any peer may repeat them, and the log is not theirs to fill.
        std::chrono::milliseconds refusalNoteInterval{std::chrono::seconds(60)};
    };

    // Timers (idle connections, the pause after a failed accept) run on `loop` and read `clock`.
    // Without `limits`, those of a default Limits.
    OfflineServer(OfflineServiceProtocol& service, EventLoop& loop, const Clock& clock, PeerCheck admits = {},
        std::optional<Limits> limits = std::nullopt, QObject* parent = nullptr);
    ~OfflineServer() override;

    // Binds a new socket at `path`, replacing a stale one; every user may connect to it.
    bool listen(const QString& path, QString* error);
    // Serves on a listening socket made by someone else (systemd's socket activation).
    bool adopt(qintptr descriptor, QString* error);

    std::size_t connectionCount() const { return m_connections.size(); }

private:
    struct Connection {
        uid_t uid = 0;
        LineBuffer buffer;
        std::chrono::steady_clock::time_point lastCall;
        std::optional<EventLoop::TimerId> idleTimer;
        bool turnQueued = false;
    };

    bool startListening(int descriptor, QString* error);
    void acceptConnections();
    void pauseAccepting();
    void admit(int descriptor);
    bool withinLimits(uid_t uid) const;
    void noteRefusal(uid_t uid);
    void noteHeldRefusals();
    void serveTurn(QLocalSocket* socket);
    void queueTurn(QLocalSocket* socket);
    void watchIdle(QLocalSocket* socket, std::chrono::steady_clock::duration after);
    void dispatch(QLocalSocket* socket, const OfflineCall& call);
    void send(QLocalSocket* socket, const QByteArray& reply);
    void drop(QLocalSocket* socket);

    OfflineServiceProtocol& m_service;
    EventLoop& m_loop;
    const Clock& m_clock;
    PeerCheck m_admits;
    Limits m_limits;
    int m_listener = -1;
    QString m_boundPath;
    QSocketNotifier* m_notifier = nullptr;
    std::optional<EventLoop::TimerId> m_acceptRetry;
    // Running while refusals are held back; they are counted until it fires.
    std::optional<EventLoop::TimerId> m_refusalNote;
    std::size_t m_heldRefusals = 0;
    std::unordered_map<QLocalSocket*, Connection> m_connections;
};

} // namespace bw
