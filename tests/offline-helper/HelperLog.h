/*
 * Captures the messages of one logging category by swapping the process-wide Qt message handler
 * for the object's lifetime. The collected lines sit in a function-local static, so they outlast
 * the object and pile up until a test clears them.
 */
#pragma once

#include "platform/Logging.h"

#include <QStringList>

namespace bw::test {

// The helper's messages, as "critical: text" or "info: text", while it lives.
class HelperLog {
public:
    HelperLog() { m_previous = qInstallMessageHandler(&HelperLog::handle); }
    ~HelperLog() { qInstallMessageHandler(m_previous); }
    HelperLog(const HelperLog&) = delete;
    HelperLog& operator=(const HelperLog&) = delete;

    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Messages of other categories are dropped, not passed on to the previous handler.
        if (QLatin1String(context.category) == QLatin1String(logOfflineHelper().categoryName()))
            lines().append((type == QtCriticalMsg ? QStringLiteral("critical: ") : QStringLiteral("info: ")) + message);
    }

    QtMessageHandler m_previous;
};

} // namespace bw::test
