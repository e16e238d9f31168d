/*
 * Drives NetworkServiceCut against scripted nmcli programs and checks the exact calls, the record
 * file in the state directory and the error texts. apply() lists the devices, records those it
 * will switch off and disconnects them; remove() reconnects what the record names and deletes it
 * once nothing is left to bring back. That file is the shared state: separate objects on the same
 * directory see the same cut, which lets a test apply with one tool and remove with another. Both
 * methods return an optional error, so an ASSERT_FALSE on them means success.
 */
#include "offline-helper/NetworkServiceCut.h"
#include "support/FakeTool.h"
#include "QStringPrinting.h"
#include "offline-helper/OfflineState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

const QStringList listing{QStringLiteral("-t"), QStringLiteral("-e"), QStringLiteral("yes"), QStringLiteral("-f"),
    QStringLiteral("DEVICE,TYPE,STATE"), QStringLiteral("device")};

// The query for one device's IPv4 address; the answer decides whether that device counts as live.
QStringList addressOf(const QString& device)
{
    return {
        QStringLiteral("-g"), QStringLiteral("IP4.ADDRESS"), QStringLiteral("device"), QStringLiteral("show"), device};
}

// Builds the switching calls, with "connect" or "disconnect" as the verb.
QStringList device(const char* verb, const QString& name)
{
    return {QStringLiteral("device"), QString::fromLatin1(verb), name};
}

class NetworkServiceCutTest : public ::testing::Test {
protected:
    // Each line covers a case: the escaped colons must be read as the name AA:BB:CC, "-rf" would
    // look like an option if passed on, and the loopback and bridge entries must be left alone.
    NetworkServiceCutTest()
    {
        // eth0 has no address, wlan0 has one; the others are not NetworkManager's to switch or are off.
        nmcli.answer(listing,
            "eth0:ethernet:connected\n"
            "wlan0:wifi:connected\n"
            "lo:loopback:connected (externally)\n"
            "docker0:bridge:connected (externally)\n"
            "AA\\:BB\\:CC:bluetooth:disconnected\n"
            "-rf:ethernet:connected\n"
            "wlan1:wifi:unavailable\n");
        nmcli.answer(addressOf(QStringLiteral("eth0")), "\n");
        nmcli.answer(addressOf(QStringLiteral("wlan0")), "192.168.1.5/24\n");
    }

    QString state() const { return folder.filePath(QStringLiteral("state")); }
    // An absent or unreadable record gives nullopt, which differs from an empty one: a cut that
    // switched nothing off still leaves an empty file.
    std::optional<QByteArray> record() const
    {
        return OfflineState::readFile(state(), QStringLiteral("disabled-services"));
    }

    QTemporaryDir folder;
    FakeTool nmcli{folder.path(), QStringLiteral("nmcli")};
    NetworkServiceCut cut{nmcli.path(), state()};
};

TEST_F(NetworkServiceCutTest, SwitchesOffLiveDevicesFirstAndBringsBackExactlyThose)
{
    ASSERT_FALSE(cut.apply());
    // Only connected devices with a usable name are asked for an address, in listing order. eth0
    // is listed first but has none, so wlan0 is switched off before it.
    EXPECT_EQ(nmcli.calls(),
        (QList<QStringList>{listing, addressOf(QStringLiteral("eth0")), addressOf(QStringLiteral("wlan0")),
            device("disconnect", QStringLiteral("wlan0")), device("disconnect", QStringLiteral("eth0"))}));
    EXPECT_EQ(record(), QByteArray("wlan0\neth0"));
    EXPECT_TRUE(cut.isApplied());

    nmcli.clearCalls();
    ASSERT_FALSE(cut.remove());
    // Restoring follows the order of the record and needs no new listing.
    EXPECT_EQ(nmcli.calls(),
        (QList<QStringList>{device("connect", QStringLiteral("wlan0")), device("connect", QStringLiteral("eth0"))}));
    EXPECT_FALSE(record());
    EXPECT_FALSE(cut.isApplied());
}

