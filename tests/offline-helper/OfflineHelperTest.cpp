/*
 * Takes the offline helper through the whole life of a cut: going offline, restoring on request or
 * at the deadline, retrying failed restores, taking over after a restart and leaving when idle.
 * The clock and loop move only when a test advances them, so long waits cost no real time.
 * Commands and reports are answered when the loop runs, so the fixture's wrappers run it before
 * they return. Tests judge the outcome by the answers, the fake cut's calls, the record on disk
 * and the loop's exit status. The last test uses the real packet filter cut with a scripted nft.
 */
#include "offline-helper/OfflineHelper.h"
#include "FakeCut.h"
#include "HelperLog.h"
#include "ManualClock.h"
#include "ManualEventLoop.h"
#include "QStringPrinting.h"
#include "offline-helper/OfflineState.h"
#include "offline-helper/PacketFilterCut.h"
#include "support/FakeTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace bw;
using namespace bw::test;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Members are destroyed in reverse order, so the helper, declared last, goes before the cut, loop
// and clock it was built on.
class OfflineHelperTest : public ::testing::Test {
protected:
    OfflineHelperTest() { startHelper(); }

    // Reuses the same cut, folder, loop and clock, so a second helper finds what the first one
    // left. The new helper is built before an assignment frees the old one; a test that means a
    // dead process must reset the pointer first.
    void startHelper() { helper = std::make_unique<OfflineHelper>(cut, stateDirectory(), loop, clock); }

    // The fixture does not create this subfolder, so a record can only appear once the code under
    // test has made the folder.
    QString stateDirectory() const { return folder.filePath(QStringLiteral("state")); }

    OfflineCommandReply goOffline(qint64 seconds)
    {
        // If the callback never runs, the caller sees "no reply" instead of an ordinary refusal.
        // The callback writes to this local, so the reply has to come while runPending is running.
        OfflineCommandReply answer{false, QStringLiteral("no reply")};
        helper->goOffline(seconds, [&](const OfflineCommandReply& r) { answer = r; });
        loop.runPending();
        return answer;
    }

    OfflineCommandReply goOnline()
    {
        OfflineCommandReply answer{false, QStringLiteral("no reply")};
        helper->goOnline([&](const OfflineCommandReply& r) { answer = r; });
        loop.runPending();
        return answer;
    }

    OfflineReport report()
    {
        // No test expects -1, so a lost reply cannot pass for the 0 seconds of an idle helper.
        OfflineReport answer{false, false, -1, QStringLiteral("no reply")};
        helper->report([&](const OfflineReport& r) { answer = r; });
        loop.runPending();
        return answer;
    }

    // Reads the disk instead of asking the helper, which shows what a restarted helper would find.
    std::optional<OfflineState> record() const { return OfflineState::read(stateDirectory()); }

    QTemporaryDir folder;
    ManualClock clock;
    ManualEventLoop loop{clock};
    FakeCut cut;
    std::unique_ptr<OfflineHelper> helper;
};

// Looking at the cut may run a tool; reports waiting together share one look, but a report asked
// after other work sees what that work did.
TEST_F(OfflineHelperTest, ReportsAskedTogetherShareOneLookAtTheCut)
{
    std::vector<OfflineReport> answers;
    const auto keep = [&](const OfflineReport& r) { answers.push_back(r); };
    // All five are queued before the loop runs once; running it between them would allow a look
    // for each.
    for (int i = 0; i < 5; ++i)
        helper->report(keep);
    loop.runPending();
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(cut.looks, 1);
    EXPECT_TRUE(std::all_of(answers.begin(), answers.end(), [](const OfflineReport& r) { return !r.isOffline; }));

    answers.clear();
    helper->report(keep);
    // The cut splits the queue: the report before it must say online, and the two after it must
    // not reuse that earlier look.
    helper->goOffline(60, [](const OfflineCommandReply&) {});
    helper->report(keep);
    helper->report(keep);
    loop.runPending();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_FALSE(answers[0].isOffline);
    EXPECT_TRUE(answers[1].isOffline);
    EXPECT_TRUE(answers[2].isOffline);
    EXPECT_EQ(answers[2].secondsLeft, 60);
}

TEST_F(OfflineHelperTest, ClampsTheLengthOfACut)
{
    // Lengths are held between 1 and 14400 s (four hours): -5 becomes 1, and 20000 becomes 14400.
    const struct {
        qint64 requested;
        qint64 length;
    } cases[] = {{0, 1}, {-5, 1}, {90, 90}, {14400, 14400}, {20000, 14400}};
    // No time passes between the cases, so each cut replaces the one before it while that one is
    // still running, and the seconds left equal the full length.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        const auto answer = goOffline(c.requested);
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(answer.message, QStringLiteral("offline for %1s").arg(c.length));
        EXPECT_EQ(report().secondsLeft, c.length);
    }
}

