/*
 * Turns a launch into one line of JSON and back. The sending side builds the value with
 * fromLaunch() and writes it with toLine(); parse() yields either a complete HandOver or the
 * reason for refusing the line, and absoluteFiles() then resolves the names. Writer and reader
 * share the key constants, and parse() refuses keys it does not know, so a new member has to be
 * added to toLine(), the known keys and the type checks together.
 */
#include "app/startup/HandOver.h"

#include "app/startup/LaunchArguments.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace bw {

namespace {

const QString workingDirectoryKey = QStringLiteral("workingDirectory");
const QString filesKey = QStringLiteral("files");
const QString newDocumentKey = QStringLiteral("newDocument");
const QString startupIdKey = QStringLiteral("startupId");
const QString activationTokenKey = QStringLiteral("activationToken");

HandOver::Parsed refused(const QString& why)
{
    return {std::nullopt, why};
}

} // namespace

HandOver HandOver::fromLaunch(
    const LaunchArguments& arguments, const QString& workingDirectory, const QProcessEnvironment& environment)
{
    HandOver handOver;
    handOver.workingDirectory = workingDirectory;
    const QDir base(workingDirectory);
    // An absolute name keeps its own root. From the folder /srv/docs, "../b/x.md" becomes
    // /srv/b/x.md.
    for (const QString& file : arguments.files)
        handOver.files.append(QDir::cleanPath(base.absoluteFilePath(file)));
    handOver.newDocument = arguments.newDocument;
    handOver.startupId = environment.value(QStringLiteral("DESKTOP_STARTUP_ID"));
    handOver.activationToken = environment.value(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    return handOver;
}

QByteArray HandOver::toLine() const
{
    QJsonObject object;
    object.insert(workingDirectoryKey, workingDirectory);
    object.insert(filesKey, QJsonArray::fromStringList(files));
    object.insert(newDocumentKey, newDocument);
    object.insert(startupIdKey, startupId);
    object.insert(activationTokenKey, activationToken);
    // JSON escapes a line feed inside a string and the compact form adds none, so the one appended
    // here is the only one and marks the end of the message.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

HandOver::Parsed HandOver::parse(const QByteArray& line)
{
    if (line.size() > maximumLineBytes)
        return refused(QStringLiteral("line of %1 bytes is too long").arg(line.size()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(QStringLiteral("not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        return refused(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    const QStringList known{workingDirectoryKey, filesKey, newDocumentKey, startupIdKey, activationTokenKey};
    for (const QString& key : object.keys()) {
        if (!known.contains(key))
            return refused(QStringLiteral("unknown member \"%1\"").arg(key));
    }
    // A missing member reads as an undefined value, which is not a string, so this refuses absent
    // keys as well as wrong types. The checks for the Boolean and the array work the same way.
    for (const QString& key : {workingDirectoryKey, startupIdKey, activationTokenKey}) {
        if (!object.value(key).isString())
            return refused(QStringLiteral("\"%1\" is not a string").arg(key));
    }
    if (!object.value(newDocumentKey).isBool())
        return refused(QStringLiteral("\"newDocument\" is not a Boolean"));
    if (!object.value(filesKey).isArray())
        return refused(QStringLiteral("\"files\" is not an array"));

    HandOver handOver;
    handOver.workingDirectory = object.value(workingDirectoryKey).toString();
    handOver.newDocument = object.value(newDocumentKey).toBool();
    handOver.startupId = object.value(startupIdKey).toString();
    handOver.activationToken = object.value(activationTokenKey).toString();
    // Only '/' makes a path absolute here: QDir would also take a name starting with ':' for one of
    // Qt's resources.
    const bool hasBase = handOver.workingDirectory.startsWith(u'/');
    // An empty folder passes here; the loop below then insists that each file is absolute.
    if (!handOver.workingDirectory.isEmpty() && !hasBase)
        return refused(QStringLiteral("the working folder is not absolute"));
    for (const QJsonValue& value : object.value(filesKey).toArray()) {
        const QString file = value.toString();
        // toString() turns a value that is no string into an empty one, hence the test of the
        // type. A null character would cut the path short wherever it is read as a C string.
        if (!value.isString() || file.isEmpty() || file.contains(QChar::Null))
            return refused(QStringLiteral("a file is not a usable path"));
        if (!hasBase && !file.startsWith(u'/'))
            return refused(QStringLiteral("relative file \"%1\" without a working folder").arg(file));
        handOver.files.append(file);
    }
    return {handOver, {}};
}

QStringList HandOver::absoluteFiles() const
{
    // Joined by hand: QDir takes a name that starts with ':' for one of Qt's resources, while here
    // it is a file in the working folder.
    QStringList absolute;
    // With the folder /srv/docs, "notes/../a.md" becomes /srv/docs/a.md, while "/tmp/b.md" keeps
    // its root. A relative file needs an absolute workingDirectory, which parse() has made sure of
    // for a received line.
    for (const QString& file : files)
        absolute.append(QDir::cleanPath(file.startsWith(u'/') ? file : workingDirectory + u'/' + file));
    return absolute;
}

} // namespace bw
