#pragma once

#include "offline-helper/protocol/LineBuffer.h"
#include "offline-helper/protocol/OfflineCall.h"
#include "offline-helper/protocol/OfflineService.h"

#include <QLocalServer>
#include <QObject>
#include <functional>
#include <unordered_map>

class QLocalSocket;

namespace bw {

// The helper's end of the socket: admits each connecting peer (or hangs up on it), reads one call per
// line, hands it to the service and writes the reply back on the same connection. A line that is
// malformed or too long ends that connection only; the others are served on.
class OfflineServer : public QObject {
    Q_OBJECT
public:
    // Decides, from the connected socket's descriptor, whether the peer may talk to the helper.
    using PeerCheck = std::function<bool(qintptr descriptor)>;

    explicit OfflineServer(OfflineServiceProtocol& service, PeerCheck admits = {}, QObject* parent = nullptr);

    // Binds a new socket at `path`, replacing a stale one.
    bool listen(const QString& path, QString* error);
    // Serves on a listening socket made by someone else (systemd's socket activation).
    bool adopt(qintptr descriptor, QString* error);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    void dispatch(QLocalSocket* socket, const OfflineCall& call);
    void drop(QLocalSocket* socket);

    OfflineServiceProtocol& m_service;
    PeerCheck m_admits;
    QLocalServer m_server;
    std::unordered_map<QLocalSocket*, LineBuffer> m_buffers;
};

} // namespace bw
