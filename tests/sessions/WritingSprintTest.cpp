/*
 * Starts and ends sprints and checks what they leave in the stored settings, the timer, the
 * window, the usage log and the calls to the offline helper. A test stores its options first,
 * because start() acts on them, and then compares the settings during the sprint and after it. The
 * offline tests script the helper to answer, refuse, hold back or stay silent, and wait on
 * conditions, since those answers come in through the event loop. Stranded sprints are played by a
 * second sprint object over the same stored settings. The wording of a failed cut is checked as a
 * plain function.
 */
#include "SprintRig.h"
#include "settings/SprintKeys.h"
#include "support/QtPrinting.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;
using namespace std::chrono_literals;

namespace {

using State = WritingTimer::State;

// The stored names are spelled out, so a key renamed in the application makes these tests fail
// instead of silently following along.
const QString typewriter = QStringLiteral("typewriterScrollingEnabled");
const QString focus = QStringLiteral("focusHighlightingEnabled");
const QString statistics = QStringLiteral("statisticsEnabled");
const QString spelling = QStringLiteral("spellingEnabled");
// Later tests use the first entry as a key that was never stored, to see that a sprint does not
// leave it behind.
const QStringList assistance{QStringLiteral("writingToolsEnabled"), spelling, QStringLiteral("grammarEnabled"),
    QStringLiteral("autocompleteEnabled")};

class WritingSprintTest : public ::testing::Test {
protected:
    WritingSprint& sprint() { return *rig.sprint; }
    UserDefaults& defaults() { return rig.defaults(); }

    // Checks the four permissions together, which fits a sprint with default options. A test that
    // allows just one of them has to ask for each by itself.
    void expectPermissions(bool allowed)
    {
        EXPECT_EQ(sprint().allowsScrolling(), allowed);
        EXPECT_EQ(sprint().allowsPaste(), allowed);
        EXPECT_EQ(sprint().allowsEarlierParagraphs(), allowed);
        EXPECT_EQ(sprint().allowsToolbar(), allowed);
    }

