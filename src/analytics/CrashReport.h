#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace bw {

// The summary of one crash report of this application: versions, the exception and the first
// frames of the crashed thread, as a flat dictionary of strings ready to be sent.
struct CrashReport {
    QMap<QString, QString> payload;

    static constexpr int maximumFrames = 12;

    // A report is a header line of JSON followed by a JSON body. Nothing unless the header
    // names this application and a crash ("bug_type" "309").
    static std::optional<CrashReport> fromReportText(const QString& text);
};

} // namespace bw
