#pragma once

#include "offline-helper/protocol/OfflineCall.h"
#include "offline-helper/protocol/OfflineService.h"

namespace bw {

// One reply from the helper, carrying the id of the call it answers. A report fills `report`;
// every other method fills `command`.
struct OfflineReply {
    qint64 id = 0;
    OfflineMethod method = OfflineMethod::report;
    OfflineReport report;
    OfflineCommandReply command;
};

} // namespace bw
