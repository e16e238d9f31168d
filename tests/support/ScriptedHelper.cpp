/*
 * Plays the offline helper's side of a local socket for a test. Incoming bytes are cut into lines,
 * decoded into calls, recorded and handed to `respond`, whose answer is written, kept back,
 * dropped or turned into a hang-up. The work happens in signal handlers, so the event loop must
 * run before the recorded calls change.
 */
#include "support/ScriptedHelper.h"

#include "offline-helper/protocol/OfflineWire.h"

#include <QLocalSocket>

#include <memory>

namespace bw::test {

ScriptedHelper::ScriptedHelper(const QString& path)
{
    m_server.listen(path);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            ++connections;
            // Shared with the handler, so a line split over several reads survives between them,
            // separately for each connection.
            auto buffer = std::make_shared<LineBuffer>(OfflineWire::maxLineLength);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                while (const auto line = buffer->takeLine()) {
                    const std::optional<OfflineCall> call = OfflineWire::decodeCall(*line);
                    if (!call)
                        continue;
                    calls.append(*call);
                    Answer answer = respond ? respond(*call) : silence();
                    if (answer.hangUp) {
                        socket->disconnectFromServer();
                        // Calls still waiting in the buffer are neither recorded nor answered.
                        return;
                    }
                    QByteArray bytes = answer.rawLine;
                    if (answer.reply) {
                        // The script need not know the call's id; a reply also takes precedence
                        // over a raw line.
                        answer.reply->id = call->id;
                        answer.reply->method = call->method;
                        bytes = OfflineWire::encode(*answer.reply);
                    }
                    // This is where silence ends; it comes before the held check, so a held
                    // silence queues nothing.
                    if (bytes.isEmpty())
                        continue;
                    if (answer.held)
                        m_held.append({socket, bytes});
                    else
                        socket->write(bytes);
                }
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

ScriptedHelper::Answer ScriptedHelper::report(bool offline)
{
    OfflineReply reply;
    reply.report = {false, offline, offline ? 60 : 0, QStringLiteral("uid=1000 pid=1 applied=%1").arg(offline)};
    return {reply, false, {}, false};
}

ScriptedHelper::Answer ScriptedHelper::command(bool ok, const QString& message)
{
    OfflineReply reply;
    reply.command = {ok, message};
    return {reply, false, {}, false};
}

void ScriptedHelper::releaseHeld()
{
    // The list is emptied before anything is written. A socket deleted since its call leaves a
    // null pointer, and its answer is dropped.
    for (const auto& [socket, bytes] : std::exchange(m_held, {})) {
        if (socket)
            socket->write(bytes);
    }
}

int ScriptedHelper::callsOf(OfflineMethod method) const
{
    return int(std::count_if(calls.begin(), calls.end(), [method](const OfflineCall& c) { return c.method == method; }));
}

} // namespace bw::test