    // Each test gets a new fixture and with it a new rig, so no stored setting, log entry or
    // helper call carries over.
    SprintRig rig;
};

TEST_F(WritingSprintTest, WithNothingStoredASprintAppliesTheDefaultsAndEndsWithoutATrace)
{
    QWidget window;
    window.show();
    // The sprint already exists, but it asks for the active window through a callback that reads
    // this pointer at the time of the call.
    rig.activeWindow = &window;
    expectPermissions(true);

    sprint().start();
    EXPECT_TRUE(sprint().isActive());
    EXPECT_EQ(defaults().objectForKey(SprintKeys::active), QVariant(true));
    EXPECT_EQ(rig.timer().state(), State::running);
    EXPECT_TRUE(rig.timer().isLocked());
    EXPECT_EQ(rig.timer().duration(), 25 * 60);
    EXPECT_EQ(defaults().objectForKey(typewriter), QVariant(true));
    EXPECT_EQ(defaults().objectForKey(focus), QVariant(true));
    EXPECT_EQ(defaults().objectForKey(statistics), QVariant(false));
    for (const QString& key : assistance)
        EXPECT_EQ(defaults().objectForKey(key), QVariant(false)) << key.toStdString();
    EXPECT_TRUE(window.isFullScreen());
    expectPermissions(false);
    // Just one entry: the timer was started under the sprint's lock, so it adds no start of its
    // own to the log.
    EXPECT_EQ(rig.log(), QStringList{"sprintStarted"});
    EXPECT_FALSE(rig.offline.toolRunning()) << "no going offline";
    // A count of zero means something only once the helper has read all that was sent to it.
    ASSERT_TRUE(rig.offline.helperHasReadEveryCall());
    EXPECT_EQ(rig.offline.helper.callsOf(OfflineMethod::goOffline), 0);

    sprint().end();
    EXPECT_FALSE(sprint().isActive());
    EXPECT_EQ(defaults().objectForKey(SprintKeys::active), QVariant(false));
    EXPECT_EQ(rig.log(), (QStringList{"sprintStarted", "sprintEndedEarly"}));
    EXPECT_EQ(rig.timer().state(), State::idle);
    EXPECT_FALSE(rig.timer().isLocked());
    // A key that was absent must be removed again, not left with a default value, so this asks
    // whether the key exists and not what it reads as.
    for (const QString& key : QStringList{typewriter, focus, statistics} + assistance)
        EXPECT_FALSE(defaults().hasKey(key)) << key.toStdString() << " held nothing before, so it holds nothing after";
    EXPECT_FALSE(defaults().hasKey(SprintKeys::snapshot));
    expectPermissions(true);
    // Going online is asked for even though this sprint never went offline. The request travels on
    // its own after end() returns, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.offline.helper.callsOf(OfflineMethod::goOnline) == 1; }, 10000))
        << "every end asks for the network back";
}

TEST_F(WritingSprintTest, SavedSettingsComeBackAsTheyWereStored)
{
    defaults().setBool(true, spelling);
    // Stored as a number on purpose: the sprint overwrites it with a boolean, and the end has to
    // bring back the number.
    defaults().setInteger(1, statistics);
    // Two keys with like names: this one is the sprint's option, while the plain statistics key is
    // the setting that the sprint overrides. With the option on, the sprint turns the setting on
    // instead of off.
    defaults().setBool(true, SprintKeys::statistics);
    defaults().setBool(true, SprintKeys::paste);

    sprint().start();
    EXPECT_EQ(defaults().objectForKey(spelling), QVariant(false));
    EXPECT_EQ(defaults().objectForKey(statistics), QVariant(true));
    EXPECT_TRUE(sprint().allowsPaste());
    EXPECT_FALSE(sprint().allowsScrolling());

    sprint().end();
    EXPECT_EQ(defaults().objectForKey(spelling), QVariant(true));
    EXPECT_EQ(defaults().objectForKey(statistics), QVariant(qlonglong(1))) << "with the type it was stored with";
}

TEST_F(WritingSprintTest, WritingAssistanceAllowedLeavesTheFourSettingsAlone)
{
    defaults().setBool(true, SprintKeys::writingAssistance);
    defaults().setBool(true, spelling);
    sprint().start();
    EXPECT_EQ(defaults().objectForKey(spelling), QVariant(true));
    // Checked while the sprint is still running: a setting that was absent is not even written.
    EXPECT_FALSE(defaults().hasKey(assistance[0]));
}

TEST_F(WritingSprintTest, LettingTheCountdownFinishRingsThenCountsTheFinish)
{
    sprint().start();
    // One tick lands exactly at the end. The timer rings first and then tells the sprint, which
    // unlocks it and counts its own finish; the timer's usual finish is not counted.
    rig.timers.tickAfter(25 * 60);
    EXPECT_FALSE(sprint().isActive());
    EXPECT_FALSE(rig.timer().isLocked());
    EXPECT_EQ(rig.log(), (QStringList{"sprintStarted", "alarm", "sprintFinished"}));
}

TEST_F(WritingSprintTest, ASecondStartChangesAndCountsNothing)
{
    defaults().setBool(true, spelling);
    sprint().start();
    // The snapshot holds the writer's own values. If a second start took a new one, it would
    // record the sprint's values, and the end would bring spelling back as false.
    const QVariant snapshot = defaults().objectForKey(SprintKeys::snapshot);
    rig.timers.tickAfter(60);
    sprint().start();
    EXPECT_EQ(defaults().objectForKey(SprintKeys::snapshot), snapshot);
    // One of the 25 minutes is gone. A restarted countdown would show the full 1500 seconds here.
    EXPECT_EQ(rig.timer().remaining(), 24 * 60);
    EXPECT_EQ(rig.log(), QStringList{"sprintStarted"});
    sprint().end();
    EXPECT_EQ(defaults().objectForKey(spelling), QVariant(true));
}

TEST(SprintKeysTest, SprintMinutesStayWithinTheStepperRange)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
    struct Case {
        QVariant stored;
        int minutes;
    };
    // The range is 5 to 180 minutes, with 25 when there is no usable number. Text counts if it
    // reads as a number, so "45" gives 45 and "abc" gives 25. The value 1e300 fits no integer and
    // must still end at 180. A stored true is not taken for the number 1, which would have given
    // 5.
    for (const Case& c : {Case{QVariant(), 25}, Case{QVariant(45), 45}, Case{QVariant(0), 5}, Case{QVariant(-10), 5},
             Case{QVariant(100000), 180}, Case{QVariant(QStringLiteral("abc")), 25},
             Case{QVariant(QStringLiteral("45")), 45}, Case{QVariant(1e300), 180}, Case{QVariant(true), 25}}) {
        defaults.setValue(c.stored, SprintKeys::minutes);
        EXPECT_EQ(SprintKeys::sprintMinutes(defaults), c.minutes) << c.stored.toString().toStdString();
    }
}

