#include "rendering/GlyphRenderer.h"

#include <QRawFont>

namespace bw {

std::optional<quint32> GlyphRenderer::glyph(char16_t character, const QFont& font)
{
    // A lone surrogate is no character, and would map to the replacement glyph.
    if (QChar::isSurrogate(character))
        return std::nullopt;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || !raw.supportsCharacter(QChar(character)))
        return std::nullopt;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(character)));
    if (glyphs.size() != 1 || glyphs.first() == 0)
        return std::nullopt;
    return glyphs.first();
}

} // namespace bw
