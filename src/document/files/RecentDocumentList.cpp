/*
 * Keeps recent documents as an array of URL strings under one settings key. Nothing is cached:
 * each change reads the stored list, edits it and writes it back whole.
 */
#include "document/files/RecentDocumentList.h"

#include "platform/UserDefaults.h"

namespace bw {

namespace {
const QString key = QStringLiteral("recentDocumentURLs");
}

RecentDocumentList::RecentDocumentList(UserDefaults& defaults, qsizetype limit)
    : m_defaults(defaults)
    , m_limit(limit)
{
}

QList<QUrl> RecentDocumentList::urls() const
{
    QList<QUrl> result;
    for (const QVariant& value : m_defaults.arrayForKey(key).value_or(QVariantList())) {
        const QUrl url(value.toString());
        // Stored values that are not file URLs are dropped here, and so vanish from the settings
        // at the next store.
        if (url.isLocalFile())
            result.append(url);
    }
    return result;
}

void RecentDocumentList::noteNewRecentDocument(const QUrl& url)
{
    if (!url.isLocalFile())
        return;
    QList<QUrl> list = urls();
    // Removing before prepending keeps entries unique: noting B in A, B, C gives B, A, C.
    list.removeAll(url);
    list.prepend(url);
    store(list.mid(0, m_limit));
}

void RecentDocumentList::clear()
{
    m_defaults.removeObjectForKey(key);
}

void RecentDocumentList::store(const QList<QUrl>& urls)
{
    QVariantList values;
    for (const QUrl& url : urls)
        values.append(url.toString(QUrl::FullyEncoded));
    m_defaults.setArray(values, key);
}

} // namespace bw