TEST_F(WritingSprintTest, AStoredLengthOfZeroStillRunsAndEndsASprint)
{
    // A timer with nothing entered refuses to start, so a zero passed on as it is would give a
    // sprint whose countdown never ends. It is raised to 5 minutes before it gets there.
    defaults().setInteger(0, SprintKeys::minutes);
    sprint().start();
    EXPECT_EQ(rig.timer().state(), State::running);
    EXPECT_EQ(rig.timer().duration(), 5 * 60);
    rig.timers.tickAfter(5 * 60);
    EXPECT_FALSE(sprint().isActive());
}

TEST_F(WritingSprintTest, FullScreenGoesToThePendingWindowOnlyWhenWanted)
{
    QWidget asked;
    QWidget active;
    asked.show();
    active.show();
    rig.activeWindow = &active;
    // A pending window wins over the active one, and both are on offer here.
    sprint().setPendingFullScreenWindow(&asked);
    sprint().start();
    EXPECT_TRUE(asked.isFullScreen());
    EXPECT_FALSE(active.isFullScreen());
    sprint().end();

    // Taken out of full screen by hand, so that the last check can only fail if a later sprint
    // puts it back.
    asked.showNormal();
    defaults().setBool(false, SprintKeys::fullScreen);
    sprint().start();
    EXPECT_FALSE(active.isFullScreen());
    sprint().end();

    // Without the key, full screen is wanted again by default. No window is active now, so a
    // pending window that was kept would show up here.
    defaults().removeObjectForKey(SprintKeys::fullScreen);
    rig.activeWindow = nullptr;
    sprint().start();
    EXPECT_TRUE(sprint().isActive()) << "no window at all: full screen is skipped";
    EXPECT_FALSE(asked.isFullScreen()) << "the pending window was used once and dropped";
}

TEST_F(WritingSprintTest, StrandedSprintIsUndoneAtTheNextLaunch)
{
    defaults().setBool(true, spelling);
    // Stored as false, where the sprint writes true, so the restore has to tell a stored false
    // from a key that was absent, such as the focus one.
    defaults().setBool(false, typewriter);
    sprint().start();
    // The process dies here: the next launch reads the same file with a fresh sprint and timer.
    const QString file = defaults().filePath();
    UserDefaults relaunched(file);
    TimerRig otherTimer;
    // This timer runs on its own account, with no sprint behind it, to show that undoing the old
    // sprint leaves it running.
    otherTimer.timer.set(10);
    otherTimer.timer.start();
    // Empties the record, so the later check speaks only of what happens from the relaunch on.
    rig.offline.systemctl.clearCalls();
    WritingSprint next({&relaunched, &otherTimer.timer, [&](UsageFeature f) { otherTimer.log.append(rawValue(f)); },
        [] { return nullptr; }, rig.offline.controller.get(), &rig.offline.dialogs});
    EXPECT_TRUE(next.isActive()) << "read from the stored flag";
    EXPECT_EQ(relaunched.objectForKey(spelling), QVariant(false));

    // Three outcomes are checked below: a true comes back, a false comes back, and keys that were
    // absent are removed. The flag and the snapshot go as well.
    next.restoreIfStranded();
    EXPECT_FALSE(next.isActive());
    EXPECT_EQ(relaunched.objectForKey(SprintKeys::active), QVariant(false));
    EXPECT_EQ(relaunched.objectForKey(spelling), QVariant(true));
    EXPECT_EQ(relaunched.objectForKey(typewriter), QVariant(false));
    EXPECT_FALSE(relaunched.hasKey(focus));
    EXPECT_FALSE(relaunched.hasKey(assistance[0]));
    EXPECT_FALSE(relaunched.hasKey(SprintKeys::snapshot));
    EXPECT_EQ(otherTimer.timer.state(), State::running) << "no timer is touched";
    EXPECT_EQ(otherTimer.log, QStringList{"timerStarted"}) << "nothing is counted";
    EXPECT_FALSE(rig.offline.toolRunning());
    EXPECT_TRUE(rig.offline.systemctl.calls().isEmpty());
    ASSERT_TRUE(rig.offline.helperHasReadEveryCall());
    EXPECT_EQ(rig.offline.helper.calls.size(), 1) << "no helper call but the report that looked";

    // Flag and snapshot are gone by now, so there is nothing left to undo and the restored values
    // have to stand.
    next.restoreIfStranded();
    EXPECT_EQ(relaunched.objectForKey(spelling), QVariant(true)) << "a second run changes nothing";
}

