#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace bw::test {

// A release feed on 127.0.0.1: every request is answered with one status and body, or held
// without an answer.
class FeedServer final : public QTcpServer {
public:
    FeedServer();

    // "http://127.0.0.1:<port>/feed.json"
    QString address() const;
    void answer(int status, QByteArray body);
    void hold() { m_holds = true; }
    int requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);

    int m_status = 200;
    QByteArray m_body;
    bool m_holds = false;
    int m_requests = 0;
    QList<QPointer<QTcpSocket>> m_held;
};

} // namespace bw::test
