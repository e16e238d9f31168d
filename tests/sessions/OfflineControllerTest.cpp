/*
 * Runs the offline controller against a scripted helper and checks how answers, time-outs and
 * broken connections change isOffline(). A command result has two parts that can each be empty:
 * outcome is the helper's answer to the command, and followUp is a report asked for when that
 * answer leaves the state in doubt. While offline, the controller polls for reports until one says
 * online or no answer comes. Scripts that capture a local variable read it again for each call, so
 * changing it mid-test changes what the next poll is told.
 */
#include "offline-helper/protocol/OfflineWire.h"
#include "support/OfflineRig.h"
#include "support/QtPrinting.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;
using namespace std::chrono_literals;

namespace {

using Result = OfflineController::CommandResult;
using Report = std::optional<OfflineController::Report>;

class OfflineControllerTest : public ::testing::Test {
protected:
    // Two levels can be empty: the returned optional when no result was delivered, and the outcome
    // inside it when the helper gave no answer in time. Tests check the outer one first.
    std::optional<Result> goOffline(qint64 seconds = 90)
    {
        return await<Result>([&](auto done) { rig.controller->goOffline(seconds, done); });
    }
    std::optional<Result> goOnline()
    {
        return await<Result>([&](auto done) { rig.controller->goOnline(done); });
    }

    OfflineRig rig;
};

TEST_F(OfflineControllerTest, FollowsTheHelpersAnswersAndPollsWhileOffline)
{
    // Read again for each report, so setting it to false further down makes the next poll answer
    // online.
    bool offline = true;
    rig.helper.respond = [&](const OfflineCall& call) {
        if (call.method == OfflineMethod::report)
            return ScriptedHelper::report(offline);
        return ScriptedHelper::command(true, QStringLiteral("offline for 90s"));
    };
    QSignalSpy changes(rig.controller.get(), &OfflineController::isOfflineChanged);

    const auto first = goOffline();
    ASSERT_TRUE(first && first->outcome);
    EXPECT_TRUE(first->outcome->ok);
    EXPECT_TRUE(rig.controller->isOffline());
    // A second success while already offline must not signal again. The count stays at 1 here and
    // becomes 2 when the poll finds the computer online.
    ASSERT_TRUE(goOffline());
    EXPECT_EQ(changes.size(), 1) << "only real changes are signalled";

    // Each answer that says offline arms the next poll; the first that says online ends it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.helper.callsOf(OfflineMethod::report) >= 2; }, 10000));
    offline = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.controller->isOffline(); }, 10000));
    EXPECT_FALSE(rig.controller->isPollScheduled());
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(OfflineControllerTest, RefusedCutStaysOnlineWithoutPolling)
{
    rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::command(false, QStringLiteral("nmcli: failed")); };
    const auto result = goOffline();
    ASSERT_TRUE(result && result->outcome);
    EXPECT_FALSE(result->outcome->ok);
    // A refused cut leaves nothing in doubt, so no report is asked for. A refused goOnline is
    // different: there the cut may still be in force, and a report has to tell.
    EXPECT_FALSE(result->followUp);
    EXPECT_FALSE(rig.controller->isOffline());
    EXPECT_FALSE(rig.controller->isPollScheduled());
    EXPECT_EQ(rig.helper.callsOf(OfflineMethod::report), 0);
}

TEST(OfflineControllerTimeOut, LateGoOfflineAnswerIsDroppedAndTheFollowUpReportDecides)
{
    // Only the wait for commands is shortened. The follow-up report keeps its usual wait, so it is
    // not cut off as well.
    OfflineRig rig({.command = 50ms});
    rig.helper.respond = [](const OfflineCall& call) {
        if (call.method == OfflineMethod::report)
            return ScriptedHelper::report(true);
        // The answer is kept back until releaseHeld(), so the command is sure to time out first,
        // and the late answer can then be sent at a chosen moment.
        return ScriptedHelper::held(ScriptedHelper::command(false, QStringLiteral("late")));
    };
    const auto result = await<Result>([&](auto done) { rig.controller->goOffline(90, done); });
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->outcome) << "the answer came after the time-out";
    // Without an answer the cut may or may not have been made, so the controller asks for a report
    // and takes its state from that.
    ASSERT_TRUE(result->followUp);
    EXPECT_TRUE(result->followUp->isOffline);
    EXPECT_TRUE(rig.controller->isOffline());
    // The late "ok false" changes nothing; the poll goes on. The second poll from here is armed by
    // an answer sent after the late one, so by then the late one has been read.
    rig.helper.releaseHeld();
    const int reports = rig.helper.callsOf(OfflineMethod::report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.helper.callsOf(OfflineMethod::report) >= reports + 2; }, 10000));
    EXPECT_TRUE(rig.controller->isOffline());
}

