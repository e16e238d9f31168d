#pragma once

#include "layout/TextLayout.h"

#include <QFont>

#include <optional>

namespace bw {

// Draws some characters of the text as other characters (a list's "-" as a bullet, a task box's
// "[" as a checkbox sign) without changing the text: the character keeps its place, its caret
// positions and its selection, and the replacement is drawn in the character's own font. The
// owner refills the map after every styling pass; the layouts that draw the text read it.
class GlyphRenderer final {
public:
    const GlyphSubstitutions& glyphSubstitutions() const { return m_substitutions; }
    void setGlyphSubstitutions(GlyphSubstitutions substitutions) { m_substitutions = std::move(substitutions); }

    // Lets a layout read the map, which it does when it lays a paragraph out: after refilling the
    // map, invalidate the layout where it changed. Each substitution is drawn only where the
    // character's font has the replacement.
    void install(TextLayout& layout) const { layout.setGlyphSubstitutions(&m_substitutions); }

    // The font's own glyph for the character, or nothing when the font lacks it (no fallback face).
    static std::optional<quint32> glyph(char16_t character, const QFont& font);

private:
    GlyphSubstitutions m_substitutions;
};

} // namespace bw
