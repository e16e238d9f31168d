#include "support/QtPrinting.h"

#include "platform/SystemAppearance.h"
#include "support/FakePortal.h"
#include "support/RequiredTools.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace bw {
namespace {

using test::PortalService;
using test::PrivateBus;


void setWindowColour(const QColor& colour)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, colour);
    QGuiApplication::setPalette(palette);
}

TEST(SystemAppearance, WithoutThePortalThePaletteWindowColourDecides)
{
    PrivateBus::shared();
    const QPalette original = QGuiApplication::palette();
    struct Case {
        QColor window;
        bool dark;
    };
    const Case cases[] = {
        {QColor(30, 30, 30), true},
        {QColor(239, 239, 239), false},
        {QColor(20, 40, 90), true},
        {QColor(255, 255, 255), false},
        {QColor(118, 118, 118), true},
    };
    for (const Case& c : cases) {
        setWindowColour(c.window);
        EXPECT_EQ(SystemAppearance::isDark(), c.dark) << c.window.name().toStdString();
    }
    QGuiApplication::setPalette(original);
}

TEST(SystemAppearance, ThePortalsPreferenceWinsOverThePalette)
{
    BW_REQUIRE(PrivateBus::shared().isRunning(), "dbus-daemon (a private session bus)");
    const QPalette original = QGuiApplication::palette();
    struct Case {
        uint scheme;
        bool doublyWrapped;
        QColor window;
        bool dark;
    };
    const Case cases[] = {
        {1, true, QColor(250, 250, 250), true},
        {1, false, QColor(250, 250, 250), true},
        {2, true, QColor(20, 20, 20), false},
        {2, false, QColor(20, 20, 20), false},
        {0, true, QColor(20, 20, 20), true},
        {0, true, QColor(250, 250, 250), false},
        {7, false, QColor(250, 250, 250), false},
    };
    for (const Case& c : cases) {
        PortalService portal(c.scheme, c.doublyWrapped);
        ASSERT_TRUE(portal.isRegistered());
        setWindowColour(c.window);
        // The portal answers from a thread of its own through the bus daemon: give it all the time a
        // loaded machine needs, so that only a missing answer falls back to the palette.
        EXPECT_EQ(SystemAppearance::isDark(std::chrono::seconds(10)), c.dark)
            << "scheme " << c.scheme << (c.doublyWrapped ? " wrapped twice" : "") << " window "
            << c.window.name().toStdString();
    }
    QGuiApplication::setPalette(original);
}

TEST(SystemAppearanceWatcher, FollowsThePortalsChangesAndSignalsOnlyRealOnes)
{
    BW_REQUIRE(PrivateBus::shared().isRunning(), "dbus-daemon (a private session bus)");
    const QPalette original = QGuiApplication::palette();
    setWindowColour(QColor(250, 250, 250));
    PortalService portal(2, false);
    ASSERT_TRUE(portal.isRegistered());
    SystemAppearance::Watcher& watcher = SystemAppearance::Watcher::shared();
    EXPECT_FALSE(watcher.isDark());
    QSignalSpy changes(&watcher, &SystemAppearance::Watcher::isDarkChanged);

    portal.announce(1);
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_TRUE(watcher.isDark());
    portal.announce(1);

    // A palette change while the portal states a preference keeps the portal's answer.
    setWindowColour(QColor(250, 250, 250));
    QCoreApplication::processEvents();
    EXPECT_TRUE(watcher.isDark());

    // No preference: the palette decides again. The bus keeps the portal's signals in order, so a
    // change for the repeated preference would have been counted before this one.
    portal.announce(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.isDark(); }, 10000));
    EXPECT_EQ(changes.count(), 2) << "the same preference again changes nothing";
    QGuiApplication::setPalette(original);
}

TEST(SystemAppearanceWatcher, FollowsAPortalThatStartsAfterIt)
{
    BW_REQUIRE(PrivateBus::shared().isRunning(), "dbus-daemon (a private session bus)");
    SystemAppearance::Watcher& watcher = SystemAppearance::Watcher::shared();
    const bool before = watcher.isDark();
    QSignalSpy changes(&watcher, &SystemAppearance::Watcher::isDarkChanged);
    PortalService portal(before ? 1 : 2, false);
    ASSERT_TRUE(portal.isRegistered());
    // The bus tells the watcher the portal's new owner on its own time; a change signal that
    // overtakes that news is not recognised, so the desktop repeats it until it is.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            portal.announce(before ? 2 : 1);
            return changes.wait(200);
        },
        10000));
    EXPECT_EQ(watcher.isDark(), !before);
    // No preference: the palette, which decided before the portal came, decides again, for the
    // tests that follow in this process.
    portal.announce(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.isDark() == before; }, 10000));
}

TEST(SystemAppearanceWatcher, WithoutThePortalFollowsThePalette)
{
    PrivateBus::shared();
    const QPalette original = QGuiApplication::palette();
    setWindowColour(QColor(250, 250, 250));
    SystemAppearance::Watcher& watcher = SystemAppearance::Watcher::shared();
    EXPECT_FALSE(watcher.isDark());
    QSignalSpy changes(&watcher, &SystemAppearance::Watcher::isDarkChanged);

    setWindowColour(QColor(30, 30, 30));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() == 1; }, 10000));
    EXPECT_TRUE(watcher.isDark());
    setWindowColour(QColor(20, 20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);
    QGuiApplication::setPalette(original);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() == 2; }, 10000));
    EXPECT_FALSE(watcher.isDark());
}

} // namespace
} // namespace bw
