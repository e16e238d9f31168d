#pragma once

#include "offline-helper/protocol/LineBuffer.h"
#include "offline-helper/protocol/OfflineCall.h"
#include "offline-helper/protocol/OfflineReply.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLocalSocket;
class QTimer;

namespace bw {

// The application's one connection to the offline helper's socket. Each call is numbered and waits in
// a table until the first of its reply, its time-out or the connection's end settles it; whatever
// comes later for it, and any reply with an unknown number, is dropped. A reply line that is
// malformed, too long or answers the wrong method ends the connection and settles every waiting call
// as no answer; the next call connects again. Main thread only.
class HelperConnection : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<OfflineReply>)>;

    explicit HelperConnection(QString socketPath, QObject* parent = nullptr);
    ~HelperConnection() override;

    // `done` always runs later, never inside this call; no `timeout` waits for the reply or the
    // connection's end.
    void call(OfflineMethod method, qint64 seconds, std::optional<std::chrono::milliseconds> timeout, Done done);

    // Ends the connection, settling every waiting call as no answer.
    void close();

private:
    struct Pending {
        OfflineMethod method;
        std::unique_ptr<QTimer> timer;
        Done done;
    };

    void connectIfNeeded();
    void flush();
    void readReplies();
    void settle(qint64 id, std::optional<OfflineReply> reply);

    QString m_socketPath;
    QLocalSocket* m_socket = nullptr;
    LineBuffer m_buffer;
    QByteArray m_outgoing; // calls made while the connection was still being made
    qint64 m_lastId = 0;
    std::map<qint64, Pending> m_pending;
};

} // namespace bw