TEST_F(NetworkServiceCutTest, DoesNothingMoreWhileTheRecordExists)
{
    // A record written beforehand stands for a cut in progress. Listing again at that point would
    // find the devices already off, and a new record would lose the names to restore.
    ASSERT_FALSE(OfflineState::makeDirectory(state()));
    ASSERT_FALSE(OfflineState::writeFile(state(), QStringLiteral("disabled-services"), "eth0"));
    EXPECT_FALSE(cut.apply());
    EXPECT_TRUE(nmcli.calls().isEmpty());
    EXPECT_EQ(record(), QByteArray("eth0"));
}

TEST_F(NetworkServiceCutTest, WithEverythingOffRecordsNothingAndSucceeds)
{
    FakeTool quiet(folder.path(), QStringLiteral("quiet-nmcli"));
    quiet.answer(listing, "eth0:ethernet:disconnected\n");
    NetworkServiceCut idle(quiet.path(), state());
    ASSERT_FALSE(idle.apply());
    // The record exists but is empty, and that alone makes the cut count as applied. Removing it
    // then has no device to connect, so the listing stays the only call.
    EXPECT_EQ(record(), QByteArray());
    EXPECT_TRUE(idle.isApplied());
    ASSERT_FALSE(idle.remove());
    EXPECT_EQ(quiet.calls(), QList<QStringList>{listing});
    EXPECT_FALSE(idle.isApplied());
}

// A wired or wireless device set up outside NetworkManager stays connected whatever nmcli
// switches off: the cut fails, touching nothing, so that the packet filter's cut goes offline.
TEST_F(NetworkServiceCutTest, ADeviceNetworkManagerDoesNotControlLeavesTheCutToThePacketFilter)
{
    // Gives each round a tool of its own name, so the calls of one round do not mix with those of
    // the other.
    int run = 0;
    // In the first listing the wired device is unmanaged; in the second wlan0 is connected
    // externally while eth0 could be switched. Even then eth0 must not be touched, as the single
    // listing call shows.
    for (const char* listed : {"eth0:ethernet:unmanaged\nlo:loopback:connected (externally)\n",
             "eth0:ethernet:connected\nwlan0:wifi:connected (externally)\n"}) {
        FakeTool elsewhere(folder.path(), QStringLiteral("elsewhere-nmcli-%1").arg(++run));
        elsewhere.answer(listing, listed);
        NetworkServiceCut other(elsewhere.path(), state());
        const std::optional<OfflineError> failure = other.apply();
        ASSERT_TRUE(failure) << listed;
        EXPECT_TRUE(failure->localizedDescription().contains(QStringLiteral("NetworkManager does not control")))
            << failure->localizedDescription().toStdString();
        EXPECT_FALSE(other.isApplied()) << listed;
        EXPECT_EQ(elsewhere.calls(), QList<QStringList>{listing}) << listed;
        const QString device = QString::fromLatin1(listed).contains(QStringLiteral("unmanaged"))
            ? QStringLiteral("eth0")
            : QStringLiteral("wlan0");
        EXPECT_TRUE(other.describe().endsWith(
            QStringLiteral("leave this to the packet filter: NetworkManager does not control ") + device))
            << other.describe().toStdString();
    }
}

TEST_F(NetworkServiceCutTest, ADeviceThatWillNotSwitchOffRollsTheCutBack)
{
    // By now wlan0 has been switched off, so there is something to roll back when eth0 refuses.
    nmcli.answer(device("disconnect", QStringLiteral("eth0")), "Error: Device 'eth0' not ready.\n", 4);
    const auto failure = cut.apply();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->localizedDescription(),
        QStringLiteral("nmcli: could not switch off eth0: Error: Device 'eth0' not ready."));
    const auto calls = nmcli.calls();
    // The rollback connects both devices, including eth0, whose disconnect failed, and clears the
    // record.
    EXPECT_EQ(calls.mid(calls.size() - 2),
        (QList<QStringList>{device("connect", QStringLiteral("wlan0")), device("connect", QStringLiteral("eth0"))}));
    EXPECT_FALSE(cut.isApplied());
}

