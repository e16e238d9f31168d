/*
 * Supplies the version, the build number and the crash report folder, with a fallback where a
 * value is missing.
 */
#include "analytics/UsageIdentity.h"

#include <QDir>

namespace bw::UsageIdentity {

namespace {

QString orUnknown(const char* value)
{
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? QStringLiteral("?") : text;
}

} // namespace

QString appVersion()
{
    return orUnknown(BW_APP_VERSION);
}

QString buildNumber()
{
    return orUnknown(BW_BUILD_NUMBER);
}

QString crashReportsDirectory()
{
    // An unset variable gives an empty string, which is not absolute and so takes the default too.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base-directory rules ignore a relative path.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/brellonwick/DiagnosticReports");
}

} // namespace bw::UsageIdentity
