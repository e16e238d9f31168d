#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThreadPool>
#include <QUrl>

#include <optional>

namespace bw {

// A process-wide cache of folder listings, so that completion can offer the documents beside the
// current one on every keystroke without listing the folder each time. A listing is kept with
// the folder's modification date; when the date changes the caller gets the remembered listing at
// once and the folder is listed again in the background for later calls.
//
// Called on the main thread; listings run one at a time on the index's own worker. The lock is
// held only while the table is read or written, never during file-system calls.
class FolderIndex final {
public:
    FolderIndex();
    ~FolderIndex();
    FolderIndex(const FolderIndex&) = delete;
    FolderIndex& operator=(const FolderIndex&) = delete;

    static FolderIndex& shared();

    // Lists the folder in the background and remembers the result; an empty URL does nothing.
    void refresh(const QUrl& folder);

    // Every entry of the folder not hidden, in the order the file system gives them; empty for an
    // empty URL or a folder that cannot be read.
    QList<QUrl> files(const QUrl& folder);

    // Blocks until every background listing asked for so far has been stored.
    void waitForRefreshes();

private:
    struct Listing {
        std::optional<QDateTime> modified;
        QList<QUrl> files;
    };

    static QList<QUrl> list(const QUrl& folder);
    static std::optional<QDateTime> modificationDate(const QUrl& folder);
    void store(const QUrl& folder, Listing listing);

    QMutex m_lock;
    QHash<QUrl, Listing> m_listings;
    // Last, so that it is destroyed first: its pending listings still reach the table.
    QThreadPool m_queue;
};

} // namespace bw