TEST_F(OfflineHelperTest, AnswersWhenIdle)
{
    // Going online with nothing cut still calls remove, and counts as a success.
    EXPECT_EQ(goOnline().message, QStringLiteral("online"));
    EXPECT_EQ(cut.calls, QStringList{QStringLiteral("remove")});

    const OfflineReport idle = report();
    // Compared with the real uid, so the test holds whether or not it is run as root. The helper
    // lives in the test's own process, hence getpid in the summary.
    EXPECT_EQ(idle.isRoot, getuid() == 0);
    EXPECT_FALSE(idle.isOffline);
    EXPECT_EQ(idle.secondsLeft, 0);
    EXPECT_EQ(idle.summary, QStringLiteral("uid=%1 pid=%2 applied=false").arg(getuid()).arg(getpid()));

    // Rehearsal mode answers at once, before the loop runs, and changes nothing.
    for (bool enabled : {true, false}) {
        // Starts as a success, so the refusal below can only come from the callback.
        OfflineCommandReply answer{true, {}};
        helper->setRehearsalMode(enabled, [&](const OfflineCommandReply& r) { answer = r; });
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.message, QStringLiteral("not available"));
    }
    // There is no reply to wait for; running the loop gives any posted work its chance to touch
    // the cut or the record.
    helper->simulateCrash();
    loop.runPending();
    EXPECT_FALSE(cut.applied);
    EXPECT_FALSE(record());
}

TEST_F(OfflineHelperTest, GoingOfflineRecordsTheDeadlineAndHoldsOffTheIdleExit)
{
    report(); // arms the idle exit
    loop.advance(10s);
    // The manual clock stands still during the call, so the recorded deadline can be compared
    // exactly.
    const auto wallAtCut = clock.wallNow();
    EXPECT_EQ(goOffline(90).message, QStringLiteral("offline for 90s"));

    ASSERT_TRUE(record());
    EXPECT_EQ(record()->deadline, wallAtCut + 90s);
    const OfflineReport running = report();
    EXPECT_TRUE(running.isOffline);
    EXPECT_EQ(running.secondsLeft, 90);
    EXPECT_TRUE(running.summary.endsWith(QStringLiteral(" applied=true")));

    // One second short of the deadline, and 99 s after the report that armed the 30 s idle exit:
    // the running cut has to hold that exit off.
    loop.advance(89s);
    EXPECT_FALSE(loop.exitStatus());
    EXPECT_TRUE(cut.applied);
}

TEST_F(OfflineHelperTest, ASecondCutReplacesTheDeadline)
{
    goOffline(90);
    loop.advance(30s);
    // The new length counts from this call: 30 + 100 puts the deadline at 130 s, and the old one
    // at 90 s no longer applies.
    EXPECT_EQ(goOffline(100).message, QStringLiteral("offline for 100s"));
    EXPECT_EQ(report().secondsLeft, 100);
    loop.advance(99s); // past the first deadline
    EXPECT_TRUE(cut.applied);
    loop.advance(1s);
    EXPECT_FALSE(cut.applied);
}

TEST_F(OfflineHelperTest, TheDeadlineRestoresAndTheHelperLeavesWhenIdle)
{
    goOffline(90);
    loop.advance(90s);
    EXPECT_FALSE(cut.applied);
    EXPECT_FALSE(record());
    // This report also restarts the idle count, so the 29 s and 1 s below are measured from here.
    EXPECT_EQ(report().secondsLeft, 0);
    loop.advance(29s);
    EXPECT_FALSE(loop.exitStatus());
    loop.advance(1s);
    // The status is empty until the helper asks to leave, so this checks both that it left and
    // that it left with 0.
    EXPECT_EQ(loop.exitStatus(), 0);
    EXPECT_TRUE(QDir(stateDirectory()).isEmpty());
}

