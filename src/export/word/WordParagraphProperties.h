#pragma once

#include <QString>

#include <optional>

namespace bw {

// The paragraph properties a Word export writes, held as fields so that they always come out in
// the schema's order whatever order the writer decided them in: strict readers refuse or "repair"
// a w:pPr whose children stand out of sequence.
struct WordParagraphProperties {
    struct Numbering {
        int level = 0;
        int id = 0;
    };

    struct Spacing {
        std::optional<int> before;
        std::optional<int> after;
        // With the automatic line rule.
        std::optional<int> line;
    };

    struct Indent {
        int left = 0;
        std::optional<int> right;
        std::optional<int> hanging;
    };

    std::optional<QString> style;
    bool keepNext = false;
    bool keepLines = false;
    std::optional<Numbering> numbering;
    // The w:pBdr's children, already in their own order.
    QString borders;
    // The fill of a clear shading.
    QString shadingFill;
    std::optional<Spacing> spacing;
    std::optional<Indent> indent;
    bool contextualSpacing = false;
    bool centred = false;
    std::optional<int> outlineLevel;

    // "<w:pPr>…</w:pPr>", or nothing when no property is set.
    QString xml() const;
};

} // namespace bw
