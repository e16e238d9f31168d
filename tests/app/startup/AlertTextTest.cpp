#include "app/startup/AlertText.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <thread>

using namespace bw;

namespace {

TEST(AlertText, ControlCharactersShowAsSymbolsOnOneLine)
{
    EXPECT_EQ(
        AlertText::shown(QStringLiteral("Two\nlines\tand\r\x01 more"), 10'000), QStringLiteral("Two␤lines␉and␍␁ more"));
    EXPECT_EQ(AlertText::shown(QStringLiteral("Plain name"), 10'000), QStringLiteral("Plain name"));
}

QString deepPath()
{
    QString deep = QStringLiteral("/home/writer");
    for (int level = 0; level < 3000; ++level)
        deep += QStringLiteral("/Nested.textbundle");
    return deep + QStringLiteral("/Last one.md");
}

TEST(AlertText, AVeryLongPathKeepsItsStartAndEndWithinTheWidth)
{
    const QString deep = deepPath();
    const int width = 400;

    const QString shown = AlertText::shown(deep, width);
    EXPECT_LE(QFontMetrics(QApplication::font()).horizontalAdvance(shown), width);
    EXPECT_TRUE(shown.startsWith(QLatin1String("/home/writer"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QLatin1String("/Last one.md"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // On the screen: no wider than half of it.
    EXPECT_LT(AlertText::shown(deep).size(), deep.size() / 100);
}

// A document named at launch is read on a thread of its own while the application is being
// made; when the reading fails there, its alert is worded without fonts or screens.
TEST(AlertText, OffTheWindowsThreadALongPathIsShortenedByCharacters)
{
    const QString deep = deepPath();
    QString shown;
    std::thread([&] { shown = AlertText::shown(deep); }).join();
    EXPECT_EQ(shown, deep.left(39) + QChar(0x2026) + deep.right(39));
}

} // namespace
