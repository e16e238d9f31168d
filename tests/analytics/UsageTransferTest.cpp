/*
 * Runs whole transfers from the recorder to an HTTP server in the same process. At start() or a
 * minute tick the finished days and waiting crash summaries are posted as one JSON body; success
 * removes what was sent, and failure leaves it for a later tick. Both ends share the test's event
 * loop, so traffic moves only while a test waits or processes events. The usual order is to
 * prepare the store and the server's behaviour, start, wait for the request, wait until the
 * recorder is idle, and then compare.
 */
#include "TestHttpServer.h"
#include "support/UsageTestEnvironment.h"

#include "analytics/CrashCollector.h"
#include "analytics/UsageIdentity.h"
#include "platform/UserDefaults.h"
#include "settings/UsageKeys.h"
#include "support/TestOutput.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::TestHttpServer;
using test::storedDays;
using test::UsageTestEnvironment;

const QTimeZone twoHoursEast(2 * 3600);

UsageDay busyDay()
{
    UsageDay day;
    day.features = {{"bold", 3}, {"exportHTML", 1}};
    day.sessions = {{"5-15min", 1}, {"under1min", 2}};
    day.wordsAdded = 120;
    day.edits = 250;
    day.slowEdits = {{"16-50ms", 4}};
    day.largestDocument = 30000;
    day.hangs = {{"0.5-1s", 1}};
    day.launches = {{"under1s", 1}};
    day.peakMemoryMB = 180;
    return day;
}

UsageDay quietDay()
{
    UsageDay day;
    day.features = {{"find", 1}};
    return day;
}

void storeDays(UserDefaults& defaults, const QMap<QString, UsageDay>& days)
{
    QJsonObject object;
    for (auto it = days.begin(); it != days.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    defaults.setData(QJsonDocument(object).toJson(QJsonDocument::Compact), UsageKeys::days);
}

const CrashCollector::Summary crashSummary{{"crash.type", "SEGV_MAPERR"}, {"crash.signal", "SIGSEGV"},
    {"crash.frame.00", "Brellonwick +9701"}, {"platform", "Linux (crashed)"}};

// A recorder in UTC+2 on 10 March, 11:00 local time, posting to a server on this machine, with
// two finished days and one crash summary waiting.
struct TransferFixture {
    // The recorder is declared last and so destroyed first, while the store and server it works
    // with still exist.
    UsageTestEnvironment env;
    TestHttpServer server;
    std::unique_ptr<UsageData> usage;

    explicit TransferFixture(std::chrono::milliseconds timeout = std::chrono::milliseconds(15000))
    {
        // These settings have to be in place before start(), which is left to the test so that it
        // can store data first. The fixed installation ID keeps the user derived from it the same
        // from run to run.
        env.defaults.setString(server.origin(), UsageKeys::endpoint);
        env.defaults.setString(QStringLiteral("11111111-2222-3333-4444-555555555555"), UsageKeys::installID);
        env.defaults.setDate(env.clock.addDays(-1), UsageKeys::crashesReadUntil);
        UsageData::Environment environment = env.environment(twoHoursEast);
        environment.transferTimeout = timeout;
        usage = std::make_unique<UsageData>(environment);
    }

    void storeWaitingData()
    {
        // At 11:00 local time on 10 March the last of these days is still running, so it must stay
        // behind when the other two are sent.
        storeDays(env.defaults, {{"2026-03-08", busyDay()}, {"2026-03-09", quietDay()}, {"2026-03-10", quietDay()}});
        CrashCollector::storePending(env.defaults, {crashSummary});
    }

    bool waitUntilIdle()
    {
        // Runs the event loop while waiting, which the server needs in order to answer. The 20
        // seconds exceed the default transfer timeout of 15, so a hanging transfer ends by its own
        // timeout first.
        return QTest::qWaitFor([this] { return !usage->isSending(); }, 20000);
    }
    bool waitForRequests(int count)
    {
        return QTest::qWaitFor([this, count] { return server.requests().size() >= count; }, 20000);
    }
};

QByteArray expectedBody(const UsageData& usage, const QString& fixture)
{
    QFile file(test::fixturePath(QStringLiteral("analytics/signals/") + fixture));
    // GoogleTest's ASSERT macros need a function returning void, so a file that does not open is
    // reported here and the empty body then fails to match.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fixture.toStdString();
    QByteArray body = file.readAll().trimmed();
    // These three values depend on the run or the build, so the fixture holds placeholders for
    // them; the rest is compared byte for byte.
    body.replace("@SESSION@", usage.launchID().toUtf8());
    body.replace("@VERSION@", UsageIdentity::appVersion().toUtf8());
    body.replace("@BUILD@", UsageIdentity::buildNumber().toUtf8());
    return body;
}

TEST(UsageTransfer, PostsFinishedDaysThenCrashesAndRemovesThemOnSuccess)
{
    TransferFixture f;
    f.storeWaitingData();
    f.env.defaults.setDouble(18.5, QStringLiteral("baseSize"));
    f.env.defaults.setString(QStringLiteral("dark"), QStringLiteral("appTheme"));
    f.server.answerWith(204);

    f.usage->start();
    ASSERT_TRUE(f.waitForRequests(1));
    ASSERT_TRUE(f.waitUntilIdle());

    const TestHttpServer::Request& request = f.server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v2/namespace/com.osterlaine/");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(
        request.body.toStdString(), expectedBody(*f.usage, QStringLiteral("two-days-and-a-crash.json")).toStdString());

    EXPECT_EQ(f.usage->days().keys(), QStringList{"2026-03-10"});
    EXPECT_EQ(storedDays(f.env.defaults).keys(), QStringList{"2026-03-10"});
    EXPECT_TRUE(CrashCollector::pending(f.env.defaults).isEmpty());
}

