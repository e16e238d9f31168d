#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <QList>

namespace bw {

class UserDefaults;

// Reads the crash reports this application wrote since the last collection into the queue of
// summaries waiting to be sent. Each report is read at most once; reports older than the
// first collection are never read.
namespace CrashCollector {

using Summary = QMap<QString, QString>;

inline constexpr int maximumQueued = 10;
// A report larger than this is not one of ours and is skipped unread.
inline constexpr qint64 maximumReportBytes = 1024 * 1024;

void collect(UserDefaults& defaults, const QString& directory, const QDateTime& now);

// The queued summaries; empty when there are none or the stored value has another shape.
QList<Summary> pending(const UserDefaults& defaults);
void storePending(UserDefaults& defaults, const QList<Summary>& queue);

} // namespace CrashCollector

} // namespace bw
