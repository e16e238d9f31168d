/*
 * Checks when the welcome alert of a first launch appears, which window it belongs to, what it
 * says and what its buttons start. The launch tests set the helper's status on an OfflineRig, call
 * showIfFirstLaunch() and then wait, because the decision needs a status that arrives later. Where
 * an alert is expected they wait for it; where none is, they wait for the registration's tools and
 * then look at the empty list. The stored hasSeenWelcome value carries the outcome to the next
 * launch, so the tests check it along with the alerts and the pkexec calls.
 */
#include "app/settings/OfflineHelperRow.h"
#include "app/welcome/WelcomeScreen.h"
#include "AppTestSupport.h"
#include "FakeShell.h"
#include "support/OfflineRig.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

// The key has three states that the tests tell apart: missing, false and true. Only true means
// that the welcome is done with.
const QString hasSeenWelcome = QStringLiteral("hasSeenWelcome");

// The program's path goes in front, as in a real argument list, so the arguments given here start
// at index 1. The result points into rig, which must outlive it. Without windows the alert belongs
// to no window.
WelcomeScreen::Environment environmentOf(
    OfflineRig& rig, const QStringList& arguments, DocumentWindows* windows = nullptr)
{
    return {QStringList{QStringLiteral("/usr/bin/brellonwick")} + arguments, rig.controller.get(), &rig.dialogs,
        &rig.alerts, windows};
}

TEST(WelcomeScreenTest, ShowsNothingWhenNotDue)
{
    // The first two rows are held back by an argument and must leave the stored value just as it
    // was, missing or false. The third has been seen before. In the last the helper is already
    // enabled, so there is nothing to offer and the welcome is marked as seen without an alert.
    const struct {
        QStringList arguments;
        std::optional<bool> seen;
        QByteArray status;
        std::optional<bool> seenAfter;
    } cases[] = {
        {{QStringLiteral("-welcome-window")}, std::nullopt, "disabled\n", std::nullopt},
        {{QStringLiteral("notes.md"), QStringLiteral("-NSDocumentRevisionsDebugMode")}, false, "disabled\n", false},
        {{}, true, "disabled\n", true},
        {{}, std::nullopt, "enabled\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + c.status.toStdString());
        OfflineRig rig;
        rig.setStatus(c.status);
        if (c.seen)
            rig.defaults.setBool(*c.seen, hasSeenWelcome);
        WelcomeScreen::showIfFirstLaunch(environmentOf(rig, c.arguments));
        // boolForKey() alone could not tell a missing value from a stored false, so the raw value
        // is looked up and a missing one becomes nullopt.
        const auto seen = [&] {
            const QVariant stored = rig.defaults.objectForKey(hasSeenWelcome);
            return stored.isValid() ? std::optional(stored.toBool()) : std::nullopt;
        };
        // Without this wait the empty alert list would prove nothing, since the status might not
        // have been read yet.
        ASSERT_TRUE(waitForToolsOf(rig.registration));
        EXPECT_TRUE(rig.alerts.shown.empty());
        EXPECT_EQ(seen(), c.seenAfter);
    }
}

TEST(WelcomeScreenTest, AsksOnceAndSetsUpOnlyAfterTheAlertHasClosed)
{
    // The numbers are positions in the alert's button list: 0 is "Set Up Offline" and 1 is "Not
    // now".
    for (int button : {0, 1}) {
        SCOPED_TRACE(button);
        OfflineRig rig;
        rig.setStatus("disabled\n");
        WelcomeScreen::showIfFirstLaunch(environmentOf(rig, {QStringLiteral("notes.md")}));
        ASSERT_TRUE(rig.alerts.waitFor(1));
        const auto& welcome = rig.alerts.shown[0];
        EXPECT_EQ(welcome.message, QStringLiteral("Welcome to Brellonwick"));
        EXPECT_EQ(welcome.informative, WelcomeScreen::informativeText());
        EXPECT_EQ(welcome.buttons, (QStringList{QStringLiteral("Set Up Offline"), QStringLiteral("Not now")}));
        EXPECT_EQ(welcome.window.window, nullptr);
        ASSERT_TRUE(waitForToolsOf(rig.registration));
        // While the alert is still open, nothing has been run with administrator rights and the
        // welcome does not yet count as seen.
        EXPECT_TRUE(rig.pkexec.calls().isEmpty());
        EXPECT_FALSE(rig.defaults.hasKey(hasSeenWelcome));

        rig.alerts.press(button);
        // Either answer marks the welcome as seen, and for button 0 this holds even though the
        // set-up goes on to fail.
        EXPECT_TRUE(rig.defaults.boolForKey(hasSeenWelcome));
        if (button == 0) {
            // Set-up fails (the fake leaves the helper off) and tells the writer so.
            ASSERT_TRUE(rig.alerts.waitFor(2));
            EXPECT_EQ(rig.pkexec.calls(), QList<QStringList>{rig.scriptRun(QStringLiteral("enable"))});
            EXPECT_EQ(rig.alerts.shown[1].message, QStringLiteral("Brellonwick could not set up Offline."));
        } else {
            // Gives a set-up started by mistake the time to show itself before the test checks
            // that none was.
            ASSERT_TRUE(waitForToolsOf(rig.registration));
            EXPECT_TRUE(rig.pkexec.calls().isEmpty());
            EXPECT_EQ(rig.alerts.shown.size(), 1u);
        }
    }
}

TEST(WelcomeScreenTest, AnotherCopyIsToldWhatTheSettingsRowSaysInsteadOfTheOffer)
{
    OfflineRig rig;
    rig.setStatus("disabled\n");
    rig.serveOnlyTheInstalledCopy();
    WelcomeScreen::showIfFirstLaunch(environmentOf(rig, {}));
    ASSERT_TRUE(rig.alerts.waitFor(1));
    const auto& welcome = rig.alerts.shown[0];
    EXPECT_EQ(welcome.message, QStringLiteral("Welcome to Brellonwick"));
    EXPECT_EQ(welcome.buttons, QStringList{QStringLiteral("OK")});
    // The offer's text has four paragraphs; here there are three, and the middle one must be the
    // very caption that the settings row gives for this state, so the two cannot drift apart.
    const QStringList paragraphs = welcome.informative.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 3);
    EXPECT_EQ(paragraphs[1],
        OfflineHelperRow::contentFor(HelperStatus::notRegistered, std::nullopt, false, true, OfflineRig::installed)
            .caption);

    // Button 0 is "OK" here, not the set-up button, so pressing it marks the welcome as seen but
    // must run nothing.
    rig.alerts.press(0);
    EXPECT_TRUE(rig.defaults.boolForKey(hasSeenWelcome));
    ASSERT_TRUE(waitForToolsOf(rig.registration));
    EXPECT_TRUE(rig.pkexec.calls().isEmpty());
    EXPECT_EQ(rig.alerts.shown.size(), 1u);
}

