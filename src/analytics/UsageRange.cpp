/*
 * Sorts measurements into named buckets: each public function hands its own table to classify(),
 * so moving a bound changes which label a value gets.
 */
#include "analytics/UsageRange.h"

#include <initializer_list>

namespace bw::UsageRange {

namespace {

struct Row {
    double bound;
    const char* label;
};

// Rows must be in ascending order, since the scan stops at the first match. Bounds are exclusive:
// in sessionMinutes(), 4.9 gets "1-5min" but 5 gets "5-15min".
QString classify(double value, std::initializer_list<Row> rows, const char* overflow)
{
    for (const Row& row : rows) {
        if (row.bound > value)
            return QString::fromLatin1(row.label);
    }
    return QString::fromLatin1(overflow);
}

} // namespace

QString sessionMinutes(double minutes)
{
    return classify(minutes,
        {{1, "under1min"}, {5, "1-5min"}, {15, "5-15min"}, {30, "15-30min"}, {60, "30-60min"}, {120, "1-2h"}},
        "over2h");
}

QString words(qint64 words)
{
    // Zero needs its own label, as the first row would otherwise file it under "1-100".
    if (words == 0)
        return QStringLiteral("0");
    return classify(double(words),
        {{100, "1-100"}, {250, "100-250"}, {500, "250-500"}, {1000, "500-1000"}, {2000, "1000-2000"},
            {5000, "2000-5000"}},
        "over5000");
}

QString edits(qint64 edits)
{
    return classify(double(edits), {{100, "under100"}, {1000, "100-1000"}, {5000, "1000-5000"}, {20000, "5000-20000"}},
        "over20000");
}

QString documentCharacters(qint64 characters)
{
    return classify(double(characters),
        {{5000, "under5k"}, {25000, "5k-25k"}, {100000, "25k-100k"}, {500000, "100k-500k"}}, "over500k");
}

QString memory(qint64 mebibytes)
{
    return classify(double(mebibytes),
        {{100, "under100MB"}, {250, "100-250MB"}, {500, "250-500MB"}, {1000, "500MB-1GB"}}, "over1GB");
}

QString hangSeconds(double seconds)
{
    // The 0.25 in the first label is not checked here: 0.1 would also get "0.25-0.5s", so that
    // minimum is up to the caller.
    return classify(seconds, {{0.5, "0.25-0.5s"}, {1, "0.5-1s"}, {2, "1-2s"}, {5, "2-5s"}}, "over5s");
}

QString restyleMilliseconds(double milliseconds)
{
    return classify(milliseconds, {{50, "16-50ms"}, {100, "50-100ms"}, {250, "100-250ms"}}, "over250ms");
}

QString launchSeconds(double seconds)
{
    return classify(seconds, {{1, "under1s"}, {2, "1-2s"}, {5, "2-5s"}}, "over5s");
}

} // namespace bw::UsageRange
