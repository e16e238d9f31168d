#pragma once

#include <QtGlobal>

namespace bw {

enum class TextAlignment { natural, left, right, center, justified };

// How the lines of one paragraph are measured and placed. All lengths are in points. A paragraph
// takes the style of its first character.
struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::natural;
    // Added below every line of the paragraph.
    qreal lineSpacing = 0;
    // Added below the paragraph's last line, and above its first line.
    qreal paragraphSpacing = 0;
    qreal paragraphSpacingBefore = 0;
    // Distance of the line starts from the leading margin: the first line, and every other line.
    qreal firstLineHeadIndent = 0;
    qreal headIndent = 0;
    // A positive tail indent fixes the line end measured from the leading margin; zero or a
    // negative one is measured back from the trailing margin.
    qreal tailIndent = 0;
    // Bounds of the line height before line spacing; a maximum of 0 means no bound.
    qreal minimumLineHeight = 0;
    qreal maximumLineHeight = 0;

    // Where lines start and end in a container of the given width, before any padding.
    qreal lineStart(bool firstLine) const;
    qreal lineEnd(qreal containerWidth) const;

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

} // namespace bw
