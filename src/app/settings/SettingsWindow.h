#pragma once

#include "analytics/UsageFeature.h"
#include "app/settings/FilesSettingsSection.h"

#include <QWidget>

#include <functional>
#include <optional>

class QTabWidget;

namespace bw {

class OfflineController;
class OfflineDialogs;
class Updater;
class UserDefaults;

// The settings: five pages (General, Editor, Printing, Offline, Writing Sprint) of controls
// bound to the user defaults, so that every change takes effect at once everywhere. One window,
// not modal, reused while it exists; it takes its colours from the current screen theme.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // At 96 dots per inch; wider where the screen scales text up.
    static constexpr int pageWidth = 500;

    struct Services {
        UserDefaults* defaults = nullptr;
        Updater* updater = nullptr;
        OfflineController* offline = nullptr;
        OfflineDialogs* dialogs = nullptr;
        std::function<void(UsageFeature)> countUsage;
        // After the writer switched usage sharing; the key is written already.
        std::function<void(bool)> shareUsageChanged;
        std::function<bool()> systemIsDark;
        QString fullUserName;
        FilesSettingsSection::Settings files;
        // The application's Quit, for Ctrl+Q as in every other window; none leaves the key alone.
        std::function<void()> quit;
    };

    // The shared stores, updater, offline controller and usage recorder, and the quit given.
    static Services sharedServices(std::function<void()> quit);

    // Shows the one settings window, made on first use, with `page` (a tab title) in front.
    static SettingsWindow& present(std::function<void()> quit, const std::optional<QString>& page = std::nullopt);

    explicit SettingsWindow(Services services, QWidget* parent = nullptr);

    // The tallest a page may be: the screen's available height less 110, or 790 without a screen.
    static int maximumPageHeight(std::optional<int> availableHeight);

    void showPage(const QString& title);
    QTabWidget* tabs() const { return m_tabs; }
    QWidget* page(const QString& title) const;
    // Whether the window shows in a dark scheme.
    bool isDarkScheme() const { return m_dark; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addPage(const QString& title, const QString& icon, const QList<QWidget*>& sections);
    void applyLook();

    Services m_services;
    QTabWidget* m_tabs;
    bool m_dark = false;
};

} // namespace bw