TEST_F(NetworkServiceCutTest, ReportsFailuresInTheToolsOwnWords)
{
    FakeTool down(folder.path(), QStringLiteral("down-nmcli"));
    down.answer(listing, "Error: NetworkManager is not running.\n", 8);
    const auto listingFailure = NetworkServiceCut(down.path(), state()).apply();
    ASSERT_TRUE(listingFailure);
    EXPECT_EQ(listingFailure->localizedDescription(),
        QStringLiteral("nmcli: listing services: Error: NetworkManager is not running."));
    // The listing comes before the record is written, so a failed listing leaves no sign of a cut.
    EXPECT_FALSE(record());

    ASSERT_FALSE(cut.apply());
    // Scripted after the cut is in place, so only the restore meets these failures.
    nmcli.answer(device("connect", QStringLiteral("wlan0")), "Error: timeout.\n", 3);
    nmcli.answer(device("connect", QStringLiteral("eth0")), "Error: timeout.\n", 3);
    const auto restoreFailure = cut.remove();
    ASSERT_TRUE(restoreFailure);
    EXPECT_EQ(restoreFailure->localizedDescription(), QStringLiteral("nmcli: could not switch back on: wlan0, eth0"));
    // With no device restored, the record keeps both names and a later attempt can try them again.
    EXPECT_EQ(record(), QByteArray("wlan0\neth0"));
    EXPECT_TRUE(cut.isApplied());
}

TEST_F(NetworkServiceCutTest, KeepsOnRecordWhatDidNotComeBackUntilItDoes)
{
    ASSERT_FALSE(cut.apply());
    // The two failures are treated differently: the timeout with exit code 3 keeps wlan0 on
    // record, while "not found" with exit code 10 drops eth0.
    FakeTool failing(folder.path(), QStringLiteral("failing-nmcli"));
    failing.answer(device("connect", QStringLiteral("wlan0")), "Error: Timeout expired (90 seconds).\n", 3);
    failing.answer(device("connect", QStringLiteral("eth0")), "Error: Device 'eth0' not found.\n", 10);
    const auto failure = NetworkServiceCut(failing.path(), state()).remove();
    ASSERT_TRUE(failure);
    // eth0 was unplugged meanwhile: there is nothing left to bring back.
    EXPECT_EQ(failure->localizedDescription(), QStringLiteral("nmcli: could not switch back on: wlan0"));
    EXPECT_EQ(record(), QByteArray("wlan0"));
    EXPECT_TRUE(cut.isApplied());

    nmcli.clearCalls();
    // The first object had no part in the failed restore, yet it connects wlan0 alone, because it
    // goes by the shortened record on disk.
    ASSERT_FALSE(cut.remove());
    EXPECT_EQ(nmcli.calls(), QList<QStringList>{device("connect", QStringLiteral("wlan0"))});
    EXPECT_FALSE(cut.isApplied());
}

TEST_F(NetworkServiceCutTest, AStalledToolLeavesTheRecordInPlace)
{
    FakeTool stalled(folder.path(), QStringLiteral("stalled-nmcli"));
    stalled.hang();
    // The 200 ms limit keeps the hanging tool from holding up the test. The object is const, so
    // each removal below works on a copy.
    const NetworkServiceCut stalledCut(stalled.path(), state(), ToolRunner(std::chrono::milliseconds(200)));

    ASSERT_FALSE(cut.apply());
    auto failure = NetworkServiceCut(stalledCut).remove();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->localizedDescription(), QStringLiteral("nmcli: could not switch back on: wlan0, eth0"));
    EXPECT_EQ(record(), QByteArray("wlan0\neth0"));

    // An unreadable record with no device list to fall back on: nothing tells what to bring back.
    ASSERT_TRUE(QFile::remove(QDir(state()).filePath(QStringLiteral("disabled-services"))));
    // A directory in the record's place exists but cannot be read as a file, even by root, whom
    // file permissions would not stop.
    ASSERT_TRUE(QDir().mkpath(QDir(state()).filePath(QStringLiteral("disabled-services"))));
    failure = NetworkServiceCut(stalledCut).remove();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->localizedDescription().contains(QStringLiteral("did not finish")));
    EXPECT_TRUE(cut.isApplied());
}

