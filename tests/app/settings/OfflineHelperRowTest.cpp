/*
 * Tests the settings row that shows the state of the offline helper and offers one action on it. A
 * table first checks the pure mapping from status to wording, button and caption. The fixture then
 * runs a live row against a rig that scripts the helper, systemctl and pkexec: a refresh reads the
 * status and may ask the helper for a report, and a press on the button leads to a script run or
 * an alert. Answers arrive through the event loop, so the tests wait for a state before they check
 * it. The last test covers a switch in the section around the row.
 */
#include "app/settings/OfflineHelperRow.h"
#include "app/settings/OfflineSettingsSection.h"
#include "app/settings/SwitchRow.h"
#include "support/OfflineRig.h"
#include "support/QtPrinting.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;
using namespace std::chrono_literals;

namespace {

using Action = OfflineHelperRow::Action;

// The cases show which input wins. A copy that is not served hides everything else, so the first
// two rows read alike despite their different status. An unknown user changes the wording only
// when the helper is enabled; under notRegistered it is "not set up" either way.
TEST(OfflineHelperRowContent, FollowsStatusAnswerAndServedCopy)
{
    const QString served = QStringLiteral("/usr/bin/brellonwick");
    const QString setUpCaption = QStringLiteral("Offline needs this. Setting it up asks for an administrator's password once.");
    const QString installedCaption = QStringLiteral("The helper is what takes the device offline and back online. "
                                                    "Only the user who set it up may use it.");
    const struct {
        HelperStatus status;
        // Empty when the helper has not been asked. With an enabled helper that still reads
        // "installed", and only a definite false turns it into "not answering".
        std::optional<bool> reachable;
        bool servesThisCopy;
        OfflineHelperRow::Content content;
        // Comes last with a default, so that only the rows about a user who is not set up need to
        // give it.
        bool servesThisUser = true;
    } cases[] = {
        {HelperStatus::enabled, true, false,
            {"serves another copy", {}, Action::none,
                "The helper only answers the installed Brellonwick (/usr/bin/brellonwick)."}},
        {HelperStatus::notRegistered, std::nullopt, false,
            {"serves another copy", {}, Action::none,
                "The helper only answers the installed Brellonwick (/usr/bin/brellonwick)."}},
        {HelperStatus::enabled, false, true,
            {"installed but not answering", "Restart\u2026", Action::restart,
                "`journalctl -u com.osterlaine.brellonwick.offline.service` shows why it is silent."}},
        {HelperStatus::enabled, true, true, {"installed", "Remove", Action::remove, installedCaption}},
        {HelperStatus::enabled, std::nullopt, true,
            {"not set up for this user", "Set Up\u2026", Action::setUp, setUpCaption}, false},
        {HelperStatus::notRegistered, std::nullopt, true, {"not set up", "Set Up\u2026", Action::setUp, setUpCaption},
            false},
        {HelperStatus::enabled, std::nullopt, true, {"installed", "Remove", Action::remove, installedCaption}},
        {HelperStatus::requiresApproval, std::nullopt, true,
            {"switched on but not running", "Start\u2026", Action::setUp,
                "Starting it asks for an administrator's password."}},
        {HelperStatus::notRegistered, std::nullopt, true, {"not set up", "Set Up\u2026", Action::setUp, setUpCaption}},
        {HelperStatus::other, std::nullopt, true, {"unknown", "Set Up\u2026", Action::setUp, setUpCaption}},
        {HelperStatus::notFound, std::nullopt, true,
            {"not installed with this copy", "Set Up\u2026", Action::setUp,
                "This copy of Brellonwick was installed without the helper's system files."}},
    };
    for (const auto& c : cases) {
        const auto content
            = OfflineHelperRow::contentFor(c.status, c.reachable, c.servesThisCopy, c.servesThisUser, served);
        EXPECT_EQ(content.wording, c.content.wording);
        EXPECT_EQ(content.button, c.content.button) << c.content.wording.toStdString();
        EXPECT_EQ(content.action, c.content.action) << c.content.wording.toStdString();
        EXPECT_EQ(content.caption, c.content.caption) << c.content.wording.toStdString();
    }
}

// A helper that answers has the whole time-out to do it in; one that stays silent is waited for.
class OfflineHelperRowTest : public ::testing::Test {
protected:
    // findChild without a name returns the first match, so these helpers rely on the row's first
    // label and first button being the ones meant.
    static QString labelText(const OfflineHelperRow& row) { return row.findChild<QLabel*>()->text(); }
    static void press(OfflineHelperRow& row) { row.findChild<QPushButton*>()->click(); }
    static bool waitForWording(const OfflineHelperRow& row, const QString& wording)
    {
        return QTest::qWaitFor([&] { return row.content().wording == wording; }, 10000);
    }
    void press() { press(row); }
    bool waitForWording(const QString& wording) { return waitForWording(row, wording); }

