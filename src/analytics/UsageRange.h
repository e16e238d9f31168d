#pragma once

#include <QString>

namespace bw {

// Turns a measurement into the coarse bucket label that is recorded and sent. The labels are
// part of the wire format. Each table is scanned in order; the first bound strictly greater
// than the value names the bucket, else the overflow label.
namespace UsageRange {

QString sessionMinutes(double minutes);
QString words(qint64 words);
QString edits(qint64 edits);
QString documentCharacters(qint64 characters);
QString memory(qint64 mebibytes);
QString hangSeconds(double seconds);

// Restyling latency; only times of 16 ms or more are classified.
inline constexpr double slowRestyleMilliseconds = 16;
QString restyleMilliseconds(double milliseconds);
QString launchSeconds(double seconds);

} // namespace UsageRange

} // namespace bw
