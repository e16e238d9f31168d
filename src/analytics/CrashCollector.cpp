/*
 * Turns crash report files in a directory into a short queue of summaries kept in the user
 * defaults. A collection covers the time between a stored mark and the given moment: matching
 * files are read, parsed by CrashReport and appended to the queue, and then both the queue and the
 * mark are stored. Loading the queue checks its shape, so a malformed value never reaches the
 * caller.
 */
#include "analytics/CrashCollector.h"

#include "analytics/CrashReport.h"
#include "analytics/UsageIdentity.h"
#include "platform/UserDefaults.h"
#include "settings/UsageKeys.h"
#include "text/Utf8.h"

#include <QDir>
#include <QFile>

namespace bw::CrashCollector {

namespace {

std::optional<QString> readUtf8(const QFileInfo& info)
{
    if (info.size() > maximumReportBytes)
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than the limit, so a file that grew after the size check shows up as
    // 1048577 bytes and is refused instead of being cut.
    const QByteArray bytes = file.read(maximumReportBytes + 1);
    if (bytes.size() > maximumReportBytes)
        return std::nullopt;
    return Utf8::strictlyDecoded(bytes);
}

bool isOurReport(const QFileInfo& info)
{
    // The suffix is what follows the last dot, so "name.ips.part", a report still being written,
    // does not match.
    return info.fileName().startsWith(QString(UsageIdentity::executableName) + QLatin1Char('-'))
        && info.suffix() == QLatin1String("ips");
}

} // namespace

QList<Summary> pending(const UserDefaults& defaults)
{
    const auto stored = defaults.arrayForKey(UsageKeys::pendingCrashes);
    if (!stored)
        return {};
    QList<Summary> queue;
    for (const QVariant& entry : *stored) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
        Summary summary;
        const QVariantMap map = entry.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // One value of the wrong type discards the whole queue, not just its entry.
            if (it.value().typeId() != QMetaType::QString)
                return {};
            summary.insert(it.key(), it.value().toString());
        }
        queue.append(summary);
    }
    return queue;
}

void storePending(UserDefaults& defaults, const QList<Summary>& queue)
{
    QVariantList stored;
    for (const Summary& summary : queue) {
        QVariantMap map;
        for (auto it = summary.begin(); it != summary.end(); ++it)
            map.insert(it.key(), it.value());
        stored.append(map);
    }
    defaults.setArray(stored, UsageKeys::pendingCrashes);
}

void collect(UserDefaults& defaults, const QString& directory, const QDateTime& now)
{
    const auto readUntil = defaults.dateForKey(UsageKeys::crashesReadUntil);
    // The first run sets the mark and reads nothing, which leaves older reports out for good.
    if (!readUntil) {
        defaults.setDate(now, UsageKeys::crashesReadUntil);
        return;
    }
    QList<Summary> queue = pending(defaults);
    // Name order is time order: every report is named after the moment it was written.
    const QFileInfoList entries = QDir(directory).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!isOurReport(entry))
            continue;
        const QDateTime modified = entry.lastModified();
        // The window excludes the mark and includes now, so consecutive runs neither overlap nor
        // leave a gap.
        if (!modified.isValid() || modified <= *readUntil || modified > now)
            continue;
        const auto text = readUtf8(entry);
        if (!text)
            continue;
        if (const auto report = CrashReport::fromReportText(*text))
            queue.append(report->payload);
    }
    // The oldest go first: with 12 queued, mid(2) keeps the last 10.
    if (queue.size() > maximumQueued)
        queue = queue.mid(queue.size() - maximumQueued);
    storePending(defaults, queue);
    defaults.setDate(now, UsageKeys::crashesReadUntil);
}

} // namespace bw::CrashCollector
