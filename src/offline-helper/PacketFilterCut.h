#pragma once

#include "offline-helper/NetworkCut.h"
#include "offline-helper/ToolRunner.h"

namespace bw {

// The fallback cut: an nftables table of the helper's own that lets out only loopback traffic,
// address renewal and name lookups and refuses everything else. It is loaded with "nft -f" and removed
// by deleting that table alone; no other rule set is read, reloaded or touched. Its rules file in the
// state folder stays until the table is known to be gone, so a cut that nft cannot show still counts.
class PacketFilterCut : public NetworkCut {
public:
    static constexpr const char* rulesName = "pf.conf";
    static constexpr const char* label = "brellonwick-offline";

    PacketFilterCut(const QString& nft, const QString& stateDirectory, ToolRunner runner = ToolRunner());

    bool isApplied() const override;
    std::optional<OfflineError> apply() override;
    std::optional<OfflineError> remove() override;

    // The rule set that apply() loads, as --print-rules shows it.
    static QString rules();

private:
    enum class Table { loaded, absent, unknown };
    struct Listing {
        Table table;
        QString failure; // why the table could not be seen, when it is unknown
    };

    Listing listTable() const;
    bool hasRecord() const;

    QString m_nft;
    QString m_stateDirectory;
    ToolRunner m_runner;
};

} // namespace bw
