#pragma once

#include "offline-helper/protocol/LineBuffer.h"
#include "offline-helper/protocol/OfflineCall.h"
#include "offline-helper/protocol/OfflineReply.h"

#include <QList>
#include <QLocalServer>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace bw::test {

// A stand-in helper on a socket of its own that answers each call as the test scripts it.
class ScriptedHelper : public QObject {
    Q_OBJECT
public:
    struct Answer {
        std::optional<OfflineReply> reply; // id and method are filled in from the call
        std::chrono::milliseconds delay{0};
        QByteArray rawLine; // sent as it stands instead of a reply
    };

    explicit ScriptedHelper(const QString& path);

    static Answer report(bool offline);
    static Answer command(bool ok, const QString& message, std::chrono::milliseconds delay = {});
    static Answer silence() { return {}; }

    // Unanswered calls get silence.
    std::function<Answer(const OfflineCall&)> respond;
    QList<OfflineCall> calls;
    int connections = 0;

    int callsOf(OfflineMethod method) const;

private:
    QLocalServer m_server;
};

} // namespace bw::test
