#include "offline-helper/HelperOptions.h"

#include "offline-helper/OfflineState.h"

#include <QFileInfo>

namespace bw {

HelperOptions HelperOptions::parse(const QStringList& arguments)
{
    HelperOptions options;
    options.stateDirectory = QString::fromLatin1(OfflineState::defaultDirectory);
    options.nmcli = QStringLiteral(BW_NMCLI_PATH);
    options.nft = QStringLiteral(BW_NFT_PATH);
    options.client = QStringLiteral(BW_APPLICATION_PATH);

    const struct {
        QString prefix;
        QString* value;
    } paths[] = {
        {QStringLiteral("--socket="), &options.socketPath},
        {QStringLiteral("--state-directory="), &options.stateDirectory},
        {QStringLiteral("--nmcli="), &options.nmcli},
        {QStringLiteral("--nft="), &options.nft},
        {QStringLiteral("--client="), &options.client},
    };
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--print-services"))
            options.printServices = true;
        else if (argument == QStringLiteral("--print-rules"))
            options.printRules = true;
        else if (argument.startsWith(QStringLiteral("--client-owner="))) {
            bool ok = false;
            const uint owner = argument.mid(15).toUInt(&ok);
            if (ok)
                options.clientOwner = uid_t(owner);
        }
        for (const auto& path : paths) {
            const QString value = argument.mid(path.prefix.size());
            if (argument.startsWith(path.prefix) && QFileInfo(value).isAbsolute())
                *path.value = value;
        }
    }
    return options;
}

} // namespace bw
