#include "app/startup/MessageBoxAlerts.h"
#include "support/QtPrinting.h"
#include "support/RequiredTools.h"
#include "support/ShownText.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace bw {
namespace {

QMessageBox* openBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

TEST(MessageBoxAlerts, AnAlertOfNoWindowIsTitledByItsMessageAndAnswersWithTheButtonChosen)
{
    MessageBoxAlerts alerts;
    std::optional<int> answer;
    alerts.ask(QStringLiteral("Welcome to Brellonwick"), QStringLiteral("More."),
        {QStringLiteral("Set Up Offline"), QStringLiteral("Not now")}, WindowToken{},
        [&answer](int button) { answer = button; });
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Welcome to Brellonwick"));
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 1);
}

// Escape and closing the alert answer Cancel wherever it stands: "Close Anyway" after it throws the
// words away. Without a Cancel button they answer the last.
TEST(MessageBoxAlerts, EscapeAndClosingAnswerCancelWhereverItStandsElseTheLastButton)
{
    struct Case {
        QStringList buttons;
        int answer;
    };
    const Case cases[] = {
        {{QStringLiteral("Cancel"), QStringLiteral("Close Anyway")}, 0},
        {{QStringLiteral("Save…"), QStringLiteral("Delete"), QStringLiteral("Cancel")}, 2},
        {{QStringLiteral("Try Again"), QStringLiteral("Later")}, 1},
    };
    MessageBoxAlerts alerts;
    for (const Case& c : cases) {
        for (const bool byEscape : {true, false}) {
            std::optional<int> answer;
            alerts.ask(QStringLiteral("Question"), QString(), c.buttons, WindowToken{},
                [&answer](int button) { answer = button; });
            QMessageBox* box = openBox();
            ASSERT_NE(box, nullptr);
            if (byEscape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
            ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }));
            EXPECT_EQ(*answer, c.answer) << c.buttons.join(u',').toStdString() << (byEscape ? " by Escape" : " closed");
            ASSERT_TRUE(QTest::qWaitFor([] { return !openBox(); }));
        }
    }
}

TEST(MessageBoxAlerts, AnAlertOfADocumentWindowKeepsTheApplicationsName)
{
    QApplication::setApplicationDisplayName(QStringLiteral("Brellonwick"));
    QWidget window;
    window.show();
    MessageBoxAlerts alerts;
    alerts.say(QStringLiteral("The document could not be saved."), QString(), WindowToken{&window});
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Brellonwick"));
    EXPECT_EQ(box->parentWidget(), &window);
    box->close();
}

// A file's name and a message from the offline helper are shown as they are, however much they
// look like markup.
TEST(MessageBoxAlerts, ShowsNamesAndMessagesAsTheyAreNotAsMarkup)
{
    const QString message = QStringLiteral("The document “<u>Draft & Notes.md” could not be saved.");
    const QString informative = QStringLiteral("<b>bold</b><img src=\"x.png\"> in /home/<b>me</b>/<i>notes");
    QStringList expected{message, informative};
    expected.sort();
    MessageBoxAlerts alerts;
    alerts.say(message, informative, WindowToken{});
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(test::shownTexts(*box), expected);
    box->close();
}

// Asks which version of a file changed elsewhere to keep, as a save does; the alert shown.
QMessageBox* askWhichVersion(MessageBoxAlerts& alerts, std::optional<int>& answer)
{
    alerts.ask(QStringLiteral("“Notes” was changed by another application."), QString(),
        {QStringLiteral("Keep Brellonwick's Version"), QStringLiteral("Use the Other Version"),
            QStringLiteral("Cancel")},
        WindowToken{}, [&answer](int button) { answer = button; });
    return openBox();
}

// The alert holds the keys while its default button is drawn as the one chosen, so a writer who tabs
// away from "Keep Brellonwick's Version" and presses Space means the button after it; going on round
// the buttons reaches the default and goes on past it, never stopping on the alert itself, where
// nothing is drawn as chosen and Space would press nothing.
TEST(MessageBoxAlerts, TabGoesOnFromTheDefaultButtonAndRoundToIt)
{
    struct Case {
        int tabs;
        int answer;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 0}, {4, 1}};
    MessageBoxAlerts alerts;
    for (const Case& c : cases) {
        std::optional<int> answer;
        QMessageBox* box = askWhichVersion(alerts, answer);
        ASSERT_NE(box, nullptr);
        QApplication::setActiveWindow(box);
        ASSERT_EQ(QApplication::focusWidget(), box);
        for (int tab = 0; tab < c.tabs; ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.answer) << c.tabs << " Tab";
        ASSERT_TRUE(QTest::qWaitFor([] { return !openBox(); }));
    }
}

// Pressing the mouse on the default button and letting go off it chooses nothing and leaves the
// button the default: Return then keeps the writer's version.
TEST(MessageBoxAlerts, AMousePressOnTheDefaultButtonLeavesItTheDefault)
{
    MessageBoxAlerts alerts;
    std::optional<int> answer;
    QMessageBox* box = askWhichVersion(alerts, answer);
    ASSERT_NE(box, nullptr);
    QApplication::setActiveWindow(box);
    auto* keep = qobject_cast<QPushButton*>(box->buttons().value(0));
    ASSERT_NE(keep, nullptr);
    QTest::mousePress(keep, Qt::LeftButton);
    QTest::mouseRelease(keep, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_FALSE(answer.has_value());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 0);
}

// Nothing but the alert hands the keyboard back on X without a window manager, and only a window
// system hands the alert the keys; the offscreen platform does neither. The test runs itself again
// under Xvfb. A writer who types on as an alert comes up (the welcome over the first document, say)
// presses none of its buttons with a space.
TEST(MessageBoxAlerts, OnX11AnAlertOfAWindowTakesTheKeysPressesNoButtonForTypingAndHandsTheKeyboardBack)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        BW_REQUIRE(test::hasProgram(QStringLiteral("Xvfb")), "Xvfb");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(BW_WITH_XVFB),
            {QCoreApplication::applicationFilePath(),
                QStringLiteral("--gtest_filter=MessageBoxAlerts."
                               "OnX11AnAlertOfAWindowTakesTheKeysPressesNoButtonForTypingAndHandsTheKeyboardBack")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    MessageBoxAlerts alerts;
    std::optional<int> answer;
    alerts.ask(QStringLiteral("Welcome to Brellonwick"), QString(),
        {QStringLiteral("Set Up Offline"), QStringLiteral("Not now")}, WindowToken{&window},
        [&answer](int button) { answer = button; });
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 30000));
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr);
    QTest::keyClicks(typedInto, QStringLiteral("Hello there, "));
    QTest::qWait(50);
    EXPECT_FALSE(answer.has_value()) << "a key typed pressed button " << answer.value_or(-1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace
} // namespace bw