    // Declared before the row, which is built from the rig's controller and dialogs; members are
    // destroyed in reverse, so the rig also outlives it.
    OfflineRig rig;
    OfflineHelperRow row{*rig.controller, rig.dialogs, 10s};
};

TEST_F(OfflineHelperRowTest, ShowingTheRowReadsTheHelpersState)
{
    rig.setStatus("enabled\n");
    // A row of its own with a short time-out, since the fixture's 10 s would use up the whole wait
    // for the wording. Showing it is enough to start the reading: refresh() is not called.
    OfflineHelperRow silent(*rig.controller, rig.dialogs, 300ms);
    silent.show();
    ASSERT_TRUE(waitForWording(silent, QStringLiteral("installed but not answering")));
    EXPECT_EQ(labelText(silent), QStringLiteral("Helper installed but not answering:"));
    press(silent);
    const QList<QStringList> restart{rig.scriptRun(QStringLiteral("restart"))};
    // The lists must be equal, so a second run of the script would fail this as well as a missing
    // one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.pkexec.calls() == restart; }, 10000));
}

// The helper hangs up on a user it was not set up for, so the row does not ask it and offers set-up,
// which records them.
TEST_F(OfflineHelperRowTest, AUserTheHelperWasNotSetUpForCanSetItUp)
{
    rig.setStatus("enabled\n");
    rig.forgetTheUser();
    // Without this the refresh after the set-up would still find the user unknown, and the wording
    // could not reach "installed".
    rig.recordTheUserOnSetUp();
    rig.helper.respond = [](const OfflineCall&) { return ScriptedHelper::report(false); };
    row.refresh();
    ASSERT_TRUE(waitForWording(QStringLiteral("not set up for this user")));
    EXPECT_EQ(row.content().action, Action::setUp);
    // The helper must have read all that was sent before the calls are counted, or a report still
    // on its way would be missed.
    ASSERT_TRUE(rig.helperHasReadEveryCall());
    EXPECT_EQ(rig.helper.callsOf(OfflineMethod::report), 1) << "only the rig's own report";

    press();
    ASSERT_TRUE(rig.alerts.waitFor(1));
    EXPECT_EQ(rig.alerts.shown[0].message, QStringLiteral("Offline is set up."));
    EXPECT_EQ(rig.pkexec.calls(), QList<QStringList>{rig.scriptRun(QStringLiteral("enable"))});
    EXPECT_TRUE(waitForWording(QStringLiteral("installed")));
}

TEST_F(OfflineHelperRowTest, OnlyTheLatestRefreshWrites)
{
    rig.setStatus("enabled\n");
    int reports = 0;
    // The first refresh's report goes unanswered and times out after the second's answer, which
    // has the whole time-out to come.
    rig.helper.respond = [&](const OfflineCall&) {
        return ++reports == 1 ? ScriptedHelper::silence() : ScriptedHelper::report(false);
    };
    // Kept in milliseconds so that the tenth added below survives whole-number division: 5000 * 11
    // / 10 is 5500, whereas 5 * 11 / 10 in seconds would be 5 again.
    constexpr std::chrono::milliseconds timeout = 5s;
    OfflineHelperRow patient(*rig.controller, rig.dialogs, timeout);
    patient.refresh();
    // The second refresh may only start once the helper has the first report, so that the silence
    // surely falls to the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports == 1; }, 10000));
    // Qt fires timers in the order they fall due, and a coarse one at most 5% late: this one,
    // started after the first report's time-out and 10% longer, fires after it.
    bool firstTimedOut = false;
    QTimer::singleShot(timeout * 11 / 10, Qt::PreciseTimer, [&] { firstTimedOut = true; });
    patient.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports == 2; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstTimedOut; }, 20000));
    // Had the outdated time-out been allowed to write, the row would now say "installed but not
    // answering".
    EXPECT_EQ(patient.content().wording, QStringLiteral("installed"));
}

