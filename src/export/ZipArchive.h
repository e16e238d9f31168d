#pragma once

#include <QByteArray>
#include <QString>

#include <list>

struct zip;
struct zip_source;

namespace bw {

// A ZIP archive written beside its destination and moved over it only once complete: a failed
// write leaves any earlier archive as it was and no temporary file. Entries are deflated and
// their names marked UTF-8; files are read from disk while the archive is written, never held
// in memory. Throws FileError.
class ZipArchive final {
public:
    explicit ZipArchive(const QString& destination);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Names are relative, with "/" between parts and no empty, "." or ".." part.
    static bool isSafeName(const QString& name);

    void addFolder(const QString& name);
    void addBytes(const QString& name, const QByteArray& bytes);
    // The regular file, read from its path when the archive is written.
    void addFile(const QString& name, const QString& path);
    void commit();

private:
    void add(const QString& name, zip_source* source);
    [[noreturn]] void fail(const QString& reason);

    QString m_destination;
    QString m_temporary;
    zip* m_archive = nullptr;
    // Buffers libzip reads at commit; a list keeps their addresses.
    std::list<QByteArray> m_buffers;
};

} // namespace bw
