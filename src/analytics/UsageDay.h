#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace bw {

// One calendar day of usage tallies, stored as a JSON object with exactly these keys.
struct UsageDay {
    using Tally = QMap<QString, qint64>;

    Tally features;
    Tally sessions;
    qint64 wordsAdded = 0;
    qint64 edits = 0;
    Tally slowEdits;
    qint64 largestDocument = 0;
    Tally hangs;
    Tally launches;
    qint64 peakMemoryMB = 0;

    bool operator==(const UsageDay&) const = default;

    bool isEmpty() const { return *this == UsageDay{}; }

    QJsonObject toJson() const;
    // Nothing unless every key is present with a value of its type.
    static std::optional<UsageDay> fromJson(const QJsonObject& object);

    // What is left of this day once `sent` has been delivered: counts recorded since are kept,
    // and a maximum only when it grew beyond the one sent.
    UsageDay without(const UsageDay& sent) const;
};

} // namespace bw
