#pragma once

#include <QMap>
#include <QString>

#include <functional>

namespace bw {

class UserDefaults;

// The writer's current settings as flat "setting.*" strings for the daily signal. A font family
// is named only when it is one of the bundled families; while a writing sprint runs, the
// settings it overrides are reported as the writer had them before the sprint.
namespace UsageSettings {

// What the snapshot reports of other subsystems, asked when the snapshot is taken. Absent
// answers count as false.
struct Sources {
    // The offline helper is registered with the service manager and enabled.
    std::function<bool()> offlineHelperEnabled;
    // The updater checks for updates on its own.
    std::function<bool()> checksForUpdatesAutomatically;
};

QMap<QString, QString> snapshot(const UserDefaults& defaults, const Sources& sources = {});

} // namespace UsageSettings

} // namespace bw
