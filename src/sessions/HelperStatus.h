#pragma once

namespace bw {

// The offline helper's standing with systemd, read from its socket unit.
enum class HelperStatus {
    notRegistered, // the units are installed but switched off
    enabled, // switched on and running
    requiresApproval, // switched on but not running: starting it needs the administrator
    notFound, // this installation has no unit files for the helper
    other, // anything else, including a systemctl that failed, hung or is missing
};

} // namespace bw
