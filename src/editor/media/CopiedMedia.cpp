#include "editor/media/CopiedMedia.h"

#include "document/files/BundleAssets.h"
#include "editor/media/BundleConversion.h"
#include "editor/media/MediaFiles.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaStore.h"
#include "text/Regex.h"

#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace bw::CopiedMedia {

namespace {

const QString assetsPrefix = QStringLiteral("assets/");
const QString mediaKey = QStringLiteral("media");
const QString sourceKey = QStringLiteral("source");
// Room for the keys and the source path around the media bytes of an encoded payload.
constexpr qint64 encodingRoom = 1024 * 1024;

const Regex& address()
{
    static const Regex pattern(QStringLiteral("\\]\\(\\s*<?([^)\\s>]+)"));
    return pattern;
}

// The file name a destination "assets/…" names, percent-decoded; empty when it does not decode
// or is not one plain file name with a plain extension.
QString assetName(const QString& destination)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(destination.mid(assetsPrefix.size()).toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString name = decoder(bytes);
    if (decoder.hasError() || !MediaFiles::isPlainName(name) || !MediaFiles::isPlainExtension(QFileInfo(name).suffix()))
        return {};
    return name;
}

// Counts what a payload holds against the limits.
class Budget {
public:
    explicit Budget(const MediaLimits& limits)
        : m_limits(limits)
    {
    }

    bool full() const { return m_entries >= m_limits.entries; }
    // The most one more item may hold.
    qint64 room() const { return std::min(m_limits.itemBytes, m_limits.payloadBytes - m_bytes); }
    bool take(qint64 size)
    {
        if (full() || size > room())
            return false;
        m_bytes += size;
        ++m_entries;
        return true;
    }

private:
    const MediaLimits& m_limits;
    qint64 m_bytes = 0;
    int m_entries = 0;
};

std::map<QString, QByteArray> usableMedia(const QVariantMap& media, const MediaLimits& limits)
{
    std::map<QString, QByteArray> usable;
    Budget budget(limits);
    for (auto entry = media.begin(); entry != media.end() && !budget.full(); ++entry) {
        if (entry.value().typeId() != QMetaType::QByteArray)
            continue;
        const QByteArray bytes = entry.value().toByteArray();
        if (budget.take(bytes.size()))
            usable.emplace(entry.key(), bytes);
    }
    return usable;
}

// The source folder files may be looked up in: only an absolute path of a TextBundle folder.
std::optional<QString> sourceBundle(const std::optional<QString>& source)
{
    if (!source || !QDir::isAbsolutePath(*source) || !MediaFiles::isBundle(*source) || !QFileInfo(*source).isDir())
        return std::nullopt;
    return source;
}

QString rewritten(const QString& text, const std::map<QString, QString>& replacements)
{
    QString result = text;
    const auto found = destinations(text);
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (const auto replacement = replacements.find(it->second); replacement != replacements.end())
            result.replace(it->first.location, it->first.length, replacement->second);
    return result;
}

} // namespace

std::vector<std::pair<TextRange, QString>> destinations(const QString& text)
{
    std::vector<std::pair<TextRange, QString>> found;
    address().enumerateMatches(
        text, [&](const RegexMatch& match, bool&) { found.emplace_back(match.range(1), match.captured(text, 1)); });
    return found;
}

std::optional<QVariantMap> gather(const QString& text, const std::optional<QUrl>& document,
    const std::map<QString, QByteArray>& waiting, const MediaLimits& limits)
{
    const bool fromBundle = document && MediaFiles::isBundle(document->toLocalFile());
    QVariantMap media;
    Budget budget(limits);
    for (const auto& [range, destination] : destinations(text)) {
        if (budget.full())
            break;
        if (!destination.startsWith(assetsPrefix) || media.contains(destination))
            continue;
        const QString name = assetName(destination);
        if (name.isEmpty())
            continue;
        std::optional<QByteArray> bytes;
        if (const auto pending = waiting.find(name); pending != waiting.end())
            bytes = pending->second;
        else if (fromBundle)
            bytes = MediaFiles::readAsset(document->toLocalFile(), name, budget.room());
        if (bytes && budget.take(bytes->size()))
            media.insert(destination, *bytes);
    }
    if (media.isEmpty())
        return std::nullopt;
    QVariantMap payload{{mediaKey, media}};
    if (document)
        payload.insert(sourceKey, document->toLocalFile());
    return payload;
}

