/*
 * Combines two cuts into one, trying the second only when the first fails to apply.
 */
#include "offline-helper/PreferredCut.h"

#include "platform/Logging.h"

namespace bw {

bool PreferredCut::isApplied() const
{
    return m_primary.isApplied() || m_fallback.isApplied();
}

std::optional<OfflineError> PreferredCut::apply()
{
    const auto failure = m_primary.apply();
    if (!failure)
        return std::nullopt;
    qCCritical(
        logOfflineHelper, "primary cut failed (%s); falling back", qUtf8Printable(failure->localizedDescription()));
    return m_fallback.apply();
}

std::optional<OfflineError> PreferredCut::remove()
{
    // Both run before either result is looked at, so a failing primary does not keep the fallback
    // in force. If both fail, the primary's error is returned.
    const auto primaryFailure = m_primary.remove();
    const auto fallbackFailure = m_fallback.remove();
    return primaryFailure ? primaryFailure : fallbackFailure;
}

} // namespace bw
