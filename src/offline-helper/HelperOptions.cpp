/*
 * Turns the command line into settings by filling in defaults first, then letting recognised
 * absolute paths overwrite them through a table of prefixes and field pointers.
 */
#include "offline-helper/HelperOptions.h"

#include "offline-helper/OfflineState.h"
#include "offline-helper/protocol/OfflineUsers.h"

#include <QFileInfo>

namespace bw {

HelperOptions HelperOptions::parse(const QStringList& arguments)
{
    HelperOptions options;
    options.stateDirectory = QString::fromLatin1(OfflineState::defaultDirectory);
    options.nmcli = QStringLiteral(BW_NMCLI_PATH);
    options.nft = QStringLiteral(BW_NFT_PATH);
    options.usersFile = OfflineUsers::defaultPath();
    options.client = QStringLiteral(BW_APPLICATION_PATH);

    const struct {
        QString prefix;
        QString* value;
    } paths[] = {
        {QStringLiteral("--socket="), &options.socketPath},
        {QStringLiteral("--state-directory="), &options.stateDirectory},
        {QStringLiteral("--nmcli="), &options.nmcli},
        {QStringLiteral("--nft="), &options.nft},
        {QStringLiteral("--users="), &options.usersFile},
        {QStringLiteral("--client="), &options.client},
    };
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--print-services"))
            options.printServices = true;
        else if (argument == QStringLiteral("--print-rules"))
            options.printRules = true;
        for (const auto& path : paths) {
            // For "--nft=/opt/nft" the prefix has 6 characters, so mid(6) leaves "/opt/nft". A
            // relative value such as "--nft=nft" leaves the field as it was, and when an option is
            // repeated the last absolute path wins.
            const QString value = argument.mid(path.prefix.size());
            if (argument.startsWith(path.prefix) && QFileInfo(value).isAbsolute())
                *path.value = value;
        }
    }
    return options;
}

} // namespace bw
