/*
 * Drives the updater against a local feed server with a clock, a network state and a presenter
 * that the test controls. The fixture's settings hand these to the updater as functions that read
 * the fixture's fields when called, so a test changes offline or now and the next check sees it.
 * Checks asked for directly answer through a callback, while background checks and the menu's
 * report through the presenter, which collects into shown. The server's count of requests tells a
 * check that was refused from one that ran.
 */
#include "AppTestSupport.h"
#include "FeedServer.h"
#include "support/OfflineRig.h"
#include "support/ScopedDefaults.h"

#include "app/updates/ReleaseFeed.h"
#include "app/updates/UpdateCommands.h"
#include "app/updates/Updater.h"

#include <QAction>
#include <QMenu>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace bw {
namespace {

using Kind = Updater::Result::Kind;
using namespace std::chrono_literals;

// Both values are put in as they stand, without JSON escaping, so a quote or backslash in them
// would break the notice.
QByteArray feedOf(const QString& version, const QString& page = QStringLiteral("https://example.org/releases/latest"))
{
    return QStringLiteral(R"({"version": "%1", "url": "%2"})").arg(version, page).toUtf8();
}

TEST(ReleaseFeed, VersionsCompareByNumericComponents)
{
    // 0.10 beats 0.9 because 10 is greater than 9, though as text it would sort lower. A missing
    // component counts as zero, so 1.4 is not newer than 1.4.0, and a candidate with an empty,
    // signed or non-numeric component is never newer.
    const struct {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"0.10", "0.9", true},
        {"1.4.1", "1.4", true},
        {"2", "1.99.99", true},
        {"1.4", "1.4.0", false},
        {"1.3.9", "1.4", false},
        {"1.x", "1.0", false},
        {"", "1.0", false},
        {"1..2", "1.0", false},
        {"-2", "1.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseFeed::isNewer(QString::fromLatin1(c.candidate), QString::fromLatin1(c.current)), c.newer)
            << c.candidate << " vs " << c.current;
}

class UpdaterTest : public ::testing::Test {
protected:
    // Runs while the updater member is being initialised, so what it reads at once, the server's
    // address and the defaults, must be declared before updater.
    Updater::Settings settings()
    {
        Updater::Settings s;
        s.builtInFeed = server.address();
        s.currentVersion = QStringLiteral("1.4.0");
        s.defaults = &defaults;
        s.isOffline = [this] { return offline; };
        s.now = [this] { return now; };
        s.present = [this](const Updater::Result& result) { shown.push_back(result); };
        // Short, because the tests with a silent feed wait this long for their failure.
        s.timeout = 400ms;
        s.lookInterval = 0ms;
        return s;
    }

    // Waits for the callback, which also brings refusals, as results of kind failed. If none
    // comes, the expectation fails and a default result is returned, so the caller can go on
    // without reading an empty optional.
    Updater::Result checked()
    {
        std::optional<Updater::Result> result;
        updater.check([&](const Updater::Result& r) { result = r; });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        return result.value_or(Updater::Result{});
    }

    // Lets a background check run to its end.
    void settle()
    {
        // canCheck() is false while a check runs, so its return to true marks the end. Without a
        // configured feed it stays false and this would wait in vain.
        EXPECT_TRUE(test::waitUntil([&] { return updater.canCheck(); }));
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    test::FeedServer server;
    bool offline = false;
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    std::vector<Updater::Result> shown;
    Updater updater{settings()};
};

TEST_F(UpdaterTest, FeedAnswersBecomeOutcomes)
{
    // Measured against the current version 1.4.0. The server error and the oversized answer both
    // carry a valid notice for 9.0, so they would count as newer if the status or the size were
    // ignored. For "same", the text is the feed's own 1.4 and not 1.4.0.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        Kind kind;
        QString text; // the version, or the failure's sentence
    } cases[] = {
        {"newer", 200, feedOf("1.10.0"), Kind::newer, "1.10.0"},
        {"same", 200, feedOf("1.4"), Kind::upToDate, "1.4"},
        {"older", 200, feedOf("1.3.9"), Kind::upToDate, "1.3.9"},
        {"malformed", 200, "{\"version\": ", Kind::failed, "The update feed's answer is not an update notice."},
        {"no version", 200, feedOf("soon"), Kind::failed, "The update feed's answer is not an update notice."},
        {"server error", 500, feedOf("9.0"), Kind::failed, "The update feed answered with HTTP status 500."},
        {"oversized", 200, QByteArray(Updater::responseLimit + 10, ' ') + feedOf("9.0"), Kind::failed,
            "The update feed sent more than an update notice."},
    };
    for (const auto& c : cases) {
        server.answer(c.status, c.body);
        const Updater::Result result = checked();
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(result.kind == Kind::failed ? result.failure : result.version, c.text) << c.name;
    }
}

TEST_F(UpdaterTest, OneCheckRunsAtATimeAndASilentFeedTimesOut)
{
    server.hold();
    std::vector<bool> canCheck;
    QObject::connect(&updater, &Updater::canCheckChanged, [&](bool can) { canCheck.push_back(can); });
    ASSERT_TRUE(updater.canCheck());
    std::optional<Updater::Result> result;
    updater.check([&](const Updater::Result& r) { result = r; });
    EXPECT_FALSE(updater.canCheck());
    // A check asked for during another is dropped, not queued: its callback does not run, and the
    // server counts one request at the end.
    updater.check([](const Updater::Result&) { ADD_FAILURE() << "a second check ran"; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->failure, QStringLiteral("The update feed did not answer in time."));
    EXPECT_TRUE(updater.canCheck());
    // One change at the start and one at the end; the dropped second check adds no signal.
    EXPECT_EQ(canCheck, std::vector<bool>({false, true}));
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(UpdaterTest, OnlyHttpsFeedsAreAskedExceptOnThisMachine)
{
    defaults.setString(QStringLiteral("http://example.org/feed.json"), Updater::feedKey);
    EXPECT_EQ(checked().failure, QStringLiteral("The update feed's address is not a secure (https) address."));

    defaults.setString(QString(), Updater::feedKey);
    EXPECT_FALSE(updater.isConfigured());
    EXPECT_FALSE(updater.canCheck());
    // Here check() still calls back with the reason although canCheck() is false, unlike a check
    // dropped because another is running.
    EXPECT_EQ(checked().failure, QStringLiteral("No update feed is configured for this build."));
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(UpdaterTest, ChecksAreRefusedWhileOfflineAndAllowedAgainOnline)
{
    server.answer(200, feedOf("1.5"));
    offline = true;
    const auto refusal = updater.mayCheck();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->domain, QStringLiteral("com.osterlaine.brellonwick.updater"));
    EXPECT_EQ(refusal->code, 1);
    EXPECT_EQ(refusal->text, QStringLiteral("Brellonwick is offline. Update checks wait until the network is back."));
    EXPECT_EQ(checked().failure, refusal->text);
    updater.checkInBackground();
    EXPECT_EQ(server.requests(), 0);
    // Being offline leaves no mark of a check, so it does not use up the day's automatic one.
    EXPECT_FALSE(defaults.hasKey(Updater::lastCheckKey));

    offline = false;
    EXPECT_EQ(checked().kind, Kind::newer);
}

TEST_F(UpdaterTest, AutomaticChecksRunOnceADayAndAnnounceEachVersionOnce)
{
    server.answer(200, feedOf("1.5"));
    updater.checkInBackground();
    settle();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].version, QStringLiteral("1.5"));

    // At 23 hours no check is due, so the count stays at one. Two more hours make it 25, and a
    // second request goes out, but 1.5 has been announced already and shown does not grow.
    now = now.addSecs(23 * 3600);
    updater.checkInBackground();
    EXPECT_EQ(server.requests(), 1);

    now = now.addSecs(2 * 3600);
    updater.checkInBackground();
    settle();
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(shown.size(), 1u);

    // The third request fails, and a failed background check is kept from the user.
    server.answer(500, {});
    now = now.addDays(1);
    updater.checkInBackground();
    settle();
    EXPECT_EQ(shown.size(), 1u);

    server.answer(200, feedOf("1.6"));
    now = now.addDays(1);
    updater.checkInBackground();
    settle();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].version, QStringLiteral("1.6"));

