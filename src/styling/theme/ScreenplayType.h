#pragma once

#include "text/TextAttributes.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// Screenplay typography: the typewriter faces and the attribute that marks tinted ranges.
namespace ScreenplayType {

// The attribute ("BrellonwickScreenplayTint") whose colour is painted behind its range.
inline constexpr TextAttribute tintKey = TextAttribute::screenplayTint;

// Courier Prime in the asked face, else Courier, else the monospaced system font (which drops
// italic). Never fails.
QFont font(qreal size, bool bold, bool italic);

// The first of the families that has a face with exactly these traits, at the size.
std::optional<QFont> firstFace(const QStringList& families, qreal size, bool bold, bool italic);

} // namespace ScreenplayType
} // namespace bw
