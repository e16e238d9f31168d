/*
 * Serves a helper on a Unix socket, or prints a description of one of its two network cuts and
 * exits. Print requests are answered before an application object exists, and the one for services
 * wins if both are given. Otherwise both cuts are combined into one for the helper, and the server
 * gets that helper along with a check on socket descriptors.
 */
#include "offline-helper/HelperOptions.h"
#include "offline-helper/NetworkServiceCut.h"
#include "offline-helper/OfflineHelper.h"
#include "offline-helper/OfflineServer.h"
#include "offline-helper/PacketFilterCut.h"
#include "offline-helper/PeerCheck.h"
#include "offline-helper/PreferredCut.h"
#include "offline-helper/QtEventLoop.h"
#include "offline-helper/SystemClock.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <cstdio>
#include <systemd/sd-daemon.h>

using namespace bw;

namespace {

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Listens where the options say, or on the socket systemd handed over.
bool startListening(OfflineServer& server, const HelperOptions& options)
{
    QString error;
    // A path in the options wins, and if listening there fails the inherited socket is not tried.
    // Without a path, exactly one descriptor must have been passed: with two, the count test fails
    // and the last branch reports it. The argument 1 also clears systemd's variables, so child
    // processes do not inherit them.
    if (!options.socketPath.isEmpty()) {
        if (server.listen(options.socketPath, &error))
            return true;
    } else if (sd_listen_fds(1) == 1 && sd_is_socket_unix(SD_LISTEN_FDS_START, SOCK_STREAM, 1, nullptr, 0) > 0) {
        if (server.adopt(SD_LISTEN_FDS_START, &error))
            return true;
    } else {
        error = QStringLiteral("no listening socket was handed over");
    }
    qCCritical(logOfflineHelper, "cannot listen: %s", qUtf8Printable(error));
    return false;
}

int serve(int argc, char** argv, const HelperOptions& options)
{
    QCoreApplication application(argc, argv);
    SystemClock clock;
    QtEventLoop loop;
    NetworkServiceCut services(options.nmcli, options.stateDirectory);
    PacketFilterCut packetFilter(options.nft, options.stateDirectory);
    PreferredCut cut(services, packetFilter);
    OfflineHelper helper(cut, options.stateDirectory, loop, clock);
    // The server's check captures this by reference, so it must be declared first and outlive the
    // server.
    const PeerCheck peers(options.usersFile, options.client);
    OfflineServer server(helper, loop, clock, [&peers](qintptr descriptor) { return peers.admits(int(descriptor)); });
    if (!startListening(server, options))
        return 1;
    qCInfo(logOfflineHelper, "listening on %s", OfflineServiceProtocol::serviceName);
    // Queued only once listening has succeeded; a failed start returns 1 without reconciling.
    loop.post([&helper] { helper.reconcileAfterLaunch(); });
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const HelperOptions options = HelperOptions::parse(arguments);
    if (options.printServices) {
        print(NetworkServiceCut(options.nmcli, options.stateDirectory).describe());
        return 0;
    }
    if (options.printRules) {
        print(PacketFilterCut::rules());
        return 0;
    }
    return serve(argc, argv, options);
}
