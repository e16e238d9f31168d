/*
 * Plays through the set-up conversation by pressing buttons on recorded alerts, and checks the
 * texts as well as the programs run behind them. Accepting the offer runs the controller's set-up,
 * and then the helper has to answer a report before success is told and the sprint switch is
 * stored. The callback gets its answer when the conversation ends, so a question that is still
 * open leaves the result empty. Recorded alerts add up, so the numbers given to waitFor include
 * the first offer.
 */
#include "support/OfflineRig.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

class OfflineDialogsTest : public ::testing::Test {
protected:
    // Offers set-up, answers the offer with `button`, and collects what `then` gets.
    void offerAndAnswer(int button)
    {
        rig.dialogs.offerSetUp([this](bool answered) { result = answered; });
        // This allows for a single alert so far, so the function fits once in a test. A failed
        // ASSERT leaves only this function, not the test that called it.
        ASSERT_EQ(rig.alerts.shown.size(), 1u);
        EXPECT_EQ(rig.alerts.shown[0].message, QStringLiteral("Offline is not set up yet."));
        EXPECT_EQ(rig.alerts.shown[0].buttons, (QStringList{QStringLiteral("Set Up Offline"), QStringLiteral("Not now")}));
        rig.alerts.press(button);
    }

    // Refers to an element of the recorded list, so use it at once and do not keep it across a
    // press or a wait that may add another alert.
    const RecordingAlerts::Shown& last() const { return rig.alerts.shown.back(); }

    OfflineRig rig;
    // Empty until the callback has run, which tests use to tell "still asking" from an answer of
    // false.
    std::optional<bool> result;
};

TEST_F(OfflineDialogsTest, NotNowRunsNothing)
{
    // Buttons are numbered from 0 in the order they are listed, so 1 is "Not now". The result is
    // there without the event loop turning, because declining starts no program.
    offerAndAnswer(1);
    EXPECT_EQ(result, false);
    EXPECT_FALSE(rig.toolRunning());
    EXPECT_TRUE(rig.systemctl.calls().isEmpty());
    EXPECT_TRUE(rig.pkexec.calls().isEmpty());
    EXPECT_EQ(rig.alerts.shown.size(), 1u);
}

TEST_F(OfflineDialogsTest, SetUpWithTheHelperEnabledCountsAsksAndReportsSuccess)
{
    rig.setStatus("enabled\n");
    rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::report(false); };
    offerAndAnswer(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result, true);
    EXPECT_EQ(rig.counted, std::vector<UsageFeature>{UsageFeature::offlineSetUp});
    // This one report is the check that the helper really answers this program; systemctl alone
    // cannot tell.
    EXPECT_EQ(rig.helper.callsOf(OfflineMethod::report), 1);
    EXPECT_EQ(last().message, QStringLiteral("Offline is set up."));
    EXPECT_EQ(last().informative,
        QStringLiteral("You can take your computer offline from the toolbar, or have a writing sprint do it for you."));
    EXPECT_TRUE(last().buttons.isEmpty());
    // Success also switches on offline sprints and records which program the helper was set up
    // for. Tests that end early check that the sprint key is absent.
    EXPECT_TRUE(rig.defaults.boolForKey(QStringLiteral("sprintOffline")));
    EXPECT_EQ(rig.defaults.stringForKey(QStringLiteral("offlineHelperRegisteredFrom")),
        QCoreApplication::applicationFilePath());
    EXPECT_TRUE(rig.pkexec.calls().isEmpty());
}

TEST_F(OfflineDialogsTest, ReportThatSaysOfflineDuringSetUpTurnsOnOfflineAndItsPoll)
{
    rig.setStatus("enabled\n");
    rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::report(true); };
    offerAndAnswer(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_TRUE(rig.controller->isOffline());
    // Set-up itself asks for one report. A second one shows that the answer was taken over as the
    // controller's state and started the poll.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.helper.callsOf(OfflineMethod::report) >= 2; }, 10000));
}

TEST_F(OfflineDialogsTest, RegistrationErrorShowsItsTextAndWhereToTryAgain)
{
    rig.setStatus("disabled\n");
    // 126 is a cancelled password dialog. The controller's text for it appears in the alert,
    // followed by the hint about Settings.
    rig.pkexec.answer(rig.scriptRun(QStringLiteral("enable")), {}, 126);
    offerAndAnswer(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result, false);
    EXPECT_EQ(last().message, QStringLiteral("Brellonwick could not set up Offline."));
    EXPECT_EQ(last().informative,
        QStringLiteral("The password request was cancelled, so nothing was changed.\n\nYou can try again in Settings."));
    EXPECT_TRUE(rig.counted.empty());
    // The key has to be absent, not false: a stored false would count as the user's choice and
    // keep a later set-up from being followed by the default.
    EXPECT_FALSE(rig.defaults.hasKey(QStringLiteral("sprintOffline")));
}

