/*
 * Plays the desktop portal's colour scheme setting over a real D-Bus connection. PrivateBus starts
 * a daemon and points the process at it; PortalService then registers a FakePortal there under the
 * portal's name and can send the change signal. PrivateBus::shared() has to be called before a
 * PortalService is made or anything else connects, or they would use the bus of the user's
 * session.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace bw::test {

// Answers the portal's settings call the way a desktop does, on its own connection and thread
// so that the blocking call of the code under test can be served.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    FakePortal(uint scheme, bool doublyWrapped)
        : m_scheme(scheme)
        , m_doublyWrapped(doublyWrapped)
    {
    }

public slots:
    // Answers for the colour scheme alone. With m_doublyWrapped the number sits in a variant
    // inside the returned variant, so that a reader's unwrapping can be tested for both shapes.
    QDBusVariant Read(const QString& space, const QString& key)
    {
        if (space != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QString());
        const QVariant value = QVariant::fromValue(m_scheme);
        return m_doublyWrapped ? QDBusVariant(QVariant::fromValue(QDBusVariant(value))) : QDBusVariant(value);
    }

private:
    uint m_scheme;
    bool m_doublyWrapped;
};

// A private session bus for this process, started before anything uses the session bus.
class PrivateBus {
public:
    // Started on the first call and kept until the process ends, so all tests share one daemon.
    static PrivateBus& shared()
    {
        static PrivateBus bus;
        return bus;
    }
    bool isRunning() const { return m_running; }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }

private:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // The daemon stays in the foreground as a child process, so it can be killed later, and
        // prints its address as the first line of its output.
        m_daemon.start(
            daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // On failure m_running stays false, so callers have to check isRunning() before relying on
        // the bus.
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        const QByteArray address = m_daemon.readLine().trimmed();
        // Has to be set before the first sessionBus() call, because Qt connects then and keeps
        // that connection.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        m_running = QDBusConnection::sessionBus().isConnected();
    }
    QProcess m_daemon;
    bool m_running = false;
};

// Puts a FakePortal on the bus for as long as it lives.
class PortalService {
public:
    PortalService(uint scheme, bool doublyWrapped)
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")))
    {
        m_thread.start();
        m_portal = std::make_unique<test::FakePortal>(scheme, doublyWrapped);
        // Calls to the slots are delivered in the object's thread. On the test's own thread they
        // would wait behind the blocking call they are meant to answer.
        m_portal->moveToThread(&m_thread);
        // The object is registered before the name, so whoever sees the service finds the object
        // already there.
        m_connection.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(), QDBusConnection::ExportAllSlots);
        m_registered = m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    // Leaves the bus first, so that no new calls come in, then waits for the thread to end before
    // the members are destroyed.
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
        // The signal carries the value as a variant, wrapped once whatever m_doublyWrapped says
        // for Read.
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

} // namespace bw::test
