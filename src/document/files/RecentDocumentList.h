#pragma once

#include <QList>
#include <QUrl>

namespace bw {

class UserDefaults;

// The recent-document list the application's document controller keeps, stored in the settings
// so that it outlives the process.
class RecentDocumentList {
public:
    static constexpr qsizetype defaultLimit = 10;

    explicit RecentDocumentList(UserDefaults& defaults, qsizetype limit = defaultLimit);

    // Most recent first.
    QList<QUrl> urls() const;
    // Puts the document first, once, dropping the oldest beyond the limit.
    void noteNewRecentDocument(const QUrl& url);
    void clear();

private:
    void store(const QList<QUrl>& urls);

    UserDefaults& m_defaults;
    qsizetype m_limit;
};

} // namespace bw
