#pragma once

#include "offline-helper/NetworkCut.h"
#include "offline-helper/ToolRunner.h"

#include <QMap>
#include <QStringList>

namespace bw {

// The preferred cut: every network device that NetworkManager has connected is disconnected through
// nmcli, the names are recorded in "disabled-services" first, and exactly those are connected again.
// Devices that carry an address come first, so they are the first to come back. The record keeps
// whatever failed to come back, so a later remove() tries those again. A wired, wireless or mobile
// device that NetworkManager does not control (set up elsewhere) cannot be cut this way: the cut
// then fails, and the packet filter's cut is left to go offline.
class NetworkServiceCut : public NetworkCut {
public:
    static constexpr const char* recordName = "disabled-services";

    NetworkServiceCut(const QString& nmcli, const QString& stateDirectory, ToolRunner runner = ToolRunner());

    bool isApplied() const override;
    std::optional<OfflineError> apply() override;
    std::optional<OfflineError> remove() override;

    // The report of --print-services: every device, which are connected, and what going offline would do.
    QString describe() const;

    // What may be stored and handed to nmcli as a device name: 1 to 64 characters of letters, digits
    // and ._:@+-, not starting with "-" (it would read as an option), and not "." or "..".
    static bool isValidDeviceName(QStringView name);

private:
    struct Device {
        QString name;
        QString type;
        QString state;
    };
    struct Listing {
        std::optional<OfflineError> failure;
        QList<Device> devices;
        // Devices that may carry the network and that NetworkManager cannot switch.
        QStringList outOfReach;
    };

    Listing devices() const;
    QStringList enabledServices(const QList<Device>& devices) const;
    QStringList allServices(const QList<Device>& devices) const;
    QStringList liveFirst(const QStringList& names) const;
    bool switchOn(const QString& device) const;
    QString recordPath() const;

    QString m_nmcli;
    QString m_stateDirectory;
    ToolRunner m_runner;
};

} // namespace bw
