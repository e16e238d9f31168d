/*
 * Drives AppDelegate through launches, hand-overs and quits against a FakeShell, and checks the
 * windows, errors, duties and exit status that result. The fixture's launch() parses the
 * arguments, builds the welcome window and then the delegate, and finishes launching with the
 * empty-launch check and the closing pause both set to an hour. Tests let these waits run out by
 * hand, so the state before and after each can be told apart. The launch duties write to one
 * shared list, each with a note of what had started by then, which makes their order visible.
 */
#include "AppTestSupport.h"
#include "FakeShell.h"
#include "app/startup/AppDelegate.h"
#include "app/startup/HandOver.h"
#include "app/startup/TerminationSignals.h"
#include "app/welcome/WelcomeScreen.h"
#include "app/welcome/WelcomeView.h"
#include "app/welcome/WelcomeWindow.h"
#include "settings/UsageKeys.h"
#include "support/UsageTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace bw {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

class AppDelegateTest : public ::testing::Test {
protected:
    test::UsageTestEnvironment usageEnvironment;
    UsageData usage{usageEnvironment.environment()};
    test::FakeShell shell;
    QTemporaryDir files;
    std::unique_ptr<WelcomeWindow> welcome;
    // Declared after the welcome window, shell and usage data it is given, so that it is destroyed
    // before them.
    std::unique_ptr<AppDelegate> delegate;
    std::vector<std::string> duties;
    // Empty until the delegate asks to exit, so a test can tell a quit that never came from one
    // with status 0.
    std::optional<int> exitStatus;

    QTemporaryDir storage;
    UserDefaults defaults{storage.filePath(QStringLiteral("settings.json"))};

    // A launch with files runs its duties once a window has painted; unless asked not to, this
    // waits for them.
    void launch(const QStringList& arguments, bool hasSeenWelcome = false, bool untilDuties = true)
    {
        // The parser skips the first entry as the program's path, so a name has to stand before
        // the arguments.
        const LaunchArguments parsed = LaunchArguments::parse(QStringList{"brellonwick"} + arguments);
        defaults.setBool(hasSeenWelcome, WelcomeScreen::hasSeenWelcomeKey);
        // The lambda reads the defaults at each call, so a setting changed after the launch
        // changes who is in charge.
        welcome = std::make_unique<WelcomeWindow>(
            shell, [this, parsed] { return parsed.welcomeWindowInCharge(defaults); }, ShellCommands());
        AppDelegate::LaunchDuties launchDuties;
        launchDuties.startLookSharing = [this] { duties.push_back(note("look sharing")); };
        launchDuties.offlineDuties = [this] { duties.push_back(note("offline")); };
        launchDuties.firstLaunchOffer = [this] { duties.push_back(note("first-launch offer")); };
        // Instead of ending the process, the exit function keeps the status and calls
        // willTerminate() itself, so that the last steps of a quit run inside the test.
        delegate = std::make_unique<AppDelegate>(parsed,
            AppDelegate::Services{shell, shell, *welcome, usage,
                [this](int status) {
                    exitStatus = status;
                    delegate->willTerminate();
                }},
            launchDuties);
        // The check and the pause wait until a test runs them.
        delegate->setEmptyLaunchDelay(1h);
        welcome->setClosingPause(1h);
        // Duties that run within this call land in the list before "launched", and those put off
        // to a later turn land after it.
        delegate->didFinishLaunching();
        duties.push_back("launched");
        if (untilDuties) {
            ASSERT_TRUE(waitUntil([&] { return !delegate->areLaunchDutiesPending(); }));
        }
    }

    // A duty's name with what had started before it.
    std::string note(const char* duty) const
    {
        return std::string(duty) + (usage.isRecording() ? " +usage" : "") + (welcome->isWatching() ? " +watching" : "");
    }