    // Two days on, a check would be due by the clock, so the count staying at four shows that the
    // setting alone holds it back.
    updater.setChecksAutomatically(false);
    now = now.addDays(2);
    updater.checkInBackground();
    EXPECT_EQ(server.requests(), 4);
}

TEST_F(UpdaterTest, MenuItemsFollowTheOneUpdater)
{
    server.hold();
    QMenu first;
    QMenu second;
    // Both items belong to one updater, so a check started from the first menu must disable the
    // second menu's item too.
    QAction* items[] = {UpdateCommands::addTo(first, updater), UpdateCommands::addTo(second, updater)};
    EXPECT_TRUE(items[0]->isEnabled() && items[1]->isEnabled());
    items[0]->trigger();
    EXPECT_FALSE(items[0]->isEnabled() || items[1]->isEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return items[1]->isEnabled(); }));
    EXPECT_EQ(server.requests(), 1);
    // A check started from the menu presents its failure, where a background one stays silent.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::failed);

    defaults.setString(QString(), Updater::feedKey);
    QMenu unconfigured;
    QAction* item = UpdateCommands::addTo(unconfigured, updater);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->toolTip(), QStringLiteral("No update feed is configured for this build."));
}

// Takes just the presenter out of the installed settings and hands it finished results, so no feed
// is asked. The page with an http address is still announced, but without the button that would
// open it.
TEST(UpdaterAnnouncement, OffersToOpenOnlyASecureReleasePage)
{
    test::ScopedDefaults scoped;
    test::RecordingAlerts alerts;
    Alerts::setShared(&alerts);
    const auto present = Updater::installedSettings().present;
    present({Kind::newer, QStringLiteral("2.0"), QUrl(QStringLiteral("https://example.org/2.0")), {}});
    present({Kind::newer, QStringLiteral("2.0"), QUrl(QStringLiteral("http://example.org/2.0")), {}});
    present({Kind::upToDate, QStringLiteral("1.0"), {}, {}});
    // The shared pointer refers to a local object, so it is cleared before the first ASSERT, which
    // could leave the function early.
    Alerts::setShared(nullptr);
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Brellonwick 2.0 is available."));
    EXPECT_EQ(alerts.shown[0].buttons, QStringList({"Open Release Page", "Later"}));
    EXPECT_TRUE(alerts.shown[0].informative.startsWith(QStringLiteral("Install it with your package manager.")));
    EXPECT_TRUE(alerts.shown[1].buttons.isEmpty());
    EXPECT_EQ(alerts.shown[2].message, QStringLiteral("You are up to date."));
}

} // namespace
} // namespace bw
