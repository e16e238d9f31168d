/*
 * Decides whether this launch serves later ones or hands its files to an instance already running,
 * over a local socket in the given folder. settle() tries the socket, then takes the lock file and
 * tries again before it listens, so that of two launches starting together one can find the other
 * serving. On the serving side a connection goes through serve() and receive(): one line in, one
 * acknowledgement out, then the signal. The sender blocks within time limits, while the server
 * works through signals and needs an event loop.
 */
#include "app/startup/SingleInstance.h"

#include "app/startup/AppLogging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace bw {

namespace {

const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : SingleInstance(folder, Timing(), parent)
{
}

SingleInstance::SingleInstance(const QString& folder, Timing timing, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
    , m_timing(timing)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("instance"));
}

SingleInstance::Role SingleInstance::settle(const HandOver& handOver)
{
    {
        // Tried without the lock, so a launch that finds an instance running need not wait for it.
        // The block closes this socket before the second attempt.
        QLocalSocket socket;
        switch (connectToServer(socket)) {
        case Connection::connected:
            return handOverTo(socket, handOver);
        case Connection::failed:
            return fail(QStringLiteral("Cannot reach the running Brellonwick: %1").arg(socket.errorString()));
        case Connection::nobodyServing:
            break;
        }
    }

    // Held until settle() returns, by which time becomeServer() is listening; a launch waiting for
    // the lock then finds the server on its second try.
    QLockFile lock(QDir(m_folder).filePath(QStringLiteral("instance.lock")));
    if (!lock.tryLock(m_timing.lockMilliseconds))
        return fail(QStringLiteral("Another Brellonwick is starting and holds %1").arg(lock.fileName()));
    // Someone may have started serving while this launch waited for the lock.
    QLocalSocket socket;
    switch (connectToServer(socket)) {
    case Connection::connected:
        // The lock guards only the choice of a server. Giving it up now spares other launches the
        // wait for this one's answer.
        lock.unlock();
        return handOverTo(socket, handOver);
    case Connection::failed:
        return fail(QStringLiteral("Cannot reach the running Brellonwick: %1").arg(socket.errorString()));
    case Connection::nobodyServing:
        return becomeServer();
    }
    return Role::failed;
}

SingleInstance::Connection SingleInstance::connectToServer(QLocalSocket& socket)
{
    socket.connectToServer(socketPath());
    if (socket.waitForConnected(m_timing.connectMilliseconds))
        return Connection::connected;
    // Only a missing socket or one nobody listens on means no instance runs; anything else
    // (a full backlog, a time-out) may be a live one.
    const auto error = socket.error();
    if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
        return Connection::nobodyServing;
    return Connection::failed;
}

SingleInstance::Role SingleInstance::handOverTo(QLocalSocket& socket, const HandOver& handOver)
{
    socket.write(handOver.toLine());
    if (!socket.waitForBytesWritten(m_timing.acknowledgementMilliseconds))
        return fail(QStringLiteral("The running Brellonwick does not answer: %1").arg(socket.errorString()));
    QByteArray answer;
    // One deadline covers the whole answer; a fresh time limit for each read would let an answer
    // in pieces stretch the wait.
    QDeadlineTimer deadline(m_timing.acknowledgementMilliseconds);
    while (!answer.endsWith('\n') && answer.size() < acknowledgement.size()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            // receive() aborts the connection on a line it will not take, so a closed socket is
            // reported as a refusal and an open one as a time-out.
            if (socket.state() == QLocalSocket::UnconnectedState)
                return fail(QStringLiteral("The running Brellonwick refused the files"));
            return fail(QStringLiteral("The running Brellonwick did not answer within %1 seconds")
                            .arg(m_timing.acknowledgementMilliseconds / 1000.0));
        }
        answer += socket.read(acknowledgement.size() - answer.size());
    }
    if (answer != acknowledgement)
        return fail(QStringLiteral("The running Brellonwick refused the files"));
    return Role::handedOver;
}

SingleInstance::Role SingleInstance::becomeServer()
{
    // Called holding the lock with nobody answering: whatever socket is there is stale.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath()))
        return fail(QStringLiteral("Cannot listen on %1: %2").arg(socketPath(), m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection())
            serve(client);
    });
    return Role::serving;
}

void SingleInstance::serve(QLocalSocket* client)
{
    // The buffer holds one line at most, so a sender cannot make this process hoard memory.
    client->setReadBufferSize(HandOver::maximumLineBytes + 2);
    // The timer made below is the client's child and goes with it.
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, this, [this, client] { receive(client); });
    auto* patience = new QTimer(client);
    patience->setObjectName(QStringLiteral("patience"));
    patience->setSingleShot(true);
    connect(patience, &QTimer::timeout, client, [client] {
        qCWarning(logApp) << "Dropped a hand-over that sent no complete line in time";
        client->abort();
    });
    patience->start(m_timing.clientMilliseconds);
    // Data may have arrived before readyRead was connected, and no new signal need come for it.
    receive(client);
}

void SingleInstance::receive(QLocalSocket* client)
{
    if (!client->canReadLine()) {
        // A line of exactly the limit may still be waiting for its line feed; one more byte
        // without it is too long. serve() makes the buffer two bytes larger than the limit, since
        // otherwise this count could not be reached.
        if (client->bytesAvailable() > HandOver::maximumLineBytes) {
            qCWarning(logApp) << "Dropped a hand-over line longer than" << HandOver::maximumLineBytes << "bytes";
            client->abort();
        }
        return;
    }
    // A connection carries one hand-over: with readyRead cut off, whatever follows the first line
    // is ignored.
    client->disconnect(this);
    // Looked up by the name serve() gave it, so the two must match.
    client->findChild<QTimer*>(QStringLiteral("patience"))->stop();
    QByteArray line = client->readLine();
    // Takes off the line feed, which parse() would otherwise count towards its limit.
    line.chop(1);
    const HandOver::Parsed parsed = HandOver::parse(line);
    if (!parsed.handOver) {
        qCWarning(logApp).noquote() << "Dropped a malformed hand-over:" << parsed.error;
        client->abort();
        return;
    }
    // This tells the sender that the line was understood, not that its files are open.
    // disconnectFromServer() lets written data go out before it closes, where abort() would
    // discard it.
    client->write(acknowledgement);
    client->disconnectFromServer();
    emit handOverReceived(*parsed.handOver);
}

SingleInstance::Role SingleInstance::fail(const QString& why)
{
    m_failure = why;
    return Role::failed;
}

} // namespace bw