    // With exists false only the path is made, for a launch that names a file which is not there.
    QString file(const QString& name, bool exists = true)
    {
        const QString path = files.filePath(name);
        if (exists) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
        return path;
    }

    // The view can be null, which counts as not showing.
    bool welcomeShows() const { return welcome->view() && welcome->view()->isVisible(); }

    // Shortening the delay of a waiting check to zero lets it run on the coming event-loop turns.
    // The first assertion catches a launch that left no check waiting. A failed assertion here
    // leaves only this helper, and the test itself goes on.
    void runEmptyLaunchCheck()
    {
        ASSERT_TRUE(delegate->isEmptyLaunchCheckPending());
        delegate->setEmptyLaunchDelay(0ms);
        ASSERT_TRUE(waitUntil([&] { return !delegate->isEmptyLaunchCheckPending(); }));
    }
    void runClosingPause()
    {
        ASSERT_TRUE(welcome->isClosingPauseRunning());
        welcome->setClosingPause(0ms);
        ASSERT_TRUE(waitUntil([&] { return !welcome->isClosingPauseRunning(); }));
    }
};

TEST_F(AppDelegateTest, LaunchDutiesRunInOrderAndTheFirstLaunchOfferAfterLaunching)
{
    launch({});
    // The suffixes show that recording and watching both begin between the first duty and the
    // second.
    EXPECT_EQ(duties, (std::vector<std::string>{"look sharing", "offline +usage +watching", "launched"}));
    // The offer waits for a later event-loop turn, and this call gives it one.
    QCoreApplication::processEvents();
    EXPECT_EQ(duties.back(), "first-launch offer +usage +watching");
}

TEST_F(AppDelegateTest, AnOptionKeepsUsageRecordingAndTheOfferFromStarting)
{
    launch({"-debugLaunch"});
    QCoreApplication::processEvents();
    // With any option given, recording stays off, so "+usage" is missing, while watching starts as
    // usual; no offer follows "launched".
    EXPECT_EQ(duties, (std::vector<std::string>{"look sharing", "offline +watching", "launched"}));
}

TEST_F(AppDelegateTest, ALaunchWithFilesRunsItsDutiesOnceTheirWindowHasPainted)
{
    // The last argument keeps launch() from waiting for the duties, so the state before the paint
    // can be looked at.
    launch({file("a.md")}, false, false);
    EXPECT_EQ(duties, (std::vector<std::string>{"launched"}));
    EXPECT_EQ(shell.windows().size(), 1);
    EXPECT_TRUE(welcome->isWatching()) << "a window closed before the paint is still seen";
    EXPECT_TRUE(delegate->isEmptyLaunchCheckPending());

    // Four entries are "launched" and the three duties. Look sharing carries "+watching" here,
    // unlike in a launch without files, because watching does not wait for the paint and the
    // duties do.
    ASSERT_TRUE(waitUntil([&] { return duties.size() == 4; }));
    EXPECT_EQ(duties, (std::vector<std::string>{"launched", "look sharing +watching", "offline +usage +watching",
                          "first-launch offer +usage +watching"}));
}

TEST_F(AppDelegateTest, AnEmptyLaunchEndsWithADocumentWindowOrTheWelcomeWindow)
{
    struct Case {
        const char* name;
        QStringList arguments;
        bool hasSeenWelcome;
        bool documentWithinTheDelay;
        int newDocuments;
        bool welcomeShown;
    };
    const Case cases[] = {
        {"a document window shown in time", {}, true, true, 0, false},
        {"welcome window in charge", {}, true, false, 0, true},
        {"welcome window in charge by option", {"-welcome-window"}, false, false, 0, true},
        {"otherwise an untitled document", {}, false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delegate holds a reference to the welcome window, so it has to go first; launch()
        // then builds a new pair.
        delegate.reset();
        welcome.reset();
        launch(c.arguments, c.hasSeenWelcome);
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.newDocuments, 0) << "the check waits";
        EXPECT_FALSE(welcomeShows()) << "the check waits";
        if (c.documentWithinTheDelay)
            shell.openWindow(QUrl());
        runEmptyLaunchCheck();
        EXPECT_EQ(shell.newDocuments, c.newDocuments);
        EXPECT_EQ(welcomeShows(), c.welcomeShown);
        // The shell is shared by the cases, so its windows and its count are cleared before the
        // next one.
        shell.closeAllWithoutQuestions();
        shell.newDocuments = 0;
    }
}

