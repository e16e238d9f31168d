#pragma once

#include "offline-helper/NetworkCut.h"

namespace bw {

// Cuts with the primary way and, when that fails, with the fallback; removal always runs both, so a
// fallback left by an earlier run is cleaned up too.
class PreferredCut : public NetworkCut {
public:
    PreferredCut(NetworkCut& primary, NetworkCut& fallback)
        : m_primary(primary)
        , m_fallback(fallback)
    {
    }

    bool isApplied() const override;
    std::optional<OfflineError> apply() override;
    std::optional<OfflineError> remove() override;

private:
    NetworkCut& m_primary;
    NetworkCut& m_fallback;
};

} // namespace bw
