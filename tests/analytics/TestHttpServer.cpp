/*
 * A small HTTP server on the loopback address that records requests and then answers with a set
 * status, drops the connection or holds it open. Data gathers in a buffer per socket until the
 * header and the body it announces are complete; the behaviour set at that moment decides what
 * follows. Held sockets wait in a list for releaseHeld(). It all runs on socket signals, so
 * nothing is served unless events are processed.
 */
#include "TestHttpServer.h"

#include <QHostAddress>

namespace bw::test {

TestHttpServer::TestHttpServer()
{
    // Port 0 lets the system pick a free port, which origin() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
}

QString TestHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void TestHttpServer::answerWith(int status)
{
    m_behaviour = Behaviour::answer;
    m_status = status;
    m_location.clear();
}

void TestHttpServer::redirectTo(const QString& location, int status)
{
    // Must come first, since answerWith() clears the location.
    answerWith(status);
    m_location = location.toUtf8();
}

void TestHttpServer::dropConnections()
{
    m_behaviour = Behaviour::drop;
}

void TestHttpServer::holdAnswers()
{
    m_behaviour = Behaviour::hold;
}

void TestHttpServer::releaseHeld(int status)
{
    // The list is emptied before answering, so the closing of these sockets is not taken for a
    // held connection closed early.
    for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {})) {
        if (socket)
            respond(socket, status);
    }
}

bool TestHttpServer::heldConnectionClosed() const
{
    return m_heldClosed;
}

void TestHttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_held.contains(socket))
                m_heldClosed = true;
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestHttpServer::readFrom(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length").toLongLong();
    // The 4 is the length of the blank line's "\r\n\r\n". A missing content-length reads as 0, so
    // a request without a body is complete at once.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    m_requests.append(request);

    // The buffer must not be used from here on: abort() emits disconnected, whose handler removes
    // it.
    switch (m_behaviour) {
    case Behaviour::answer:
        respond(socket, m_status);
        break;
    case Behaviour::drop:
        socket->abort();
        break;
    case Behaviour::hold:
        m_held.append(socket);
        break;
    }
}

void TestHttpServer::respond(QTcpSocket* socket, int status)
{
    const QByteArray location = m_location.isEmpty() ? QByteArray() : "Location: " + m_location + "\r\n";
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\n" + location
        + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    // Closes only after the written answer has gone out, unlike abort().
    socket->disconnectFromHost();
}

} // namespace bw::test
