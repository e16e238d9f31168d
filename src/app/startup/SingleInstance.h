#pragma once

#include "app/startup/HandOver.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace bw {

// The one running instance of this user. The first launch serves on a local socket in the
// runtime folder; a later launch hands its files to it and exits. Who serves is decided under a
// lock file, so launches started together end with one server, and a socket left by a dead
// instance is removed only while holding the lock. A server that accepts a connection but does
// not answer (stopped, hung) is never replaced: the later launch fails instead.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        serving,
        handedOver,
        failed,
    };

    struct Timing {
        int connectMilliseconds = 2000;
        int acknowledgementMilliseconds = 5000;
        int lockMilliseconds = 10000;
        // A client that sends no complete line in this time is dropped.
        int clientMilliseconds = 5000;
    };

    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    SingleInstance(const QString& folder, Timing timing, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the server, or hands `handOver` to the one serving; blocks at most the time-outs.
    Role settle(const HandOver& handOver);
    // Why settling failed, for the launch to print.
    const QString& failure() const { return m_failure; }
    QString socketPath() const;

signals:
    void handOverReceived(const HandOver& handOver);

private:
    enum class Connection {
        connected,
        nobodyServing,
        failed,
    };

    Connection connectToServer(QLocalSocket& socket);
    Role handOverTo(QLocalSocket& socket, const HandOver& handOver);
    Role becomeServer();
    void serve(QLocalSocket* client);
    void receive(QLocalSocket* client);
    Role fail(const QString& why);

    QString m_folder;
    Timing m_timing;
    QLocalServer* m_server = nullptr;
    QString m_failure;
};

} // namespace bw
