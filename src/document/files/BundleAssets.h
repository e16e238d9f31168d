#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

namespace bw {

// What a TextBundle save must add besides the text: media inserted or pasted since the document
// was opened, the asset names already in use, and the first page's thumbnail. One instance is
// shared by the document, its window and its editor; the file document may use it off the GUI
// thread, so every field is read and written under the lock.
class BundleAssets {
public:
    // Stores the media under a free name "<base>.<ext>" (then "<base>-2.<ext>", …), shortened
    // to fit, and returns the link path "assets/<name>".
    QString add(const QByteArray& data, const QString& base, const QString& ext);
    // Marks names found in the bundle's assets folder as taken.
    void noteExisting(const QStringList& names);

    std::map<QString, QByteArray> added() const;
    std::optional<QByteArray> page() const;
    void setPage(std::optional<QByteArray> page);

    // "<stem><suffix>.<ext>" within the 255 bytes a file name may take: the stem is shortened,
    // and the extension only when it alone would leave no room. A name that could not be written
    // would make every later save of the bundle fail.
    static QString fittedName(const QString& stem, const QString& suffix, const QString& ext);
    // A string usable as the base of a file name.
    static QString fileBase(const QString& text);
    // The snippet with line feeds around it so that, put in place of the range, it stands as a
    // paragraph of its own.
    static QString ownLine(const QString& snippet, const QString& text, qsizetype location, qsizetype length);

private:
    mutable QMutex m_lock;
    std::map<QString, QByteArray> m_added;
    QSet<QString> m_taken;
    std::optional<QByteArray> m_page;
};

} // namespace bw
