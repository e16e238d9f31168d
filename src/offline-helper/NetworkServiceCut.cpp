/*
 * Takes the computer off the network by running nmcli for each connected device, with a record
 * file in the state directory as the memory of the cut. apply() lists the devices, writes the
 * record and then disconnects them; remove() reads the record, reconnects its names and deletes or
 * narrows the file. The record has to exist before the first disconnect, since isApplied() looks
 * only for that file and a later process needs it to undo the cut.
 */
#include "offline-helper/NetworkServiceCut.h"

#include "offline-helper/OfflineState.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFileInfo>

namespace bw {

namespace {

// Splits one line of nmcli's terse output, where ":" separates fields and "\" escapes ":" and "\".
QStringList terseFields(const QString& line)
{
    // Starting with one empty field and opening another at each bare ":" keeps empty fields in
    // place, so "a::c" gives three. The line "eth0\:1:ethernet:connected" gives "eth0:1",
    // "ethernet" and "connected". A backslash at the very end is kept as text.
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'\\' && i + 1 < line.size())
            fields.last() += line[++i];
        else if (line[i] == u':')
            fields << QString();
        else
            fields.last() += line[i];
    }
    return fields;
}

// NetworkManager only controls what it connected itself; a device it merely sees ("connected
// (externally)", "unmanaged") and the loopback device are never switched.
bool isSwitchable(const QString& type, const QString& state)
{
    return type != QStringLiteral("loopback") && state != QStringLiteral("unmanaged")
        && !state.startsWith(QStringLiteral("connected (externally)"));
}

// A device of a kind that reaches other computers, which NetworkManager leaves to another program.
bool isOutOfReach(const QString& type, const QString& state)
{
    static const QStringList carriers{
        QStringLiteral("ethernet"), QStringLiteral("wifi"), QStringLiteral("gsm"), QStringLiteral("cdma")};
    return carriers.contains(type)
        && (state == QStringLiteral("unmanaged") || state.startsWith(QStringLiteral("connected (externally)")));
}

// nmcli's exit status for a connection or device that does not exist.
constexpr int nmcliNotFound = 10;

bool isConnected(const QString& state)
{
    // "connected" must match exactly, which leaves out "connected (externally)". "connecting"
    // matches as a prefix because nmcli adds the current stage in brackets, and a device halfway
    // up would otherwise finish connecting during the cut.
    return state == QStringLiteral("connected") || state.startsWith(QStringLiteral("connecting"));
}

} // namespace

NetworkServiceCut::NetworkServiceCut(const QString& nmcli, const QString& stateDirectory, ToolRunner runner)
    : m_nmcli(nmcli)
    , m_stateDirectory(stateDirectory)
    , m_runner(runner)
{
}

bool NetworkServiceCut::isValidDeviceName(QStringView name)
{
    if (name.isEmpty() || name.size() > 64 || name.startsWith(u'-') || name == u"." || name == u"..")
        return false;
    // Accepting only these ASCII characters also keeps out the newline that separates names in the
    // record.
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || QStringView(u"._:@+-").contains(c);
        if (!allowed)
            return false;
    }
    return true;
}

QString NetworkServiceCut::recordPath() const
{
    return QDir(m_stateDirectory).filePath(QString::fromLatin1(recordName));
}

bool NetworkServiceCut::isApplied() const
{
    // Only the file's existence counts, so an empty or unreadable record still means that a cut is
    // in place.
    return QFileInfo::exists(recordPath());
}

NetworkServiceCut::Listing NetworkServiceCut::devices() const
{
    // Escaping is requested explicitly because terseFields() needs it to tell a ":" inside a value
    // from a separator. The order DEVICE,TYPE,STATE fixes what fields 0, 1 and 2 mean below.
    const ToolResult listed = m_runner.run(m_nmcli,
        {QStringLiteral("-t"), QStringLiteral("-e"), QStringLiteral("yes"), QStringLiteral("-f"),
            QStringLiteral("DEVICE,TYPE,STATE"), QStringLiteral("device")});
    if (listed.failure)
        return {listed.failure, {}, {}};
    if (listed.status != 0)
        return {OfflineError::nmcli(QStringLiteral("listing services: ") + listed.output.trimmed()), {}, {}};
    Listing listing;
    for (const QString& line : listed.output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = terseFields(line.trimmed());
        if (fields.size() != 3)
            continue;
        if (!isValidDeviceName(fields[0])) {
            qCWarning(logOfflineHelper, "ignoring a device with an unexpected name");
            continue;
        }
        if (isSwitchable(fields[1], fields[2]))
            listing.devices.append({fields[0], fields[1], fields[2]});
        else if (isOutOfReach(fields[1], fields[2]))
            listing.outOfReach << fields[0];
    }
    return listing;
}

QStringList NetworkServiceCut::enabledServices(const QList<Device>& devices) const
{
    QStringList names;
    for (const Device& device : devices) {
        if (isConnected(device.state))
            names << device.name;
    }
    return names;
}

QStringList NetworkServiceCut::allServices(const QList<Device>& devices) const
{
    QStringList names;
    for (const Device& device : devices)
        names << device.name;
    return names;
}

QStringList NetworkServiceCut::liveFirst(const QStringList& names) const
{
    // Both lists keep the incoming order: for a, b, c with an address on b alone the result is b,
    // a, c. A lookup that fails counts as no address, so it changes the order but never drops a
    // device.
    QStringList live, others;
    for (const QString& name : names) {
        const ToolResult address = m_runner.run(m_nmcli,
            {QStringLiteral("-g"), QStringLiteral("IP4.ADDRESS"), QStringLiteral("device"), QStringLiteral("show"),
                name});
        (address.succeeded() && !address.output.trimmed().isEmpty() ? live : others) << name;
    }
    return live + others;
}

