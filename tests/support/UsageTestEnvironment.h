/*
 * Builds the surroundings a usage recorder needs, with its inputs in fields a test can set.
 * environment() hands out pointers to the store and the facts, and functions that read the clock
 * and the active flag at each call, so a later change to a field still reaches whoever holds the
 * result. storedDays() reads back what was saved in the store.
 */
#pragma once

#include "analytics/ProcessFacts.h"
#include "analytics/UsageData.h"
#include "analytics/UsageDay.h"
#include "platform/UserDefaults.h"
#include "settings/UsageKeys.h"
#include "support/StyleSources.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace bw::test {

// Each getter reads its field when called. Launch time and peak memory start empty, so a test that
// needs them fills them in.
class FakeProcessFacts final : public ProcessFacts {
public:
    std::optional<double> launchSeconds;
    std::optional<qint64> peakBytes;
    std::optional<QString> version = QStringLiteral("12");
    std::optional<QString> model = QStringLiteral("Test Machine");

    std::optional<double> secondsSinceStart() const override { return launchSeconds; }
    std::optional<qint64> peakMemoryBytes() const override { return peakBytes; }
    std::optional<QString> systemVersion() const override { return version; }
    std::optional<QString> modelName() const override { return model; }
};

// A recorder over a store in a temporary folder, a clock the test sets, a fixed zone and fake
// process facts.
struct UsageTestEnvironment {
    // Declared before the store, so the folder exists when the store is given its path and is
    // removed only after the store is gone.
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    QDateTime clock = QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc());
    FakeProcessFacts facts;
    bool active = true;

    // The result points into this object, which must outlive it and stay where it is. The zone
    // does not touch the clock, which starts as a moment in UTC.
    UsageData::Environment environment(QTimeZone zone = QTimeZone::utc())
    {
        UsageData::Environment environment;
        environment.defaults = &defaults;
        environment.now = [this] { return clock; };
        environment.timeZone = zone;
        environment.facts = &facts;
        environment.isApplicationActive = [this] { return active; };
        environment.crashReportsDirectory = folder.filePath(QStringLiteral("DiagnosticReports"));
        environment.settingsSources = styleSources(defaults);
        return environment;
    }

    // A moment given as local wall time in the UTC zone the default environment uses.
    static QDateTime at(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone::utc());
    }
};

// The days the recorder saved, by day key.
inline QMap<QString, UsageDay> storedDays(const UserDefaults& defaults)
{
    QMap<QString, UsageDay> days;
    const QJsonObject object
        = QJsonDocument::fromJson(defaults.dataForKey(UsageKeys::days).value_or(QByteArray())).object();
    // With no days saved the object is empty and so is the map. value() throws on a day that
    // cannot be read instead of leaving it out.
    for (auto it = object.begin(); it != object.end(); ++it)
        days.insert(it.key(), UsageDay::fromJson(it.value().toObject()).value());
    return days;
}

} // namespace bw::test
