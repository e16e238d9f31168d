#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace bw {

// The media an exported document links to, gathered during one export and written into an
// "assets" folder beside it. A document that gained no asset is written where the writer chose;
// one with assets goes into a new folder named after it ("Notes (HTML)/Notes.html" beside
// "Notes (HTML)/assets"), so that its relative links hold. Create, add, then save once, all on one
// thread.
class ExportAssets final {
public:
    explicit ExportAssets(const QString& destination);

    // A folder beside the destination that does not exist yet: "Notes (HTML)", then "Notes (HTML) 2", …
    static QString folder(const QString& destination);
    // Makes the first free folder for the destination, moving on to the next number when one
    // appears meanwhile; throws FileError.
    static QString createFolder(const QString& destination);

    // The relative link "assets/<name>" for the bytes, under the preferred name or a numbered one.
    QString add(const QByteArray& data, const QString& preferred);
    // The link for a file, copied once however often it is linked. Nothing for anything but a
    // regular file (a symbolic link to one is fine): the caller keeps its plain tag.
    std::optional<QString> add(const QString& file);

    // Writes the document and its assets. Throws FileError; after a failure nothing of this
    // export is left on disk.
    void save(const QByteArray& data, const QString& destination);

    // Where the document and its "assets" folder go; final once save() has made it.
    const QString& exportFolder() const { return m_folder; }

private:
    struct Pending {
        QString name;
        // A file to copy or the bytes to write.
        std::variant<QString, QByteArray> source;
    };

    QString place(const QString& wanted);
    void write();

    QString m_folder;
    std::vector<Pending> m_pending;
    // Lower-cased: names are unique regardless of case.
    QSet<QString> m_taken;
    // By lower-cased wanted name, the number its next copy tries first: every one before is taken.
    QHash<QString, int> m_nextNumber;
    // By the source file's clean absolute path.
    QHash<QString, QString> m_named;
};

} // namespace bw
