/*
 * Checks what identifies and addresses a usage signal: its time stamp, the anonymous user and
 * launch it belongs to, and the endpoint it goes to. Nothing is sent; the recorder is asked
 * directly for each of these.
 */
#include "support/UsageTestEnvironment.h"

#include "analytics/UsageSignal.h"
#include "settings/UsageKeys.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::UsageTestEnvironment;

TEST(UsageSignal, DailySignalsAreStampedAtLocalNoonOfTheirDay)
{
    struct Case {
        const char* day;
        const char* receivedAt;
    };
    // Noon at UTC+2 is 10:00 UTC. Unpadded numbers and a leading word are accepted, but 30
    // February is no date and falls back to the clock. The payload keeps the key as written in
    // each case.
    const Case cases[] = {
        {"2026-03-09", "2026-03-09T10:00:00+0000"},
        {"2026-1-2", "2026-01-02T10:00:00+0000"},
        {"day-2026-03-09", "2026-03-09T10:00:00+0000"},
        // A key that names no day is stamped with the current moment.
        {"2026-03", "2026-03-10T09:00:00+0000"},
        {"2026-02-30", "2026-03-10T09:00:00+0000"},
    };
    UsageTestEnvironment env;
    UsageData usage(env.environment(QTimeZone(2 * 3600)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const UsageSignal signal = usage.dailySignal(QLatin1String(c.day), UsageDay{});
        EXPECT_EQ(UsageSignal::timestamp(signal.receivedAt), QLatin1String(c.receivedAt));
        EXPECT_EQ(signal.type, "Daily");
        EXPECT_EQ(signal.payload.value("day"), QLatin1String(c.day));
    }
}

TEST(UsageSignal, TheInstallationKeepsItsAnonymousUser)
{
    UsageTestEnvironment env;
    UsageData usage(env.environment());
    // The user is the SHA-256 of the installation ID in hex, so it lasts as long as that ID does:
    // through forgetEverything() and for a second recorder on the same store, which still gets a
    // launch ID of its own.
    const QString user = usage.clientUser();
    const QString installID = env.defaults.stringForKey(UsageKeys::installID).value();
    EXPECT_EQ(
        user, QString::fromLatin1(QCryptographicHash::hash(installID.toUtf8(), QCryptographicHash::Sha256).toHex()));
    usage.start();
    usage.forgetEverything();
    EXPECT_EQ(usage.clientUser(), user);
    UsageData nextRun(env.environment());
    EXPECT_EQ(nextRun.clientUser(), user);
    EXPECT_NE(nextRun.launchID(), usage.launchID());
}

TEST(UsageSignal, EndpointsMustBeEncryptedUnlessLocal)
{
    struct Case {
        const char* setting;
        const char* endpoint;
    };
    // Scheme, host and port of the setting survive, while its path and query give way to the fixed
    // path. Plain http is accepted only for this machine. A setting that is refused gives no
    // endpoint, which the comparison below shows as empty text.
    const Case cases[] = {
        {"https://ingest.example.org", "https://ingest.example.org/v2/namespace/com.osterlaine/"},
        {"https://ingest.example.org:8443/other?x=1", "https://ingest.example.org:8443/v2/namespace/com.osterlaine/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/v2/namespace/com.osterlaine/"},
        {"http://localhost", "http://localhost/v2/namespace/com.osterlaine/"},
        {"http://ingest.example.org", ""},
        {"ftp://ingest.example.org", ""},
        {"not an address", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        UsageTestEnvironment env;
        env.defaults.setString(QLatin1String(c.setting), UsageKeys::endpoint);
        UsageData usage(env.environment());
        const auto endpoint = usage.endpoint();
        EXPECT_EQ(endpoint ? endpoint->toString() : QString(), QLatin1String(c.endpoint));
    }
}

TEST(UsageSignal, TheBuiltInEndpointServesWhenNoneIsSet)
{
    UsageTestEnvironment env;
    UsageData::Environment environment = env.environment();
    environment.builtInEndpoint = QStringLiteral("https://built.example");
    UsageData usage(environment);
    EXPECT_EQ(usage.endpoint().value().toString(), "https://built.example/v2/namespace/com.osterlaine/");
    // Set after the recorder was built and still obeyed: the endpoint is looked up when asked for,
    // and the stored one takes precedence over the built-in one.
    env.defaults.setString(QStringLiteral("https://chosen.example"), UsageKeys::endpoint);
    EXPECT_EQ(usage.endpoint().value().host(), "chosen.example");
}

} // namespace
} // namespace bw
