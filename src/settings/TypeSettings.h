#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <optional>

namespace bw {

class UserDefaults;
struct TypeKeys;

// One set of typographic choices for the editor or for printing.
struct TypeSettings {
    // Empty means the system font.
    QString fontFamily;
    qreal baseSize = 20;
    // A multiple of the font's natural line height.
    qreal lineHeight = 1.15;
    // A fraction of a line; negative values shrink blank lines instead.
    qreal paragraphSpacing = 0;
    // Line length in characters.
    int measure = 65;
    bool bookFormatting = false;

    static constexpr qreal minimumBaseSize = 8, maximumBaseSize = 32;
    static constexpr qreal minimumLineHeight = 1.0, maximumLineHeight = 2.2;
    static constexpr qreal minimumParagraphSpacing = -1, maximumParagraphSpacing = 1;
    static constexpr int minimumMeasure = 40, maximumMeasure = 120;

    // Families the application no longer offers, with their replacements.
    static const QHash<QString, QString>& retiredFamilies();

    // One key set read from the standard user defaults: missing keys take the set's defaults,
    // numbers are clamped to their ranges.
    static TypeSettings stored(const TypeKeys& keys);
    static TypeSettings stored(const UserDefaults& defaults, const TypeKeys& keys);
    // One key set exactly as the given defaults hold it, for reports of what the writer chose: a
    // value of the wrong type counts as missing and numbers are not clamped.
    static TypeSettings asStored(const UserDefaults& defaults, const TypeKeys& keys);

    // The font of the family at the size, or nothing for an empty or uninstalled family.
    static std::optional<QFont> font(const QString& family, qreal size);

    // Rewrites retired or unknown families in the screen and print family keys.
    static void migrateRetiredFamilies(UserDefaults& defaults);

    // The numbers brought into their ranges; family and book formatting unchanged.
    TypeSettings clamped() const;

    // The family at the base size, else the system font.
    QFont bodyFont() const;
    // IBM Plex Mono sized so that its x-height matches the body's, else the monospaced system font.
    QFont codeFont() const;

    bool operator==(const TypeSettings&) const = default;
};

} // namespace bw
