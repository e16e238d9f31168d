/*
 * Holds one Alerts pointer for the whole program, null until set.
 */
#include "document/Alerts.h"

namespace bw {

namespace {
Alerts* installed = nullptr;
}

Alerts* Alerts::shared()
{
    return installed;
}

void Alerts::setShared(Alerts* alerts)
{
    installed = alerts;
}

} // namespace bw