TEST_F(NetworkServiceCutTest, AnUnreadableRecordRestoresEveryDevice)
{
    ASSERT_TRUE(QDir().mkpath(QDir(state()).filePath(QStringLiteral("disabled-services"))));
    ASSERT_TRUE(cut.isApplied());
    cut.remove();
    const auto calls = nmcli.calls();
    // The first call is skipped, and the rest follow the listing. Devices that were off are
    // connected too, since nothing says which ones the cut had switched; lo, docker0 and "-rf"
    // stay out.
    EXPECT_EQ(calls.mid(1),
        (QList<QStringList>{device("connect", QStringLiteral("eth0")), device("connect", QStringLiteral("wlan0")),
            device("connect", QStringLiteral("AA:BB:CC")), device("connect", QStringLiteral("wlan1"))}));
}

TEST_F(NetworkServiceCutTest, PassesOnlyPlainDeviceNames)
{
    ASSERT_FALSE(OfflineState::makeDirectory(state()));
    // Names read from the record are checked as well: "--help" would reach nmcli as an option, and
    // "../x y" holds a slash and a space.
    ASSERT_FALSE(OfflineState::writeFile(state(), QStringLiteral("disabled-services"), "--help\neth0\n../x y\n"));
    cut.remove();
    EXPECT_EQ(nmcli.calls(), QList<QStringList>{device("connect", QStringLiteral("eth0"))});

    // Dots are fine inside a name, as in "br-1.100@x+y_z", but "." and ".." alone are not. A
    // leading dash, slashes, whitespace and non-ASCII letters are refused.
    const struct {
        const char* name;
        bool valid;
    } names[] = {{"eth0", true}, {"wlp2s0", true}, {"AA:BB:CC:DD:EE:FF", true}, {"br-1.100@x+y_z", true}, {"", false},
        {"-rf", false}, {".", false}, {"..", false}, {"a/b", false}, {"a b", false}, {"a\nb", false}, {"é", false}};
    for (const auto& n : names)
        EXPECT_EQ(NetworkServiceCut::isValidDeviceName(QString::fromUtf8(n.name)), n.valid) << n.name;
    // Length counts too: 65 plain letters are refused.
    EXPECT_FALSE(NetworkServiceCut::isValidDeviceName(QString(65, u'a')));
}

TEST_F(NetworkServiceCutTest, DescribesTheDevicesAndWhatACutWouldDo)
{
    // The devices that are on appear in listing order, but the restore order puts wlan0 first
    // because it has an address. Entries a cut would never switch are missing altogether.
    EXPECT_EQ(cut.describe(),
        QStringLiteral("Network services on this computer:\n"
                       "  on  eth0\n"
                       "  on  wlan0\n"
                       "  off AA:BB:CC\n"
                       "  off wlan1\n"
                       "\n"
                       "Going offline would switch off: eth0, wlan0\n"
                       "Restore order (live first): wlan0, eth0"));
    // Describing only reads, so the state directory must not come into being.
    EXPECT_FALSE(QDir(state()).exists());

    // Without nmcli there is no telling what is on: never "already offline".
    NetworkServiceCut without(folder.filePath(QStringLiteral("no-such-nmcli")), state());
    EXPECT_TRUE(without.describe().startsWith(QStringLiteral("Could not list the network services: ")))
        << without.describe().toStdString();
}

} // namespace