TEST_F(WritingSprintTest, ActiveFlagWithoutASnapshotIsClearedAndTheSettingsKept)
{
    defaults().setBool(true, SprintKeys::active);
    defaults().setBool(true, spelling);
    defaults().setBool(true, typewriter);
    // A second sprint over the same settings plays the next launch; it is built after the flag was
    // stored.
    auto stranded = rig.make(defaults());
    ASSERT_TRUE(stranded->isActive());
    // Without a snapshot the earlier values are unknown, so only the flag is cleared and nothing
    // is guessed.
    stranded->restoreIfStranded();
    EXPECT_FALSE(stranded->isActive());
    EXPECT_EQ(defaults().objectForKey(SprintKeys::active), QVariant(false));
    EXPECT_EQ(defaults().objectForKey(spelling), QVariant(true));
    EXPECT_EQ(defaults().objectForKey(typewriter), QVariant(true));
    EXPECT_EQ(rig.timer().state(), State::idle);

    // A sprint whose snapshot went missing leaves the settings as they are at its end.
    sprint().start();
    defaults().removeObjectForKey(SprintKeys::snapshot);
    sprint().end();
    // This is the sprint's own value, left in place because nothing tells what stood there before.
    EXPECT_EQ(defaults().objectForKey(spelling), QVariant(false));
    EXPECT_EQ(defaults().objectForKey(typewriter), QVariant(true));
}

class SprintOfflineTest : public WritingSprintTest {
protected:
    // The sprint object is already built when this runs, so start() has to pick the option up from
    // the settings.
    void SetUp() override { defaults().setBool(true, SprintKeys::offline); }

    void startAndExpectTheTimerAtOnce()
    {
        sprint().start();
        EXPECT_EQ(rig.timer().state(), State::running) << "the sprint never waits for the helper";
    }
};

TEST_F(SprintOfflineTest, HelperNotEnabledStaysOnlineSilently)
{
    rig.offline.setStatus("disabled\n", "inactive\n");
    startAndExpectTheTimerAtOnce();
    // The helper's status is asked for in the background. Only once it is known has the decision
    // been made, and only then does the absence of a cut and of an alert prove something.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rig.offline.registration.lastStatus() == HelperStatus::notRegistered; }, 10000));
    ASSERT_TRUE(rig.offline.helperHasReadEveryCall());
    EXPECT_EQ(rig.offline.helper.callsOf(OfflineMethod::goOffline), 0);
    EXPECT_TRUE(rig.offline.alerts.shown.empty());
}

