#pragma once

#include <QWidget>

#include <functional>

namespace bw {

class SwitchRow;
class Updater;
class UserDefaults;

// The General page's switches: toolbar fading, the counts, automatic update checks and sharing
// usage data.
class InterfaceSettingsSection : public QWidget {
    Q_OBJECT
public:
    // `shareUsageChanged` runs after the writer turned "Share usage data:" on or off and the value
    // was written; showing the page never runs it.
    InterfaceSettingsSection(UserDefaults& defaults, const Updater& updater,
        std::function<void(bool)> shareUsageChanged, QWidget* parent = nullptr);

    SwitchRow* fadeout() const { return m_fadeout; }
    SwitchRow* statistics() const { return m_statistics; }
    SwitchRow* automaticChecks() const { return m_automaticChecks; }
    SwitchRow* shareUsage() const { return m_shareUsage; }

private:
    SwitchRow* m_fadeout;
    SwitchRow* m_statistics;
    SwitchRow* m_automaticChecks;
    SwitchRow* m_shareUsage;
};

} // namespace bw
