/*
 * Listens on a loopback port the system picks and gives each accepted socket its own read handler,
 * which gathers the request, logs its path, replies and closes. The reply is built from the status
 * and body held at that moment, so a test calls answer() before the request it is for.
 */
#include "support/TestWebServer.h"

#include <QTcpSocket>

namespace bw::test {

TestWebServer::TestWebServer()
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString TestWebServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void TestWebServer::answer(int status, QByteArray body)
{
    m_status = status;
    m_body = std::move(body);
}

void TestWebServer::serve(QTcpSocket* socket)
{
    // A request can arrive in pieces, so each socket carries its own bytes so far as a property.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    m_paths.append(request.split(' ').value(1));
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(m_status)
        + " Status\r\nContent-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + m_body);
    socket->disconnectFromHost();
}

} // namespace bw::test
