/*
 * Collects the files that an exported document links to and writes them beside it. The add
 * overloads reserve a name, queue the bytes or the path, and return a relative link; nothing
 * reaches the disk until write or save runs. The document's text holds those links, so it has to
 * be complete before it goes to save, which chooses between a lone file and a folder holding the
 * document and its assets. Names in m_taken stay reserved, while m_pending is emptied once
 * written.
 */
#include "export/ExportAssets.h"

#include "export/ExportWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace bw {

namespace {

// A folder that appears between looking and making is skipped this many times before giving up.
constexpr int folderAttempts = 100;

QString label(const QString& extension)
{
    const QString lower = extension.toLower();
    if (lower == u"html" || lower == u"htm")
        return QStringLiteral("HTML");
    if (lower == u"docx")
        return QStringLiteral("Word");
    if (lower == u"md" || lower == u"markdown")
        return QStringLiteral("Markdown");
    // Other extensions are shown in capitals, so "epub" gives "EPUB"; no extension gives an empty
    // label, and folder then leaves out the brackets.
    return extension.toUpper();
}

struct NameParts {
    QString stem;
    // Without the dot; empty for none.
    QString extension;
};

NameParts split(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {name, {}};
    return {name.left(dot), name.mid(dot + 1)};
}

// A wanted name that is no plain file name would reach outside the assets folder or not be
// written at all.
QString plainName(const QString& wanted)
{
    if (!wanted.isEmpty() && wanted != u"." && wanted != u".." && !wanted.contains(u'/') && !wanted.contains(QChar()))
        return wanted;
    // Just the extension of the last path part is kept: "../x/pic.png" becomes "asset.png", and a
    // name without a usable extension becomes "asset".
    const QString extension = split(wanted.mid(wanted.lastIndexOf(u'/') + 1)).extension;
    const bool usable = !extension.isEmpty() && !extension.contains(QChar());
    return usable ? QStringLiteral("asset.") + extension : QStringLiteral("asset");
}

QString link(const QString& name)
{
    // The name is percent-encoded as UTF-8, but "&" is left as it is: "a b&c.png" gives
    // "assets/a%20b&c.png". A caller that puts the link into an attribute still has to escape it.
    return QStringLiteral("assets/") + QString::fromUtf8(QUrl::toPercentEncoding(name, "!$&'()*+,:;=@"));
}

bool isRegularFile(const QString& path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a regular file is accepted, which matches the
    // follow mode used when write copies it.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

ExportAssets::ExportAssets(const QString& destination)
    : m_folder(folder(destination))
{
}

QString ExportAssets::folder(const QString& destination)
{
    const QFileInfo info(destination);
    const QString kind = label(info.suffix());
    const QString name = kind.isEmpty() ? info.completeBaseName() : info.completeBaseName() + QStringLiteral(" (") + kind + u')';
    const QDir parent = info.dir();
    QString candidate = parent.filePath(name);
    // For "Report.html" the candidates are "Report (HTML)", "Report (HTML) 2", "Report (HTML) 3"
    // and so on, until one is unoccupied.
    for (int number = 2; ExportWriting::occupied(candidate); ++number)
        candidate = parent.filePath(name + u' ' + QString::number(number));
    return candidate;
}

QString ExportAssets::createFolder(const QString& destination)
{
    for (int attempt = 0; attempt < folderAttempts; ++attempt) {
        const QString candidate = folder(destination);
        // mkdir fails if the name exists, so success means that this call made the folder. If
        // another process took the name first, the next round computes a new candidate; other
        // errors end the loop at once.
        if (::mkdir(QFile::encodeName(candidate).constData(), 0777) == 0)
            return candidate;
        if (errno != EEXIST)
            break;
    }
    throw ExportWriting::writeError(folder(destination), QString::fromLocal8Bit(std::strerror(errno)));
}

QString ExportAssets::place(const QString& wanted)
{
    // The assets folder is always new, so the names of this export are the only ones in it.
    const QString name = plainName(wanted);
    const NameParts parts = split(name);
    QString candidate = name;
    // A formula used a thousand times is a thousand files of one name.
    int& next = m_nextNumber[name.toLower()];
    // Names are compared in lower case, so that "Pic.png" and "pic.png" do not collide on a file
    // system that ignores case. Three requests for "pic.png" give "pic.png", "pic-2.png" and
    // "pic-3.png"; the stored number lets the third start at 3 instead of trying 2 again.
    for (int counter = std::max(next, 2); m_taken.contains(candidate.toLower()); ++counter) {
        candidate = parts.stem + u'-' + QString::number(counter);
        if (!parts.extension.isEmpty())
            candidate += u'.' + parts.extension;
        next = counter + 1;
    }
    m_taken.insert(candidate.toLower());
    return candidate;
}

// Equal bytes are not recognised: two calls with the same data make two files.
QString ExportAssets::add(const QByteArray& data, const QString& preferred)
{
    const QString name = place(preferred);
    m_pending.push_back({name, data});
    return link(name);
}

std::optional<QString> ExportAssets::add(const QString& file)
{
    // The cleaned absolute path is the key, so a file linked several times is queued once and
    // shares one link, even when the paths are spelled differently, as with "./a.png" and "a.png".
    const QString key = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    if (const auto known = m_named.constFind(key); known != m_named.constEnd())
        return link(*known);
    if (!isRegularFile(key))
        return std::nullopt;
    const QString name = place(QFileInfo(key).fileName());
    m_named.insert(key, name);
    // The path is queued, not the contents, so the file has to stay in place until write copies
    // it.
    m_pending.push_back({name, key});
    return link(name);
}

void ExportAssets::write()
{
    if (m_pending.empty())
        return;
    const QString assets = QDir(m_folder).filePath(QStringLiteral("assets"));
    ExportWriting::makeFolder(assets);
    for (const Pending& entry : m_pending) {
        const QString target = QDir(assets).filePath(entry.name);
        if (const auto* bytes = std::get_if<QByteArray>(&entry.source))
            ExportWriting::writeNew(target, *bytes);
        else
            ExportWriting::copyNew(std::get<QString>(entry.source), target, RegularFile::Links::follow);
    }
    m_pending.clear();
}

void ExportAssets::save(const QByteArray& data, const QString& destination)
{
    // Without reserved names the document stands alone at the destination. With them it goes
    // inside the new folder, next to "assets", because the links in it are relative.
    if (m_taken.isEmpty()) {
        ExportWriting::writeAtomically(destination, data);
        return;
    }
    // The folder chosen in the constructor may be occupied by now, so m_folder is replaced by the
    // one just made before write uses it.
    m_folder = createFolder(destination);
    try {
        write();
        ExportWriting::writeAtomically(QDir(m_folder).filePath(QFileInfo(destination).fileName()), data);
    } catch (...) {
        // The folder is new, so everything in it is this export's.
        QDir(m_folder).removeRecursively();
        throw;
    }
}

} // namespace bw
