#pragma once

#include <QString>
#include <sys/types.h>

namespace bw {

// Decides whether the process at the other end of a connection is the installed application.
//
// Threat model. The helper runs as root and its socket is open to every local user, because the
// application runs as whichever user is writing. What it grants is small: cutting this computer's
// network for at most four hours, restoring it, and a status report. The check keeps other programs
// from using that: the kernel's SO_PEERCRED names the process that connected, and its running
// executable (/proc/PID/exe, the very file it was started from) must be the configured application
// file, owned by root (or the configured owner) and writable by nobody else, so no ordinary user can
// replace it. It does not stop code that already runs as the writing user from driving the application
// itself, nor a process that connects and then executes the application before the check reads
// /proc; such code could cut the network for the same bounded time the writer could. It does stop
// other users' programs and everything that is not that executable, and a refused peer is hung up on
// before any of its calls reaches the helper.
class PeerCheck {
public:
    explicit PeerCheck(const QString& executable, uid_t owner = 0)
        : m_executable(executable)
        , m_owner(owner)
    {
    }

    bool admits(int descriptor) const;

private:
    QString m_executable;
    uid_t m_owner;
};

} // namespace bw
