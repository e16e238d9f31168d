/*
 * Finds a typewriter font by going through families in order of preference and taking the first
 * with a face of exactly the asked weight and slant. If none has one, it falls back to the
 * system's monospaced font.
 */
#include "styling/theme/ScreenplayType.h"

#include "platform/Font.h"

#include <QFontDatabase>

namespace bw::ScreenplayType {

namespace {

bool hasFace(const QString& family, bool bold, bool italic)
{
    // Both traits must match, so a bold italic face does not answer a request for plain bold.
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::bold(family, style) == bold && QFontDatabase::italic(family, style) == italic)
            return true;
    return false;
}

} // namespace

std::optional<QFont> firstFace(const QStringList& families, qreal size, bool bold, bool italic)
{
    for (const QString& name : families) {
        const std::optional<QString> family = Font::resolvedFamily(name);
        // The family is judged face by face: one with a regular but no italic face is passed over
        // for italic only, so the faces of one script may come from different families.
        if (family && hasFace(*family, bold, italic))
            return Font::withTraits(*Font::named(*family, size), bold, italic);
    }
    return std::nullopt;
}

QFont font(qreal size, bool bold, bool italic)
{
    static const QStringList typewriterFamilies{QStringLiteral("Courier Prime"), QStringLiteral("Courier")};
    if (std::optional<QFont> face = firstFace(typewriterFamilies, size, bold, italic))
        return *face;
    return Font::monospacedSystem(size, bold ? Font::Weight::bold : Font::Weight::regular);
}

} // namespace bw::ScreenplayType
