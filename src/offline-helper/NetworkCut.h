#pragma once

#include "offline-helper/OfflineError.h"

#include <optional>

namespace bw {

// One way of taking the computer off the network and bringing it back. apply() and remove() return
// the failure, or nothing when they worked.
class NetworkCut {
public:
    virtual ~NetworkCut() = default;
    virtual bool isApplied() const = 0;
    virtual std::optional<OfflineError> apply() = 0;
    virtual std::optional<OfflineError> remove() = 0;
};

} // namespace bw
