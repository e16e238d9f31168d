#pragma once

#include "text/TextRange.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace bw {

class TextLayout;

// Footnote references under the pointer, and the note a reference names: its first line for the
// bubble and where its definition's text starts. Definitions inside code are samples, not notes.
namespace FootnoteHits {

struct Hit {
    QString label;
    // The characters carrying the reference's label.
    TextRange range;
    // Where the pointer counts as over the reference, container coordinates.
    QRectF rect;
    // The label as drawn, container coordinates.
    QRectF mark;
    friend bool operator==(const Hit&, const Hit&) = default;
};

// The first reference among the characters whose hover rectangle holds the point (container
// coordinates).
std::optional<Hit> hit(QPointF point, const TextLayout& layout, TextRange characters);

// The first line of the note, as plain words, or "No note [^label] yet.".
QString note(const QString& label, const QString& text, const std::vector<TextRange>& codeRanges);

// Just after the definition's colon and the one space or tab that follows it.
std::optional<qsizetype> noteLocation(
    const QString& label, const QString& text, const std::vector<TextRange>& codeRanges);

} // namespace FootnoteHits
} // namespace bw
