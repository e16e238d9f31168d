#pragma once

#include "offline-helper/protocol/LineBuffer.h"
#include "offline-helper/protocol/OfflineCall.h"
#include "offline-helper/protocol/OfflineReply.h"

#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

namespace bw::test {

// A stand-in helper on a socket of its own that answers each call as the test scripts it.
class ScriptedHelper : public QObject {
    Q_OBJECT
public:
    struct Answer {
        std::optional<OfflineReply> reply; // id and method are filled in from the call
        bool held = false; // kept back until `releaseHeld`
        QByteArray rawLine; // sent as it stands instead of a reply
        bool hangUp = false; // ends the connection instead of answering
    };

    explicit ScriptedHelper(const QString& path);

    static Answer report(bool offline);
    static Answer command(bool ok, const QString& message);
    static Answer silence() { return {}; }
    static Answer hangingUp() { return {{}, false, {}, true}; }
    static Answer held(Answer answer)
    {
        answer.held = true;
        return answer;
    }

    // Sends every answer kept back so far, each on the connection its call came on.
    void releaseHeld();

    // Unanswered calls get silence.
    std::function<Answer(const OfflineCall&)> respond;
    QList<OfflineCall> calls;
    int connections = 0;

    int callsOf(OfflineMethod method) const;

private:
    QLocalServer m_server;
    QList<std::pair<QPointer<QLocalSocket>, QByteArray>> m_held;
};

} // namespace bw::test
