// Another application, or another user's session, may put any bytes on the clipboard under the
// media payload's type. Decoding keeps within the limits; pasting what decodes names every pending
// file so that the bundle can still be saved, and writes nothing outside it.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "document/files/BundleAssets.h"
#include "editor/media/CopiedMedia.h"
#include "platform/FileWrapper.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaStore.h"

#include <QDir>
#include <QUrl>

using namespace bw;

namespace {

// Small enough that the fuzzer reaches every limit.
constexpr MediaLimits limits{64, 256, 4};

qint64 mediaBytes(const QVariantMap& payload)
{
    qint64 bytes = 0;
    const QVariantMap media = payload.value(QStringLiteral("media")).toMap();
    for (auto entry = media.begin(); entry != media.end(); ++entry)
        bytes += entry.value().toByteArray().size();
    return bytes;
}

// A link for every entry, as copied text would hold them.
QString textLinking(const QVariantMap& payload)
{
    QString text;
    for (const QString& destination : payload.value(QStringLiteral("media")).toMap().keys())
        text += QStringLiteral("![](") + destination + QStringLiteral(")\n");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariantMap> payload = CopiedMedia::decode(bytes, limits);
    if (!payload)
        return 0;
    if (payload->value(QStringLiteral("media")).toMap().size() > limits.entries
        || mediaBytes(*payload) > limits.payloadBytes)
        fuzz::fail("a decoded payload holds more than the limits allow");
    if (CopiedMedia::decode(CopiedMedia::encode(*payload), limits) != payload)
        fuzz::fail("an encoded payload decodes differently");

    ImageStore pictures;
    MediaStore media;
    const QString target = QDir(fuzz::scratchDirectory()).filePath(QStringLiteral("Target.textbundle"));
    auto assets = std::make_shared<BundleAssets>();
    CopiedMedia::place(textLinking(*payload), *payload, QUrl::fromLocalFile(target), assets, {pictures, media}, limits);
    for (const auto& [name, pending] : assets->added()) {
        if (!FileWrapper::isValidMemberName(name) || name.toUtf8().size() > 255)
            fuzz::fail("pasted media were given a name no bundle can hold");
    }
    CopiedMedia::place(textLinking(*payload), *payload, std::nullopt, nullptr, {pictures, media}, limits);
    if (!QDir(fuzz::scratchDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        fuzz::fail("pasting into a bundle or an untitled document wrote a file");
    return 0;
}