TEST_F(OfflineHelperTest, AFailedRestoreAtTheDeadlineIsTriedAgain)
{
    // Each remove takes one failure from the list. The deadline attempt at 10 s and the retry at
    // 15 s fail; the wait then doubles from 5 s to 10 s, and the attempt at 25 s succeeds.
    cut.removeFailures = {OfflineError::nmcli(QStringLiteral("busy")), OfflineError::nmcli(QStringLiteral("busy"))};
    goOffline(10);
    loop.advance(10s);
    EXPECT_TRUE(cut.applied);
    EXPECT_TRUE(record());
    loop.advance(OfflineHelper::firstRetryDelay); // fails a second time
    EXPECT_TRUE(cut.applied);
    // Reaches 24 s, one second before the doubled delay ends; a retry at a constant 5 s would
    // already have restored the network at 20 s.
    loop.advance(2 * OfflineHelper::firstRetryDelay - 1s);
    EXPECT_TRUE(cut.applied);
    loop.advance(1s);
    EXPECT_FALSE(cut.applied);
    EXPECT_FALSE(record());
    EXPECT_FALSE(loop.exitStatus()); // it stayed for the whole time the network was cut
    loop.advance(OfflineHelper::idleExitDelay);
    EXPECT_EQ(loop.exitStatus(), 0);
}

// The loop may run calls before a timer that is already due: each call serves the deadline first, and
// a call during the retries after a failed restore does not hurry them.
TEST_F(OfflineHelperTest, CallsAfterTheDeadlineFindTheNetworkRestored)
{
    goOffline(5);
    // Moving the clock alone leaves due timers waiting, whereas advancing the loop also runs them.
    clock.advance(5s); // due, but its timer has not run
    const OfflineReport late = report();
    EXPECT_FALSE(late.isOffline);
    // A single remove: the report and the overdue timer must not both restore the network.
    EXPECT_EQ(cut.calls, (QStringList{QStringLiteral("apply"), QStringLiteral("remove")}));
    EXPECT_FALSE(record());

    cut.removeFailures = {OfflineError::nmcli(QStringLiteral("busy"))};
    goOffline(5);
    clock.advance(5s);
    EXPECT_TRUE(report().isOffline); // the restore at the deadline failed
    report();
    // One remove from the first cut and one failed attempt from this one; the second report added
    // none.
    EXPECT_EQ(cut.calls.count(QStringLiteral("remove")), 2);
    loop.advance(OfflineHelper::firstRetryDelay);
    EXPECT_FALSE(cut.applied);
}

TEST_F(OfflineHelperTest, AFailedCutIsUndoneAndTheHelperMayLeave)
{
    cut.applyFailures = {OfflineError::nft(QStringLiteral("loading rules: syntax error"))};
    const auto answer = goOffline(60);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.message, QStringLiteral("nft: loading rules: syntax error"));
    // A failed apply may have left something behind, so remove follows it even though the cut
    // never counted as made.
    EXPECT_EQ(cut.calls, (QStringList{QStringLiteral("apply"), QStringLiteral("remove")}));
    EXPECT_FALSE(record());
    loop.advance(OfflineHelper::idleExitDelay);
    EXPECT_EQ(loop.exitStatus(), 0);
}

TEST_F(OfflineHelperTest, AFailedGoOnlineKeepsCountingDownAndIsTriedAgain)
{
    goOffline(100);
    loop.advance(10s);
    // One failure is for the request itself and one for the first retry, at 15 s; the attempt at
    // 25 s works, long before the deadline at 100 s.
    cut.removeFailures = {OfflineError::nmcli(QStringLiteral("could not switch back on: eth0")),
        OfflineError::nmcli(QStringLiteral("could not switch back on: eth0"))};
    const auto answer = goOnline();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.message, QStringLiteral("nmcli: could not switch back on: eth0"));
    EXPECT_EQ(report().secondsLeft, 90);
    // The record has to outlive a failed restore, so that a helper started now would still know
    // when the cut ends.
    EXPECT_TRUE(record());
    loop.advance(OfflineHelper::firstRetryDelay); // fails a second time
    EXPECT_TRUE(cut.applied);
    EXPECT_EQ(report().secondsLeft, 85);
    loop.advance(2 * OfflineHelper::firstRetryDelay);
    EXPECT_FALSE(cut.applied);
    EXPECT_FALSE(record());
    EXPECT_EQ(report().secondsLeft, 0);
}