TEST(UsageTransfer, AFailedTransferKeepsEverythingForTheNextTick)
{
    enum class Failure { status500, dropped, timedOut };
    for (const Failure failure : {Failure::status500, Failure::dropped, Failure::timedOut}) {
        SCOPED_TRACE(int(failure));
        // Only the held answer is meant to run into the timeout, so it gets a short one; the other
        // failures keep 15 seconds.
        TransferFixture f(std::chrono::milliseconds(failure == Failure::timedOut ? 300 : 15000));
        f.storeWaitingData();
        switch (failure) {
        case Failure::status500:
            f.server.answerWith(500);
            break;
        case Failure::dropped:
            f.server.dropConnections();
            break;
        case Failure::timedOut:
            f.server.holdAnswers();
            break;
        }
        f.usage->start();
        ASSERT_TRUE(f.waitForRequests(1));
        ASSERT_TRUE(f.waitUntilIdle());
        EXPECT_EQ(f.usage->days().keys(), (QStringList{"2026-03-08", "2026-03-09", "2026-03-10"}));
        EXPECT_EQ(storedDays(f.env.defaults).keys(), (QStringList{"2026-03-08", "2026-03-09", "2026-03-10"}));
        EXPECT_EQ(CrashCollector::pending(f.env.defaults), QList<CrashCollector::Summary>{crashSummary});

        f.server.answerWith(204);
        f.usage->minuteTick();
        ASSERT_TRUE(f.waitForRequests(2));
        ASSERT_TRUE(f.waitUntilIdle());
        // The retry has to carry the same bytes as the failed attempt, so a failure must neither
        // drop nor alter what was waiting.
        EXPECT_EQ(f.server.requests().at(1).body, f.server.requests().at(0).body);
        EXPECT_EQ(f.usage->days().keys(), QStringList{"2026-03-10"});
    }
}

TEST(UsageTransfer, ATickDuringATransferSendsNothing)
{
    TransferFixture f;
    f.storeWaitingData();
    f.server.holdAnswers();
    f.usage->start();
    ASSERT_TRUE(f.waitForRequests(1));
    // A tick would otherwise start a transfer, since the data is still waiting, and the same days
    // would be posted twice.
    f.usage->minuteTick();
    f.usage->minuteTick();
    EXPECT_TRUE(f.usage->isSending());
    f.server.releaseHeld(204);
    ASSERT_TRUE(f.waitUntilIdle());
    EXPECT_EQ(f.server.requests().size(), 1);
    EXPECT_EQ(f.usage->days().keys(), QStringList{"2026-03-10"});
}

