/*
 * Assembles a settings window whose services point at fakes and recorders inside the rig, so a
 * test can operate the window and then read what it asked for.
 */
#pragma once

#include "support/OfflineRig.h"
#include "support/ScopedDefaults.h"

#include "app/settings/SettingsWindow.h"
#include "app/updates/Updater.h"
#include "support/FakeTool.h"

#include <memory>
#include <vector>

namespace bw::test {

// A settings window over an empty standard store, a scripted offline helper, a fake xdg-mime and
// recorders for what it asks of the usage recorder.
struct SettingsRig {
    // Order matters from here on: defaults refers into scoped, xdgMime needs the folder of
    // offline, and the updater's settings take the address of defaults.
    ScopedDefaults scoped;
    UserDefaults& defaults = scoped.standard();
    OfflineRig offline;
    FakeTool xdgMime{offline.folder.path(), QStringLiteral("xdg-mime")};
    bool systemIsDark = false;
    std::vector<UsageFeature> counted;
    std::vector<bool> shareUsageChanges;
    int quits = 0;
    Updater updater{[this] {
        Updater::Settings settings;
        settings.builtInFeed = QStringLiteral("https://example.org/feed.json");
        settings.defaults = &defaults;
        settings.lookInterval = std::chrono::milliseconds(0);
        return settings;
    }()};

    // The services hold pointers to the rig's members and lambdas capturing it, so the window must
    // be destroyed before the rig.
    std::unique_ptr<SettingsWindow> makeWindow()
    {
        SettingsWindow::Services services;
        services.defaults = &defaults;
        services.updater = &updater;
        services.offline = offline.controller.get();
        services.dialogs = &offline.dialogs;
        services.countUsage = [this](UsageFeature feature) { counted.push_back(feature); };
        services.shareUsageChanged = [this](bool on) { shareUsageChanges.push_back(on); };
        // Read at each call, so a test can flip systemIsDark after the window exists.
        services.systemIsDark = [this] { return systemIsDark; };
        services.fullUserName = QStringLiteral("Ada Lovelace");
        services.files = {xdgMime.path(), std::chrono::milliseconds(3000)};
        services.quit = [this] { ++quits; };
        return std::make_unique<SettingsWindow>(services);
    }
};

} // namespace bw::test
