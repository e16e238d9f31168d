#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

namespace bw::test {

// An HTTP server on 127.0.0.1 that answers every GET with one status and body, and keeps the
// paths it was asked for.
class TestWebServer final : public QTcpServer {
public:
    TestWebServer();

    QString origin() const;
    void answer(int status, QByteArray body);
    const QList<QByteArray>& paths() const { return m_paths; }

private:
    void serve(QTcpSocket* socket);

    int m_status = 200;
    QByteArray m_body;
    QList<QByteArray> m_paths;
};

} // namespace bw::test