std::optional<OfflineError> NetworkServiceCut::apply()
{
    // Listing again during a cut would find the devices already disconnected and overwrite the
    // record without their names.
    if (isApplied())
        return std::nullopt;
    const Listing listing = devices();
    if (listing.failure)
        return listing.failure;
    // Switching off the others would leave these connected and call it offline.
    if (!listing.outOfReach.isEmpty())
        return OfflineError::nmcli(
            QStringLiteral("NetworkManager does not control %1").arg(listing.outOfReach.join(QStringLiteral(", "))));
    // The addresses must be looked up before anything is disconnected, as they are gone
    // afterwards. The record keeps this order, and remove() follows it. With nothing connected an
    // empty record is written, and the cut still counts as applied.
    const QStringList names = liveFirst(enabledServices(listing.devices));
    if (auto failure = OfflineState::makeDirectory(m_stateDirectory))
        return failure;
    if (auto failure
        = OfflineState::writeFile(m_stateDirectory, QString::fromLatin1(recordName), names.join(u'\n').toUtf8()))
        return failure;
    for (const QString& name : names) {
        const ToolResult switched
            = m_runner.run(m_nmcli, {QStringLiteral("device"), QStringLiteral("disconnect"), name});
        // The record stays in place here, so a later remove() can bring back the devices already
        // switched off.
        if (switched.failure)
            return switched.failure;
        if (switched.status != 0) {
            // This walks the whole record, including devices not yet reached, to undo a partial
            // cut. If some device fails to come back its name stays on record, and isApplied()
            // remains true.
            remove();
            return OfflineError::nmcli(
                QStringLiteral("could not switch off %1: %2").arg(name, switched.output.trimmed()));
        }
    }
    return std::nullopt;
}

std::optional<OfflineError> NetworkServiceCut::remove()
{
    if (!isApplied())
        return std::nullopt;
    const QString name = QString::fromLatin1(recordName);
    QStringList names;
    if (const auto record = OfflineState::readFile(m_stateDirectory, name)) {
        names = QString::fromUtf8(*record).split(u'\n', Qt::SkipEmptyParts);
    } else {
        const Listing listing = devices();
        // Without the record or the list there is no telling what to bring back; the record stays.
        if (listing.failure)
            return listing.failure;
        // Which devices were up is unknown here, so all switchable ones are connected, including
        // those that were off before the cut.
        names = allServices(listing.devices);
    }

    // One failure does not stop the others. With eth0 and wlan0 recorded and only wlan0 failing,
    // the record shrinks to wlan0 and the returned error names it.
    QStringList failed;
    for (const QString& device : names) {
        // The names come from a file and become command arguments, so they are checked again. A
        // skipped name does not count as failed and therefore does not keep the record alive.
        if (!isValidDeviceName(device)) {
            qCWarning(logOfflineHelper, "ignoring a recorded device with an unexpected name");
            continue;
        }
        if (!switchOn(device))
            failed << device;
    }
    if (failed.isEmpty()) {
        // Deleting the record is what ends the cut for isApplied().
        OfflineState::removeFile(m_stateDirectory, name);
        return std::nullopt;
    }
    // Only what is still off stays on record, so the next remove() tries exactly those again. When the
    // record cannot be narrowed the old one stays: connecting a device twice does no harm.
    OfflineState::writeFile(m_stateDirectory, name, failed.join(u'\n').toUtf8());
    return OfflineError::nmcli(QStringLiteral("could not switch back on: ") + failed.join(QStringLiteral(", ")));
}

bool NetworkServiceCut::switchOn(const QString& device) const
{
    const ToolResult switched = m_runner.run(m_nmcli, {QStringLiteral("device"), QStringLiteral("connect"), device});
    // A device that is gone (unplugged since the cut) cannot be brought back, nor is it cut.
    return switched.succeeded() || (!switched.failure && switched.status == nmcliNotFound);
}

QString NetworkServiceCut::describe() const
{
    // The report only asks nmcli for information: one device listing, then one address lookup for
    // each connected device. It neither writes the record nor switches anything.
    const Listing listing = devices();
    if (listing.failure)
        return QStringLiteral("Could not list the network services: ") + listing.failure->localizedDescription();
    const QStringList enabled = enabledServices(listing.devices);
    QStringList lines{QStringLiteral("Network services on this computer:")};
    for (const Device& device : listing.devices)
        lines << QStringLiteral("  %1 %2").arg(
            enabled.contains(device.name) ? QStringLiteral("on ") : QStringLiteral("off"), device.name);
    for (const QString& name : listing.outOfReach)
        lines << QStringLiteral("  not NetworkManager's %1").arg(name);
    lines << QString();
    // apply() refuses in this case, so there is no switch-off list or restore order to show.
    if (!listing.outOfReach.isEmpty()) {
        lines << QStringLiteral("Going offline would leave this to the packet filter: NetworkManager does not "
                                "control ")
                + listing.outOfReach.join(QStringLiteral(", "));
        return lines.join(u'\n');
    }
    lines << QStringLiteral("Going offline would switch off: ")
            + (enabled.isEmpty() ? QStringLiteral("(nothing — already offline)") : enabled.join(QStringLiteral(", ")));
    lines << QStringLiteral("Restore order (live first): ") + liveFirst(enabled).join(QStringLiteral(", "));
    return lines.join(u'\n');
}

} // namespace bw
