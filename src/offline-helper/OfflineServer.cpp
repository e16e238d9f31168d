/*
 * Accepts connections on a local socket, turns their input into calls on the service and sends the
 * answers back. A descriptor passes from acceptConnections() to admit(), which enters it in
 * m_connections; later steps look the socket up there first, since being in that map is what makes
 * a connection live. serveTurn() reads and decodes, dispatch() calls the service, and send()
 * writes replies that may come long after the call. drop() takes a single connection out again.
 * Nothing is locked, so service replies and timers must arrive on the thread that runs the server.
 */
#include "offline-helper/OfflineServer.h"

#include "offline-helper/protocol/OfflineWire.h"
#include "platform/Logging.h"

#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace bw {

namespace {

// How much of a peer's input is taken at a time; together with the read buffer it bounds what one
// connection holds, and a peer that writes faster waits on its own socket.
constexpr qint64 readChunk = 4096;
constexpr qint64 readBufferSize = 16 * 1024;

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

OfflineServer::OfflineServer(OfflineServiceProtocol& service, EventLoop& loop, const Clock& clock, PeerCheck admits,
    std::optional<Limits> limits, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_loop(loop)
    , m_clock(clock)
    , m_admits(std::move(admits))
    , m_limits(limits.value_or(Limits{}))
{
}

OfflineServer::~OfflineServer()
{
    if (m_acceptRetry)
        m_loop.cancelTimer(*m_acceptRetry);
    if (m_refusalNote)
        m_loop.cancelTimer(*m_refusalNote);
    // No socket may call back into drop() once teardown has begun. The sockets are children of
    // this object, so the QObject base deletes them.
    for (auto& [socket, connection] : m_connections) {
        socket->disconnect(this);
        if (connection.idleTimer)
            m_loop.cancelTimer(*connection.idleTimer);
    }
    if (m_listener >= 0)
        ::close(m_listener);
    if (!m_boundPath.isEmpty())
        ::unlink(QFile::encodeName(m_boundPath).constData());
}

bool OfflineServer::listen(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero needs a byte too: with Linux's 108-byte sun_path, a name of 107 bytes
    // fits and one of 108 is refused.
    if (std::size_t(name.size()) >= sizeof address.sun_path) {
        if (error)
            *error = QStringLiteral("the socket path is too long");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    // Only a socket is removed. Any other file at the path stays, symbolic links included as
    // lstat() does not follow them, and bind() then fails.
    struct stat existing { };
    if (::lstat(name.constData(), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(name.constData());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The chain stops at the first failing step, so errno still tells which one it was. Connecting
    // needs write permission on the socket file, which the umask may have taken away; chmod()
    // restores it before listen() lets anyone in.
    const bool bound = descriptor >= 0 && ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::chmod(name.constData(), 0666) == 0 && ::listen(descriptor, SOMAXCONN) == 0;
    if (!bound) {
        // The message is made before close() can overwrite errno.
        if (error)
            *error = systemError("cannot listen");
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    // Set only for a path bound here, so the destructor leaves an adopted socket's file alone.
    m_boundPath = path;
    return startListening(descriptor, error);
}

bool OfflineServer::adopt(qintptr descriptor, QString* error)
{
    // acceptConnections() calls accept until it would block, so a blocking listener would stall
    // the whole event loop. The other flags are kept. On failure the descriptor stays open and
    // remains the caller's; on success the destructor closes it.
    const int flags = ::fcntl(int(descriptor), F_GETFL);
    if (flags < 0 || ::fcntl(int(descriptor), F_SETFL, flags | O_NONBLOCK) != 0) {
        if (error)
            *error = systemError("cannot use the socket");
        return false;
    }
    return startListening(int(descriptor), error);
}

bool OfflineServer::startListening(int descriptor, QString*)
{
    m_listener = descriptor;
    m_notifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &OfflineServer::acceptConnections);
    return true;
}

void OfflineServer::acceptConnections()
{
    // The notifier fires again while connections wait, so a burst is taken over several turns.
    for (std::size_t taken = 0; taken < m_limits.connections; ++taken) {
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            admit(descriptor);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // The peer gave up before it was taken: only that connection is lost.
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            continue;
        // Out of descriptors or memory: the connection stays queued until some are free.
        qCWarning(logOfflineHelper, "cannot accept a connection (%s) — trying again shortly", std::strerror(errno));
        pauseAccepting();
        return;
    }
}

void OfflineServer::pauseAccepting()
{
    // A waiting connection keeps the listener readable, so an enabled notifier would fire without
    // rest while accepting keeps failing. The timer id is cleared when it fires, so that the
    // destructor cancels only a pending timer.
    m_notifier->setEnabled(false);
    m_acceptRetry = m_loop.startTimer(m_limits.acceptRetryDelay, [this] {
        m_acceptRetry.reset();
        m_notifier->setEnabled(true);
    });
}

// The descriptor belongs to this method until setSocketDescriptor() succeeds, so each earlier exit
// closes it. The peer check comes before the limits: a user who is not admitted takes no place and
// causes no refusal note.
void OfflineServer::admit(int descriptor)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
        || (m_admits && !m_admits(descriptor))) {
        ::close(descriptor);
        return;
    }
    if (!withinLimits(peer.uid)) {
        noteRefusal(peer.uid);
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    qCInfo(logOfflineHelper, "accepted a connection");
    socket->setReadBufferSize(readBufferSize);
    // The entry must exist before watchIdle() and serveTurn() look it up. Starting lastCall at the
    // present gives a peer that never calls the full idle timeout.
    m_connections.emplace(socket, Connection{peer.uid, LineBuffer(OfflineWire::maxLineLength), m_clock.monotonicNow(), {}, false});
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        const auto it = m_connections.find(socket);
        // With a turn already queued, the new bytes wait for it; serving them here would give a
        // busy peer more than its share.
        if (it != m_connections.end() && !it->second.turnQueued)
            serveTurn(socket);
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    watchIdle(socket, m_limits.idleTimeout);
    // Input may have arrived before readyRead was connected. This comes last because the turn can
    // drop the socket.
    serveTurn(socket);
}

bool OfflineServer::withinLimits(uid_t uid) const
{
    // The newcomer is not in the map yet, hence the strict comparisons: with a limit of 8 per
    // user, the eighth connection gets in and the ninth is refused.
    const auto sameUser = std::count_if(
        m_connections.begin(), m_connections.end(), [uid](const auto& entry) { return entry.second.uid == uid; });
    return m_connections.size() < m_limits.connections && std::size_t(sameUser) < m_limits.connectionsPerUser;
}

// A running timer means a refusal was logged recently. Of six refusals in quick succession the
// first is logged at once and the other five become one line when the timer fires. After an
// interval without refusals no timer runs, and the next one is logged at once again.
void OfflineServer::noteRefusal(uid_t uid)
{
    if (m_refusalNote) {
        ++m_heldRefusals;
        return;
    }
    qCWarning(logOfflineHelper, "refused a connection from uid %u: too many connections", uid);
    m_refusalNote = m_loop.startTimer(m_limits.refusalNoteInterval, [this] { noteHeldRefusals(); });
}

void OfflineServer::noteHeldRefusals()
{
    m_refusalNote.reset();
    if (m_heldRefusals == 0)
        return;
    qCWarning(logOfflineHelper, "refused %zu more connections: too many connections", m_heldRefusals);
    m_heldRefusals = 0;
    // Refusals that go on are held for another interval.
    m_refusalNote = m_loop.startTimer(m_limits.refusalNoteInterval, [this] { noteHeldRefusals(); });
}

// Serves lines already buffered before reading more, up to callsPerTurn. With 20 calls waiting and
// a limit of 16, this turn serves 16 and queues another for the last 4. The queued turn is needed
// because lines already taken from the socket raise no further readyRead.
void OfflineServer::serveTurn(QLocalSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Adding other connections leaves this reference valid, but drop() erases the entry, so
    // nothing may use it afterwards.
    Connection& connection = it->second;
    connection.turnQueued = false;
    int served = 0;
    while (served < m_limits.callsPerTurn) {
        const std::optional<QByteArray> line = connection.buffer.takeLine();
        if (!line) {
            const QByteArray bytes = socket->read(readChunk);
            if (bytes.isEmpty())
                return;
            if (!connection.buffer.append(bytes)) {
                qCWarning(logOfflineHelper, "a line too long — closing the connection");
                drop(socket);
                return;
            }
            continue;
        }
        const auto call = OfflineWire::decodeCall(*line);
        if (!call) {
            qCWarning(logOfflineHelper, "a malformed call — closing the connection");
            drop(socket);
            return;
        }
        ++served;
        // Only a decoded call counts as activity; a peer that trickles bytes without finishing a
        // line still runs into the idle timeout.
        connection.lastCall = m_clock.monotonicNow();
        dispatch(socket, *call);
        // A reply sent at once may have found the peer not reading and closed it.
        if (!m_connections.contains(socket))
            return;
    }
    queueTurn(socket);
}

void OfflineServer::queueTurn(QLocalSocket* socket)
{
    Connection& connection = m_connections.at(socket);
    if (connection.turnQueued)
        return;
    connection.turnQueued = true;
    // Going through the event queue lets other connections have their turn first. The socket may
    // be deleted in the meantime, which the QPointer shows; one dropped but not yet deleted is
    // caught by the lookup in serveTurn().
    QMetaObject::invokeMethod(
        this,
        [this, peer = QPointer<QLocalSocket>(socket)] {
            if (peer)
                serveTurn(peer);
        },
        Qt::QueuedConnection);
}

// The timer is not restarted for each call; it checks on firing how long the peer has been quiet.
// With a 60 s timeout and a last call at 45 s, it fires at 60 s, finds 15 s of quiet and waits 45
// s more, until 105 s.
void OfflineServer::watchIdle(QLocalSocket* socket, std::chrono::steady_clock::duration after)
{
    // Rounding up keeps a remainder below a millisecond from becoming a zero delay that fires too
    // early.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(after);
    m_connections.at(socket).idleTimer = m_loop.startTimer(delay, [this, socket] {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        it->second.idleTimer.reset();
        const auto quiet = m_clock.monotonicNow() - it->second.lastCall;
        if (quiet < m_limits.idleTimeout) {
            watchIdle(socket, m_limits.idleTimeout - quiet);
            return;
        }
        qCInfo(logOfflineHelper, "closing a connection that made no call for %llds",
            static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(quiet).count()));
        drop(socket);
    });
}

void OfflineServer::dispatch(QLocalSocket* socket, const OfflineCall& call)
{
    // The service may answer after the peer or the server is gone, so both are held weakly, and
    // the id and method are copied because the call itself does not last that long.
    auto reply = [server = QPointer<OfflineServer>(this), peer = QPointer<QLocalSocket>(socket), id = call.id,
                     method = call.method](OfflineReply answer) {
        if (!server || !peer)
            return;
        answer.id = id;
        answer.method = method;
        server->send(peer, OfflineWire::encode(answer));
    };
    auto commandReply = [reply](const OfflineCommandReply& command) { reply({0, {}, {}, command}); };
    switch (call.method) {
    case OfflineMethod::report:
        m_service.report([reply](const OfflineReport& report) { reply({0, {}, report, {}}); });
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
        // This call takes no callback, so the peer gets no reply to it.
        m_service.simulateCrash();
        break;
    }
}

void OfflineServer::send(QLocalSocket* socket, const QByteArray& reply)
{
    if (!m_connections.contains(socket) || socket->state() != QLocalSocket::ConnectedState)
        return;
    socket->write(reply);
    // Checked after the write, so the reply just added counts too. drop() may therefore run inside
    // the service call, which is why serveTurn() looks the socket up again after dispatch().
    if (socket->bytesToWrite() > m_limits.unreadReplyBytes) {
        qCWarning(logOfflineHelper, "a peer leaves its replies unread — closing the connection");
        drop(socket);
    }
}

// Calling it twice is harmless, as the second call finds no entry. Signals are cut before abort()
// so that its disconnected signal does not lead back here. Deletion is deferred because this often
// runs inside one of the socket's own signals. Replies not yet sent are discarded.
void OfflineServer::drop(QLocalSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    if (it->second.idleTimer)
        m_loop.cancelTimer(*it->second.idleTimer);
    m_connections.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace bw
