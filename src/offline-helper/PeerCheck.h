#pragma once

#include <QString>
#include <sys/types.h>

namespace bw {

// Decides whether the user at the other end of a connection may command the helper.
//
// Threat model. The helper runs as root and can cut this computer off the network for up to four
// hours. Its socket is open to every local user, so the decision rests on what the kernel vouches
// for: the connection's SO_PEERCRED uid, taken when the peer connected, must be root or one of the
// users recorded when offline mode was set up with the administrator's consent (OfflineUsers). The
// file is read afresh for each connection, so setting up and removing take effect at once. Which
// program connected is only logged: a process can run the genuine application under LD_PRELOAD, or
// hand a connected socket to a child and then execute it, so the executable proves nothing.
//
// A refusal is not logged: any local user may connect as often as they like, and a line for each
// would crowd the helper's own messages out of the journal.
class PeerCheck {
public:
    PeerCheck(const QString& usersFile, const QString& application)
        : m_usersFile(usersFile)
        , m_application(application)
    {
    }

    bool admits(int descriptor) const;

private:
    bool runsApplication(pid_t pid) const;

    QString m_usersFile;
    QString m_application;
};

} // namespace bw
