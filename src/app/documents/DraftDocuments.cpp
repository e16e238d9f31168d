#include "app/documents/DraftDocuments.h"

#include "app/documents/AppDocument.h"
#include "app/documents/SaveTypes.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

namespace bw::DraftDocuments {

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
    const QString name = QStringLiteral("Untitled ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return SaveTypes::withExtension(QDir(folder).filePath(name), type);
}

QStringList draftPaths(const QString& folder)
{
    QStringList paths;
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

} // namespace bw::DraftDocuments
