#pragma once

#include "analytics/UsageDay.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace bw {

// One signal for the analytics service: a finished day ("Daily") or a crash ("Crash").
struct UsageSignal {
    QDateTime receivedAt;
    QString appID;
    QString clientUser;
    QString sessionID;
    QString type;
    QMap<QString, QString> payload;
    bool isTestMode = false;

    QJsonObject toJson() const;

    // The request body: a compact JSON array whose objects all have their keys in order.
    static QByteArray encode(const QList<UsageSignal>& signalList);
    // "yyyy-MM-dd'T'HH:mm:ss+0000" in GMT.
    static QString timestamp(const QDateTime& moment);
    // The keys a day's tallies contribute to its Daily signal; counts are sent exactly, sizes
    // as bucket labels, and each group only when the day has something of it.
    static QMap<QString, QString> dailyPayload(const QString& dayKey, const UsageDay& day);
};

} // namespace bw
