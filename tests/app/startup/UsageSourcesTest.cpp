/*
 * Checks that a usage snapshot reports the update setting, the helper's state, the theme and both
 * font sizes from the objects that hold them. The sources are built once over a settings store in
 * a temporary folder, and a snapshot is then taken for each value of the update setting.
 */
#include "app/startup/UsageSources.h"

#include "app/updates/Updater.h"
#include "platform/UserDefaults.h"
#include "sessions/HelperRegistration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(UsageSources, TheSnapshotReadsTheUpdaterTheHelperTheThemeAndBothTypeSettings)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
    defaults.setString(QStringLiteral("amber"), QStringLiteral("appTheme"));
    Updater::Settings settings;
    settings.currentVersion = QStringLiteral("1.0");
    settings.defaults = &defaults;
    settings.firstLook = std::chrono::milliseconds(0);
    Updater updater(settings);
    // A status tool that cannot run leaves the helper's last known status "not enabled".
    HelperRegistration registration({QStringLiteral("/nonexistent/systemctl"), QString(), QString()});
    const UsageSettings::Sources sources = UsageSources::over(defaults, registration, updater);

    // Because the sources are not rebuilt, the second round shows that a change from true to false
    // is read anew at each snapshot.
    for (const bool automatic : {true, false}) {
        updater.setChecksAutomatically(automatic);
        const QMap<QString, QString> snapshot = UsageSettings::snapshot(defaults, sources);
        EXPECT_EQ(snapshot.value(QStringLiteral("setting.autoUpdate")), automatic ? "true" : "false");
        EXPECT_EQ(snapshot.value(QStringLiteral("setting.offline.setUp")), "false");
        EXPECT_EQ(snapshot.value(QStringLiteral("setting.theme")), "amber");
        // No font size was stored, so only the presence of the keys is checked.
        EXPECT_TRUE(snapshot.contains(QStringLiteral("setting.fontSize")));
        EXPECT_TRUE(snapshot.contains(QStringLiteral("setting.print.fontSize")));
    }
}

} // namespace
} // namespace bw
