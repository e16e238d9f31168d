/*
 * Checks how the dark or light appearance is worked out from the desktop portal's colour scheme
 * and the application palette, and that the watcher signals when it changes. PrivateBus starts a
 * D-Bus daemon for the process, and PortalService puts a fake portal on it for as long as the
 * object lives. Each test calls PrivateBus::shared() first, because the bus address has to be set
 * before the session bus is used. The palette belongs to the whole application, so each test saves
 * it and puts it back at the end.
 */
#include "QtPrinters.h"

#include "FakePortal.h"
#include "platform/SystemAppearance.h"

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

// A private session bus for this process, started before anything uses the session bus.
class PrivateBus {
public:
    static PrivateBus& shared()
    {
        // Built on the first call and kept until the process ends, so all tests share one daemon.
        static PrivateBus bus;
        return bus;
    }
    bool isRunning() const { return m_running; }
    ~PrivateBus()
    {
        // Waits for the daemon to end, as a QProcess should not be destroyed while its process is
        // still running.
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }

private:
    PrivateBus()
    {
        // Without the program m_running stays false, and the tests that need a portal skip
        // themselves.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // Without forking, the daemon stays a child of this process and can be killed through
        // m_daemon. It prints its address to standard output, which is read below.
        m_daemon.start(
            daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        const QByteArray address = m_daemon.readLine().trimmed();
        // Qt opens the shared session connection on first use and keeps it, so the variable must
        // be set before the call on the next line.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        m_running = QDBusConnection::sessionBus().isConnected();
    }
    QProcess m_daemon;
    bool m_running = false;
};

class PortalService {
public:
    // The fake portal lives on a thread of its own, so its slots can answer while the test's
    // thread is blocked in a call. It uses a named connection, separate from the shared session
    // one.
    PortalService(uint scheme, bool doublyWrapped)
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")))
    {
        m_thread.start();
        m_portal = std::make_unique<test::FakePortal>(scheme, doublyWrapped);
        m_portal->moveToThread(&m_thread);
        m_connection.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(), QDBusConnection::ExportAllSlots);
        // The name is claimed after the object is registered, so whoever finds the service finds
        // the object too.
        m_registered = m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    // Gives the name back first, so the next PortalService can claim it, then takes down the
    // object and the connection. The thread has finished before m_portal is destroyed, so no slot
    // can still be running on it.
    ~PortalService()
    {
        m_connection.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        m_thread.quit();
        m_thread.wait();
    }
    bool isRegistered() const { return m_registered; }
    // The desktop switching its preference.
    void announce(uint scheme)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The value travels as a D-Bus variant holding an unsigned number. Only the signal goes
        // out; m_portal is not told of the new scheme.
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        m_connection.send(signal);
    }

private:
    QDBusConnection m_connection;
    QThread m_thread;
    std::unique_ptr<test::FakePortal> m_portal;
    bool m_registered = false;
};

void setWindowColour(const QColor& colour)
{
    // Starts from the current palette, so that only the window colour changes.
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
    // The greys place the switch somewhere between 118, still dark, and 239. The blue shows that a
    // strongly coloured window can count as dark as well.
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
    if (!PrivateBus::shared().isRunning())
        GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    const QPalette original = QGuiApplication::palette();
    struct Case {
        uint scheme;
        bool doublyWrapped;
        QColor window;
        bool dark;
    };
    // Schemes 1 and 2 come with a window colour that says the opposite, so the right answer cannot
    // come from the palette. Scheme 0 is tried with both kinds of window and follows it each time.
    // The wrapping of the value must make no difference.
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
        // Made anew for each case and gone at the end of the pass, which frees the service name
        // for the next.
        PortalService portal(c.scheme, c.doublyWrapped);
        ASSERT_TRUE(portal.isRegistered());
        setWindowColour(c.window);
        EXPECT_EQ(SystemAppearance::isDark(), c.dark)
            << "scheme " << c.scheme << (c.doublyWrapped ? " wrapped twice" : "") << " window "
            << c.window.name().toStdString();
    }
    QGuiApplication::setPalette(original);
}

TEST(SystemAppearanceWatcher, FollowsThePortalsChangesAndSignalsOnlyRealOnes)
{
    if (!PrivateBus::shared().isRunning())
        GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    const QPalette original = QGuiApplication::palette();
    setWindowColour(QColor(250, 250, 250));
    PortalService portal(2, false);
    ASSERT_TRUE(portal.isRegistered());
    SystemAppearance::Watcher& watcher = SystemAppearance::Watcher::shared();
    // The watcher has to start out light, or the announcement of scheme 1 would be no change and
    // the wait below would time out.
    EXPECT_FALSE(watcher.isDark());
    QSignalSpy changes(&watcher, &SystemAppearance::Watcher::isDarkChanged);

    portal.announce(1);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_TRUE(watcher.isDark());
    portal.announce(1);
    EXPECT_FALSE(changes.wait(300)) << "the same preference again changes nothing";

    // A palette change while the portal states a preference keeps the portal's answer.
    setWindowColour(QColor(250, 250, 250));
    // Delivers any pending palette event before the answer is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(watcher.isDark());

    // No preference: the palette decides again.
    portal.announce(0);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_FALSE(watcher.isDark());
    // One change to dark and one back to light; the repeated announcement and the palette added
    // none.
    EXPECT_EQ(changes.count(), 2);
    QGuiApplication::setPalette(original);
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
    // Waits on the count, not on the next signal: the change may already have been signalled while
    // the palette was being set, and a wait for another would then time out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() == 1; }, 5000));
    EXPECT_TRUE(watcher.isDark());
    // Darker, but dark already, so the count must stay at 1.
    setWindowColour(QColor(20, 20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);
    // Restoring the palette is itself the second change, which requires the original window colour
    // to be a light one.
    QGuiApplication::setPalette(original);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() == 2; }, 5000));
    EXPECT_FALSE(watcher.isDark());
}

} // namespace
} // namespace bw
