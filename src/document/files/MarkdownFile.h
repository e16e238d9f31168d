#pragma once

#include "document/files/BundleAssets.h"
#include "document/markdown/MarkdownDocument.h"
#include "platform/ContentType.h"
#include "platform/FileWrapper.h"

#include <QList>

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

    // The document controller's side: read the item at a path, and save over a path atomically
    // (a bundle already standing there is the existing file whose members are kept).
    static MarkdownFile read(const QString& path);
    static MarkdownFile read(const QString& path, const ContentType& contentType);
    void save(const QString& path, const ContentType& contentType,
        FileWrapper::Access access = FileWrapper::Access::asUmaskAllows) const;

    // The type a path is read as when none is given.
    static ContentType contentTypeForPath(const QString& path);

private:
    static bool isTextBundle(const ContentType& type);
    void readBundle(const FileWrapper& folder);
    void readPlainFile(const FileWrapper& file, const ContentType& type);
};

} // namespace bw
