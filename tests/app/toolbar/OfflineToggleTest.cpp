/*
 * Checks the toggle that cuts the network and restores it through a helper, with the helper, the
 * alerts and the set-up tool replaced by a test rig. A press with the helper set up leads to a
 * question, then to the goOffline command, and if no answer comes, to a follow-up report that
 * decides the outcome; without the helper it leads to an offer to set it up. The work goes on in
 * the event loop, so tests wait for a question, an alert or the end of the request, and then read
 * the calls, counts and alerts the rig recorded.
 */
#include "app/settings/OfflineHelperRow.h"
#include "app/toolbar/OfflineToggle.h"
#include "WindowTestSupport.h"
#include "editor/coordinator/EditorController.h"
#include "support/OfflineRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace bw {
namespace {

using test::ScriptedHelper;

// The toolbar's Offline actions over a scripted helper, with a confirmation the test answers.
class OfflineToggleTest : public ::testing::Test {
protected:
    // The toggle refers to the rig's controller and dialogs and its callback writes to questions,
    // so both are declared before it and outlive it.
    test::OfflineRig rig;
    // Each question is kept unanswered until the test calls it with true or false; the request
    // stays under way until then.
    std::vector<std::function<void(bool)>> questions;
    OfflineToggle toggle{{*rig.controller, rig.dialogs, [this](std::function<void(bool)> then) {
                              questions.push_back(std::move(then));
                          }}};

    void helperSetUp() { rig.setStatus("enabled\n"); }
    // Returns true at once when nothing is under way, so it means something only after a press.
    bool settled() { return QTest::qWaitFor([&] { return !toggle.isBusy(); }, 10000); }
    // Counts the questions since the start of the test, answered ones included.
    bool asked(std::size_t count) { return QTest::qWaitFor([&] { return questions.size() >= count; }, 10000); }
    int offlineOnCounts() const { return int(std::count(rig.counted.begin(), rig.counted.end(), UsageFeature::offlineOn)); }
};

TEST_F(OfflineToggleTest, WithTheHelperSetUpItAsksThenCutsForFourHoursOnce)
{
    helperSetUp();
    rig.helper.respond = [](const OfflineCall& call) {
        return call.method == OfflineMethod::goOffline ? ScriptedHelper::command(true, QStringLiteral("Offline."))
                                                       : ScriptedHelper::report(true);
    };
    toggle.toggle();
    ASSERT_TRUE(asked(1));
    EXPECT_TRUE(toggle.isBusy());
    // A second press while the first is under way starts nothing.
    toggle.toggle();
    questions.front()(true);
    ASSERT_TRUE(settled());
    // Had the second press started a request of its own, another question or another goOffline
    // call would be recorded.
    EXPECT_EQ(questions.size(), 1u);
    ASSERT_EQ(rig.helper.callsOf(OfflineMethod::goOffline), 1);
    for (const OfflineCall& call : rig.helper.calls) {
        if (call.method == OfflineMethod::goOffline) {
            // Four hours in seconds: 4 * 3600 = 14400.
            EXPECT_EQ(call.seconds, 14400);
        }
    }
    EXPECT_EQ(offlineOnCounts(), 1);
    EXPECT_TRUE(rig.alerts.shown.empty());
}

TEST_F(OfflineToggleTest, DecliningTheQuestionChangesNothing)
{
    helperSetUp();
    toggle.toggle();
    ASSERT_TRUE(asked(1));
    questions.front()(false);
    // Declining ends the request within the call, so no wait is needed.
    EXPECT_FALSE(toggle.isBusy());
    // Calls reach the helper in the order they are made: once a report asked now has arrived,
    // anything declining might have sent has arrived too.
    const int reports = rig.helper.callsOf(OfflineMethod::report);
    rig.controller->report(std::chrono::hours(1), [](const auto&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.helper.callsOf(OfflineMethod::report) > reports; }, 10000));
    EXPECT_EQ(rig.helper.callsOf(OfflineMethod::goOffline), 0);
}