TEST_F(OfflineControllerTest, FailedGoOnlineKeepsTheCutShownAndPolled)
{
    // What the helper reports, kept apart from its answer to goOnline. The command can fail while
    // the cut is on, and the cut can end later without any command from this controller.
    bool online = false;
    rig.helper.respond = [&](const OfflineCall& call) {
        switch (call.method) {
        case OfflineMethod::goOffline:
            return ScriptedHelper::command(true, QStringLiteral("offline for 90s"));
        case OfflineMethod::goOnline:
            return ScriptedHelper::command(false, QStringLiteral("nmcli: cannot connect"));
        default:
            return ScriptedHelper::report(!online);
        }
    };
    ASSERT_TRUE(goOffline());
    const auto result = goOnline();
    ASSERT_TRUE(result && result->outcome && result->followUp);
    EXPECT_FALSE(result->outcome->ok);
    EXPECT_TRUE(result->followUp->isOffline);
    EXPECT_TRUE(rig.controller->isOffline());
    // Counted after the follow-up report has arrived, so a higher number can only come from the
    // poll.
    const int reports = rig.helper.callsOf(OfflineMethod::report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.helper.callsOf(OfflineMethod::report) > reports; }, 10000));
    online = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.controller->isOffline(); }, 10000));
}

TEST_F(OfflineControllerTest, MalformedReplySettlesEveryWaitingCallAndTheNextCallReconnects)
{
    // The first line is valid JSON that names a report but carries none, and the second is 20000
    // bytes that are no JSON at all. After any of the three the connection is given up, and the
    // waiting calls are not left hanging.
    for (const QByteArray& bad : {QByteArray("{\"id\":2,\"reply\":\"report\"}\n"), QByteArray(20000, 'x') + '\n',
             // the right id but another method's reply
             OfflineWire::encode(OfflineReply{2, OfflineMethod::goOnline, {}, {true, QStringLiteral("online")}})}) {
        OfflineRig rig;
        // The outer optional says that the callback ran, and the Report inside is empty when there
        // was no usable answer. Both calls have to end with the outer one set and the inner one
        // empty.
        std::optional<Report> first;
        std::optional<Report> second;
        rig.helper.respond = [&](const OfflineCall& call) {
            ScriptedHelper::Answer answer;
            // Ids count from 1 on a new controller, so this is the second report. The first gets
            // no reply line and is still waiting when the bad line arrives.
            if (call.id == 2)
                answer.rawLine = bad;
            return answer;
        };
        rig.controller->report(std::nullopt, [&](Report r) { first = r; });
        rig.controller->report(std::nullopt, [&](Report r) { second = r; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 10000));
        EXPECT_FALSE(*first);
        EXPECT_FALSE(*second);

        rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::report(true); };
        const auto next = await<Report>([&](auto done) { rig.controller->report(OfflineWaits::answered, done); });
        ASSERT_TRUE(next && *next);
        EXPECT_TRUE(rig.controller->isOffline());
        // The two failed calls shared one connection, and the call after them opened the second.
        EXPECT_EQ(rig.helper.connections, 2);
    }
}

TEST(OfflineControllerTimeOut, HelperThatStopsAnsweringThePollReadsAsOnline)
{
    OfflineRig rig({.poll = 50ms});
    rig.helper.respond = [](const OfflineCall& call) {
        // Silence keeps the connection open, so no error tells the controller that anything is
        // wrong. It can notice only when its wait for the poll's answer runs out.
        return call.method == OfflineMethod::goOffline ? ScriptedHelper::command(true, QStringLiteral("offline for 90s"))
                                                       : ScriptedHelper::silence();
    };
    ASSERT_TRUE(await<Result>([&](auto done) { rig.controller->goOffline(90, done); }));
    EXPECT_TRUE(rig.controller->isOffline());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.controller->isOffline(); }, 10000));
    // One unanswered poll is enough; the controller does not ask again before it reads as online.
    EXPECT_EQ(rig.helper.callsOf(OfflineMethod::report), 1);
}

TEST_F(OfflineControllerTest, NoHelperMeansNoAnswerAndOnline)
{
    // Nothing listens at this path, so the connection itself fails and no call ever reaches a
    // helper.
    auto controller = rig.makeController(QCoreApplication::applicationFilePath(), rig.folder.filePath("none.sock"));
    const auto result = await<Result>([&](auto done) { controller->goOnline(done); });
    ASSERT_TRUE(result) << "a refused connection answers at once, not at the minute-long time-out";
    EXPECT_FALSE(result->outcome);
    EXPECT_FALSE(result->followUp);
    EXPECT_FALSE(controller->isOffline());
}

} // namespace
