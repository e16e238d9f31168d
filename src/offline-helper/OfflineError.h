#pragma once

#include <QString>

namespace bw {

// A failure of the helper. It reaches the application only as the text of a (false, message) reply.
struct OfflineError {
    enum class Kind {
        nft, // the packet-filter cut
        nmcli, // the network-service cut
        system, // the system refused: a file or a tool that could not be used
    };

    Kind kind = Kind::system;
    QString message;

    static OfflineError nft(const QString& message) { return {Kind::nft, message}; }
    static OfflineError nmcli(const QString& message) { return {Kind::nmcli, message}; }
    static OfflineError system(const QString& message) { return {Kind::system, message}; }

    // What the application is told: the tool's name in front of the cut's own failures.
    QString localizedDescription() const;
};

} // namespace bw
