/*
 * Feeds made-up systemctl and pkexec results to the helper's registration and checks what is
 * concluded from their text and exit codes. The first two tests read the status from a
 * HelperRegistration directly. The others go through the controller's setUp, which reads the
 * status, runs the enable script through pkexec if needed, and lets a second reading decide.
 * Answers arrive by callback, so await or qWaitFor has to turn the event loop before anything is
 * checked. The fakes record their calls, so table rows that count calls build new fakes for each
 * row.
 */
#include "support/OfflineRig.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;
using namespace std::chrono_literals;

namespace {

using Outcome = OfflineController::SetUpOutcome;

// The fakes answer to these exact argument lists, and the recorded calls are compared with them.
// The order matters as well: is-enabled is asked first, and is-active only if the first answer
// calls for it.
const QStringList isEnabled{QStringLiteral("is-enabled"), HelperRegistration::socketUnit};
const QStringList isActive{QStringLiteral("is-active"), HelperRegistration::socketUnit};

// An optional without a value equals no HelperStatus, so a reading that delivers nothing fails the
// comparison in the tests instead of passing as other.
std::optional<HelperStatus> statusOf(HelperRegistration& registration)
{
    return await<HelperStatus>([&](auto done) { registration.readStatus(done); });
}

TEST(HelperRegistrationTest, StatusFromSystemctl)
{
    // Text and exit code count together: "enabled" with exit code 1 is other, and "active" with
    // exit code 1 is requiresApproval. A non-zero code can still be a usable answer, as with
    // "disabled" and 1, which is notRegistered. The line has to match as a whole, so "enabled and
    // more" is other.
    const struct {
        QByteArray enabled;
        int enabledExit;
        QByteArray active;
        int activeExit;
        HelperStatus status;
    } cases[] = {
        {"enabled\n", 0, "active\n", 0, HelperStatus::enabled},
        {"enabled-runtime\n", 0, "active\n", 0, HelperStatus::enabled},
        {"enabled\n", 0, "inactive\n", 3, HelperStatus::requiresApproval},
        {"enabled\n", 0, "failed\n", 3, HelperStatus::requiresApproval},
        {"enabled\n", 0, "active\n", 1, HelperStatus::requiresApproval},
        {"disabled\n", 1, "", 0, HelperStatus::notRegistered},
        {"not-found\n", 1, "", 0, HelperStatus::notFound},
        {"masked\n", 1, "", 0, HelperStatus::other},
        {"static\n", 0, "", 0, HelperStatus::other},
        {"enabled\n", 1, "active\n", 0, HelperStatus::other},
        {"enabled and more\n", 0, "active\n", 0, HelperStatus::other},
        {"", 1, "", 0, HelperStatus::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled.toStdString() + "/" + c.active.toStdString());
        QTemporaryDir folder;
        FakeTool systemctl(folder.path(), QStringLiteral("systemctl"));
        systemctl.answer(isEnabled, c.enabled, c.enabledExit);
        systemctl.answer(isActive, c.active, c.activeExit);
        HelperRegistration registration({systemctl.path(), {}, {}});
        // Until the first reading has finished, lastStatus() is other; afterwards it repeats what
        // the callback was given.
        EXPECT_EQ(registration.lastStatus(), HelperStatus::other);
        EXPECT_EQ(statusOf(registration), c.status);
        EXPECT_EQ(registration.lastStatus(), c.status);
        // Whether is-active is asked depends on the text alone. The row with "enabled" and exit
        // code 1 still expects both calls, though it ends as other, while "static" with exit code
        // 0 expects just one.
        QList<QStringList> expected{isEnabled};
        if (c.enabled == "enabled\n" || c.enabled == "enabled-runtime\n")
            expected.append(isActive);
        EXPECT_EQ(systemctl.calls(), expected);
    }
}

TEST(HelperRegistrationTest, MissingOrHangingSystemctlReadsAsOther)
{
    QTemporaryDir folder;
    FakeTool hanging(folder.path(), QStringLiteral("systemctl"));
    // This answer would be a good one, so when the hanging tool reads as other, the cause is the
    // wait and not the text.
    hanging.answer(isEnabled, "enabled\n");
    hanging.hang();
    // Three ways to get no usable answer: a path with no file, a program that hangs, and a bare
    // name. The bare name has to read as other even on a machine that has a real systemctl on its
    // PATH.
    for (const QString& tool : {folder.filePath(QStringLiteral("missing")), hanging.path(), QStringLiteral("systemctl")}) {
        SCOPED_TRACE(tool.toStdString());
        // The short limit keeps the hanging row quick, as that row lasts until the wait is given
        // up.
        HelperRegistration registration({tool, {}, {}, 300ms});
        EXPECT_EQ(statusOf(registration), HelperStatus::other);
    }
}

class SetUpTest : public ::testing::Test {
protected:
    // The tests call this themselves. It is not the gtest hook, which is spelled SetUp, so nothing
    // runs before a test body and the fakes can be prepared first.
    std::optional<Outcome> setUp() { return await<Outcome>([&](auto done) { rig.controller->setUp(done); }); }