TEST_F(AppDelegateTest, AnEmptyLaunchWhoseNewDocumentFailsPresentsTheErrorAndQuits)
{
    shell.newDocumentError = FileError(FileError::Code::fileWriteUnknown, QStringLiteral("No room for drafts"));
    launch({});
    runEmptyLaunchCheck();
    ASSERT_EQ(shell.presented.size(), 1u);
    EXPECT_EQ(shell.presented[0].message(), QStringLiteral("No room for drafts"));
    // A launch that ends with nothing to show exits with 1, where the ordinary quits in these
    // tests exit with 0.
    EXPECT_EQ(exitStatus, 1);
}

TEST_F(AppDelegateTest, ClosingTheWelcomeWindowWithNoDocumentWindowLeftQuits)
{
    launch({"-welcome-window"});
    runEmptyLaunchCheck();
    ASSERT_TRUE(welcomeShows());
    welcome->view()->close();
    // No event loop runs between the close and this line, so the quit has to come from the closing
    // itself.
    EXPECT_EQ(exitStatus, 0);
}

TEST_F(AppDelegateTest, OfThreeFilesTheOneThatFailsGivesOneErrorAndTheOthersOpen)
{
    const QStringList paths{file("one.md"), file("missing.md", false), file("three.md")};
    launch(paths);
    ASSERT_EQ(shell.presented.size(), 1u);
    EXPECT_TRUE(shell.presented[0].message().contains(QStringLiteral("missing.md")));
    EXPECT_EQ(shell.opened, (QList<QUrl>{QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[2])}));
    EXPECT_EQ(shell.windows().size(), 2);
    // The two files that opened have windows, so the check must add neither a document nor the
    // welcome window.
    runEmptyLaunchCheck();
    EXPECT_EQ(shell.newDocuments, 0);
    EXPECT_FALSE(welcomeShows());
}

