#pragma once

#include "document/files/BundleAssets.h"
#include "document/markdown/MarkdownDocument.h"
#include "platform/ContentType.h"
#include "platform/FileWrapper.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace bw {

// The file document behind a window: the parsed text, the bundle members kept from reading, the
// name of the bundle's text member and the media and thumbnail waiting for the next save.
struct MarkdownFile {
    struct ReadConfiguration {
        FileWrapper file;
        ContentType contentType;
    };
    struct WriteConfiguration {
        ContentType contentType;
        std::optional<FileWrapper> existingFile;
    };

    MarkdownDocument document;
    FileWrapper::Members bundleContents;
    QString textFileName = QStringLiteral("text.markdown");
    // The file began with a byte-order mark: saving writes it back before the text.
    bool byteOrderMark = false;
    std::shared_ptr<BundleAssets> assets = std::make_shared<BundleAssets>();

    // The text the next new screenplay starts with, and whether the next new document is one.
    static QString newScreenplayText;
    static bool nextIsScreenplay;

    static QList<ContentType> readableContentTypes();
    static QList<ContentType> writableContentTypes();

    explicit MarkdownFile(MarkdownDocument document);
    // Reads a file or TextBundle; throws FileError (fileReadCorruptFile) on unreadable content.
    explicit MarkdownFile(const ReadConfiguration& configuration);

    // What to store for a save as the given type.
    FileWrapper fileWrapper(const WriteConfiguration& configuration) const;

    // The document controller's side: read the item at a path, and save over a path atomically.
    // A bundle already standing there is the existing file whose members are kept, unless it is
    // to be replaced whole. Members whose originals can no longer be read are left out and their
    // paths in the bundle returned; the text is always written.
    enum class Existing { keepMembers, replaceWhole };
    static MarkdownFile read(const QString& path);
    static MarkdownFile read(const QString& path, const ContentType& contentType);
    QStringList save(const QString& path, const ContentType& contentType, Existing existing = Existing::keepMembers,
        FileWrapper::Access access = FileWrapper::Access::asUmaskAllows) const;

    // Takes the members of the bundle as it now stands (after a save), besides the text member.
    void keepMembersOf(const FileWrapper& folder);

    // The type a path is read as when none is given.
    static ContentType contentTypeForPath(const QString& path);

private:
    static bool isTextBundle(const ContentType& type);
    void readBundle(const FileWrapper& folder);
    void readPlainFile(const FileWrapper& file, const ContentType& type);
};

} // namespace bw
