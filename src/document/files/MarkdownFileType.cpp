/*
 * Supplies the document's content types, looking Markdown up by extension because that lookup can
 * come back empty.
 */
#include "MarkdownFileType.h"

namespace bw::MarkdownFileType {

ContentType textBundle()
{
    return ContentType::textBundle;
}

ContentType fountain()
{
    return ContentType::fountain;
}

ContentType writable()
{
    return ContentType::forExtension(QStringLiteral("md"), ContentType::data).value_or(ContentType::plainText);
}

QList<ContentType> readable()
{
    QList<ContentType> types{textBundle()};
    // An extension without a known type is skipped; if both give the same type, it is listed
    // twice.
    for (const char* extension : {"md", "markdown"})
        if (const auto type = ContentType::forExtension(QString::fromLatin1(extension), ContentType::data))
            types << *type;
    types << fountain() << ContentType::plainText << ContentType::text;
    return types;
}

} // namespace bw::MarkdownFileType
