#include "export/ExportFiles.h"

#include "export/ExportAssets.h"
#include "export/ExportWriting.h"
#include "export/ZipArchive.h"
#include "platform/UndecodableNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

namespace bw {

namespace {

enum class EntryKind { folder, file, other };

EntryKind entryKind(const QString& path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return EntryKind::other;
    return S_ISDIR(status.st_mode) ? EntryKind::folder : S_ISREG(status.st_mode) ? EntryKind::file : EntryKind::other;
}

QStringList listing(const QString& folder)
{
    // System takes in FIFOs, devices, sockets and dangling links, so that they are reported.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool isEmptyFolder(const QString& folder)
{
    return listing(folder).isEmpty() && UndecodableNames::in(folder).isEmpty();
}

QString assetsOf(const QString& bundle)
{
    return QDir(bundle).filePath(QStringLiteral("assets"));
}

bool hasAssets(const QString& bundle)
{
    const QString assets = assetsOf(bundle);
    return entryKind(assets) == EntryKind::folder && !isEmptyFolder(assets);
}

// What to do with each carried entry, by its path inside "assets" and on disk; false when it
// could not be carried (a folder's contents are then left alone).
struct AssetVisitor {
    std::function<bool(const QString& relative)> folder;
    std::function<bool(const QString& relative, const QString& path)> file;
};

// Visits the folders and regular files below the folder, depth first in name order, without
// following any symbolic link; everything else and whatever the visitor refuses is collected,
// names that are not UTF-8 among them: Qt can name no such file to copy or archive.
void visitAssets(const QString& folder, const QString& prefix, const AssetVisitor& visitor, QStringList& notCarried)
{
    for (const QString& name : UndecodableNames::in(folder))
        notCarried.append(prefix + name);
    for (const QString& name : listing(folder)) {
        const QString path = QDir(folder).filePath(name);
        const QString relative = prefix + name;
        switch (entryKind(path)) {
        case EntryKind::folder:
            if (visitor.folder(relative))
                visitAssets(path, relative + u'/', visitor, notCarried);
            else
                notCarried.append(relative);
            break;
        case EntryKind::file:
            if (!visitor.file(relative, path))
                notCarried.append(relative);
            break;
        case EntryKind::other:
            notCarried.append(relative);
            break;
        }
    }
}

bool makeFolderIfNeeded(const QString& path)
{
    return entryKind(path) == EntryKind::folder || QDir().mkdir(path);
}

ExportFiles::NotCopied copyAssets(const QString& from, const QString& to)
{
    if (entryKind(from) != EntryKind::folder || isEmptyFolder(from))
        return {};
    // A target that cannot be made fails every copy below, and each is reported.
    QDir().mkpath(to);
    ExportFiles::NotCopied notCopied;
    const AssetVisitor copier{
        [&](const QString& relative) { return makeFolderIfNeeded(QDir(to).filePath(relative)); },
        [&](const QString& relative, const QString& path) {
            const QString target = QDir(to).filePath(relative);
            if (ExportWriting::occupied(target)) {
                if (ExportWriting::sameContents(path, target))
                    return true;
                // Told apart from the failures: the writer's own file is kept on purpose.
                notCopied.clashes.append(relative);
                return true;
            }
            try {
                ExportWriting::copyNew(path, target, RegularFile::Links::refuse);
                return true;
            } catch (const FileError&) {
                return false;
            }
        },
    };
    visitAssets(from, {}, copier, notCopied.failed);
    return notCopied;
}

QStringList archiveAssets(ZipArchive& archive, const QString& from, const QString& prefix)
{
    QStringList notArchived;
    const AssetVisitor archiver{
        [&](const QString& relative) {
            if (!ZipArchive::isSafeName(relative))
                return false;
            archive.addFolder(prefix + relative);
            return true;
        },
        [&](const QString& relative, const QString& path) {
            // The archive reads the file only when it is written, where an unreadable one would
            // fail the whole export.
            QFile readable(path);
            if (!ZipArchive::isSafeName(relative) || !RegularFile::open(readable, RegularFile::Links::refuse))
                return false;
            archive.addFile(prefix + relative, path);
            return true;
        },
    };
    visitAssets(from, {}, archiver, notArchived);
    return notArchived;
}

} // namespace

ExportFiles::NotCopied ExportFiles::exportMarkdown(
    const QString& text, const std::optional<QString>& source, const QString& destination)
{
    if (!source || !hasAssets(*source))
        return writeMarkdown(text, std::nullopt, destination);
    const QString folder = ExportAssets::createFolder(destination);
    try {
        return writeMarkdown(text, source, QDir(folder).filePath(QFileInfo(destination).fileName()));
    } catch (...) {
        // The folder is new, so everything in it is this export's.
        QDir(folder).removeRecursively();
        throw;
    }
}

ExportFiles::NotCopied ExportFiles::writeMarkdown(const QString& text, const std::optional<QString>& source, const QString& file)
{
    ExportWriting::writeAtomically(file, text.toUtf8());
    if (!source)
        return {};
    return copyAssets(assetsOf(*source), QFileInfo(file).dir().filePath(QStringLiteral("assets")));
}

QStringList ExportFiles::writeZip(
    const QString& text, const std::optional<QString>& source, const QString& named, const QString& destination)
{
    const QString name = archiveName(named);
    ZipArchive archive(destination);
    archive.addFolder(name);
    archive.addBytes(name + u'/' + name + QStringLiteral(".md"), text.toUtf8());
    QStringList notArchived;
    if (source && hasAssets(*source)) {
        const QString assets = name + QStringLiteral("/assets");
        archive.addFolder(assets);
        notArchived = archiveAssets(archive, assetsOf(*source), assets + u'/');
    }
    archive.commit();
    return notArchived;
}

QString ExportFiles::archiveName(const QString& named)
{
    QString name = named;
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'-';
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("Untitled");
    return name;
}

} // namespace bw
