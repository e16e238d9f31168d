#pragma once

#include "sessions/HelperStatus.h"
#include "sessions/ToolOutput.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace bw {

// The offline helper's registration with systemd: its status, read from the socket unit with
// systemctl, and switching it on, off or restarting it through pkexec and the fixed set-up script,
// which takes only one of three words and never a unit name from us. Every tool runs asynchronously;
// nothing here blocks the GUI thread.
class HelperRegistration : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1String socketUnit{"com.osterlaine.brellonwick.offline.socket"};
    static constexpr QLatin1String serviceUnit{"com.osterlaine.brellonwick.offline.service"};

    enum class Change { enable, disable, restart };

    struct Settings {
        QString systemctl;
        QString pkexec;
        QString setUpScript;
        std::chrono::milliseconds statusTimeout{10000};
        // Covers the administrator typing the password.
        std::chrono::milliseconds changeTimeout{300000};
    };

    // The tools where this build installs and expects them.
    static Settings installedSettings();
    static HelperRegistration& shared();

    explicit HelperRegistration(Settings settings, QObject* parent = nullptr);

    // Runs `is-enabled` and then `is-active` on the socket unit; `done` gets the status, which is
    // also kept as the last one read.
    void readStatus(std::function<void(HelperStatus)> done);
    // The status last read; `other` until one has been read. Runs no tool.
    HelperStatus lastStatus() const { return m_lastStatus; }

    // Asks for the administrator's password and runs the script; `done` gets nothing on success, else
    // a text for the writer.
    void change(Change change, std::function<void(std::optional<QString> error)> done);

    static HelperStatus statusFrom(const ToolOutput& isEnabled, const ToolOutput& isActive);
    // Nothing when pkexec and the script succeeded.
    static std::optional<QString> failureFrom(const ToolOutput& pkexec);

private:
    Settings m_settings;
    HelperStatus m_lastStatus = HelperStatus::other;
};

} // namespace bw
