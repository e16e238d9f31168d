/*
 * Converts one day's tallies to and from JSON, and works out what remains of a day after part of
 * it was sent. Reading is all or nothing: one malformed value rejects the whole day, so a partly
 * read day never comes out. toJson() and fromJson() each spell out the keys and have to agree on
 * them. without() builds a new day and changes neither operand.
 */
#include "analytics/UsageDay.h"
#include "analytics/JsonInteger.h"

#include <QJsonValue>

#include <cmath>

namespace bw {

namespace {

std::optional<UsageDay::Tally> tally(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    UsageDay::Tally result;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A single value that jsonInteger() does not accept discards the whole tally, which in
        // turn makes fromJson() reject the day.
        const auto count = jsonInteger(it.value());
        if (!count)
            return std::nullopt;
        result.insert(it.key(), *count);
    }
    return result;
}

QJsonObject toJson(const UsageDay::Tally& tally)
{
    QJsonObject object;
    for (auto it = tally.begin(); it != tally.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// A key missing in `sent` counts as 0 there. {bold: 5, find: 2} less {bold: 3, find: 2} leaves
// {bold: 2}, since a key that reaches zero is dropped.
UsageDay::Tally subtract(const UsageDay::Tally& from, const UsageDay::Tally& sent)
{
    UsageDay::Tally rest;
    for (auto it = from.begin(); it != from.end(); ++it) {
        const qint64 left = it.value() - sent.value(it.key());
        if (left > 0)
            rest.insert(it.key(), left);
    }
    return rest;
}

} // namespace

QJsonObject UsageDay::toJson() const
{
    // The bw:: is needed: unqualified, the name would find this member function instead of the
    // helper for tallies.
    return QJsonObject{
        {QStringLiteral("features"), bw::toJson(features)},
        {QStringLiteral("sessions"), bw::toJson(sessions)},
        {QStringLiteral("wordsAdded"), wordsAdded},
        {QStringLiteral("edits"), edits},
        {QStringLiteral("slowEdits"), bw::toJson(slowEdits)},
        {QStringLiteral("largestDocument"), largestDocument},
        {QStringLiteral("hangs"), bw::toJson(hangs)},
        {QStringLiteral("launches"), bw::toJson(launches)},
        {QStringLiteral("peakMemoryMB"), peakMemoryMB},
    };
}

std::optional<UsageDay> UsageDay::fromJson(const QJsonObject& object)
{
    const auto features = tally(object.value(QLatin1String("features")));
    const auto sessions = tally(object.value(QLatin1String("sessions")));
    const auto wordsAdded = jsonInteger(object.value(QLatin1String("wordsAdded")));
    const auto edits = jsonInteger(object.value(QLatin1String("edits")));
    const auto slowEdits = tally(object.value(QLatin1String("slowEdits")));
    const auto largestDocument = jsonInteger(object.value(QLatin1String("largestDocument")));
    const auto hangs = tally(object.value(QLatin1String("hangs")));
    const auto launches = tally(object.value(QLatin1String("launches")));
    const auto peakMemoryMB = jsonInteger(object.value(QLatin1String("peakMemoryMB")));
    if (!features || !sessions || !wordsAdded || !edits || !slowEdits || !largestDocument || !hangs || !launches
        || !peakMemoryMB)
        return std::nullopt;
    // Positional, so this order must match the field order in UsageDay; two swapped values of the
    // same type would still compile.
    return UsageDay{
        *features, *sessions, *wordsAdded, *edits, *slowEdits, *largestDocument, *hangs, *launches, *peakMemoryMB};
}

UsageDay UsageDay::without(const UsageDay& sent) const
{
    UsageDay rest;
    rest.features = subtract(features, sent.features);
    rest.sessions = subtract(sessions, sent.sessions);
    rest.wordsAdded = std::max<qint64>(0, wordsAdded - sent.wordsAdded);
    rest.edits = std::max<qint64>(0, edits - sent.edits);
    rest.slowEdits = subtract(slowEdits, sent.slowEdits);
    rest.hangs = subtract(hangs, sent.hangs);
    rest.launches = subtract(launches, sent.launches);
    // Maxima are not subtracted: 15000 now against 12000 sent keeps 15000, while an unchanged
    // 12000 becomes 0, so that a day with nothing new equals an empty one.
    rest.largestDocument = largestDocument > sent.largestDocument ? largestDocument : 0;
    rest.peakMemoryMB = peakMemoryMB > sent.peakMemoryMB ? peakMemoryMB : 0;
    return rest;
}

} // namespace bw
