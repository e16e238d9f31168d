#pragma once

#include <QLatin1String>
#include <QString>

namespace bw {

// Who this application is, as usage signals and crash reports name it.
namespace UsageIdentity {

inline constexpr QLatin1String bundleIdentifier{"com.osterlaine.brellonwick"};
inline constexpr QLatin1String executableName{"Brellonwick"};

// The release version and the build number this program was built as; "?" when unknown.
QString appVersion();
QString buildNumber();

// Where crash reports of this application are written and read:
// $XDG_STATE_HOME/brellonwick/DiagnosticReports (by default under ~/.local/state).
QString crashReportsDirectory();

} // namespace UsageIdentity

} // namespace bw
