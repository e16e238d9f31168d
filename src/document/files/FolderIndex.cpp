/*
 * Keeps one remembered listing per folder and answers from it without waiting, except on the first
 * call for a folder, which lists it on the caller's thread. Later calls compare the folder's
 * modification date with the remembered one and, on a difference, queue a refresh while still
 * returning the old entries. The caller and the worker meet only in the table, under the lock.
 */
#include "document/files/FolderIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace bw {

FolderIndex::FolderIndex()
{
    m_queue.setObjectName(QStringLiteral("FolderIndex"));
    m_queue.setMaxThreadCount(1);
    m_queue.setThreadPriority(QThread::LowPriority);
}

FolderIndex::~FolderIndex()
{
    // Queued tasks capture this, so they must finish before the members go.
    m_queue.waitForDone();
}

FolderIndex& FolderIndex::shared()
{
    static FolderIndex index;
    return index;
}

void FolderIndex::refresh(const QUrl& folder)
{
    if (folder.isEmpty())
        return;
    m_queue.start([this, folder] {
        Listing listing;
        listing.files = list(folder);
        listing.modified = modificationDate(folder);
        store(folder, std::move(listing));
    });
}

QList<QUrl> FolderIndex::files(const QUrl& folder)
{
    if (folder.isEmpty())
        return {};
    // Taken before the listing below: if the folder changes in between, the older date is stored
    // and the next call sees a mismatch and refreshes.
    const std::optional<QDateTime> current = modificationDate(folder);
    std::optional<Listing> remembered;
    {
        const QMutexLocker locker(&m_lock);
        const auto found = m_listings.constFind(folder);
        if (found != m_listings.cend())
            remembered = *found;
    }
    if (!remembered) {
        QList<QUrl> entries = list(folder);
        store(folder, {current, entries});
        return entries;
    }
    // A folder that has vanished gives no date, which differs from a remembered one and so also
    // causes a refresh.
    if (remembered->modified != current)
        refresh(folder);
    return remembered->files;
}

void FolderIndex::waitForRefreshes()
{
    m_queue.waitForDone();
}

QList<QUrl> FolderIndex::list(const QUrl& folder)
{
    const QDir dir(folder.toLocalFile());
    QList<QUrl> entries;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    entries.reserve(names.size());
    for (const QString& name : names)
        entries.append(QUrl::fromLocalFile(dir.filePath(name)));
    return entries;
}

std::optional<QDateTime> FolderIndex::modificationDate(const QUrl& folder)
{
    const QFileInfo info(folder.toLocalFile());
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    return modified.isValid() ? std::optional(modified) : std::nullopt;
}

void FolderIndex::store(const QUrl& folder, Listing listing)
{
    const QMutexLocker locker(&m_lock);
    m_listings.insert(folder, std::move(listing));
}

} // namespace bw
