/*
 * Checks how PreferredCut joins two cuts, using fakes that fail on request and record their calls.
 * When the primary fails, apply() turns to the fallback, whose result becomes the result of the
 * whole. remove() goes to both, whatever the first one returns, because either may have left
 * something in place.
 */
#include "offline-helper/PreferredCut.h"
#include "FakeCut.h"
#include "QStringPrinting.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

TEST(PreferredCut, FallsBackWhenThePrimaryFails)
{
    const struct {
        const char* name;
        bool fallbackFails;
        std::optional<QString> failure;
    } cases[] = {
        {"fallback works", false, std::nullopt},
        {"both fail", true, QStringLiteral("nft: loading rules: no")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCut primary, fallback;
        primary.applyFailures = {OfflineError::nmcli(QStringLiteral("could not switch off eth0: busy"))};
        if (c.fallbackFails)
            fallback.applyFailures = {OfflineError::nft(QStringLiteral("loading rules: no"))};
        PreferredCut cut(primary, fallback);
        const auto failure = cut.apply();
        // With both failing, the message is the fallback's nft text; the primary's nmcli text is
        // not passed on.
        EXPECT_EQ(failure ? std::optional(failure->localizedDescription()) : std::nullopt, c.failure);
        EXPECT_EQ(primary.calls, QStringList{QStringLiteral("apply")}); // its partial effects are left to remove()
        EXPECT_EQ(cut.isApplied(), !c.fallbackFails);
    }
}

TEST(PreferredCut, RemovalAlwaysRunsBothAndReportsThePrimaryFirst)
{
    const struct {
        const char* name;
        bool primaryFails;
        bool fallbackFails;
        std::optional<QString> failure;
    } cases[] = {
        {"neither", false, false, std::nullopt},
        {"fallback", false, true, QStringLiteral("nft: f")},
        {"primary", true, false, QStringLiteral("nmcli: p")},
        {"both", true, true, QStringLiteral("nmcli: p")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCut primary, fallback;
        if (c.primaryFails)
            primary.removeFailures = {OfflineError::nmcli(QStringLiteral("p"))};
        if (c.fallbackFails)
            fallback.removeFailures = {OfflineError::nft(QStringLiteral("f"))};
        const auto failure = PreferredCut(primary, fallback).remove();
        EXPECT_EQ(failure ? std::optional(failure->localizedDescription()) : std::nullopt, c.failure);
        // Holds in the "primary" and "both" cases too: an error from the primary must not keep the
        // fallback's rules in place. With two errors, "nmcli: p" is the one returned.
        EXPECT_EQ(fallback.calls, QStringList{QStringLiteral("remove")});
    }
}

} // namespace
