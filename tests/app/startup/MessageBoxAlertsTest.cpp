#include "app/startup/MessageBoxAlerts.h"

#include <QApplication>
#include <QMessageBox>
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

} // namespace
} // namespace bw
