/*
 * Cuts the network by having nft load a table of rules, and restores it by deleting that table.
 * apply() writes the rules file, loads it and then lists the table to confirm it. The same file
 * serves as a record that a cut was attempted: when nft cannot say whether the table exists,
 * isApplied() and remove() go by whether the file is there.
 */
#include "offline-helper/PacketFilterCut.h"

#include "offline-helper/OfflineState.h"

#include <QDir>
#include <QFileInfo>

namespace bw {

namespace {

// Listing and deleting share these arguments. rules() spells the table's name out again, so a
// change here must be made there too.
const QStringList& tableArguments()
{
    static const QStringList arguments{QStringLiteral("table"), QStringLiteral("inet"), QStringLiteral("brellonwick")};
    return arguments;
}

} // namespace

PacketFilterCut::PacketFilterCut(const QString& nft, const QString& stateDirectory, ToolRunner runner)
    : m_nft(nft)
    , m_stateDirectory(stateDirectory)
    , m_runner(runner)
{
}

// Order matters inside the chain: an accepted packet skips the rules below it, so the exceptions
// must stand above the two rejects, and the TCP reset above the general one. The comment on the
// rejects must match label, by which listTable() recognises the table.
QString PacketFilterCut::rules()
{
    // The first two lines make loading idempotent and atomic: the table is created when missing, then
    // dropped and built anew in the same transaction, so a second load never stacks rules.
    return QStringLiteral(R"(# Brellonwick — a Writing Sprint is running. Loaded when it starts, and
# gone the moment it ends, whatever happens to the app.
table inet brellonwick
delete table inet brellonwick
table inet brellonwick {
	chain output {
		type filter hook output priority 0; policy accept;

		oifname "lo" accept

		# A sprint can run for hours. A computer that cannot renew its address
		# during it stays broken after the sprint, not only during it.
		udp sport 68 udp dport 67 accept
		udp sport 546 udp dport 547 accept
		icmpv6 type { nd-router-solicit, nd-neighbor-solicit, nd-neighbor-advert } accept

		# Name lookups are let out. This was measured rather than assumed: with
		# lookups blocked a browser sat thirty seconds retrying the lookup, while
		# a connection to a bare address was refused in ten milliseconds. Letting
		# the name resolve means the browser meets the refusal at once. The cost:
		# a resolver sees which names were tried. No page, picture or tracker
		# loads, because everything after the lookup is still refused.
		udp dport 53 accept
		tcp dport 53 accept

		# Everything else is refused rather than dropped: a refused connection
		# says so at once, while a dropped one hangs for thirty seconds like a
		# fault. Dropping QUIC (UDP to port 443) silently instead was tried and
		# changed nothing: software that notices a filter in the way notices it
		# whichever way traffic is stopped. So the measured refusal is used for
		# everything: a reset for TCP, an unreachable message for the rest.
		meta l4proto tcp reject with tcp reset comment "brellonwick-offline"
		reject comment "brellonwick-offline"
	}
}
)");
}

// Tells a table that is certainly absent from one that could not be seen. A successful listing
// without the label counts as absent, since the refusing rules are then not in it. A run that
// failed, or an error other than the missing-file message, gives unknown along with the reason.
PacketFilterCut::Listing PacketFilterCut::listTable() const
{
    const ToolResult listed = m_runner.run(m_nft, QStringList{QStringLiteral("list")} + tableArguments());
    if (listed.failure)
        return {Table::unknown, listed.failure->localizedDescription()};
    if (listed.status == 0)
        return {listed.output.contains(QString::fromLatin1(label)) ? Table::loaded : Table::absent, {}};
    // nft speaks the C locale here; any other refusal leaves the table's fate open.
    if (listed.output.contains(QStringLiteral("No such file or directory")))
        return {Table::absent, {}};
    return {Table::unknown, listed.output.trimmed()};
}

bool PacketFilterCut::hasRecord() const
{
    return QFileInfo::exists(QDir(m_stateDirectory).filePath(QString::fromLatin1(rulesName)));
}

bool PacketFilterCut::isApplied() const
{
    switch (listTable().table) {
    case Table::loaded:
        return true;
    case Table::absent:
        return false;
    case Table::unknown:
        break;
    }
    // If nft cannot be run, a rules file left in the state folder makes this true, and without one
    // it is false.
    return hasRecord();
}

std::optional<OfflineError> PacketFilterCut::apply()
{
    if (auto failure = OfflineState::makeDirectory(m_stateDirectory))
        return failure;
    const QString name = QString::fromLatin1(rulesName);
    // Written before nft runs, so that a crash right after loading still leaves a record of the
    // cut.
    if (auto failure = OfflineState::writeFile(m_stateDirectory, name, rules().toUtf8()))
        return failure;
    const ToolResult loaded = m_runner.run(m_nft, {QStringLiteral("-f"), QDir(m_stateDirectory).filePath(name)});
    if (loaded.failure)
        return loaded.failure;
    if (loaded.status != 0)
        return OfflineError::nft(QStringLiteral("loading rules: ") + loaded.output.trimmed());
    // A zero exit status alone is not taken as proof. Both failures below leave the rules file in
    // place, so remove() can still judge an unknown table by it.
    const Listing listing = listTable();
    if (listing.table == Table::unknown)
        return OfflineError::nft(QStringLiteral("could not check the rules: ") + listing.failure);
    if (listing.table == Table::absent)
        return OfflineError::nft(QStringLiteral("rules loaded but the label is not there"));
    return std::nullopt;
}

std::optional<OfflineError> PacketFilterCut::remove()
{
    const ToolResult deleted = m_runner.run(m_nft, QStringList{QStringLiteral("delete")} + tableArguments());
    // Deleting also fails when there is no table, which is fine here. An absent table, or an
    // unknown one without a rules file, therefore goes on to success; a loaded one, or an unknown
    // one with the file, is an error.
    if (!deleted.succeeded()) {
        const Listing listing = listTable();
        // A table still in force, or one that may be and that this cut loaded, means the network is
        // still cut: that must not pass for success, and the record stays for the next attempt.
        if (listing.table == Table::loaded || (listing.table == Table::unknown && hasRecord())) {
            const QString why = deleted.failure ? deleted.failure->localizedDescription() : deleted.output.trimmed();
            return OfflineError::nft(QStringLiteral("could not remove the rules: ") + why);
        }
    }
    // Comes last, because without the file an unknown table would count as gone.
    OfflineState::removeFile(m_stateDirectory, QString::fromLatin1(rulesName));
    return std::nullopt;
}

} // namespace bw
