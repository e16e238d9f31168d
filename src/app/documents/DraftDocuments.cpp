/*
 * Names, lists and removes drafts and the small JSON records kept beside them. An ".original"
 * record ties a draft to a titled document, and a ".replacement" record names the draft that takes
 * its place. All of this state is on disk, so it outlives the process. A missing or unreadable
 * record reads as an empty object, and the lookups then answer as if nothing had been remembered.
 */
#include "app/documents/DraftDocuments.h"

#include "app/documents/AppDocument.h"
#include "app/documents/SaveTypes.h"
#include "platform/PrivateFolder.h"
#include "platform/SaveFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace bw::DraftDocuments {

namespace {

// Its extension is no document type's, so the record is never taken for a draft itself.
QString originalRecordPath(const QString& draftPath)
{
    return draftPath + QStringLiteral(".original");
}

QString replacementRecordPath(const QString& draftPath)
{
    return draftPath + QStringLiteral(".replacement");
}

// The file name the draft's replacement record holds; a name alone, so that no record reaches
// out of the drafts folder.
QString replacementName(const QString& draftPath)
{
    QFile file(replacementRecordPath(draftPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or broken entry gives an empty name. For a record holding "../../notes.md" the
    // result is "notes.md".
    const QString name = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("draft")).toString();
    return QFileInfo(name).fileName();
}

QString digestOf(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QJsonObject originalRecord(const QString& draftPath)
{
    QFile file(originalRecordPath(draftPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

QString defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("brellonwick/Drafts"));
}

void markIfBrandNew(AppDocument& document)
{
    if (!document.hasFile() && document.draftPath().isEmpty() && !document.isDraft())
        document.setDraft(true);
}

bool makeFolder(const QString& folder)
{
    return PrivateFolder::make(folder);
}

QString newDraftPath(const QString& folder, const ContentType& type)
{
    // draftPaths() recognises drafts by this prefix, so the two must change together. The random
    // UUID keeps the name unique without a look into the folder.
    const QString name = QStringLiteral("Untitled ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return SaveTypes::withExtension(QDir(folder).filePath(name), type);
}

QStringList draftPaths(const QString& folder)
{
    QStringList paths;
    // Time sorts the newest first and Reversed turns that round. Folders are listed too, because a
    // TextBundle draft is one.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : entries) {
        // A write that never finished leaves its staging sibling, which is no draft.
        if (entry.fileName().startsWith(QLatin1String("Untitled ")) && !entry.suffix().isEmpty()
            && ContentType::forExtension(entry.suffix(), ContentType::data))
            paths.append(entry.filePath());
    }
    return paths;
}

void rememberOriginal(
    const QString& draftPath, const QString& filePath, const ContentType& type, const QString& savedText)
{
    // The record appears under its name only at the commit; when the file cannot be opened, an
    // earlier record stays as it was.
    QSaveFile file(originalRecordPath(draftPath));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QJsonObject record{{QStringLiteral("path"), filePath}, {QStringLiteral("type"), type.identifier()},
        {QStringLiteral("savedText"), digestOf(savedText)}};
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    SaveFile::commit(file);
}

QString originalPath(const QString& draftPath)
{
    return originalRecord(draftPath).value(QStringLiteral("path")).toString();
}

std::optional<ContentType> originalType(const QString& draftPath)
{
    return ContentType::withIdentifier(originalRecord(draftPath).value(QStringLiteral("type")).toString());
}

bool originalChangedSince(const QString& draftPath, const QString& textNow)
{
    const QString digest = originalRecord(draftPath).value(QStringLiteral("savedText")).toString();
    return !digest.isEmpty() && digest != digestOf(textNow);
}

void rememberReplacement(const QString& draftPath, const QString& replacementPath)
{
    QSaveFile file(replacementRecordPath(draftPath));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QJsonObject record{{QStringLiteral("draft"), QFileInfo(replacementPath).fileName()}};
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    SaveFile::commit(file);
}

QString replacementOf(const QString& draftPath, const QStringList& readableDrafts)
{
    // An empty name matches nothing, so a draft without a replacement record ends the chain, as
    // does a name that is not among the readable drafts.
    const auto readableNamed = [&readableDrafts](const QString& name) {
        const auto found = std::find_if(readableDrafts.begin(), readableDrafts.end(),
            [&name](const QString& path) { return !name.isEmpty() && QFileInfo(path).fileName() == name; });
        return found == readableDrafts.end() ? QString() : *found;
    };
    QStringList chain{draftPath};
    // With records from A to B and from B to C the chain is A, B, C and the answer is C; if C is
    // not readable, the chain stops at B.
    for (QString next = readableNamed(replacementName(draftPath)); !next.isEmpty();
         next = readableNamed(replacementName(next))) {
        // Without this, records from A to B and from B to A would be followed forever.
        if (chain.contains(next))
            return {};
        chain.append(next);
    }
    return chain.size() > 1 ? chain.last() : QString();
}

void remove(const QString& draftPath)
{
    // An empty path would aim the record removals below at ".original" and ".replacement" in the
    // current folder.
    if (draftPath.isEmpty())
        return;
    const QFileInfo info(draftPath);
    // isDir() follows links, so a link to a folder is ruled out here: the link goes, and the
    // folder it points to stays.
    if (info.isDir() && !info.isSymLink())
        QDir(draftPath).removeRecursively();
    else
        QFile::remove(draftPath);
    // The records go after the draft: in the other order, a kill in between could leave a titled
    // document's draft that reopens as an untitled one.
    QFile::remove(originalRecordPath(draftPath));
    QFile::remove(replacementRecordPath(draftPath));
}

} // namespace bw::DraftDocuments
