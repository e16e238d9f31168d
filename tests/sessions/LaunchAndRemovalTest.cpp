/*
 * Checks what the controller does with the registration and the stored settings at launch, and how
 * uninstall takes them away again. Two stored keys tie the tests together: the sprint switch and
 * the path the helper was registered from. Uninstall goes online, then runs the disable script,
 * then clears both keys, so a failure in either of the first two steps leaves the keys as they
 * were. The launch duties report only that they are done, so their effect is read from the
 * settings, the log and the recorded pkexec calls.
 */
#include "support/OfflineRig.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

using Removal = OfflineController::Removal;

// Both keys are spelled out here, so a changed key in the controller fails these tests instead of
// quietly losing values that are already stored.
const QString sprintOffline = QStringLiteral("sprintOffline");
const QString registeredFrom = QStringLiteral("offlineHelperRegisteredFrom");

TEST(LaunchDuties, AnotherCopyLeavesTheRegistrationAloneAndSaysSo)
{
    OfflineRig rig;
    rig.setStatus("enabled\n");
    const QString installed = QStringLiteral("/usr/bin/brellonwick");
    // This controller is told that the helper serves the installed path, while the running program
    // is the test itself, so it counts as another copy. The rig's own controller is made for the
    // running program.
    auto controller = rig.makeController(installed);
    EXPECT_FALSE(controller->servesThisCopy());
    EXPECT_TRUE(rig.controller->servesThisCopy());

    CapturedLog::lines().clear();
    CapturedLog log;
    bool done = false;
    controller->discardStaleRegistration([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_TRUE(rig.pkexec.calls().isEmpty());
    EXPECT_FALSE(rig.defaults.hasKey(registeredFrom));
    // The whole list is compared, so one more log line of any kind would fail the test too.
    EXPECT_EQ(CapturedLog::lines(),
        QStringList{QStringLiteral("info: helper was registered from %1,             now running from %2 — discarding it")
                .arg(installed, QCoreApplication::applicationFilePath())});

    // The copy the helper serves records itself when nothing is recorded.
    done = false;
    rig.controller->discardStaleRegistration([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(rig.defaults.stringForKey(registeredFrom), QCoreApplication::applicationFilePath());
}

TEST(LaunchDuties, SprintSettingFollowsTheHelper)
{
    // An empty optional means that the key is absent, which is not the same as false. With the
    // helper enabled for this user, an absent key becomes true but a stored false is kept as a
    // choice. With the helper disabled, a stored true becomes false and an absent key stays
    // absent.
    const struct {
        QByteArray status;
        std::optional<bool> stored;
        std::optional<bool> after;
        bool recorded = true;
    } cases[] = {
        {"enabled\n", std::nullopt, true},
        // The helper would hang up on this user's sprints.
        {"enabled\n", std::nullopt, std::nullopt, false},
        {"enabled\n", false, false},
        {"enabled\n", true, true},
        {"disabled\n", true, false},
        {"disabled\n", std::nullopt, std::nullopt},
        {"not-found\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        OfflineRig rig;
        rig.setStatus(c.status);
        if (!c.recorded)
            rig.forgetTheUser();
        if (c.stored)
            rig.defaults.setBool(*c.stored, sprintOffline);
        bool done = false;
        rig.controller->reconcileSprintSettingWithHelper([&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        // boolForKey could not tell an absent key from a stored false, and the table depends on
        // that difference.
        const QVariant stored = rig.defaults.objectForKey(sprintOffline);
        EXPECT_EQ(stored.isValid() ? std::optional(stored.toBool()) : std::nullopt, c.after);
    }
}

class RemovalTest : public ::testing::Test {
protected:
    // Both keys start with values that a removal has to clear, so a test can tell cleared settings
    // from untouched ones.
    RemovalTest()
    {
        rig.defaults.setBool(true, sprintOffline);
        rig.defaults.setString(QStringLiteral("/usr/bin/brellonwick"), registeredFrom);
    }

    std::optional<Removal> uninstall()
    {
        return await<Removal>([&](auto done) { rig.controller->uninstall(done); });
    }

    OfflineRig rig;
};

TEST_F(RemovalTest, GoesOnlineFirstThenSwitchesTheHelperOff)
{
    rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::command(true, QStringLiteral("online")); };
    const auto removal = uninstall();
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->kind, Removal::Kind::removed);
    EXPECT_EQ(rig.helper.callsOf(OfflineMethod::goOnline), 1);
    EXPECT_EQ(rig.pkexec.calls(), QList<QStringList>{rig.scriptRun(QStringLiteral("disable"))});
    EXPECT_FALSE(rig.defaults.boolForKey(sprintOffline));
    EXPECT_FALSE(rig.defaults.hasKey(registeredFrom));
}

TEST_F(RemovalTest, RefusesWhileACutCannotBeEnded)
{
    // Going online fails, and a report says that the cut is still in force. Removing the helper
    // now would take away the very program that can end the cut.
    rig.helper.respond = [](const OfflineCall& call) {
        return call.method == OfflineMethod::report ? ScriptedHelper::report(true)
                                                    : ScriptedHelper::command(false, QStringLiteral("nmcli: failed"));
    };
    const auto removal = uninstall();
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->kind, Removal::Kind::stillOffline);
    // The text is the controller's own; the helper's "nmcli: failed" is not passed on.
    EXPECT_EQ(removal->message, QStringLiteral("Brellonwick is offline. Go online before removing the helper."));
    EXPECT_TRUE(rig.pkexec.calls().isEmpty());
    EXPECT_TRUE(rig.defaults.boolForKey(sprintOffline));
    EXPECT_TRUE(rig.defaults.hasKey(registeredFrom));
}

TEST_F(RemovalTest, FailedDisableChangesNoSetting)
{
    rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::command(true, QStringLiteral("online")); };
    // By now the helper has gone online, but the password request is cancelled. The helper stays
    // registered, so the settings that describe it have to stay as well.
    rig.pkexec.answer(rig.scriptRun(QStringLiteral("disable")), {}, 126);
    const auto removal = uninstall();
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->kind, Removal::Kind::failed);
    EXPECT_TRUE(rig.defaults.boolForKey(sprintOffline));
    EXPECT_TRUE(rig.defaults.hasKey(registeredFrom));
}

} // namespace
