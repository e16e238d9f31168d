/*
 * Turns a day's tallies into the flat strings of a signal, and a list of signals into the JSON
 * request body. dailyPayload() builds the map meant for a signal's payload; encode() then calls
 * toJson() on each signal, which formats its time through timestamp(). No state is kept between
 * calls.
 */
#include "analytics/UsageSignal.h"

#include "analytics/UsageRange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace bw {

namespace {

// Adds one entry per tally key under the prefix, without filtering: a key tallied at 0 is sent as
// "0".
void addCounts(QMap<QString, QString>& payload, const QString& prefix, const UsageDay::Tally& tally)
{
    for (auto it = tally.begin(); it != tally.end(); ++it)
        payload.insert(prefix + it.key(), QString::number(it.value()));
}

} // namespace

QJsonObject UsageSignal::toJson() const
{
    QJsonObject payloadObject;
    for (auto it = payload.begin(); it != payload.end(); ++it)
        payloadObject.insert(it.key(), it.value());
    // QJsonObject keeps its keys sorted, which the service's format asks for.
    return QJsonObject{
        {QStringLiteral("receivedAt"), timestamp(receivedAt)},
        {QStringLiteral("appID"), appID},
        {QStringLiteral("clientUser"), clientUser},
        {QStringLiteral("sessionID"), sessionID},
        {QStringLiteral("type"), type},
        {QStringLiteral("payload"), payloadObject},
        {QStringLiteral("isTestMode"), isTestMode},
    };
}

QByteArray UsageSignal::encode(const QList<UsageSignal>& signalList)
{
    QJsonArray array;
    for (const UsageSignal& signal : signalList)
        array.append(signal.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QString UsageSignal::timestamp(const QDateTime& moment)
{
    // Converting to UTC first is what makes the fixed "+0000" true: 14:30 two hours ahead of GMT
    // becomes 12:30:00+0000.
    return moment.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
        + QStringLiteral("+0000");
}

QMap<QString, QString> UsageSignal::dailyPayload(const QString& dayKey, const UsageDay& day)
{
    QMap<QString, QString> payload;
    payload.insert(QStringLiteral("day"), dayKey);
    for (auto it = day.features.begin(); it != day.features.end(); ++it) {
        if (it.value() >= 1)
            payload.insert(QStringLiteral("feature.") + it.key(), QString::number(it.value()));
    }
    qint64 sessions = 0;
    for (const qint64 count : day.sessions)
        sessions += count;
    // Tallies of 2 and 3 give "sessions" as 5 beside their own entries; a sum of 0 leaves out
    // wordsAdded as well.
    if (sessions >= 1) {
        payload.insert(QStringLiteral("sessions"), QString::number(sessions));
        addCounts(payload, QStringLiteral("session."), day.sessions);
        payload.insert(QStringLiteral("wordsAdded"), UsageRange::words(day.wordsAdded));
    }
    // With no edits, the slow-edit counts and the largest document stay out even if the day holds
    // them.
    if (day.edits > 0) {
        payload.insert(QStringLiteral("typing.edits"), UsageRange::edits(day.edits));
        addCounts(payload, QStringLiteral("typing.slow."), day.slowEdits);
        payload.insert(QStringLiteral("document.largest"), UsageRange::documentCharacters(day.largestDocument));
    }
    addCounts(payload, QStringLiteral("hang."), day.hangs);
    addCounts(payload, QStringLiteral("launch."), day.launches);
    if (day.peakMemoryMB > 0)
        payload.insert(QStringLiteral("memory.peak"), UsageRange::memory(day.peakMemoryMB));
    return payload;
}

} // namespace bw