TEST_F(OfflineHelperTest, ACutThatCannotBeUndoneAtOnceIsUndoneBeforeTheHelperLeaves)
{
    // The cut fails and so does undoing it. Three failures cover the immediate attempt and the
    // retries at 5 s and 15 s.
    cut.applyFailures = {OfflineError::nft(QStringLiteral("rules loaded but the label is not there"))};
    for (int i = 0; i < 3; ++i)
        cut.removeFailures.push_back(OfflineError::nft(QStringLiteral("could not remove the rules: busy")));
    EXPECT_EQ(goOffline(60).message, QStringLiteral("nft: rules loaded but the label is not there"));
    // The failed cut leaves no record. Should the helper die now, the next start would remove a
    // cut found without one.
    EXPECT_FALSE(record());
    // Tried again 5, 15 and 35 s later; the third retry works.
    loop.advance(34s);
    // At 34 s the idle delay of 30 s has gone by, yet the helper stays because rules may still be
    // loaded.
    EXPECT_EQ(cut.calls.count(QStringLiteral("remove")), 3);
    EXPECT_FALSE(loop.exitStatus());
    loop.advance(1s);
    EXPECT_EQ(cut.calls.count(QStringLiteral("remove")), 4);
    loop.advance(OfflineHelper::idleExitDelay);
    EXPECT_EQ(loop.exitStatus(), 0);
}

TEST_F(OfflineHelperTest, TheIdleExitCountsFromTheLastCall)
{
    report();
    loop.advance(20s);
    report();
    // Now 49 s after the first report but only 29 s after the second, which is the one that
    // counts.
    loop.advance(29s);
    EXPECT_FALSE(loop.exitStatus());
    loop.advance(1s);
    EXPECT_EQ(loop.exitStatus(), 0);
}

TEST_F(OfflineHelperTest, ARestartTakesARunningCutBackOver)
{
    goOffline(90);
    helper.reset(); // the process dies; the network stays cut
    loop.advance(30s);
    startHelper();
    // Building a helper does not take over old state by itself; this call reads the record and
    // settles the cut.
    helper->reconcileAfterLaunch();
    // The cut is applied again although it is still in place. The time left comes from the
    // recorded deadline, 90 - 30 = 60 s, not from a fresh 90 s.
    EXPECT_EQ(cut.calls.last(), QStringLiteral("apply"));
    EXPECT_EQ(report().secondsLeft, 60);
    loop.advance(59s);
    EXPECT_TRUE(cut.applied);
    loop.advance(1s);
    EXPECT_FALSE(cut.applied);
}

TEST(OfflineHelper, ReconcilesWhatAnEarlierRunLeft)
{
    const struct {
        const char* name;
        std::optional<seconds> recordAhead; // where the record's deadline stands from now
        bool appliedAtStart;
        // Also tells whether a record remains afterwards, since a cut in force and its record must
        // go together.
        bool appliedAfter;
        qint64 secondsLeft;
        bool exitsWhenIdle;
    } cases[] = {
        {"time left", 60s, false, true, 60, false},
        {"record beyond the longest cut", 100000s, true, true, 14400, false},
        {"deadline passed", -5s, true, false, 0, true},
        {"deadline just now", 0s, true, false, 0, true},
        {"cut without a record", std::nullopt, true, false, 0, true},
        {"nothing to undo", std::nullopt, false, false, 0, true},
    };
    // A record with time left wins even if the cut has vanished, so it is applied again. One
    // 100000 s ahead is shortened to 14400 s, and a deadline of exactly now counts as passed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ManualClock clock;
        ManualEventLoop loop{clock};
        FakeCut cut;
        cut.applied = c.appliedAtStart;
        if (c.recordAhead) {
            // Both calls return a failure, so an empty result means success.
            ASSERT_FALSE(OfflineState::makeDirectory(folder.path()));
            ASSERT_FALSE(OfflineState{clock.wallNow() + *c.recordAhead}.write(folder.path()));
        }
        OfflineHelper helper(cut, folder.path(), loop, clock);
        helper.reconcileAfterLaunch();
        EXPECT_EQ(cut.applied, c.appliedAfter);
        EXPECT_EQ(OfflineState::read(folder.path()).has_value(), c.appliedAfter);
        qint64 secondsLeft = -1;
        helper.report([&](const OfflineReport& r) { secondsLeft = r.secondsLeft; });
        loop.runPending();
        EXPECT_EQ(secondsLeft, c.secondsLeft);
        // Both remaining cuts last longer than the idle delay, so those helpers must still be
        // there.
        loop.advance(OfflineHelper::idleExitDelay);
        EXPECT_EQ(loop.exitStatus().has_value(), c.exitsWhenIdle);
    }
}

TEST_F(OfflineHelperTest, AFailedRestoreAtStartUpIsTriedAgain)
{
    // Set after the helper was built but before it reconciles: a cut with no record, whose first
    // removal fails.
    cut.applied = true;
    cut.removeFailures = {OfflineError::nft(QStringLiteral("could not remove the rules"))};
    helper->reconcileAfterLaunch();
    EXPECT_TRUE(cut.applied);
    loop.advance(OfflineHelper::firstRetryDelay);
    EXPECT_FALSE(cut.applied);
    EXPECT_FALSE(loop.exitStatus());
    loop.advance(OfflineHelper::idleExitDelay);
    EXPECT_EQ(loop.exitStatus(), 0);
}

