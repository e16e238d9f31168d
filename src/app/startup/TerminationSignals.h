#pragma once

#include <QObject>

class QSocketNotifier;

namespace bw {

// SIGTERM, SIGINT and SIGHUP turned into a signal on the main thread: the handler only writes the
// signal's number to a pipe, which a socket notifier reads. A signal the process started out
// ignoring stays ignored. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the handlers from before back.
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace bw
