/*
 * Holds a fixed tree of content types and answers lookups over it. Each constant names its parent
 * by identifier, so the links are plain text and a walk upwards finds each parent through
 * withIdentifier. Both lookups scan the list in allTypes and hand back copies, and forExtension
 * uses conforms to keep its answer within one branch.
 */
#include "ContentType.h"

#include <array>

namespace bw {

const ContentType ContentType::data("public.data", "", {});
const ContentType ContentType::text("public.text", "public.data", {});
const ContentType ContentType::plainText(
    "public.plain-text", "public.text", {QStringLiteral("txt"), QStringLiteral("text")});
const ContentType ContentType::package("com.apple.package", "public.data", {});
const ContentType ContentType::markdown(
    "net.daringfireball.markdown", "public.plain-text", {QStringLiteral("md"), QStringLiteral("markdown")});
const ContentType ContentType::fountain("io.fountain", "public.plain-text", {QStringLiteral("fountain")});
const ContentType ContentType::textBundle(
    "org.textbundle.package", "com.apple.package", {QStringLiteral("textbundle")});
const ContentType ContentType::image("public.image", "public.data",
    {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("webp"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("bmp"), QStringLiteral("svg")});
const ContentType ContentType::audiovisualContent("public.audiovisual-content", "public.data",
    {QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"), QStringLiteral("webm"), QStringLiteral("mkv"),
        QStringLiteral("avi"), QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"),
        QStringLiteral("aac"), QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("flac"),
        QStringLiteral("aiff")});
const ContentType ContentType::pdf("com.adobe.pdf", "public.data", {QStringLiteral("pdf")});

namespace {

// A new constant is found only once it is listed here, with the array size raised to match. A size
// above the number of entries would leave null pointers, which both lookups dereference.
std::array<const ContentType*, 10> allTypes()
{
    return {&ContentType::data, &ContentType::text, &ContentType::plainText, &ContentType::package,
        &ContentType::markdown, &ContentType::fountain, &ContentType::textBundle, &ContentType::image,
        &ContentType::audiovisualContent, &ContentType::pdf};
}

} // namespace

ContentType::ContentType(const char* identifier, const char* parent, QStringList extensions)
    : m_identifier(QString::fromLatin1(identifier))
    , m_parent(QString::fromLatin1(parent))
    , m_extensions(std::move(extensions))
{
}

std::optional<ContentType> ContentType::withIdentifier(const QString& identifier)
{
    for (const ContentType* type : allTypes())
        if (type->m_identifier == identifier)
            return *type;
    return std::nullopt;
}

// The first match in table order wins. Extensions are stored without a dot and must be passed so:
// under text, "MD" gives markdown, while "png" gives nothing because image is no kind of text.
std::optional<ContentType> ContentType::forExtension(const QString& extension, const ContentType& conformingTo)
{
    for (const ContentType* type : allTypes())
        if (type->m_extensions.contains(extension, Qt::CaseInsensitive) && type->conforms(conformingTo))
            return *type;
    return std::nullopt;
}

// Compares before each step up, so a type conforms to itself. Fountain against text goes
// io.fountain, public.plain-text, public.text, then true. Parents must not form a loop, or a
// failing search would never end.
bool ContentType::conforms(const ContentType& other) const
{
    QString current = m_identifier;
    while (!current.isEmpty()) {
        if (current == other.m_identifier)
            return true;
        const auto type = withIdentifier(current);
        current = type ? type->m_parent : QString();
    }
    return false;
}

} // namespace bw
