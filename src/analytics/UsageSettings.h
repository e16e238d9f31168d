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

// One set of type settings (the editor's or the printer's) as the writer stored them.
struct TypeChoice {
    // Empty means the system font.
    QString fontFamily;
    double baseSize = 0;
    double lineHeight = 0;
    double paragraphSpacing = 0;
    int measure = 0;
    bool bookFormatting = false;
};

// What the snapshot reports of other subsystems, asked when the snapshot is taken. Absent
// answers count as false; without the theme or a type source those entries are left out, as
// only the styling library knows how its settings are stored.
struct Sources {
    // The offline helper is registered with the service manager and enabled.
    std::function<bool()> offlineHelperEnabled;
    // The updater checks for updates on its own.
    std::function<bool()> checksForUpdatesAutomatically;
    // The raw value of the chosen app theme.
    std::function<QString()> theme;
    std::function<TypeChoice()> screenType;
    std::function<TypeChoice()> printType;
};

QMap<QString, QString> snapshot(const UserDefaults& defaults, const Sources& sources = {});

} // namespace UsageSettings

} // namespace bw
