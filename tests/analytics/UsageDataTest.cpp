/*
 * Drives the usage recorder through a simulated clock, launch facts and settings store, and checks
 * what it keeps per day. Events go into day records in memory, which reach the store as JSON under
 * UsageKeys::days when the recorder saves, so the tests look at days() for the one and
 * storedDays() for the other. Whatever the recorder is to find at launch has to be stored before
 * start(), and events count only after it. The clock stands at 2026-03-10 09:00 UTC until a test
 * moves it, hence the usual key.
 */
#include "support/UsageTestEnvironment.h"

#include "settings/UsageKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::storedDays;
using test::UsageTestEnvironment;

void storeDays(UserDefaults& defaults, const QJsonObject& days)
{
    defaults.setData(QJsonDocument(days).toJson(QJsonDocument::Compact), UsageKeys::days);
}

// Of these values only a Boolean false turns recording off; the string "no" still records. With
// false, start() also removes the days and crash summaries stored earlier, so opting out leaves
// nothing waiting.
TEST(UsageData, TheSwitchDecidesWhetherStartRecords)
{
    struct Case {
        const char* name;
        QVariant shareUsageData;
        bool records;
    };
    const Case cases[] = {
        {"absent", QVariant(), true},
        {"true", QVariant(true), true},
        {"not a Boolean", QVariant(QStringLiteral("no")), true},
        {"false", QVariant(false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsageTestEnvironment env;
        // A day and a crash are stored first so that a missing key afterwards proves removal, and
        // not merely that nothing was written.
        UsageDay stored;
        stored.edits = 3;
        storeDays(env.defaults, QJsonObject{{QStringLiteral("2026-03-09"), stored.toJson()}});
        env.defaults.setArray(QVariantList{QVariantMap{{QStringLiteral("crash.type"), QStringLiteral("SEGV_MAPERR")}}},
            UsageKeys::pendingCrashes);
        env.defaults.setValue(c.shareUsageData, UsageKeys::shareUsageData);

        UsageData usage(env.environment());
        usage.start();
        usage.count(UsageFeature::bold);

        EXPECT_EQ(usage.isRecording(), c.records);
        EXPECT_EQ(usage.watchdog() != nullptr, c.records);
        EXPECT_EQ(env.defaults.hasKey(UsageKeys::days), c.records);
        EXPECT_EQ(env.defaults.hasKey(UsageKeys::pendingCrashes), c.records);
        EXPECT_EQ(
            usage.days().value(QStringLiteral("2026-03-10")).features.value(QStringLiteral("bold")), c.records ? 1 : 0);
    }
}

// Both launch times fall in the bucket under1s, so a second start that recorded again would show a
// tally of 2.
TEST(UsageData, ASecondStartChangesNothing)
{
    UsageTestEnvironment env;
    env.facts.launchSeconds = 0.5;
    UsageData usage(env.environment());
    usage.start();
    env.facts.launchSeconds = 0.7;
    usage.start();
    EXPECT_EQ(
        usage.days().value(QStringLiteral("2026-03-10")).launches, (UsageDay::Tally{{QStringLiteral("under1s"), 1}}));
}

TEST(UsageData, CountsStayInMemoryUntilSaved)
{
    UsageTestEnvironment env;
    UsageData usage(env.environment());
    usage.start();
    // start() has already written the days, and these bytes are the reference: counting must leave
    // them untouched until save().
    const QByteArray afterStart = env.defaults.dataForKey(UsageKeys::days).value();

    usage.count(UsageFeature::bold);
    usage.count(UsageFeature::bold);
    usage.count(UsageFeature::heading);
    EXPECT_EQ(usage.days().value(QStringLiteral("2026-03-10")).features,
        (UsageDay::Tally{{QStringLiteral("bold"), 2}, {QStringLiteral("heading"), 1}}));
    EXPECT_EQ(env.defaults.dataForKey(UsageKeys::days).value(), afterStart);

    usage.save();
    EXPECT_EQ(storedDays(env.defaults).value(QStringLiteral("2026-03-10")).features.value(QStringLiteral("bold")), 2);
}

TEST(UsageData, NothingIsRecordedBeforeStart)
{
    UsageTestEnvironment env;
    UsageData usage(env.environment());
    QObject editor;
    usage.count(UsageFeature::bold);
    usage.noteStyling(0.5, 100);
    usage.noteEdit(&editor, [] { return 10; });
    usage.closeSession();
    usage.save();
    EXPECT_TRUE(usage.days().isEmpty());
    EXPECT_FALSE(env.defaults.hasKey(UsageKeys::days));
}

TEST(UsageData, RestyleTimesFallInLatencyBuckets)
{
    UsageTestEnvironment env;
    UsageData usage(env.environment());
    usage.start();
    // Times are in seconds and lower bounds are inclusive: 15.9 ms is an edit but not a slow one,
    // 16 ms and 49.9 ms share 16-50ms, and exactly 250 ms is over250ms. That gives four edits,
    // three of them slow.
    usage.noteStyling(0.0159, 1200);
    usage.noteStyling(0.016, 800);
    usage.noteStyling(0.250, 5000);
    usage.noteStyling(0.0499, 10);
    const UsageDay day = usage.days().value(QStringLiteral("2026-03-10"));
    EXPECT_EQ(day.edits, 4);
    EXPECT_EQ(day.slowEdits, (UsageDay::Tally{{QStringLiteral("16-50ms"), 2}, {QStringLiteral("over250ms"), 1}}));
    EXPECT_EQ(day.largestDocument, 5000);
}

// Midnight in the recorder's zone divides the days, on a day that summer time shortens too, and
// however the clock moves between edits.
TEST(UsageData, EditsCountOnTheDayTheyFallOnInTheRecordersZone)
{
    UsageTestEnvironment env;
    UsageData usage(env.environment(QTimeZone("America/New_York")));
    usage.start();
    // Summer time starts in New York on 8 March 2026, so local time is four hours behind these UTC
    // moments: 08:00 on the 8th, 00:30 on the 9th, back to 23:59 on the 8th, then 23:59 on the 9th
    // and 00:00 on the 10th. With the winter offset of five hours, 04:30 UTC would land on the
    // 8th.
    const QDateTime moments[] = {
        UsageTestEnvironment::at(2026, 3, 8, 12, 0),
        UsageTestEnvironment::at(2026, 3, 9, 4, 30),
        UsageTestEnvironment::at(2026, 3, 9, 3, 59),
        UsageTestEnvironment::at(2026, 3, 10, 3, 59),
        UsageTestEnvironment::at(2026, 3, 10, 4, 0),
    };
    for (const QDateTime& moment : moments) {
        env.clock = moment;
        usage.noteStyling(0.001, 10);
    }
    EXPECT_EQ(usage.days().value(QStringLiteral("2026-03-08")).edits, 2);
    EXPECT_EQ(usage.days().value(QStringLiteral("2026-03-09")).edits, 2);
    EXPECT_EQ(usage.days().value(QStringLiteral("2026-03-10")).edits, 1);
}

TEST(UsageData, IdleGapsLongerThanFiveMinutesSplitSessions)
{
    struct Case {
        double gapSeconds;
        UsageDay::Tally sessions;
    };
    // A gap of exactly 300 seconds still belongs to the session, which then lasts five minutes.
    // Half a second more splits it into two sessions of one edit and no length.
    const Case cases[] = {
        {300, {{QStringLiteral("5-15min"), 1}}},
        {300.5, {{QStringLiteral("under1min"), 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapSeconds);
        UsageTestEnvironment env;
        UsageData usage(env.environment());
        usage.start();
        QObject editor;
        usage.noteEdit(&editor, [] { return 0; });
        env.clock = env.clock.addMSecs(qint64(c.gapSeconds * 1000));
        usage.noteEdit(&editor, [] { return 0; });
        usage.closeSession();
        EXPECT_EQ(usage.days().value(QStringLiteral("2026-03-10")).sessions, c.sessions);
    }
}

TEST(UsageData, ASessionAcrossMidnightCountsOnItsFirstDay)
{
    UsageTestEnvironment env;
    env.clock = UsageTestEnvironment::at(2026, 3, 9, 23, 58);
    UsageData usage(env.environment());
    usage.start();
    QObject editor;
    qint64 words = 100;
    usage.noteEdit(&editor, [&] { return words; });
    // Edits come at 23:58, 00:02, 00:06 and 00:10, each gap below the limit, so this is one
    // session of 12 minutes. Four steps of 50 words take the count from 100 to 300, hence 200
    // added, credited to 9 March although most came after midnight.
    for (int minute = 0; minute <= 12; minute += 4) {
        env.clock = UsageTestEnvironment::at(2026, 3, 9, 23, 58).addSecs(minute * 60);
        words += 50;
        usage.noteEdit(&editor, [&] { return words; });
    }
    // The minute tick closes the session once it has been idle for more than five minutes.
    env.clock = UsageTestEnvironment::at(2026, 3, 10, 0, 15, 1);
    usage.minuteTick();

    const UsageDay first = storedDays(env.defaults).value(QStringLiteral("2026-03-09"));
    EXPECT_EQ(first.sessions, (UsageDay::Tally{{QStringLiteral("5-15min"), 1}}));
    EXPECT_EQ(first.wordsAdded, 200);
    EXPECT_TRUE(storedDays(env.defaults).value(QStringLiteral("2026-03-10")).sessions.isEmpty());
}

TEST(UsageData, WordsAddedCountGrowthPerDocument)
{
    UsageTestEnvironment env;
    UsageData usage(env.environment());
    usage.start();

    // Shrinking from 1000 to 900 words adds nothing; were losses subtracted, the total would be
    // -70 and not 30. The editors live on the heap so that one can be destroyed in mid-session.
    auto shrinking = std::make_unique<QObject>();
    qint64 shrinkingWords = 1000;
    usage.noteEdit(shrinking.get(), [&] { return shrinkingWords; });
    shrinkingWords = 900;

    auto closed = std::make_unique<QObject>();
    qint64 closedWords = 10;
    int closedCalls = 0;
    usage.noteEdit(closed.get(), [&] {
        ++closedCalls;
        return closedWords;
    });
    // Within five seconds the count is not sampled again; after them it is.
    closedWords = 40;
    env.clock = env.clock.addSecs(3);
    usage.noteEdit(closed.get(), [&] { return closedWords; });
    EXPECT_EQ(closedCalls, 1);
    env.clock = env.clock.addSecs(3);
    usage.noteEdit(closed.get(), [&] { return closedWords; });
    closedWords = 500; // never seen: the editor closes before the session does
    closed.reset();

    // The destroyed editor counts with its last sample, 40 - 10 = 30 words.
    usage.closeSession();
    EXPECT_EQ(usage.days().value(QStringLiteral("2026-03-10")).wordsAdded, 30);
}

TEST(UsageData, StoredDaysLoadWithinFourteenDaysAndOnlyWhenWhole)
{
    UsageDay recorded;
    recorded.edits = 7;
    QJsonObject missingKey = recorded.toJson();
    missingKey.remove(QStringLiteral("hangs"));
    QJsonObject wrongType = recorded.toJson();
    wrongType.insert(QStringLiteral("edits"), QStringLiteral("7"));

    struct Case {
        const char* name;
        QJsonObject stored;
        QStringList loaded;
    };
    // Fourteen days before 10 March is 24 February, which still loads, while the 23rd is dropped;
    // a date ahead of the clock is kept. One malformed day rejects the whole stored object, so the
    // sound 8 March is lost with it. The text "7" is not accepted as a number.
    const Case cases[] = {
        {"cut-off",
            {{"2026-02-23", recorded.toJson()}, {"2026-02-24", recorded.toJson()}, {"2026-03-12", recorded.toJson()}},
            {"2026-02-24", "2026-03-12"}},
        {"missing key", {{"2026-03-08", recorded.toJson()}, {"2026-03-09", missingKey}}, {}},
        {"wrong type", {{"2026-03-09", wrongType}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsageTestEnvironment env;
        storeDays(env.defaults, c.stored);
        UsageData usage(env.environment());
        usage.start();
        QStringList loaded;
        for (auto it = usage.days().begin(); it != usage.days().end(); ++it) {
            // start() can add a record for today, so the days that came from the store are told
            // apart by their 7 edits.
            if (it.value().edits == 7)
                loaded.append(it.key());
        }
        EXPECT_EQ(loaded, c.loaded);
    }
}

TEST(UsageData, LaunchTimesOutsideTenMinutesRecordNothing)
{
    struct Case {
        std::optional<double> seconds;
        UsageDay::Tally launches;
    };
    // The limit is exclusive: 599.9 seconds still counts as over5s, while 600 is discarded like a
    // negative or unknown time.
    const Case cases[] = {
        {0.2, {{QStringLiteral("under1s"), 1}}},
        {3.0, {{QStringLiteral("2-5s"), 1}}},
        {599.9, {{QStringLiteral("over5s"), 1}}},
        {600, {}},
        {-1, {}},
        {std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds.value_or(-999));
        UsageTestEnvironment env;
        env.facts.launchSeconds = c.seconds;
        UsageData usage(env.environment());
        usage.start();
        EXPECT_EQ(usage.days().value(QStringLiteral("2026-03-10")).launches, c.launches);
    }
}

TEST(UsageData, PeakMemoryKeepsTheLargestWholeMebibytes)
{
    UsageTestEnvironment env;
    // 300 MiB plus 1000 bytes is cut down to 300. The later reading of 200 MiB must not lower the
    // day's maximum; the tick also saves, so the stored copy can be checked.
    env.facts.peakBytes = (300ll << 20) + 1000;
    UsageData usage(env.environment());
    usage.start();
    env.facts.peakBytes = 200ll << 20;
    usage.minuteTick();
    EXPECT_EQ(storedDays(env.defaults).value(QStringLiteral("2026-03-10")).peakMemoryMB, 300);
}

TEST(UsageData, ForgettingDropsTheOpenSessionAndKeepsTheIdentity)
{
    UsageTestEnvironment env;
    env.defaults.setString(QStringLiteral("A-B"), UsageKeys::installID);
    UsageData usage(env.environment());
    usage.start();
    QObject editor;
    usage.noteEdit(&editor, [] { return 5; });
    // Forgetting stops the recording, as the missing watchdog shows, but keeps the installation ID
    // and leaves a crashesReadUntil mark in the store.
    usage.forgetEverything();
    EXPECT_FALSE(usage.watchdog() != nullptr);
    EXPECT_TRUE(env.defaults.hasKey(UsageKeys::crashesReadUntil));
    EXPECT_EQ(env.defaults.stringForKey(UsageKeys::installID), QStringLiteral("A-B"));

    // Closing straight after a new start finds no session, because the edit made before forgetting
    // must not carry over.
    usage.start();
    usage.closeSession();
    EXPECT_TRUE(usage.days().value(QStringLiteral("2026-03-10")).sessions.isEmpty());
}

TEST(UsageData, DayKeysAreGregorianDatesInTheRecordersZone)
{
    UsageTestEnvironment env;
    const QLocale previous;
    // Thailand's customary calendar counts years 543 ahead, which must not show in the keys. The
    // default locale is process-wide, so it is put back before the checks.
    QLocale::setDefault(QLocale(QLocale::Thai, QLocale::Thailand));
    UsageData eastern(env.environment(QTimeZone(2 * 3600)));
    // At UTC+2, 22:30 UTC is already 00:30 on New Year's Day, while 21:59 is 23:59 on the old day.
    // The year is padded to four digits, which keeps keys in date order when sorted as text.
    const QString late = eastern.dayKey(UsageTestEnvironment::at(2026, 12, 31, 22, 30));
    const QString early = eastern.dayKey(UsageTestEnvironment::at(2026, 12, 31, 21, 59));
    const QString distant = eastern.dayKey(UsageTestEnvironment::at(987, 1, 5, 12, 0));
    QLocale::setDefault(previous);
    EXPECT_EQ(late, QStringLiteral("2027-01-01"));
    EXPECT_EQ(early, QStringLiteral("2026-12-31"));
    EXPECT_EQ(distant, QStringLiteral("0987-01-05"));
}

} // namespace
} // namespace bw