TEST(UsageTransfer, NothingIsSentWithoutSomethingFinishedAndSomewhereToSendIt)
{
    struct Case {
        const char* name;
        std::function<void(TransferFixture&)> arrange;
    };
    const Case cases[] = {
        {"only today recorded",
            [](TransferFixture& f) {
                storeDays(f.env.defaults, {{"2026-03-10", busyDay()}});
            }},
        {"opted out",
            [](TransferFixture& f) {
                f.storeWaitingData();
                f.env.defaults.setBool(false, UsageKeys::shareUsageData);
            }},
        {"no endpoint",
            [](TransferFixture& f) {
                f.storeWaitingData();
                f.env.defaults.removeObjectForKey(UsageKeys::endpoint);
            }},
        {"unencrypted to another machine",
            [](TransferFixture& f) {
                f.storeWaitingData();
                f.env.defaults.setString(QStringLiteral("http://192.0.2.1"), UsageKeys::endpoint);
            }},
        {"no application identifier",
            [](TransferFixture& f) {
                f.storeWaitingData();
                f.env.defaults.setString(QString(), UsageKeys::appID);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferFixture f;
        c.arrange(f);
        f.usage->start();
        EXPECT_FALSE(f.usage->isSending());
        // The clock moves on by a minute before each tick, so later attempts are covered as well
        // as the one at start().
        f.env.clock = f.env.clock.addSecs(60);
        f.usage->minuteTick();
        EXPECT_FALSE(f.usage->isSending());
        f.env.clock = f.env.clock.addSecs(60);
        f.usage->minuteTick();
        EXPECT_FALSE(f.usage->isSending());
        // A request would reach the server only through the event loop, which has to run for a
        // moment before an empty list means anything.
        QTest::qWait(50);
        EXPECT_TRUE(f.server.requests().isEmpty());
    }
}

TEST(UsageTransfer, WhatArrivesDuringATransferIsKept)
{
    TransferFixture f;
    f.env.clock = UsageTestEnvironment::at(2026, 3, 9, 21, 58); // 23:58 local
    f.server.holdAnswers();
    f.usage->start();
    QObject editor;
    f.usage->noteEdit(&editor, [] { return 0; });
    f.usage->count(UsageFeature::bold);

    f.env.clock = UsageTestEnvironment::at(2026, 3, 9, 22, 2); // the next day, the session still open
    // At 00:02 local time 9 March is finished and can be sent, but the last edit is only four
    // minutes old, so the session is still open and not in the body. At 00:10 it has been idle for
    // twelve minutes and closes into 9 March, its first day.
    f.usage->minuteTick();
    ASSERT_TRUE(f.waitForRequests(1));
    f.env.clock = UsageTestEnvironment::at(2026, 3, 9, 22, 10);
    f.usage->minuteTick(); // closes the session into the day being sent
    CrashCollector::storePending(f.env.defaults, {crashSummary});

    f.server.releaseHeld(204);
    ASSERT_TRUE(f.waitUntilIdle());
    // Success removes only what was posted: the counted bold is gone, while the session and the
    // crash that came in meanwhile remain. The session has a single edit and no length, hence
    // under1min.
    UsageDay rest;
    rest.sessions = {{"under1min", 1}};
    EXPECT_EQ(f.usage->days().value("2026-03-09"), rest);
    EXPECT_EQ(storedDays(f.env.defaults).value("2026-03-09"), rest);
    EXPECT_EQ(CrashCollector::pending(f.env.defaults), QList<CrashCollector::Summary>{crashSummary});

    const QJsonObject firstPayload = QJsonDocument::fromJson(f.server.requests().first().body)
                                         .array()
                                         .first()
                                         .toObject()
                                         .value("payload")
                                         .toObject();
    EXPECT_EQ(firstPayload.value("feature.bold").toString(), "1");
    EXPECT_FALSE(firstPayload.contains("sessions"));
}

TEST(UsageTransfer, ARedirectToAnAddressInTheClearIsRefusedAndEverythingKept)
{
    for (const int status : {301, 302, 307, 308}) {
        SCOPED_TRACE(status);
        TransferFixture f;
        // The target would answer 204, so a followed redirect would pass for success and clear the
        // data. It is refused even on this machine, although plain http is accepted there for the
        // endpoint itself.
        TestHttpServer clear;
        clear.answerWith(204);
        f.storeWaitingData();
        f.server.redirectTo(clear.origin() + QStringLiteral("/collect"), status);
        f.usage->start();
        ASSERT_TRUE(f.waitForRequests(1));
        ASSERT_TRUE(f.waitUntilIdle());
        EXPECT_TRUE(clear.requests().isEmpty());
        EXPECT_EQ(f.usage->days().keys(), (QStringList{"2026-03-08", "2026-03-09", "2026-03-10"}));
        EXPECT_EQ(CrashCollector::pending(f.env.defaults), QList<CrashCollector::Summary>{crashSummary});
    }
}

TEST(UsageTransfer, ForgettingCancelsTheTransferAndIgnoresItsEnd)
{
    TransferFixture f;
    f.storeWaitingData();
    f.server.holdAnswers();
    f.usage->start();
    ASSERT_TRUE(f.waitForRequests(1));
    f.usage->forgetEverything();
    // Sending ends at once, but the server learns of the closed connection only when the event
    // loop runs, hence the wait below.
    EXPECT_FALSE(f.usage->isSending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.server.heldConnectionClosed(); }, 20000));
    f.server.releaseHeld(204);
    // The connection is gone, so the answer reaches nobody; whatever was posted meanwhile runs now.
    QCoreApplication::processEvents();
    // The end of the cancelled transfer must not write days or crashes back, so both keys stay
    // absent.
    EXPECT_TRUE(f.usage->days().isEmpty());
    EXPECT_FALSE(f.env.defaults.hasKey(UsageKeys::days));
    EXPECT_FALSE(f.env.defaults.hasKey(UsageKeys::pendingCrashes));
}

} // namespace
} // namespace bw
