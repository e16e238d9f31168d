#include "platform/SessionBus.h"

#include <QFileInfo>
#include <QString>

namespace bw::SessionBus {

bool isKnown()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void leaveUnstartedWhereNone()
{
    // An address no transport takes: connecting fails at once, as it would to a bus that is gone.
    if (!isKnown())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace bw::SessionBus
