/*
 * Carries the media of copied Markdown from one document to another. gather collects the bytes
 * behind the "assets/" links into a payload, encode and decode turn it into CBOR and back, and
 * place stores the media for the target and swaps the link destinations. The payload is keyed by
 * each destination exactly as the text writes it, so the same pattern has to find the links on
 * both sides. Budget counts entries and bytes afresh in gathering, decoding and placing, so no
 * step relies on another having kept the limits.
 */
#include "editor/media/CopiedMedia.h"

#include "document/files/BundleAssets.h"
#include "editor/media/BundleConversion.h"
#include "editor/media/MediaFiles.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaStore.h"
#include "text/Regex.h"

#include <QCborMap>
#include <QCborStreamReader>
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
// A key or the source path: longer than any path or link, far shorter than media.
constexpr qint64 maximumTextBytes = 64 * 1024;

// Group 1 is the destination up to the next space, ")" or ">": in "![a](<assets/b.png>)" it is
// "assets/b.png". A raw space ends it, so a name with spaces is found whole only when
// percent-encoded.
const Regex& address()
{
    static const Regex pattern(QStringLiteral("\\]\\(\\s*<?([^)\\s>]+)"));
    return pattern;
}

// The file name a destination "assets/…" names, percent-decoded; empty when it does not decode
// or is not one plain file name with a plain extension.
QString assetName(const QString& destination)
{
    // The prefix is cut off by length alone, so callers check for it first. Decoding comes before
    // the name checks: "assets/..%2Fx.png" becomes "../x.png" and is turned down for its slash.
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
    // Counts an item only when it fits. A refused one leaves the totals alone, so a smaller one
    // may still follow: with 10 bytes left, 12 are refused and 8 are then taken.
    bool take(qint64 size)
    {
        if (full() || size > room())
            return false;
        m_bytes += size;
        ++m_entries;
        return true;
    }

private:
    // Held by reference, so the limits must outlive the budget.
    const MediaLimits& m_limits;
    qint64 m_bytes = 0;
    int m_entries = 0;
};

// place may be handed any map, so values that are not byte arrays are dropped here and the limits
// are counted again, in key order.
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
    // A relative path would be resolved against the program's working directory, which has nothing
    // to do with the copied document.
    if (!source || !QDir::isAbsolutePath(*source) || !MediaFiles::isBundle(*source) || !QFileInfo(*source).isDir())
        return std::nullopt;
    return source;
}

// The string or byte string at the reader, each chunk's length checked before its bytes are
// copied. One longer than the limit is passed over whole and answers nothing, as does a broken
// one (the reader then holds the error).
std::optional<QByteArray> boundedString(QCborStreamReader& reader, qint64 limit)
{
    QByteArray whole;
    bool fits = true;
    while (true) {
        const qsizetype size = reader.currentStringChunkSize();
        // Once false, this stays false, and the later chunks are passed over too. With a limit of
        // 10 and 6 bytes read, a chunk of 4 fits and one of 5 does not.
        fits = fits && size <= limit - whole.size();
        // A read with no room drops the chunk and moves on; this byte only gives the call a real
        // address.
        char passedOver;
        char* into = &passedOver;
        qsizetype room = 0;
        if (fits && size > 0) {
            const qsizetype start = whole.size();
            whole.resize(start + size);
            into = whole.data() + start;
            room = size;
        }
        const auto read = reader.readStringChunk(into, room);
        // The end comes as a result of its own after the last chunk, and reading it moves the
        // reader to the next element. So even a string that is too long has to be read up to here.
        if (read.status == QCborStreamReader::EndOfString)
            return fits ? std::optional(whole) : std::nullopt;
        if (read.status == QCborStreamReader::Error)
            return std::nullopt;
    }
}

std::optional<QString> boundedText(QCborStreamReader& reader)
{
    const std::optional<QByteArray> bytes = boundedString(reader, maximumTextBytes);
    if (!bytes)
        return std::nullopt;
    // The string is already read past when decoding fails, so the caller can go on with the next
    // element.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(*bytes);
    return decoder.hasError() ? std::nullopt : std::optional(text);
}

// A limit of -1 admits not even an empty chunk, so a string is passed over without copying a byte.
// next() steps over anything else, a nested container as a whole.
void skip(QCborStreamReader& reader)
{
    if (reader.isString() || reader.isByteArray())
        boundedString(reader, -1);
    else
        reader.next();
}

// The map key at the reader, read past whatever it is; nothing for anything but a short text.
std::optional<QString> readKey(QCborStreamReader& reader)
{
    if (reader.isString())
        return boundedText(reader);
    // A key of another kind must still be consumed, or its value would be taken for the next key.
    skip(reader);
    return std::nullopt;
}

// skip and readKey do not say whether the data broke, so the loops ask here before they use what
// follows.
bool failed(QCborStreamReader& reader)
{
    return reader.lastError() != QCborError::NoError;
}

