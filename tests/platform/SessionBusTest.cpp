#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace bw {
namespace {

// The environment the D-Bus library reads, set for one test and put back after it.
class SessionEnvironment {
public:
    SessionEnvironment()
    {
        for (const char* name : kNames)
            m_saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    ~SessionEnvironment()
    {
        for (size_t i = 0; i < m_saved.size(); ++i) {
            if (m_saved[i])
                qputenv(kNames[i], *m_saved[i]);
            else
                qunsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    std::vector<std::optional<QByteArray>> m_saved;
};

// A session without a bus, whose bus launcher (a stand-in that notes its start) the D-Bus library
// would run, forking the process, when asked for the bus as Qt's accessibility bridge asks. In a
// process of its own: the library reads the bus's address once per process.
TEST(SessionBus, WhereNoneIsKnownNoneIsStarted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto askWithoutABus = [] {
        QTemporaryDir folder;
        QFile launcher(folder.filePath(QStringLiteral("dbus-launch")));
        if (!folder.isValid() || !launcher.open(QIODevice::WriteOnly))
            std::exit(2);
        launcher.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\nexit 1\n");
        launcher.close();
        launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder.path()) + ':' + qgetenv("PATH"));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
        // The library starts a bus only for an X display.
        qputenv("DISPLAY", ":1");

        SessionBus::leaveUnstartedWhereNone();
        const bool connected = QDBusConnection::sessionBus().isConnected();
        const bool started = QFileInfo::exists(folder.filePath(QStringLiteral("started")));
        folder.remove();
        std::exit(connected || started ? 1 : 0);
    };
    EXPECT_EXIT(askWithoutABus(), testing::ExitedWithCode(0), "");
}

TEST(SessionBus, AKnownBusIsLeftAsItIs)
{
    const SessionEnvironment restored;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QByteArray named = "unix:path=/run/user/0/named-bus";
    qputenv("DBUS_SESSION_BUS_ADDRESS", named);
    SessionBus::leaveUnstartedWhereNone();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), named);

    // The systemd user bus, found in the runtime folder without an address in the environment.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QFile socketStandIn(runtime.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(socketStandIn.open(QIODevice::WriteOnly));
    socketStandIn.close();
    EXPECT_TRUE(SessionBus::isKnown());
    SessionBus::leaveUnstartedWhereNone();
    EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
}

} // namespace
} // namespace bw
