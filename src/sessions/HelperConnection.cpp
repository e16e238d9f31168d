/*
 * Carries numbered calls to the helper over a local socket and matches the replies to them by
 * number. A call goes into the table first, then the socket is made if there is none, and its line
 * is written at once or held until the connection is up. Reply, time-out and close all end in the
 * same settling step, which takes the call out of the table, so a callback is queued once at most.
 */
#include "sessions/HelperConnection.h"

#include "offline-helper/protocol/OfflineWire.h"
#include "platform/Logging.h"

#include <QLocalSocket>
#include <QTimer>

#include <vector>

namespace bw {

HelperConnection::HelperConnection(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_buffer(OfflineWire::maxLineLength)
{
}

HelperConnection::~HelperConnection()
{
    // The socket is a child and is deleted only after this object's members are gone, so its
    // signals must no longer arrive here. Calls still waiting are dropped without running their
    // callbacks.
    if (m_socket)
        m_socket->disconnect(this);
}

void HelperConnection::call(
    OfflineMethod method, qint64 seconds, std::optional<std::chrono::milliseconds> timeout, Done done)
{
    const qint64 id = ++m_lastId;
    Pending pending{method, nullptr, std::move(done)};
    if (timeout) {
        pending.timer = std::make_unique<QTimer>();
        pending.timer->setSingleShot(true);
        connect(pending.timer.get(), &QTimer::timeout, this, [this, id] { settle(id, std::nullopt); });
        pending.timer->start(*timeout);
    }
    // Entered before connecting, because a connection that fails at once runs close(), which
    // settles only what is in the table.
    m_pending.emplace(id, std::move(pending));
    connectIfNeeded();
    // A refused connection may already have settled the call.
    if (!m_socket || !m_pending.contains(id))
        return;
    m_outgoing += OfflineWire::encode(OfflineCall{id, method, seconds});
    // While still connecting, the line stays in m_outgoing and the connected signal flushes it.
    if (m_socket->state() == QLocalSocket::ConnectedState)
        flush();
}

void HelperConnection::flush()
{
    m_socket->write(std::exchange(m_outgoing, {}));
}

void HelperConnection::connectIfNeeded()
{
    if (m_socket)
        return;
    m_socket = new QLocalSocket(this);
    // A new connection starts with an empty buffer, so half a line left from the last one cannot
    // join its first reply.
    m_buffer = LineBuffer(OfflineWire::maxLineLength);
    connect(m_socket, &QLocalSocket::connected, this, &HelperConnection::flush);
    connect(m_socket, &QLocalSocket::readyRead, this, &HelperConnection::readReplies);
    connect(m_socket, &QLocalSocket::disconnected, this, &HelperConnection::close);
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        qCCritical(logOffline).noquote() << "helper connection failed:" << m_socket->errorString();
        close();
    });
    m_socket->connectToServer(m_socketPath);
}

void HelperConnection::readReplies()
{
    if (!m_buffer.append(m_socket->readAll())) {
        qCCritical(logOffline) << "the helper sent an overlong line";
        close();
        return;
    }
    while (m_socket) {
        const std::optional<QByteArray> line = m_buffer.takeLine();
        if (!line)
            return;
        const std::optional<OfflineReply> reply = OfflineWire::decodeReply(*line);
        const auto pending = reply ? m_pending.find(reply->id) : m_pending.end();
        if (reply && pending == m_pending.end())
            continue; // a call already settled by its time-out
        if (!reply || pending->second.method != reply->method) {
            qCCritical(logOffline) << "the helper sent a reply that is not one";
            close();
            return;
        }
        settle(reply->id, reply);
    }
}

void HelperConnection::settle(qint64 id, std::optional<OfflineReply> reply)
{
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    // Taken out before the erase destroys the entry and its timer.
    Done done = std::move(found->second.done);
    m_pending.erase(found);
    QMetaObject::invokeMethod(this, [done = std::move(done), reply = std::move(reply)] { done(reply); }, Qt::QueuedConnection);
}

void HelperConnection::close()
{
    if (m_socket) {
        // Cleared and disconnected before the abort, whose own signals would otherwise lead back
        // into close(). Deletion is deferred because close() can be running inside one of this
        // socket's signals.
        QLocalSocket* socket = std::exchange(m_socket, nullptr);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_outgoing.clear();
    // The numbers are copied first, since settling erases from the table being walked.
    std::vector<qint64> ids;
    for (const auto& entry : m_pending)
        ids.push_back(entry.first);
    for (qint64 id : ids)
        settle(id, std::nullopt);
}

} // namespace bw
