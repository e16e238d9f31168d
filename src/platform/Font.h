#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace bw {

// Fonts in points (1 point = 1 device-independent pixel) with honest answers: Qt quietly falls
// back to another family for any name, so every "the font, or nothing" question is asked of
// the font database first.
namespace Font {

enum class Weight { regular, medium, semibold, bold };

// Whether the family, or the bundled family it stands for, is installed.
bool hasFamily(const QString& family);

// The installed family a name resolves to ("Courier" is served by Nimbus Mono PS).
std::optional<QString> resolvedFamily(const QString& family);

// The font of that family at that size, or nothing when the family is not installed.
std::optional<QFont> named(const QString& family, qreal points, Weight weight = Weight::regular);

// The platform's text faces: Inter as the system font, DejaVu Sans Mono as the monospaced one.
QFont system(qreal points, Weight weight = Weight::regular);
QFont monospacedSystem(qreal points, Weight weight = Weight::regular);
// DejaVu Sans: the face for signs and symbols that text faces lack.
QFont signs(qreal points);

QString systemFamily();
QString monospacedSystemFamily();

// Size in points, and a copy at another size.
qreal pointSize(const QFont& font);
QFont sized(const QFont& font, qreal points);

bool isBold(const QFont& font);
bool isItalic(const QFont& font);
bool isMonospaced(const QFont& font);
// A copy with bold and italic added; italic is synthesised by Qt where no italic face exists.
QFont withTraits(const QFont& font, bool bold, bool italic);
// Whether the family has a real italic or oblique face of its own.
bool hasItalicFace(const QString& family);

// Metrics in points, with the descender negative below the baseline.
qreal ascender(const QFont& font);
qreal descender(const QFont& font);
qreal leading(const QFont& font);
qreal xHeight(const QFont& font);
qreal capHeight(const QFont& font);
// ceil(ascender − descender + leading).
qreal lineHeight(const QFont& font);

// Whether the font itself (not a fallback) has a glyph for the character.
bool hasGlyph(const QFont& font, char32_t character);

} // namespace Font
} // namespace bw