TEST_F(OfflineToggleTest, WithoutAnAnswerTheFollowUpReportDecides)
{
    struct Case {
        const char* name;
        bool reportAnswers;
        bool reportsOffline;
        const char* detail;
        int counted;
    };
    // The command stays unanswered in all three cases. A report of being offline counts as
    // success, with one use and no alert; a report of being online says that nothing changed;
    // silence leaves the state unknown, and the alert says so.
    const Case cases[] = {
        {"report says online", true, false, "The helper did not answer, so the network was not changed.", 0},
        {"report says offline", true, true, nullptr, 1},
        {"no report either", false, false, "cannot tell whether the network is blocked", 0},
    };
    for (const Case& c : cases) {
        // The command goes unanswered; the follow-up report answers, or is waited for in vain too.
        test::OfflineWaits waits{.command = std::chrono::milliseconds(300)};
        // Shortened only where the report stays silent. Where it answers, the usual wait remains,
        // so a slow machine does not turn an answer into a timeout.
        if (!c.reportAnswers)
            waits.followUp = std::chrono::milliseconds(300);
        // Hides the fixture's rig, so each case starts without earlier calls, counts or alerts.
        test::OfflineRig rig(waits);
        rig.setStatus("enabled\n");
        rig.helper.respond = [&c](const OfflineCall& call) {
            if (call.method == OfflineMethod::report && c.reportAnswers)
                return ScriptedHelper::report(c.reportsOffline);
            return ScriptedHelper::silence();
        };
        // The confirmation says yes at once, so these cases need not wait for a question.
        OfflineToggle offline({*rig.controller, rig.dialogs, [](std::function<void(bool)> then) { then(true); }});
        offline.toggle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !offline.isBusy(); }, 10000)) << c.name;
        EXPECT_EQ(int(std::count(rig.counted.begin(), rig.counted.end(), UsageFeature::offlineOn)), c.counted)
            << c.name;
        if (!c.detail) {
            EXPECT_TRUE(rig.alerts.shown.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(rig.alerts.shown.size(), 1u) << c.name;
        EXPECT_EQ(rig.alerts.shown.front().message, OfflineToggle::failureTitle) << c.name;
        EXPECT_TRUE(rig.alerts.shown.front().informative.contains(QString::fromLatin1(c.detail))) << c.name;
    }
}

TEST_F(OfflineToggleTest, AHelperThatRefusesIsReportedWithItsReason)
{
    helperSetUp();
    rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::command(false, QStringLiteral("No network.")); };
    toggle.toggle();
    ASSERT_TRUE(asked(1));
    questions.front()(true);
    ASSERT_TRUE(settled());
    ASSERT_EQ(rig.alerts.shown.size(), 1u);
    // The helper's own words reach the user unchanged, and a refused attempt is not counted as
    // going offline.
    EXPECT_EQ(rig.alerts.shown.front().informative, QStringLiteral("No network."));
    EXPECT_EQ(offlineOnCounts(), 0);
}

// Going online that leaves the network cut is told with the helper's reason; the helper goes on
// trying, so a follow-up report that finds the network back tells nothing.
TEST_F(OfflineToggleTest, GoingOnlineThatLeavesTheCutInForceIsToldWithTheReason)
{
    struct Case {
        const char* name;
        std::optional<ScriptedHelper::Answer> goOnline;
        std::optional<bool> reportsOffline;
        const char* detail;
    };
    const QString reason = QStringLiteral("nmcli: could not switch back on: eth0");
    // The follow-up report outweighs the command's answer: a refusal followed by a report of being
    // online shows no alert. An alert appears when the report still says offline or does not come.
    const Case cases[] = {
        {"restored", ScriptedHelper::command(true, QStringLiteral("online")), false, nullptr},
        {"refused, still offline", ScriptedHelper::command(false, reason), true, "nmcli: could not switch back on"},
        {"refused, back by the report", ScriptedHelper::command(false, reason), false, nullptr},
        {"unanswered, still offline", std::nullopt, true, "the network was not changed"},
        {"unanswered, no report", std::nullopt, std::nullopt, "cannot tell whether the network is blocked"},
    };
    for (const Case& c : cases) {
        // The last case runs through both waits, about 300 + 300 = 600 ms; the usual times would
        // make it much slower.
        test::OfflineRig rig({.command = std::chrono::milliseconds(300), .followUp = std::chrono::milliseconds(300)});
        // While true, reports say offline, which brings the toggle into that state; once false,
        // they follow the case.
        bool cut = true;
        rig.helper.respond = [&c, &cut](const OfflineCall& call) {
            if (call.method == OfflineMethod::report)
                return cut ? ScriptedHelper::report(true)
                           : (c.reportsOffline ? ScriptedHelper::report(*c.reportsOffline) : ScriptedHelper::silence());
            // A case without an answer for goOnline leaves the command to time out.
            return c.goOnline.value_or(ScriptedHelper::silence());
        };
        OfflineToggle offline({*rig.controller, rig.dialogs, [](std::function<void(bool)> then) { then(true); }});
        rig.controller->report(std::chrono::hours(1), [](const auto&) {});
        // The toggle must have learned that the network is cut, otherwise the press below would
        // try to go offline.
        ASSERT_TRUE(QTest::qWaitFor([&] { return offline.isOffline(); }, 10000)) << c.name;
        cut = false;
        offline.toggle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !offline.isBusy(); }, 10000)) << c.name;
        // A refused or unanswered command is not sent a second time.
        EXPECT_EQ(rig.helper.callsOf(OfflineMethod::goOnline), 1) << c.name;
        if (!c.detail) {
            EXPECT_TRUE(rig.alerts.shown.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(rig.alerts.shown.size(), 1u) << c.name;
        EXPECT_EQ(rig.alerts.shown.front().message, QStringLiteral("Brellonwick could not go online.")) << c.name;
        EXPECT_TRUE(rig.alerts.shown.front().informative.contains(QString::fromLatin1(c.detail))) << c.name;
    }
}