TEST_F(SprintOfflineTest, AUserTheHelperWasNotSetUpForIsToldWhereToSetItUp)
{
    rig.offline.setStatus("enabled\n");
    // The helper is enabled, but not for this user. Unlike a helper that is not enabled, this is
    // told to the writer, and still no cut is sent.
    rig.offline.forgetTheUser();
    startAndExpectTheTimerAtOnce();
    ASSERT_TRUE(rig.offline.alerts.waitFor(1));
    EXPECT_EQ(rig.offline.alerts.shown[0].message, QStringLiteral("Brellonwick could not go offline."));
    EXPECT_EQ(rig.offline.alerts.shown[0].informative,
        QStringLiteral("Offline is not set up for this user. Set up Offline for this user from Settings ▸ Offline."));
    ASSERT_TRUE(rig.offline.helperHasReadEveryCall());
    EXPECT_EQ(rig.offline.helper.callsOf(OfflineMethod::goOffline), 0);
}

TEST_F(SprintOfflineTest, RefusedCutTellsTheHelpersWordsAndThatTheSprintRunsOnline)
{
    rig.offline.setStatus("enabled\n");
    // Any call gets the same refusal, whatever its method, so the count below also shows that a
    // clear refusal is not followed by another question.
    rig.offline.helper.respond = [](const OfflineCall&) {
        return ScriptedHelper::command(false, QStringLiteral("nmcli: device busy"));
    };
    defaults().setInteger(45, SprintKeys::minutes);
    startAndExpectTheTimerAtOnce();
    ASSERT_TRUE(rig.offline.alerts.waitFor(1));
    EXPECT_EQ(rig.offline.alerts.shown[0].message, QStringLiteral("Brellonwick could not go offline."));
    EXPECT_EQ(rig.offline.alerts.shown[0].informative,
        QStringLiteral("nmcli: device busy\n\nThe sprint is running; the network is not blocked."));
    ASSERT_EQ(rig.offline.helper.calls.size(), 1);
    // The cut is asked for as long as the sprint lasts: 45 minutes are 2700 seconds.
    EXPECT_EQ(rig.offline.helper.calls[0].seconds, 45 * 60);
    EXPECT_EQ(rig.timer().state(), State::running);
}

TEST_F(SprintOfflineTest, ASprintEndedWhileSystemdIsAskedLeavesTheNetworkOnline)
{
    rig.offline.setStatus("enabled\n");
    // systemctl answers only once the test lets it, well after the sprint has ended.
    const QString gate = rig.offline.folder.filePath(QStringLiteral("answer-now"));
    rig.offline.systemctl.alsoRun(QStringLiteral("while [ ! -e '%1' ]; do sleep 0.01; done").arg(gate));
    startAndExpectTheTimerAtOnce();
    // The sprint may end only after systemctl was really called. Ending it earlier would test a
    // sprint that had not begun to ask.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.offline.systemctl.calls().isEmpty(); }, 10000));
    sprint().end();
    QFile opened(gate);
    // Opening for writing creates the file, and that releases the loop in the fake systemctl.
    ASSERT_TRUE(opened.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.offline.toolRunning(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.offline.registration.lastStatus() == HelperStatus::enabled; }, 10000));
    // The tool has exited and its answer is stored, but what follows from it may still be queued.
    // Running the events gives a late cut the chance to be sent, so that the checks below would
    // catch it.
    QCoreApplication::processEvents();
    ASSERT_TRUE(rig.offline.helperHasReadEveryCall());

    QList<OfflineMethod> sent;
    for (const OfflineCall& call : rig.offline.helper.calls)
        sent.append(call.method);
    const qsizetype online = sent.lastIndexOf(OfflineMethod::goOnline);
    // The index is -1 when the method was never sent, so this asks for at least one go-online.
    ASSERT_GE(online, 0);
    EXPECT_EQ(sent.lastIndexOf(OfflineMethod::goOffline), -1) << "went offline after the sprint had ended";
    EXPECT_FALSE(rig.offline.controller->isOffline());
    EXPECT_TRUE(rig.offline.alerts.shown.empty());
}

