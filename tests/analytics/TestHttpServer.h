#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace bw::test {

// A minimal HTTP/1.1 server on 127.0.0.1 for transfer tests: it records each request and
// answers with a status (or a redirect), drops the connection, or holds the answer until told.
class TestHttpServer : public QObject {
public:
    enum class Behaviour { answer, drop, hold };

    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    TestHttpServer();

    // "http://127.0.0.1:<port>"
    QString origin() const;

    void answerWith(int status);
    // Answers every request with `status` and a Location header naming `location`.
    void redirectTo(const QString& location, int status = 307);
    void dropConnections();
    void holdAnswers();
    // Answers every held request with `status`.
    void releaseHeld(int status);

    const QList<Request>& requests() const { return m_requests; }
    // Whether a held connection was closed by the client.
    bool heldConnectionClosed() const;

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void respond(QTcpSocket* socket, int status);

    QTcpServer m_server;
    Behaviour m_behaviour = Behaviour::answer;
    int m_status = 204;
    QByteArray m_location;
    QList<Request> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_held;
    bool m_heldClosed = false;
};

} // namespace bw::test