    OfflineRig rig;
};

TEST_F(SetUpTest, AlreadyEnabledIsDoneWithoutAskingForThePassword)
{
    rig.setStatus("enabled\n");
    const auto outcome = setUp();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Outcome::Kind::done);
    EXPECT_TRUE(rig.pkexec.calls().isEmpty());
}

TEST_F(SetUpTest, PkexecFailuresBecomeTextsForTheWriter)
{
    // pkexec itself exits with 126 when the password dialog is dismissed and with 127 when
    // authorization fails. 126 has a fixed text. For the other two codes the first line of the
    // error output is used, so "second line" and the incident notice are left out, and 127 gets a
    // lead-in of its own.
    const struct {
        int exit;
        QByteArray error;
        QString message;
    } cases[] = {
        {126, "", QStringLiteral("The password request was cancelled, so nothing was changed.")},
        {127, "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n",
            QStringLiteral("Brellonwick was not allowed to set up the helper: Error executing command as another user: "
                           "Not authorized")},
        {1, "Failed to enable unit: Unit file x does not exist.\nsecond line\n",
            QStringLiteral("Failed to enable unit: Unit file x does not exist.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exit);
        // Hides the fixture's rig so that each row starts with no recorded pkexec calls. The
        // fixture's setUp() would still use the outer rig, which is why the controller is called
        // directly below.
        OfflineRig rig;
        rig.setStatus("disabled\n");
        rig.pkexec.answer(rig.scriptRun(QStringLiteral("enable")), {}, c.exit, c.error);
        const auto outcome = await<Outcome>([&](auto done) { rig.controller->setUp(done); });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, Outcome::Kind::failed);
        EXPECT_EQ(outcome->message, c.message);
        EXPECT_EQ(rig.pkexec.calls(), QList<QStringList>{rig.scriptRun(QStringLiteral("enable"))});
    }
}

TEST_F(SetUpTest, TheStatusAfterEnablingDecides)
{
    // The script's exit code is not the verdict. With exit code 0 and an inactive socket the user
    // still has a step to take, and with exit code 1 and an active socket set-up is done.
    const struct {
        QByteArray active;
        int pkexecExit;
        Outcome::Kind kind;
    } cases[] = {
        {"inactive\n", 0, Outcome::Kind::needsApproval},
        {"active\n", 1, Outcome::Kind::done}, // an error, yet the helper ends up running
    };
    for (const auto& c : cases) {
        // pkexec swaps in the systemctl that enabling leaves behind.
        OfflineRig rig;
        QDir(rig.folder.path()).mkdir(QStringLiteral("after"));
        // Both fakes are named systemctl, so the later one needs a folder of its own.
        FakeTool after(rig.folder.filePath(QStringLiteral("after")), QStringLiteral("systemctl"));
        after.answer(isEnabled, "enabled\n");
        after.answer(isActive, c.active, c.active == "active\n" ? 0 : 3);
        rig.setStatus("disabled\n");
        rig.pkexec.answer(rig.scriptRun(QStringLiteral("enable")), {}, c.pkexecExit, "Job failed.\n");
        rig.pkexec.alsoRun(QStringLiteral("cp '%1' '%2'").arg(after.path(), rig.systemctl.path()));
        // The captured lines are shared by all CapturedLog objects, so anything logged earlier has
        // to go before this row starts.
        CapturedLog::lines().clear();
        CapturedLog log;
        const auto outcome = await<Outcome>([&](auto done) { rig.controller->setUp(done); });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, c.kind);
        EXPECT_TRUE(CapturedLog::lines().filter(QStringLiteral("critical")).isEmpty()) << CapturedLog::lines().join(u'|').toStdString();
        // Calls made through the copy are recorded for this fake, so the list holds just the
        // questions asked after the script ran.
        EXPECT_EQ(after.calls(), (QList<QStringList>{isEnabled, isActive}));
    }
}

TEST_F(SetUpTest, NotFoundFailsWithTheExplanation)
{
    rig.setStatus("not-found\n");
    const auto outcome = setUp();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Outcome::Kind::failed);
    EXPECT_EQ(outcome->message, OfflineController::notFoundText);
    EXPECT_TRUE(rig.pkexec.calls().isEmpty());
}

TEST_F(SetUpTest, OneSetUpAtATime)
{
    rig.setStatus("disabled\n");
    std::vector<Outcome> outcomes;
    // Both calls are made before the event loop turns, so the second arrives while the first is
    // still under way. It joins that run: one password request, and the same outcome for both
    // callbacks.
    for (int i = 0; i < 2; ++i)
        rig.controller->setUp([&](const Outcome& outcome) { outcomes.push_back(outcome); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 10000));
    EXPECT_EQ(rig.pkexec.calls().size(), 1);
    EXPECT_EQ(outcomes[0].message, outcomes[1].message);
    // No other systemctl is swapped in here, so the status is still "disabled" after the script
    // has run, and that gives this text.
    EXPECT_EQ(outcomes[0].message, QStringLiteral("The helper did not register."));

    // Finished set-ups do not hold up the next.
    rig.controller->setUp([&](const Outcome& outcome) { outcomes.push_back(outcome); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 3; }, 10000));
    EXPECT_EQ(rig.pkexec.calls().size(), 2);
}

} // namespace
