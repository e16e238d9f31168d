#pragma once

#include <QString>
#include <QStringList>

namespace bw {

// The helper's command line. Besides the two report options, a few settings let tests run the helper
// as an ordinary user with fake tools, a private state folder and a socket of their own. Anything
// unknown is ignored, as are paths that are not absolute.
struct HelperOptions {
    bool printServices = false; // "--print-services"; wins over "--print-rules"
    bool printRules = false; // "--print-rules"
    QString socketPath; // "--socket=PATH": bind here instead of serving systemd's socket
    QString stateDirectory; // "--state-directory=PATH"
    QString nmcli; // "--nmcli=PATH"
    QString nft; // "--nft=PATH"
    QString usersFile; // "--users=PATH": who offline mode was set up for
    QString client; // "--client=PATH": the application's executable, named in the log

    static HelperOptions parse(const QStringList& arguments);
};

} // namespace bw
