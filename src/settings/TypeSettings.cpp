/*
 * Turns stored typographic choices into settings, and settings into fonts. stored() is for
 * drawing: it fills gaps from the key set, converts and clamps, while asStored() checks types and
 * leaves numbers as they are. Neither replaces a retired family, so migrateRetiredFamilies() has
 * to run on the store before stored() for the replacement to be seen. bodyFont() and codeFont()
 * work from the family and base size, and turn to a system font when font() gives nothing.
 */
#include "settings/TypeSettings.h"

#include "platform/Font.h"
#include "platform/UserDefaults.h"
#include "settings/TypeKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bw {

namespace {

const QString kCodeFamily = QStringLiteral("IBM Plex Mono");
const QString kFallbackFamily = QStringLiteral("Gelasio");

// A newly offered family must be added here, or migrateFamily() overwrites the writer's choice of
// it.
bool isOfferedFamily(const QString& family)
{
    static const QStringList offered{QStringLiteral("Inter"), QStringLiteral("Gelasio"), kCodeFamily};
    return offered.contains(family);
}

template <typename Number> Number clampedTo(Number value, Number lower, Number upper)
{
    if (value <= lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

qreal storedDouble(const UserDefaults& defaults, const QString& key, qreal fallback)
{
    // The fallback covers a missing key alone; a stored value of any kind goes through
    // doubleForKey().
    return defaults.hasKey(key) ? defaults.doubleForKey(key) : fallback;
}

// Text and Booleans are not numbers here.
std::optional<double> storedNumber(const UserDefaults& defaults, const QString& key)
{
    const QVariant value = defaults.objectForKey(key);
    const int type = value.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Int)
        return value.toDouble();
    return std::nullopt;
}

// Whole characters, as the editor counts them; a number beyond int stops at its bound.
std::optional<int> storedCount(const UserDefaults& defaults, const QString& key)
{
    const std::optional<double> number = storedNumber(defaults, key);
    // NaN has no int value, so the cast below would be undefined for it. Infinity is refused with
    // it, and both count as nothing stored.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    // Clamping comes before the cast because converting a double outside int's range is undefined.
    // 64.9 gives 64, and 1e12 gives 2147483647.
    return int(std::clamp(
        std::trunc(*number), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

void migrateFamily(UserDefaults& defaults, const QString& key)
{
    const std::optional<QString> family = defaults.stringForKey(key);
    // A missing key stays missing, so the key set's default goes on applying.
    if (!family || isOfferedFamily(*family))
        return;
    // "Inconsolata" becomes "IBM Plex Mono", and a name in neither list becomes "Gelasio". Each
    // replacement is itself an offered family, so a second run changes nothing.
    defaults.setString(TypeSettings::retiredFamilies().value(*family, kFallbackFamily), key);
}

} // namespace

const QHash<QString, QString>& TypeSettings::retiredFamilies()
{
    static const QHash<QString, QString> families{
        {QStringLiteral("Lora"), QStringLiteral("Gelasio")},
        {QStringLiteral("Inconsolata"), kCodeFamily},
        {QStringLiteral("Courier Prime"), kCodeFamily},
    };
    return families;
}

TypeSettings TypeSettings::stored(const TypeKeys& keys)
{
    return stored(UserDefaults::standard(), keys);
}

TypeSettings TypeSettings::stored(const UserDefaults& defaults, const TypeKeys& keys)
{
    TypeSettings settings;
    settings.fontFamily = defaults.stringForKey(keys.fontFamily).value_or(keys.defaults.fontFamily);
    settings.baseSize = storedDouble(defaults, keys.baseSize, keys.defaults.baseSize);
    settings.lineHeight = storedDouble(defaults, keys.lineHeight, keys.defaults.lineHeight);
    settings.paragraphSpacing = storedDouble(defaults, keys.paragraphSpacing, keys.defaults.paragraphSpacing);
    // Clamped while still 64-bit so that a huge stored number cannot wrap.
    settings.measure = defaults.hasKey(keys.measure)
        ? int(clampedTo<qint64>(defaults.integerForKey(keys.measure), minimumMeasure, maximumMeasure))
        : keys.defaults.measure;
    settings.bookFormatting = defaults.hasKey(keys.bookFormatting) ? defaults.boolForKey(keys.bookFormatting)
                                                                   : keys.defaults.bookFormatting;
    // The set's defaults pass through the clamp too, so they must lie within the ranges to come
    // out unchanged.
    return settings.clamped();
}

// A base size stored as the text "18" is reported as the set's default, while the number 200 is
// reported as 200, where stored() would give 32.
TypeSettings TypeSettings::asStored(const UserDefaults& defaults, const TypeKeys& keys)
{
    const QVariant family = defaults.objectForKey(keys.fontFamily);
    const QVariant book = defaults.objectForKey(keys.bookFormatting);
    TypeSettings settings;
    settings.fontFamily = family.typeId() == QMetaType::QString ? family.toString() : keys.defaults.fontFamily;
    settings.baseSize = storedNumber(defaults, keys.baseSize).value_or(keys.defaults.baseSize);
    settings.lineHeight = storedNumber(defaults, keys.lineHeight).value_or(keys.defaults.lineHeight);
    settings.paragraphSpacing = storedNumber(defaults, keys.paragraphSpacing).value_or(keys.defaults.paragraphSpacing);
    settings.measure = storedCount(defaults, keys.measure).value_or(keys.defaults.measure);
    settings.bookFormatting = book.typeId() == QMetaType::Bool ? book.toBool() : keys.defaults.bookFormatting;
    return settings;
}

std::optional<QFont> TypeSettings::font(const QString& family, qreal size)
{
    if (family.isEmpty())
        return std::nullopt;
    return Font::named(family, size);
}

void TypeSettings::migrateRetiredFamilies(UserDefaults& defaults)
{
    migrateFamily(defaults, TypeKeys::screen().fontFamily);
    migrateFamily(defaults, TypeKeys::printing().fontFamily);
}

TypeSettings TypeSettings::clamped() const
{
    TypeSettings settings = *this;
    settings.baseSize = clampedTo(baseSize, minimumBaseSize, maximumBaseSize);
    settings.lineHeight = clampedTo(lineHeight, minimumLineHeight, maximumLineHeight);
    settings.paragraphSpacing = clampedTo(paragraphSpacing, minimumParagraphSpacing, maximumParagraphSpacing);
    settings.measure = clampedTo(measure, minimumMeasure, maximumMeasure);
    return settings;
}

QFont TypeSettings::bodyFont() const
{
    return font(fontFamily, baseSize).value_or(Font::system(baseSize));
}

QFont TypeSettings::codeFont() const
{
    const qreal size = baseSize;
    // Used when the code family is not available, at 95% of the body size: 19 for a size of 20.
    const QFont fallback = Font::monospacedSystem(size * 0.95);
    const std::optional<QFont> plex = font(kCodeFamily, size);
    if (!plex)
        return fallback;

    // This starting value stands when a measurement below is not positive, as the division needs a
    // usable ratio.
    qreal target = size * 0.95;
    const qreal plexPoints = Font::pointSize(*plex);
    // The x-height per point, measured at the body size and taken to hold at other sizes.
    const qreal ratio = plexPoints > 0 ? Font::xHeight(*plex) / plexPoints : 0;
    const qreal bodyXHeight = Font::xHeight(bodyFont());
    if (plexPoints > 0 && ratio > 0 && bodyXHeight > 0) {
        // With a size of 20, a body x-height of 9 and a Plex x-height of 10 at 20 points, the
        // ratio is 0.5 and the target 18.
        target = bodyXHeight / ratio;
        // The bounds stop a body font with an unusual x-height from pulling code far from the text
        // size: at 20 the target stays within 17 to 21.
        if (target <= size * 0.85)
            target = size * 0.85;
        else if (target > size * 1.05)
            target = size * 1.05;
        // Rounding follows the bounds and can step just past them: at size 12 the upper bound of
        // 12.6 becomes 13.
        target = std::round(target);
    }
    return font(kCodeFamily, target).value_or(fallback);
}

} // namespace bw