// An nft that keeps the helper's table in a file: "-f" loads it, "delete" drops it, "list" shows it.
void keepTableIn(FakeTool& nft, const QString& table)
{
    // The raw string keeps \n and \t for the shell's printf. Loading ignores the rules it is given
    // and listing prints fixed text, so only the file's existence carries state. The path stands
    // in single quotes and must not contain one.
    nft.alsoRun(QStringLiteral(R"(case "$1" in
-f) touch '%1'; exit 0;;
delete) [ -e '%1' ] || { echo 'Error: Could not process rule: No such file or directory'; exit 1; }; rm '%1'; exit 0;;
list) [ -e '%1' ] || { echo 'Error: No such file or directory'; exit 1; }
  printf 'table inet brellonwick {\n\tchain output {\n\t\treject comment "brellonwick-offline"\n\t}\n}\n'; exit 0;;
esac)")
                    .arg(table));
}

TEST(OfflineHelperWithPacketFilter, ARestoreNftCannotRunKeepsTheCutOnRecordAndIsTriedUntilItWorks)
{
    QTemporaryDir folder;
    const QString state = folder.filePath(QStringLiteral("state"));
    // Kept outside the state folder, so that folder can be checked for being empty at the end.
    const QString table = folder.filePath(QStringLiteral("table"));
    FakeTool nft(folder.path(), QStringLiteral("nft"));
    keepTableIn(nft, table);
    PacketFilterCut cut(nft.path(), state);
    ManualClock clock;
    ManualEventLoop loop{clock};
    OfflineHelper helper(cut, state, loop, clock);
    // An optional, so a report that never answers equals neither true nor false.
    const auto isOffline = [&] {
        std::optional<bool> offline;
        helper.report([&](const OfflineReport& r) { offline = r.isOffline; });
        loop.runPending();
        return offline;
    };
    HelperLog log;
    // The lines are shared by the whole process, so those of earlier tests must go first.
    HelperLog::lines().clear();

    helper.goOffline(3, [](const OfflineCommandReply& r) { EXPECT_EQ(r.message, QStringLiteral("offline for 3s")); });
    loop.runPending();
    ASSERT_TRUE(QFileInfo::exists(table));

    // nft cannot be run when the time runs out.
    const auto runnable = QFile::permissions(nft.path());
    // Without an execute bit even root cannot start the script, so the test behaves the same for
    // any user.
    ASSERT_TRUE(QFile::setPermissions(nft.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    loop.advance(3s);
    EXPECT_TRUE(QFileInfo::exists(table));
    EXPECT_FALSE(HelperLog::lines().contains(QStringLiteral("info: network restored")));
    EXPECT_TRUE(HelperLog::lines().last().startsWith(QStringLiteral("critical: could not restore the network: ")));
    EXPECT_TRUE(OfflineState::read(state));
    // The rules file has to stay beside the record while the table is still loaded.
    EXPECT_TRUE(QFileInfo::exists(QDir(state).filePath(QStringLiteral("pf.conf"))));
    EXPECT_EQ(isOffline(), true);

    OfflineCommandReply online{true, {}};
    helper.goOnline([&](const OfflineCommandReply& r) { online = r; });
    loop.runPending();
    EXPECT_FALSE(online.ok);
    EXPECT_TRUE(online.message.startsWith(QStringLiteral("nft: could not remove the rules: ")));
    EXPECT_EQ(isOffline(), true);
    // Ten idle delays pass with retries failing throughout; the helper must neither give up nor
    // leave.
    loop.advance(10 * OfflineHelper::idleExitDelay);
    EXPECT_FALSE(loop.exitStatus());
    EXPECT_TRUE(QFileInfo::exists(table));

    // nft comes back: the next retry removes the table, and only then does the helper leave.
    ASSERT_TRUE(QFile::setPermissions(nft.path(), runnable));
    // Allows for the longest possible wait until the next retry, then a full idle delay counted
    // from the restore.
    loop.advance(OfflineHelper::longestRetryDelay + OfflineHelper::idleExitDelay);
    EXPECT_FALSE(QFileInfo::exists(table));
    EXPECT_TRUE(HelperLog::lines().contains(QStringLiteral("info: network restored")));
    EXPECT_TRUE(QDir(state).isEmpty());
    EXPECT_EQ(loop.exitStatus(), 0);
}

} // namespace
