#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class QFileInfo;

namespace bw {

// A file or folder tree to be read from or written to disk as a whole. Regular files read from
// disk keep only their place until their bytes are asked for, so a bundle with large media opens
// without loading them; a folder read from disk stays open, so that its members can still be read
// after another program renames or moves it. A symbolic link inside a folder stays a link: it is never followed, so a
// folder from anywhere cannot make a save copy or lose what the link points to. A FIFO, socket or
// device inside a folder is kept by name only and left out of a save, which names it. Members are
// kept in name order, which makes every walk over them stable.
class FileWrapper {
public:
    // A special member (a FIFO, a socket, a device) is never opened: reading one could block for
    // good or never end, and it holds no contents to save.
    enum class Kind { regularFile, directory, symbolicLink, special };
    // Who may read what write() creates: as the umask allows, or the writer alone (files 0600 from
    // their creation, folders 0700), which a replaced file's old mode does not widen.
    enum class Access { asUmaskAllows, ownerOnly };
    using Members = std::map<QString, FileWrapper>;

    FileWrapper();
    static FileWrapper regularFile(const QByteArray& contents);
    static FileWrapper directory(Members members = {});
    // This folder as read, holding the given members instead: what of it could not be listed still
    // stops a save over it.
    FileWrapper withMembers(Members members) const;

    // Reads the item at the path (folders recursively, file bytes lazily). The path itself may be a
    // link, which is followed; links among the members are read as links. Throws FileError.
    static FileWrapper read(const QString& path);

    Kind kind() const { return m_kind; }
    bool isRegularFile() const { return m_kind == Kind::regularFile; }
    bool isDirectory() const { return m_kind == Kind::directory; }
    bool isSymbolicLink() const { return m_kind == Kind::symbolicLink; }
    bool isSpecial() const { return m_kind == Kind::special; }

    // The name the item had on disk, empty for one made in memory.
    QString fileName() const { return m_fileName; }

    // The bytes of a regular file; reading a lazily loaded file can fail with FileError.
    QByteArray contents() const;
    // Reads now the lazily loaded files of at most the size, so that they no longer depend on the
    // original; a file that cannot be read stays as it is.
    void keepInMemory(qint64 largest);
    // The tree without the special members and the lazily loaded files whose originals are gone,
    // whose paths inside the tree are added to the list. Throws FileError when an original is
    // still there but may not be read, or a folder may not be listed or holds a name that is not
    // UTF-8: writing the tree over its folder would lose them.
    FileWrapper readablePart(QStringList& leftOut) const;
    const Members& members() const { return m_members; }
    // What a symbolic link holds, byte for byte as on disk.
    QByteArray linkDestination() const { return m_linkDestination; }

    // Writes the tree at the path so that a failure at any step leaves what stood there before:
    // a file through a temporary sibling and a rename, a folder built beside and swapped in. Every
    // file is written in full and synced before the swap, and the containing folder after it; a
    // failure before the swap throws FileError and leaves the old item in place. Files read from
    // the folder being replaced are carried over as hard links where the file system allows it,
    // since the old folder goes once the new one is in place. What replaces a file keeps its
    // owner (where the writer may give it), mode and extended attributes; what replaces a folder
    // keeps the modes of the folders and files it replaces. Neither applies to owner-only writes.
    void write(const QString& path, Access access = Access::asUmaskAllows) const;

    // A member name must be a plain name inside its folder.
    static bool isValidMemberName(const QString& name);

private:
    class SourceFolder;
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Identity&) const = default;
    };

    static FileWrapper readFolder(const QString& path, const std::shared_ptr<const SourceFolder>& source,
        const QString& relative);
    static FileWrapper readMember(
        const QFileInfo& entry, const std::shared_ptr<const SourceFolder>& source, const QString& relative);
    int openSource() const;
    void dropUnreadable(QStringList& leftOut, const QString& prefix);
    void writeInto(const QString& path, Access access, const std::optional<Identity>& replaced) const;
    void writeFolderAtomically(const QString& path, Access access) const;
    void writeItemAtomically(const QString& path, Access access) const;
    void carryModes(const QString& from, const QString& to) const;
    void copyContentsTo(const QString& path, Access access, const std::optional<Identity>& replaced) const;

    Kind m_kind = Kind::regularFile;
    QString m_fileName;
    std::shared_ptr<const QByteArray> m_contents;
    // Where a lazily loaded file is: a path inside its open source folder, or a path of its own.
    std::shared_ptr<const SourceFolder> m_sourceFolder;
    QString m_sourcePath;
    QByteArray m_linkDestination;
    Members m_members;
    // A folder read from disk whose members could not be listed.
    bool m_unlisted = false;
    // An entry of a folder read from disk that Qt's listing left out, its name not being UTF-8;
    // empty when there is none. Shown as near as the name can be.
    QString m_unnamed;
};

} // namespace bw