TEST_F(OfflineToggleTest, WithoutTheHelperItOffersSetUpAndNotNowChangesNothing)
{
    rig.setStatus("disabled\n", "inactive\n");
    QSignalSpy busy(&toggle, &OfflineToggle::busyChanged);
    toggle.toggle();
    ASSERT_TRUE(rig.alerts.waitFor(1));
    EXPECT_EQ(rig.alerts.shown.back().message, QStringLiteral("Offline is not set up yet."));
    EXPECT_TRUE(questions.empty());
    // Button 1 declines the offer; button 0, pressed in the next test, accepts it.
    rig.alerts.press(1);
    EXPECT_FALSE(toggle.isBusy());
    // One change when the press began the request and one when declining ended it.
    EXPECT_EQ(busy.count(), 2);
    EXPECT_TRUE(rig.pkexec.calls().isEmpty());
    EXPECT_EQ(rig.helper.callsOf(OfflineMethod::goOffline), 0);
}

// The helper hangs up on a user it was not set up for: going offline could only time out, while
// setting up records them.
TEST_F(OfflineToggleTest, AUserTheHelperWasNotSetUpForIsOfferedSetUp)
{
    // The status tool says enabled here, so the status alone would not reveal that set-up is
    // needed.
    helperSetUp();
    rig.forgetTheUser();
    rig.recordTheUserOnSetUp();
    rig.helper.respond = [](const OfflineCall& call) {
        return call.method == OfflineMethod::goOffline ? ScriptedHelper::command(true, QStringLiteral("Offline."))
                                                       : ScriptedHelper::report(false);
    };
    toggle.toggle();
    ASSERT_TRUE(rig.alerts.waitFor(1));
    EXPECT_EQ(rig.alerts.shown.back().message, QStringLiteral("Offline is not set up yet."));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(rig.helper.callsOf(OfflineMethod::goOffline), 0);

    rig.alerts.press(0);
    // The rig counts alerts from the start: the offer was the first, the success message is the
    // second.
    ASSERT_TRUE(rig.alerts.waitFor(2));
    EXPECT_EQ(rig.alerts.shown.back().message, QStringLiteral("Offline is set up."));
    EXPECT_EQ(rig.pkexec.calls(), QList<QStringList>{rig.scriptRun(QStringLiteral("enable"))});
    // No question is answered in this test, so the request could not have ended if one had been
    // put. Accepting the set-up carries the first press through to goOffline.
    ASSERT_TRUE(settled());
    EXPECT_EQ(rig.helper.callsOf(OfflineMethod::goOffline), 1);
}

TEST_F(OfflineToggleTest, AnotherCopySaysWhatTheSettingsRowSaysAndSetsNothingUp)
{
    // The outcome must be the same whether or not the installed copy's helper is enabled.
    for (const QByteArray status : {"disabled\n", "enabled\n"}) {
        SCOPED_TRACE(status.toStdString());
        test::OfflineRig other;
        other.setStatus(status);
        other.serveOnlyTheInstalledCopy();
        OfflineToggle offline({*other.controller, other.dialogs, [](std::function<void(bool)> then) { then(true); }});
        offline.toggle();
        // Checked without waiting: the refusal comes within the press, before any status tool is
        // started.
        EXPECT_FALSE(offline.isBusy());
        EXPECT_FALSE(other.toolRunning());
        ASSERT_EQ(other.alerts.shown.size(), 1u);
        EXPECT_EQ(other.alerts.shown[0].message, OfflineToggle::failureTitle);
        // Compared with the text the settings row builds, so a change to the wording in one place
        // alone fails here.
        EXPECT_EQ(other.alerts.shown[0].informative,
            OfflineHelperRow::contentFor(
                HelperStatus::notRegistered, std::nullopt, false, true, test::OfflineRig::installed)
                .caption);
        EXPECT_TRUE(other.pkexec.calls().isEmpty());
        EXPECT_EQ(other.helper.callsOf(OfflineMethod::goOffline), 0);
    }
}

TEST_F(OfflineToggleTest, TheToolbarItemShowsTheRequestUnderWayAndTheSprint)
{
    test::UsageTestEnvironment usageEnvironment;
    UsageData usage{usageEnvironment.environment()};
    EditorController editor;
    // The toolbar gets the fixture's toggle by pointer; as a local it is destroyed before the
    // toggle.
    EditorToolbar toolbar(editor, usage, &toggle);
    QToolButton* item = test::WindowFixture::item(toolbar, QStringLiteral("Offline"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), QStringLiteral("Go offline"));
    // Enabled although no helper is set up, because a press is also the way to the set-up offer.
    EXPECT_TRUE(item->isEnabled());

    helperSetUp();
    item->click();
    ASSERT_TRUE(asked(1));
    EXPECT_FALSE(item->isEnabled());
    questions.front()(false);
    // The item follows the end of the request at once, without a turn of the event loop.
    EXPECT_TRUE(item->isEnabled());

    // The sprint disables the item even when no request is under way.
    toolbar.setState({QUrl(), true});
    EXPECT_FALSE(item->isEnabled());
}

} // namespace
} // namespace bw
