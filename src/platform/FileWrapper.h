#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

namespace bw {

// A file or folder tree to be read from or written to disk as a whole. Regular files read from
// disk keep only their path until their bytes are asked for, so a bundle with large media opens
// without loading them. Members are kept in name order, which makes every walk over them stable.
class FileWrapper {
public:
    enum class Kind { regularFile, directory };
    using Members = std::map<QString, FileWrapper>;

    FileWrapper();
    static FileWrapper regularFile(const QByteArray& contents);
    static FileWrapper directory(Members members = {});

    // Reads the item at the path (folders recursively, file bytes lazily). Throws FileError.
    static FileWrapper read(const QString& path);

    Kind kind() const { return m_kind; }
    bool isRegularFile() const { return m_kind == Kind::regularFile; }
    bool isDirectory() const { return m_kind == Kind::directory; }

    // The name the item had on disk, empty for one made in memory.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }

    // The bytes of a regular file; reading a lazily loaded file can fail with FileError.
    QByteArray contents() const;
    const Members& members() const { return m_members; }

    // Writes the tree at the path so that a failure at any step leaves what stood there before:
    // a file through a temporary sibling and a rename, a folder built beside and swapped in.
    // Throws FileError.
    void write(const QString& path) const;

    // A member name must be a plain name inside its folder.
    static bool isValidMemberName(const QString& name);

private:
    void writeInto(const QString& path) const;
    static void writeFileAtomically(const QString& requestedPath, const FileWrapper& file);
    void copyContentsTo(const QString& path) const;

    Kind m_kind = Kind::regularFile;
    QString m_fileName;
    std::shared_ptr<const QByteArray> m_contents;
    QString m_sourcePath;
    Members m_members;
};

} // namespace bw