TEST(WelcomeScreenTest, TheOfferIsTheAlertOfTheFrontDocumentWindowAndWaitsForOne)
{
    // Covers both orders: a window that is open before the status arrives, and a status that
    // arrives while there is no window to show the alert on.
    for (const bool windowFirst : {true, false}) {
        SCOPED_TRACE(windowFirst);
        OfflineRig rig;
        rig.setStatus("disabled\n");
        FakeShell shell;
        QWidget* window = windowFirst ? shell.openWindow(QUrl()) : nullptr;
        WelcomeScreen::showIfFirstLaunch(environmentOf(rig, {}, &shell));
        if (!windowFirst) {
            ASSERT_TRUE(waitForToolsOf(rig.registration));
            EXPECT_TRUE(rig.alerts.shown.empty());
            window = shell.openWindow(QUrl());
            // The waiting offer belongs to the first window that opens. A second one opened
            // straight after must neither take it over nor cause another alert.
            shell.openWindow(QUrl());
        }
        ASSERT_TRUE(rig.alerts.waitFor(1));
        EXPECT_EQ(rig.alerts.shown.size(), 1u);
        EXPECT_EQ(rig.alerts.shown[0].message, QStringLiteral("Welcome to Brellonwick"));
        EXPECT_EQ(rig.alerts.shown[0].window.window, window);
    }
}

// A writer who typed into the document before the helper's status came is not interrupted; the
// offer comes at a later launch.
TEST(WelcomeScreenTest, TheOfferWaitsForALaterLaunchWhenTheWriterIsAlreadyTyping)
{
    OfflineRig rig;
    rig.setStatus("disabled\n");
    FakeShell shell;
    shell.openWindow(QUrl());
    // The modified mark stands for the typing. The first window is untouched, yet the offer must
    // not go to it instead.
    shell.openWindow(QUrl())->setWindowModified(true);
    WelcomeScreen::showIfFirstLaunch(environmentOf(rig, {}, &shell));
    ASSERT_TRUE(waitForToolsOf(rig.registration));
    EXPECT_TRUE(rig.alerts.shown.empty());
    // The value stays missing, which is what lets a later launch make the offer.
    EXPECT_FALSE(rig.defaults.hasKey(hasSeenWelcome));
}

TEST(WelcomeScreenTest, InformativeTextSpeaksOfThisSystem)
{
    const QStringList paragraphs = WelcomeScreen::informativeText().split(QStringLiteral("\n\n"));
    // Only the first two of the four paragraphs are compared word for word; the others may be
    // reworded as long as the number stays the same.
    ASSERT_EQ(paragraphs.size(), 4);
    EXPECT_EQ(paragraphs[0], QStringLiteral("To provide the best distraction-free environment, Brellonwick includes the "
                                            "ability to take your computer offline."));
    EXPECT_EQ(paragraphs[1],
        QStringLiteral("To do that, it installs a small system service, which asks for an administrator's password once."));
}

} // namespace
