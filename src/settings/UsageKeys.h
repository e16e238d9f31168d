#pragma once

#include <QLatin1String>

namespace bw::UsageKeys {

// The user's switch; absent or not a Boolean means recording is on.
inline constexpr QLatin1String shareUsageData{"shareUsageData"};
// The recorded days not yet sent, as JSON data from day key to day.
inline constexpr QLatin1String days{"usageDays"};
// Crash summaries waiting to be sent, oldest first (array of string dictionaries).
inline constexpr QLatin1String pendingCrashes{"usagePendingCrashes"};
// The moment up to which crash reports have been read (date).
inline constexpr QLatin1String crashesReadUntil{"usageCrashesReadUntil"};
// The installation's random identity, never changed once made.
inline constexpr QLatin1String installID{"usageInstallID"};
// The analytics service's address (scheme, host and port); the build's address when absent.
inline constexpr QLatin1String endpoint{"usageEndpoint"};
// The service's identifier of this application, and whether signals are marked as tests.
inline constexpr QLatin1String appID{"usageAppID"};
inline constexpr QLatin1String testMode{"usageTestMode"};

} // namespace bw::UsageKeys
