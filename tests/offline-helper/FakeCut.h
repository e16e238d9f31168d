#pragma once

#include "offline-helper/NetworkCut.h"

#include <QStringList>
#include <deque>

namespace bw::test {

// A cut that only remembers: whether it is in force, how often that was asked, the calls made to it,
// and the failures a test queued for its next apply() and remove() calls.
class FakeCut : public NetworkCut {
public:
    bool applied = false;
    mutable int looks = 0;
    QStringList calls;
    std::deque<OfflineError> applyFailures;
    std::deque<OfflineError> removeFailures;

    bool isApplied() const override
    {
        ++looks;
        return applied;
    }

    std::optional<OfflineError> apply() override
    {
        calls << QStringLiteral("apply");
        return next(applyFailures, true);
    }

    std::optional<OfflineError> remove() override
    {
        calls << QStringLiteral("remove");
        return next(removeFailures, false);
    }

private:
    std::optional<OfflineError> next(std::deque<OfflineError>& failures, bool appliedOnSuccess)
    {
        if (failures.empty()) {
            applied = appliedOnSuccess;
            return std::nullopt;
        }
        OfflineError failure = failures.front();
        failures.pop_front();
        return failure;
    }
};

} // namespace bw::test