// With the helper switched on for others, set-up still runs the script, which records this user.
TEST_F(OfflineDialogsTest, CancelledSetUpForAUserTheHelperWasNotSetUpForSaysSo)
{
    rig.setStatus("enabled\n");
    // Without this, the enabled status would be enough and pkexec would not run at all, as in the
    // success test above.
    rig.forgetTheUser();
    rig.pkexec.answer(rig.scriptRun(QStringLiteral("enable")), {}, 126);
    offerAndAnswer(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result, false);
    EXPECT_EQ(rig.pkexec.calls(), QList<QStringList>{rig.scriptRun(QStringLiteral("enable"))});
    EXPECT_EQ(last().informative,
        QStringLiteral(
            "The password request was cancelled, so nothing was changed.\n\nYou can try again in Settings."));
    EXPECT_TRUE(rig.counted.empty());
}

TEST_F(OfflineDialogsTest, PendingApprovalOffersToTryAgain)
{
    // The socket is enabled but not active. The script runs, the status afterwards is the same,
    // and so set-up ends in "One more step" and not in success or an error.
    rig.setStatus("enabled\n", "inactive\n");
    offerAndAnswer(0);
    ASSERT_TRUE(rig.alerts.waitFor(2));
    EXPECT_EQ(last().message, QStringLiteral("One more step"));
    EXPECT_EQ(last().buttons, (QStringList{QStringLiteral("Try Again"), QStringLiteral("Later")}));
    EXPECT_EQ(rig.pkexec.calls().size(), 1);

    rig.alerts.press(0); // runs set-up once more, and reports again
    // The third alert: the offer, the first "One more step", and the same again after the second
    // run of the script.
    ASSERT_TRUE(rig.alerts.waitFor(3));
    EXPECT_EQ(rig.pkexec.calls().size(), 2);
    EXPECT_EQ(last().message, QStringLiteral("One more step"));
    // Trying again keeps the conversation open, so the callback has not run yet. Only "Later" ends
    // it, with false.
    EXPECT_FALSE(result);
    rig.alerts.press(1);
    EXPECT_EQ(result, false);
    EXPECT_FALSE(rig.toolRunning()) << "set-up would start with systemctl at once";
    EXPECT_EQ(rig.pkexec.calls().size(), 2);
}

TEST_F(OfflineDialogsTest, SilentHelperAfterSetUpOffersARestart)
{
    rig.setStatus("enabled\n");
    // As the helper does to a copy it does not serve.
    rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::hangingUp(); };
    offerAndAnswer(0);
    ASSERT_TRUE(rig.alerts.waitFor(2));
    // For systemctl all is well here. Only the missing report shows that the helper does not serve
    // this program.
    EXPECT_EQ(last().message, QStringLiteral("Offline needs switching on."));
    EXPECT_TRUE(last().informative.contains(
        QStringLiteral("only answers the installed Brellonwick (%1).").arg(QCoreApplication::applicationFilePath())));
    EXPECT_FALSE(rig.defaults.hasKey(QStringLiteral("sprintOffline")));

    // The new answer has to be in place before the press, because the restart is followed by
    // another report.
    rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::report(false); };
    rig.alerts.press(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result, true);
    // The helper is already registered, so the script is run with restart and not with enable.
    EXPECT_EQ(rig.pkexec.calls(), QList<QStringList>{rig.scriptRun(QStringLiteral("restart"))});
    EXPECT_EQ(last().message, QStringLiteral("Offline is set up."));
    EXPECT_EQ(rig.counted.size(), 1u) << "the retry does not count set-up again";
}

TEST_F(OfflineDialogsTest, AlertsGoOnTheActiveWindowElseTheApplication)
{
    for (bool hasWindow : {false, true}) {
        // Hides the fixture's rig, so offerAndAnswer(), which uses the outer one, is not called
        // here.
        OfflineRig rig;
        rig.hasWindow = hasWindow;
        // An inactive socket leads to a second alert after the offer. With the one from tell()
        // that makes three, shown at different stages, and each has to sit on the same window or
        // on none.
        rig.setStatus("enabled\n", "inactive\n");
        rig.dialogs.offerSetUp([](bool) {});
        rig.alerts.press(0);
        ASSERT_TRUE(rig.alerts.waitFor(2));
        rig.dialogs.tell(QStringLiteral("Title"), QStringLiteral("Detail"));
        for (const auto& shown : rig.alerts.shown)
            EXPECT_EQ(shown.window.window, hasWindow ? &rig.window : nullptr) << shown.message.toStdString();
    }
}

} // namespace