TEST_F(AppDelegateTest, ALaunchWithoutFilesWhileRunningReopens)
{
    struct Case {
        const char* name;
        bool inCharge;
        int documentWindows;
        bool raisesTheMostRecent;
        bool welcomeShown;
        int newDocuments;
    };
    const Case cases[] = {
        {"in charge, a document window", true, 2, true, false, 0},
        {"in charge, none", true, 0, false, true, 0},
        {"not in charge, a document window", false, 2, true, false, 0},
        {"not in charge, none", false, 0, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seen or not, the welcome screen does not matter here: "-welcome-window" puts the welcome
        // window in charge, and "-debugLaunch" takes it out of charge.
        launch(c.inCharge ? QStringList{"-welcome-window"} : QStringList{"-debugLaunch"});
        for (int i = 0; i < c.documentWindows; ++i)
            shell.openWindow(QUrl())->hide();
        // The count is not reset between the cases, so only what the hand-over adds is compared.
        const int before = shell.newDocuments;
        delegate->receive(HandOver::parse(R"({"workingDirectory":"/","files":[],"newDocument":false,)"
                                          R"("startupId":"","activationToken":""})")
                              .handOver.value());
        if (c.raisesTheMostRecent) {
            // Every document window was hidden after it opened, so a visible one was brought back
            // by the hand-over.
            EXPECT_TRUE(shell.windows().first()->isVisible());
        }
        EXPECT_EQ(welcomeShows(), c.welcomeShown);
        EXPECT_EQ(shell.newDocuments - before, c.newDocuments);
        shell.closeAllWithoutQuestions();
        delegate.reset();
        welcome.reset();
    }
}

TEST_F(AppDelegateTest, TheWelcomeWindowTakesChargeOnceTheFirstLaunchAlertIsAnswered)
{
    launch({});
    runEmptyLaunchCheck();
    EXPECT_EQ(shell.newDocuments, 1);
    // What answering the first-launch alert stores, while the application runs on.
    defaults.setBool(true, WelcomeScreen::hasSeenWelcomeKey);
    shell.closeAllWithoutQuestions();
    delegate->receive(HandOver{});
    // The same delegate that made an untitled document at launch now shows the welcome window,
    // because the question of charge is asked afresh and finds the stored value true.
    EXPECT_TRUE(welcomeShows());
    EXPECT_EQ(shell.newDocuments, 1);
}

TEST_F(AppDelegateTest, AHandOverOpensItsFilesOrANewDocument)
{
    launch({"-debugLaunch"});
    file("notes.md");
    HandOver handOver;
    handOver.workingDirectory = files.path();
    // The name is relative on purpose: it opens only if it is resolved against the hand-over's
    // working folder.
    handOver.files = {QStringLiteral("notes.md")};
    delegate->receive(handOver);
    EXPECT_EQ(shell.opened, QList<QUrl>{QUrl::fromLocalFile(files.filePath(QStringLiteral("notes.md")))});

    handOver.files.clear();
    handOver.newDocument = true;
    delegate->receive(handOver);
    EXPECT_EQ(shell.newDocuments, 1);
    // One window comes from the file and one from the new document.
    EXPECT_EQ(shell.windows().size(), 2);
}

TEST_F(AppDelegateTest, AnAbandonedQuitClearsTerminatingSoClosingTheLastWindowShowsTheWelcomeWindow)
{
    launch({file("a.md"), file("b.md")});
    shell.writerCancelsQuit = true;
    delegate->quit();
    // No status means that the exit function was not called.
    EXPECT_FALSE(exitStatus);
    EXPECT_FALSE(welcome->isTerminating());

    // The remaining window is already the active one, so nothing else clears the state.
    shell.closeWindow(shell.windows().first());
    // Had the terminating state stayed set, the welcome window would keep away after this pause,
    // as it does after an accepted quit.
    runClosingPause();
    EXPECT_TRUE(welcomeShows());
}

TEST_F(AppDelegateTest, AnAcceptedQuitShowsNoWelcomeWindowAndWithRecordingOffWritesNoUsage)
{
    launch({"-debugLaunch", file("a.md"), file("b.md")});
    delegate->quit();
    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(shell.windows().isEmpty());
    // Closing the windows starts the pause during a quit too, so it is run out to show that
    // nothing comes of it.
    runClosingPause();
    EXPECT_FALSE(welcomeShows());
    EXPECT_FALSE(usageEnvironment.defaults.hasKey(UsageKeys::days));
}

TEST_F(AppDelegateTest, SigtermClosesEverythingWithoutQuestionsSavesUsageAndExitsWithZero)
{
    // Made before the signal is raised, since an unhandled SIGTERM would end the test process.
    TerminationSignals termination;
    launch({file("a.md")});
    delegate->watch(termination);
    shell.newDocument();
    // What launching recorded is on disk; whatever stands there after the signal was saved by it.
    usageEnvironment.defaults.removeObjectForKey(UsageKeys::days);

    ::raise(SIGTERM);
    // The quit is reached through the event loop and not inside raise(), so the test has to let
    // events run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return exitStatus.has_value(); }, 10000));
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(shell.closedWithoutQuestions, 1);
    EXPECT_TRUE(shell.windows().isEmpty());
    EXPECT_TRUE(usageEnvironment.defaults.hasKey(UsageKeys::days));
    runClosingPause();
    EXPECT_FALSE(welcomeShows());
}

} // namespace
} // namespace bw