std::optional<QString> place(const QString& text, const QVariantMap& payload, const std::optional<QUrl>& target,
    const std::shared_ptr<BundleAssets>& assets, const Stores& stores, const MediaLimits& limits)
{
    const QVariant mediaValue = payload.value(mediaKey);
    if (mediaValue.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const std::map<QString, QByteArray> media = usableMedia(mediaValue.toMap(), limits);
    if (media.empty())
        return std::nullopt;
    std::optional<QString> source;
    if (payload.value(sourceKey).typeId() == QMetaType::QString)
        source = QDir::cleanPath(payload.value(sourceKey).toString());
    const std::optional<QString> targetPath
        = target ? std::optional(QDir::cleanPath(target->toLocalFile())) : std::nullopt;
    if (source && targetPath && *source == *targetPath)
        return std::nullopt;
    const std::optional<QString> lookIn = sourceBundle(source);
    const bool intoBundle = targetPath && MediaFiles::isBundle(*targetPath);

    std::map<QString, QString> replacements;
    for (const auto& [destination, bytes] : media) {
        if (!destination.startsWith(assetsPrefix))
            continue;
        const QString name = assetName(destination);
        if (name.isEmpty())
            continue;
        const QFileInfo nameInfo(name);
        const QString ext = nameInfo.suffix();
        const QString base = BundleAssets::fileBase(nameInfo.completeBaseName());
        const std::optional<QString> sourceFile = lookIn ? MediaFiles::assetFile(*lookIn, name) : std::nullopt;
        if (intoBundle && assets) {
            const auto pending = assets->added();
            if (const auto same = pending.find(name); same != pending.end() && same->second == bytes)
                continue;
            const QString added = assets->add(bytes, base, ext);
            const QUrl asset = QUrl::fromLocalFile(QDir(*targetPath).filePath(added));
            if (sourceFile && MediaStore::isLive(QUrl::fromLocalFile(*sourceFile)))
                stores.media.addPending(asset, QUrl::fromLocalFile(*sourceFile));
            else
                stores.pictures.registerPicture(bytes, asset);
            replacements.emplace(destination, added);
        } else if (!targetPath) {
            if (sourceFile)
                replacements.emplace(destination, BundleConversion::encodedPath(*sourceFile));
        } else {
            const QString folder = QFileInfo(*targetPath).absolutePath();
            const std::optional<QString> file
                = sourceFile ? sourceFile : MediaFiles::writeBeside(folder, base, ext, bytes);
            if (file)
                replacements.emplace(destination, BundleConversion::relativePath(*file, folder));
        }
    }
    if (replacements.empty())
        return std::nullopt;
    return rewritten(text, replacements);
}

QByteArray encode(const QVariantMap& payload)
{
    QCborMap media;
    const QVariantMap entries = payload.value(mediaKey).toMap();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        media.insert(entry.key(), QCborValue(entry.value().toByteArray()));
    QCborMap map{{mediaKey, media}};
    if (payload.contains(sourceKey))
        map.insert(sourceKey, payload.value(sourceKey).toString());
    return QCborValue(map).toCbor();
}

std::optional<QVariantMap> decode(const QByteArray& data, const MediaLimits& limits)
{
    if (data.size() > limits.payloadBytes + encodingRoom)
        return std::nullopt;
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(data, &error);
    if (error.error != QCborError::NoError || !value.isMap() || !value.toMap().value(mediaKey).isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    QVariantMap media;
    const QCborMap entries = map.value(mediaKey).toMap();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        if (entry.key().isString() && entry.value().isByteArray())
            media.insert(entry.key().toString(), entry.value().toByteArray());
    const std::map<QString, QByteArray> usable = usableMedia(media, limits);
    QVariantMap kept;
    for (const auto& [destination, bytes] : usable)
        kept.insert(destination, bytes);
    QVariantMap payload{{mediaKey, kept}};
    if (map.value(sourceKey).isString())
        payload.insert(sourceKey, map.value(sourceKey).toString());
    return payload;
}

} // namespace bw::CopiedMedia