TEST_F(OfflineHelperRowTest, RemoveWhileACutCannotBeEndedIsRefused)
{
    rig.setStatus("enabled\n");
    // The helper reports a cut in force and fails every other command, so the cut cannot be ended
    // before the removal.
    rig.helper.respond = [](const OfflineCall& call) {
        return call.method == OfflineMethod::report ? ScriptedHelper::report(true)
                                                    : ScriptedHelper::command(false, QStringLiteral("nmcli: failed"));
    };
    row.refresh();
    ASSERT_TRUE(waitForWording(QStringLiteral("installed")));
    press();
    ASSERT_TRUE(rig.alerts.waitFor(1));
    EXPECT_EQ(rig.alerts.shown[0].informative, QStringLiteral("Brellonwick is offline. Go online before removing the helper."));
    // The refusal has to come before the script that disables the helper, so no administrator's
    // password is asked for.
    EXPECT_TRUE(rig.pkexec.calls().isEmpty());
}

TEST_F(OfflineHelperRowTest, FailedRemovalIsNotReportedAndTheRefreshShowsTheTruth)
{
    rig.setStatus("enabled\n");
    // No cut is in force here and commands succeed, which leaves the failing script below as the
    // only thing to stop the removal.
    rig.helper.respond = [](const OfflineCall& call) {
        return call.method == OfflineMethod::report ? ScriptedHelper::report(false)
                                                    : ScriptedHelper::command(true, QStringLiteral("online"));
    };
    rig.pkexec.answer(rig.scriptRun(QStringLiteral("disable")), {}, 1, "Failed to disable unit.\n");
    row.refresh();
    ASSERT_TRUE(waitForWording(QStringLiteral("installed")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.content().action == Action::remove; }, 10000));
    // Taken before the press, so that a higher count proves the status was read again afterwards.
    const qsizetype statusReads = rig.systemctl.calls().size();
    press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.systemctl.calls().size() > statusReads; }, 10000));
    // The wording was "installed" before the press too, so waiting for it would prove nothing; the
    // new status read and the button coming back to life show that the row has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.findChild<QPushButton*>()->isEnabled(); }, 10000));
    EXPECT_EQ(rig.pkexec.calls(), QList<QStringList>{rig.scriptRun(QStringLiteral("disable"))});
    EXPECT_TRUE(rig.alerts.shown.empty());
    EXPECT_EQ(row.content().wording, QStringLiteral("installed"));
}

TEST(OfflineSettingsSectionTest, AskBeforeGoingOfflineIsStoredUnderItsKey)
{
    OfflineRig rig;
    OfflineSettingsSection section(*rig.controller, rig.dialogs);
    auto* row = section.findChild<SwitchRow*>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title(), QStringLiteral("Ask before going offline:"));
    EXPECT_TRUE(row->toggle()->isChecked()) << "on when nothing is stored";
    // The switch starts on, so one click turns it off and false is what must be stored.
    row->toggle()->click();
    // Read straight from the stored defaults by its literal key, so renaming the key, which would
    // lose the choice writers have already made, fails here.
    EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("offlineWarn")), QVariant(false));
}

} // namespace
