#include "offline-helper/OfflineServer.h"

#include "offline-helper/protocol/OfflineWire.h"
#include "platform/Logging.h"

#include <QLocalSocket>
#include <QPointer>

namespace bw {

OfflineServer::OfflineServer(OfflineServiceProtocol& service, PeerCheck admits, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_admits(std::move(admits))
{
    connect(&m_server, &QLocalServer::newConnection, this, &OfflineServer::acceptConnections);
}

bool OfflineServer::listen(const QString& path, QString* error)
{
    QLocalServer::removeServer(path);
    if (m_server.listen(path))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

bool OfflineServer::adopt(qintptr descriptor, QString* error)
{
    if (m_server.listen(descriptor))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

void OfflineServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (m_admits && !m_admits(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        qCInfo(logOfflineHelper, "accepted a connection");
        m_buffers.emplace(socket, LineBuffer(OfflineWire::maxLineLength));
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        readFrom(socket);
    }
}

void OfflineServer::readFrom(QLocalSocket* socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    LineBuffer& buffer = it->second;
    if (!buffer.append(socket->readAll())) {
        qCWarning(logOfflineHelper, "a line too long — closing the connection");
        drop(socket);
        return;
    }
    while (auto line = buffer.takeLine()) {
        const auto call = OfflineWire::decodeCall(*line);
        if (!call) {
            qCWarning(logOfflineHelper, "a malformed call — closing the connection");
            drop(socket);
            return;
        }
        dispatch(socket, *call);
    }
}

void OfflineServer::dispatch(QLocalSocket* socket, const OfflineCall& call)
{
    QPointer<QLocalSocket> peer(socket);
    auto send = [peer, id = call.id, method = call.method](OfflineReply reply) {
        if (!peer || peer->state() != QLocalSocket::ConnectedState)
            return;
        reply.id = id;
        reply.method = method;
        peer->write(OfflineWire::encode(reply));
    };
    auto commandReply = [send](const OfflineCommandReply& command) { send({0, {}, {}, command}); };
    switch (call.method) {
    case OfflineMethod::report:
        m_service.report([send](const OfflineReport& report) { send({0, {}, report, {}}); });
        break;
    case OfflineMethod::goOffline:
        m_service.goOffline(call.seconds, commandReply);
        break;
    case OfflineMethod::goOnline:
        m_service.goOnline(commandReply);
        break;
    case OfflineMethod::setRehearsalMode:
        m_service.setRehearsalMode(call.enabled, commandReply);
        break;
    case OfflineMethod::simulateCrash:
        m_service.simulateCrash();
        break;
    }
}

void OfflineServer::drop(QLocalSocket* socket)
{
    if (m_buffers.erase(socket) == 0)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace bw