TEST_F(SprintOfflineTest, ACutAnsweredAfterTheSprintEndedIsFollowedByGoingOnline)
{
    rig.offline.setStatus("enabled\n");
    // The helper's cut lands only when it answers, after the sprint's go-online was served.
    bool cut = false;
    rig.offline.helper.respond = [&cut](const OfflineCall& call) {
        if (call.method == OfflineMethod::report)
            return ScriptedHelper::report(cut);
        if (call.method == OfflineMethod::goOnline)
            cut = false;
        const ScriptedHelper::Answer done = ScriptedHelper::command(true, {});
        // Only the cut is held back; reports and go-online are answered at once, so the go-online
        // sent by end() overtakes it.
        return call.method == OfflineMethod::goOffline ? ScriptedHelper::held(done) : done;
    };
    startAndExpectTheTimerAtOnce();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.offline.helper.callsOf(OfflineMethod::goOffline) == 1; }, 10000));
    sprint().end();
    ASSERT_TRUE(rig.offline.helperHasReadEveryCall());
    ASSERT_EQ(rig.offline.helper.callsOf(OfflineMethod::goOnline), 1);

    // From here only another go-online can set the flag back to false. The first was served before
    // this line, so the wait below succeeds only if the late cut is answered with a second one.
    cut = true;
    rig.offline.helper.releaseHeld();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cut && !rig.offline.controller->isOffline(); }, 10000));
    EXPECT_TRUE(rig.offline.alerts.shown.empty());
}

TEST(SprintOfflineTimeOut, LateAnswerFollowedByAnOfflineReportIsSuccess)
{
    // The wait is fixed when the rig is built, so this test makes its own rig with 50 ms and has
    // to store the offline option itself.
    SprintRig rig({.command = 50ms});
    rig.defaults().setBool(true, SprintKeys::offline);
    rig.offline.setStatus("enabled\n");
    rig.offline.helper.respond = [](const OfflineCall& call) {
        if (call.method == OfflineMethod::report)
            return ScriptedHelper::report(true);
        // Held and never released here, so the command runs into its time-out, while the report
        // above is still answered.
        return ScriptedHelper::held(ScriptedHelper::command(true, QStringLiteral("late")));
    };
    rig.sprint->start();
    EXPECT_EQ(rig.timer().state(), State::running) << "the sprint never waits for the helper";
    // The report that follows the time-out marks the controller offline and, in the same turn, tells
    // the sprint how going offline went.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.offline.controller->isOffline(); }, 10000));
    EXPECT_TRUE(rig.offline.alerts.shown.empty());
}

TEST(SprintOfflineFailureTest, TheAlertSaysOnlyWhatIsKnown)
{
    using Result = OfflineController::CommandResult;
    const auto report = [](bool offline) {
        OfflineController::Report r;
        r.isOffline = offline;
        return r;
    };
    const QString hint = QStringLiteral("If this keeps happening, remove the helper in Settings ▸ Offline and set it up again.");
    const QString online = QStringLiteral("The sprint is running; the network is not blocked.");
    struct Case {
        const char* name;
        Result result;
        std::optional<QString> detail;
    };
    // The first part of a result is the helper's own answer, the second the report asked for after
    // silence. No text means there is nothing to tell, as when the late report says offline.
    // Silence throughout leaves out the sentence that the network is not blocked, since nobody
    // knows.
    const Case cases[] = {
        {"answered ok", Result{OfflineController::Outcome{true, QStringLiteral("offline")}, std::nullopt}, std::nullopt},
        {"refused", Result{OfflineController::Outcome{false, QStringLiteral("no")}, std::nullopt},
            QStringLiteral("no\n\n") + online},
        {"silent, then offline", Result{std::nullopt, report(true)}, std::nullopt},
        {"silent, then online", Result{std::nullopt, report(false)},
            QStringLiteral("The helper did not answer, so the network was not changed.\n\n") + hint + QStringLiteral("\n\n") + online},
        {"silent throughout", Result{std::nullopt, std::nullopt},
            QStringLiteral("The helper did not answer, so Brellonwick cannot tell whether the network is blocked.\n\n")
                + hint},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WritingSprint::goOfflineFailure(c.result), c.detail) << c.name;
}

} // namespace
