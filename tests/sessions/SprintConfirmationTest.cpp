/*
 * Checks the questions asked before a sprint starts, before it is ended early, and before the
 * computer goes offline. In each alert button 0 acts and button 1 cancels. Ticking the box stores
 * false under a key, after which start and offline act at once without an alert, while ending a
 * sprint asks regardless. The rig holds the sprint, the settings and the alerts, and the tests
 * read the effects from there.
 */
#include "SprintRig.h"
#include "sessions/SprintConfirmation.h"
#include "sessions/SprintText.h"
#include "settings/SprintKeys.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

class SprintConfirmationTest : public ::testing::Test {
protected:
    // The active window is passed as a function, not as a value, so the code under test decides
    // when to look it up. One test depends on that moment.
    SprintConfirmation::Services services()
    {
        return {rig.sprint.get(), &alerts(), [this] { return rig.activeWindow; }};
    }
    RecordingAlerts& alerts() { return rig.offline.alerts; }
    const RecordingAlerts::Shown& last() { return alerts().shown.back(); }
    UserDefaults& defaults() { return rig.defaults(); }
    // The action runs once the alert has closed, on the next turn of the event loop.
    void answer(int button, bool suppress = false)
    {
        alerts().press(button, suppress);
        QCoreApplication::processEvents();
    }

    SprintRig rig;
};

TEST_F(SprintConfirmationTest, StartAsksWithTheStoredLengthAndGoStartsTheSprint)
{
    // 25 minutes is the length when nothing is stored. Storing 45 changes the question, and after
    // "Go" the timer runs for 45 * 60 = 2700 seconds.
    EXPECT_EQ(SprintText::start(defaults()), QStringLiteral("25 minute writing sprint."));
    defaults().setInteger(45, SprintKeys::minutes);

    SprintConfirmation::start(services());
    ASSERT_EQ(alerts().shown.size(), 1u);
    EXPECT_EQ(last().message, QStringLiteral("45 minute writing sprint."));
    EXPECT_EQ(last().buttons, (QStringList{QStringLiteral("Go"), QStringLiteral("Cancel")}));
    EXPECT_EQ(last().suppressionTitle, QStringLiteral("Don’t ask me again"));
    EXPECT_EQ(last().window, WindowToken{}) << "no active window: asked for the whole application";
    EXPECT_FALSE(rig.sprint->isActive());

    answer(0);
    EXPECT_TRUE(rig.sprint->isActive());
    EXPECT_EQ(rig.timer().duration(), 45 * 60);
    EXPECT_FALSE(defaults().hasKey(SprintKeys::warn)) << "the box was not ticked";
}

TEST_F(SprintConfirmationTest, DontAskAgainWithCancelStartsNothingAndStopsAsking)
{
    SprintConfirmation::start(services());
    // The tick counts whichever button closes the alert: this one cancels the sprint and still
    // switches the question off.
    answer(1, true);
    EXPECT_FALSE(rig.sprint->isActive());
    // Asks for a stored Boolean. An absent key would give an invalid QVariant, which does not
    // equal QVariant(false).
    EXPECT_EQ(defaults().objectForKey(SprintKeys::warn), QVariant(false));

    QWidget window;
    window.show();
    rig.activeWindow = &window;
    SprintConfirmation::start(services());
    EXPECT_EQ(alerts().shown.size(), 1u) << "no second question";
    // No turn of the event loop is needed here: without an alert to close, the sprint starts
    // before start() returns.
    EXPECT_TRUE(rig.sprint->isActive());
    EXPECT_TRUE(window.isFullScreen());
}

TEST_F(SprintConfirmationTest, FullScreenGoesToTheWindowAskedInNotTheOneActiveLater)
{
    QWidget asked;
    QWidget later;
    asked.show();
    later.show();
    rig.activeWindow = &asked;
    SprintConfirmation::start(services());
    EXPECT_EQ(last().window, WindowToken{&asked});
    // Changed while the alert is still open. Looking the window up only when the button is pressed
    // would send the wrong one to full screen.
    rig.activeWindow = &later;
    answer(0);
    EXPECT_TRUE(asked.isFullScreen());
    EXPECT_FALSE(later.isFullScreen());
}

TEST_F(SprintConfirmationTest, EndAlwaysAsksWithoutABox)
{
    // With the start question switched off the sprint starts at once, and the loop below shows
    // that ending it pays no heed to this setting.
    defaults().setBool(false, SprintKeys::warn);
    SprintConfirmation::start(services());
    ASSERT_TRUE(rig.sprint->isActive());

    // Cancel comes first, so the sprint is still running when the second question is asked; the
    // other way round there would be nothing left to end.
    for (int button : {1, 0}) {
        SprintConfirmation::end(services());
        EXPECT_EQ(last().message, QStringLiteral("Do you want to end your Writing Sprint early?"));
        EXPECT_EQ(last().buttons, (QStringList{QStringLiteral("End Writing Sprint"), QStringLiteral("Cancel")}));
        EXPECT_TRUE(last().suppressionTitle.isEmpty());
        answer(button);
        EXPECT_EQ(rig.sprint->isActive(), button != 0);
    }
    // A single end entry: the cancelled question left no trace in the log.
    EXPECT_EQ(rig.log(), (QStringList{"sprintStarted", "sprintEndedEarly"}));
}

TEST_F(SprintConfirmationTest, OfflineAsksUnlessSwitchedOff)
{
    // Counts how often the action ran: 0 while the alert is open, 1 after "Yes", and 2 once the
    // question is switched off.
    int runs = 0;
    SprintConfirmation::offline([&] { ++runs; }, services());
    EXPECT_EQ(last().message, QStringLiteral("Take your computer offline?"));
    EXPECT_EQ(last().buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("Cancel")}));
    EXPECT_EQ(runs, 0);
    answer(0, true);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(defaults().objectForKey(SprintKeys::offlineWarn), QVariant(false));

    SprintConfirmation::offline([&] { ++runs; }, services());
    EXPECT_EQ(runs, 2) << "runs at once";
    EXPECT_EQ(alerts().shown.size(), 1u);

    // Only a stored Boolean switches the question off.
    defaults().setString(QStringLiteral("no"), SprintKeys::offlineWarn);
    SprintConfirmation::offline([&] { ++runs; }, services());
    EXPECT_EQ(alerts().shown.size(), 2u);
}

} // namespace
