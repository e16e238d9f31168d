#include "MarkdownFile.h"

#include "document/files/MarkdownFileType.h"
#include "document/files/TextBundleWriter.h"
#include "platform/FileError.h"
#include "text/AttributedText.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace bw {

QString MarkdownFile::newScreenplayText;
bool MarkdownFile::nextIsScreenplay = false;

namespace {

const QString kInfo = QStringLiteral("info.json");
const QString kAssets = QStringLiteral("assets");
const QString kQuickLook = QStringLiteral("QuickLook");
// Members up to this size are read when the bundle opens, so that a save needs no original.
constexpr qint64 kSmallMember = 1 << 20;

[[noreturn]] void corrupt(const QString& why)
{
    throw FileError(FileError::Code::fileReadCorruptFile, why);
}

// The UTF-8 byte-order mark, which some editors write before the text.
constexpr QByteArrayView byteOrderMarkBytes("\xEF\xBB\xBF");

struct DecodedText {
    QString text;
    bool byteOrderMark = false;
};

// Strict UTF-8: a document in another encoding is refused rather than opened garbled. A leading
// byte-order mark is no part of the text (a phrase typed at its start must not land before it)
// and is written back on saving.
DecodedText decodeText(const FileWrapper& file)
{
    QByteArray bytes;
    try {
        bytes = file.contents();
    } catch (const FileError& error) {
        throw FileError(FileError::Code::fileReadCorruptFile, error.message(), error.systemError(), error.item());
    }
    const bool byteOrderMark = QByteArrayView(bytes).startsWith(byteOrderMarkBytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(byteOrderMark ? byteOrderMarkBytes.size() : 0);
    // A second mark is text: kept as a character, it is written back as it was.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    // The text is typed into where it was decoded: room before and after it spares the first keys
    // a new allocation of the whole text, written afresh page by page.
    const qsizetype room = body.size() / AttributedText::typingRoomShare;
    QString text(room + decoder.requiredSpace(body.size()) + room, Qt::Uninitialized);
    const QChar* end = decoder.appendToBuffer(text.data() + room, body);
    if (decoder.hasError())
        corrupt(QStringLiteral("The document is not UTF-8 text"));
    text.truncate(end - text.constData());
    text.remove(0, room);
    return {std::move(text), byteOrderMark};
}

bool isTextMemberName(const QString& name)
{
    return name.toLower().startsWith(QLatin1String("text."));
}

} // namespace

QList<ContentType> MarkdownFile::readableContentTypes()
{
    return MarkdownFileType::readable();
}

QList<ContentType> MarkdownFile::writableContentTypes()
{
    return {MarkdownFileType::textBundle(), MarkdownFileType::writable(), MarkdownFileType::fountain()};
}

MarkdownFile::MarkdownFile(MarkdownDocument document)
    : document(std::move(document))
{
}

MarkdownFile::MarkdownFile(const ReadConfiguration& configuration)
    : document(QString(), false)
{
    if (configuration.file.isDirectory())
        readBundle(configuration.file);
    else
        readPlainFile(configuration.file, configuration.contentType);
}

void MarkdownFile::readBundle(const FileWrapper& folder)
{
    // Members come in name order, so the same bundle always opens the same text member.
    const auto& members = folder.members();
    const auto textMember = std::find_if(members.begin(), members.end(),
        [](const auto& member) { return member.second.isRegularFile() && isTextMemberName(member.first); });
    if (textMember == members.end())
        corrupt(QStringLiteral("The bundle holds no text"));

    DecodedText decoded = decodeText(textMember->second);
    document = MarkdownDocument(std::move(decoded.text), false);
    byteOrderMark = decoded.byteOrderMark;
    textFileName = textMember->first;
    keepMembersOf(folder);
}

void MarkdownFile::keepMembersOf(const FileWrapper& folder)
{
    // Assets stay where they are, reachable through the open folder however it is renamed.
    bundleContents.clear();
    for (const auto& [name, member] : folder.members()) {
        if (name == textFileName)
            continue;
        FileWrapper kept = member;
        if (name != kAssets)
            kept.keepInMemory(kSmallMember);
        bundleContents.emplace(name, std::move(kept));
    }
    if (const auto assetsMember = bundleContents.find(kAssets);
        assetsMember != bundleContents.end() && assetsMember->second.isDirectory()) {
        QStringList names;
        for (const auto& [name, member] : assetsMember->second.members())
            names << name;
        assets->noteExisting(names);
    }
}

void MarkdownFile::readPlainFile(const FileWrapper& file, const ContentType& type)
{
    const bool screenplay
        = type.conforms(MarkdownFileType::fountain()) || file.fileName().toLower().endsWith(QLatin1String(".fountain"));
    DecodedText decoded = decodeText(file);
    document = MarkdownDocument(std::move(decoded.text), screenplay);
    byteOrderMark = decoded.byteOrderMark;
}

bool MarkdownFile::isTextBundle(const ContentType& type)
{
    if (type.conforms(MarkdownFileType::textBundle()))
        return true;
    for (const QString& extension : type.extensions())
        if (extension.toLower() == QLatin1String("textbundle"))
            return true;
    return false;
}

FileWrapper MarkdownFile::fileWrapper(const WriteConfiguration& configuration) const
{
    QByteArray text = document.text().toUtf8();
    if (byteOrderMark)
        text.prepend(byteOrderMarkBytes);
    if (!isTextBundle(configuration.contentType))
        return FileWrapper::regularFile(text);

    const bool replacing = configuration.existingFile && configuration.existingFile->isDirectory();
    FileWrapper::Members members = replacing ? configuration.existingFile->members() : bundleContents;
    members.erase(textFileName);
    if (!members.count(kInfo))
        members.emplace(kInfo, FileWrapper::regularFile(TextBundleWriter::info()));
    members[textFileName] = FileWrapper::regularFile(text);

    if (const auto added = assets->added(); !added.empty()) {
        const auto current = members.find(kAssets);
        const bool kept = current != members.end() && current->second.isDirectory();
        FileWrapper::Members folder = kept ? current->second.members() : FileWrapper::Members();
        for (const auto& [name, bytes] : added)
            folder.emplace(name, FileWrapper::regularFile(bytes));
        members[kAssets]
            = kept ? current->second.withMembers(std::move(folder)) : FileWrapper::directory(std::move(folder));
    }

    if (const auto page = assets->page()) {
        const auto current = members.find(kQuickLook);
        const bool kept = current != members.end() && current->second.isDirectory();
        FileWrapper::Members folder = kept ? current->second.members() : FileWrapper::Members();
        std::erase_if(
            folder, [](const auto& member) { return member.first.toLower().startsWith(QLatin1String("thumbnail.")); });
        folder.emplace(QStringLiteral("Thumbnail.jpg"), FileWrapper::regularFile(*page));
        members[kQuickLook]
            = kept ? current->second.withMembers(std::move(folder)) : FileWrapper::directory(std::move(folder));
    }
    // A folder being saved over stays what it was read as, so that nothing of it that could not be
    // read goes unnoticed.
    return replacing ? configuration.existingFile->withMembers(std::move(members))
                     : FileWrapper::directory(std::move(members));
}

ContentType MarkdownFile::contentTypeForPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("textbundle"), Qt::CaseInsensitive) == 0)
        return MarkdownFileType::textBundle();
    return ContentType::forExtension(info.suffix(), ContentType::data).value_or(ContentType::plainText);
}

MarkdownFile MarkdownFile::read(const QString& path)
{
    return read(path, contentTypeForPath(path));
}

MarkdownFile MarkdownFile::read(const QString& path, const ContentType& contentType)
{
    return MarkdownFile(ReadConfiguration{FileWrapper::read(path), contentType});
}

QStringList MarkdownFile::save(
    const QString& path, const ContentType& contentType, Existing existingItem, FileWrapper::Access access) const
{
    std::optional<FileWrapper> existing;
    if (existingItem == Existing::keepMembers && QFileInfo(path).isDir())
        existing = FileWrapper::read(path);
    QStringList leftOut;
    fileWrapper(WriteConfiguration{contentType, existing}).readablePart(leftOut).write(path, access);
    return leftOut;
}

} // namespace bw
