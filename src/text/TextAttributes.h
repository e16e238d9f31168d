#pragma once

#include "text/ParagraphStyle.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace bw {

// The keys of the attributes a text run can carry.
enum class TextAttribute {
    font,
    foregroundColor,
    backgroundColor,
    paragraphStyle,
    kern,
    baselineOffset,
    underlineStyle,
    underlineColor,
    strikethroughStyle,
    obliqueness,
    link,
    footnote,
    commentThread,
    screenplayTint,
};

enum class LineStyle { none = 0, single = 1, thick = 2, doubleLine = 9 };

// The attributes of one run of text. An absent field means the attribute is not set; drawing then
// uses its default (the body font, black, no decoration).
struct TextAttributes {
    std::optional<QFont> font;
    std::optional<QColor> foregroundColor;
    std::optional<QColor> backgroundColor;
    std::optional<ParagraphStyle> paragraphStyle;
    // Points added after the character's advance.
    std::optional<qreal> kern;
    // Points the glyphs are raised above the baseline (negative lowers them).
    std::optional<qreal> baselineOffset;
    std::optional<LineStyle> underlineStyle;
    std::optional<QColor> underlineColor;
    std::optional<LineStyle> strikethroughStyle;
    // Horizontal skew of the glyphs, as a slope.
    std::optional<qreal> obliqueness;
    // The destination as written: a QUrl would lower-case its scheme, and a scheme in other
    // letter case must not pass for one of the system's own.
    std::optional<QString> link;
    // "BrellonwickFootnote": set by the footnote pass on the label of every footnote reference,
    // with the label's text as value; the editor shows that note when the pointer rests on it.
    std::optional<QString> footnote;
    // "BrellonwickCommentThread": on the highlighted words of a comment thread with entries and on
    // the shown text of a bare thread; the editor shows the thread's comments from it.
    std::optional<bool> commentThread;
    // "BrellonwickScreenplayTint": the colour painted behind a screenplay element.
    std::optional<QColor> screenplayTint;

    bool isEmpty() const { return *this == TextAttributes{}; }
    bool has(TextAttribute key) const;
    void remove(TextAttribute key);
    // Whether both hold the same value (or both nothing) for the key.
    bool sameValue(TextAttribute key, const TextAttributes& other) const;
    // Takes every attribute that other sets; the others stay.
    void merge(const TextAttributes& other);

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// The system's names of the custom keys ("BrellonwickFootnote", …); other keys have
// descriptive names for messages.
QString attributeName(TextAttribute key);

} // namespace bw