// The entries of the media map at the reader that the limits allow, read one by one; past the
// entry limit the rest is passed over unread. Nothing when the map is broken.
std::optional<QVariantMap> boundedMedia(QCborStreamReader& reader, const MediaLimits& limits)
{
    QVariantMap media;
    Budget budget(limits);
    if (!reader.enterContainer())
        return std::nullopt;
    while (reader.hasNext() && !failed(reader)) {
        const std::optional<QString> key = readKey(reader);
        // A key needs a value after it: a map that ends on a key is broken, and the entries read
        // so far are dropped with it.
        if (failed(reader) || !reader.hasNext())
            return std::nullopt;
        // The first entry stored under a key wins. One that was too large was never stored, so a
        // later entry with the same key still has its chance.
        if (!key || !reader.isByteArray() || budget.full() || media.contains(*key)) {
            skip(reader);
            continue;
        }
        // An entry over the remaining room answers nothing but is read past, so smaller ones after
        // it can still be taken.
        const std::optional<QByteArray> bytes = boundedString(reader, budget.room());
        if (bytes && budget.take(bytes->size()))
            media.insert(*key, *bytes);
    }
    if (failed(reader) || !reader.leaveContainer())
        return std::nullopt;
    return media;
}

QString rewritten(const QString& text, const std::map<QString, QString>& replacements)
{
    QString result = text;
    const auto found = destinations(text);
    // Working from the last link to the first keeps the earlier ranges valid: a longer destination
    // put in at 40 does not move the link at 10.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (const auto replacement = replacements.find(it->second); replacement != replacements.end())
            result.replace(it->first.location, it->first.length, replacement->second);
    return result;
}

} // namespace

std::vector<std::pair<TextRange, QString>> destinations(const QString& text)
{
    std::vector<std::pair<TextRange, QString>> found;
    // The range covers group 1 alone, so a replacement leaves the brackets around it in place.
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
        // A destination linked twice is gathered once. Two spellings of one file count as two
        // entries, since each link is looked up by its own spelling when pasted.
        if (!destination.startsWith(assetsPrefix) || media.contains(destination))
            continue;
        const QString name = assetName(destination);
        if (name.isEmpty())
            continue;
        std::optional<QByteArray> bytes;
        // Pending media come before the file on disk and are looked up by the decoded name:
        // "assets/a%20b.png" asks for "a b.png", yet is stored in the payload as written. Their
        // size is checked only by take() below.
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

// The target decides what happens. A TextBundle with pending media gets the bytes added there, a
// document without a file gets links to the source's files, and any other target gets links to
// those files or to new ones written beside it. A link whose media cannot be placed stays as
// written.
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
    // Within one document the links already hold. Both paths are cleaned first, so "/a/./b" and
    // "/a/b" count as the same.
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
            // Asked anew for each item, because add() below changes what is pending. When the same
            // bytes already wait under this name, the link is right as it stands.
            const auto pending = assets->added();
            if (const auto same = pending.find(name); same != pending.end() && same->second == bytes)
                continue;
            const QString added = assets->add(bytes, base, ext);
            // The added name is relative to the bundle: joined to the bundle's path it is the key
            // for the stores, and by itself it is the new link.
            const QUrl asset = QUrl::fromLocalFile(QDir(*targetPath).filePath(added));
            if (sourceFile && MediaStore::isLive(QUrl::fromLocalFile(*sourceFile)))
                stores.media.addPending(asset, QUrl::fromLocalFile(*sourceFile));
            else
                stores.pictures.registerPicture(bytes, asset);
            replacements.emplace(destination, added);
        } else if (!targetPath) {
            // Without a file of its own the document has no folder to write into or to be relative
            // to, so only media still on disk can be linked, by their full path.
            if (sourceFile)
                replacements.emplace(destination, BundleConversion::encodedPath(*sourceFile));
        } else {
            const QString folder = QFileInfo(*targetPath).absolutePath();
            // Media that still lie in the source bundle are linked there; bytes are written only
            // when no such file is found.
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
    // Writes the shape decode reads: an outer map whose "media" holds destinations and bytes, and
    // whose "source" is left out when there is none.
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
    // The extra room lets a payload of full size through together with its keys and source path;
    // anything larger is turned down before parsing starts.
    if (data.size() > limits.payloadBytes + encodingRoom)
        return std::nullopt;
    // A length field may claim more than the payload holds: no entry is given more room than that.
    MediaLimits within = limits;
    // With 300 bytes of data, an entry that claims a million is over the limit of 300 and is
    // passed over before a buffer is made for it.
    within.itemBytes = std::min(limits.itemBytes, qint64(data.size()));
    QCborStreamReader reader(data);
    if (!reader.isMap() || !reader.enterContainer())
        return std::nullopt;
    std::optional<QVariantMap> media;
    std::optional<QString> source;
    while (reader.hasNext() && !failed(reader)) {
        const std::optional<QString> key = readKey(reader);
        if (failed(reader) || !reader.hasNext())
            return std::nullopt;
        // Repeated, unknown or wrongly typed entries are skipped rather than taken as an error.
        if (key == mediaKey && !media && reader.isMap())
            media = boundedMedia(reader, within);
        else if (key == sourceKey && !source && reader.isString())
            source = boundedText(reader);
        else
            skip(reader);
    }
    // The source may be missing but the media map may not, and an error at the very end still
    // drops everything read before it.
    if (failed(reader) || !reader.leaveContainer() || !media)
        return std::nullopt;
    QVariantMap payload{{mediaKey, *media}};
    if (source)
        payload.insert(sourceKey, *source);
    return payload;
}

} // namespace bw::CopiedMedia
