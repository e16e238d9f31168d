/*
 * Answers HTTP requests on the loopback address with a status and body the test can change between
 * requests. Bytes gather per socket until the headers are complete; the reply then closes the
 * connection, or the socket is kept unanswered while holding.
 */
#include "FeedServer.h"

#include <QHostAddress>

namespace bw::test {

FeedServer::FeedServer()
{
    // No port is given, so the system picks a free one, which address() reads back.
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString FeedServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1/feed.json").arg(serverPort());
}

void FeedServer::answer(int status, QByteArray body)
{
    m_status = status;
    m_body = std::move(body);
}

void FeedServer::serve(QTcpSocket* socket)
{
    // A request may arrive in several pieces, so earlier bytes are kept on the socket.
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("served").toBool())
        return;
    socket->setProperty("served", true);
    ++m_requests;
    if (m_holds) {
        m_held.append(socket);
        return;
    }
    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Answer\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
    socket->disconnectFromHost();
}

} // namespace bw::test
