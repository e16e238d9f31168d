/*
 * Builds fonts and answers questions about them, turning device-independent points into Qt's
 * screen-relative sizes on the way in and back again on the way out. Family names are checked
 * against the font database, with an alias tried only when the name itself is not installed. The
 * fixed faces for system text, monospaced text and signs skip that check and go straight to the
 * shared builder.
 */
#include "Font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QScreen>

#include <cmath>

namespace bw::Font {

namespace {

const QString kSystemFamily = QStringLiteral("Inter");
const QString kMonospacedFamily = QStringLiteral("DejaVu Sans Mono");
const QString kSignsFamily = QStringLiteral("DejaVu Sans");

// Families that the platform the documents come from has and that we serve from bundled faces.
struct Alias {
    const char* name;
    const char* family;
};
constexpr Alias kAliases[] = {{"Courier", "Nimbus Mono PS"}};

// Qt sizes fonts in points of 1/72 inch against the screen's logical resolution; our points are
// device-independent pixels, so convert through that resolution.
qreal logicalDpi()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    // Without a screen, 96 applies: 12 of our points become 12 * 72 / 96 = 9 Qt points.
    return 96.0;
}

QFont::Weight qtWeight(Weight weight)
{
    switch (weight) {
    case Weight::medium: return QFont::Medium;
    case Weight::semibold: return QFont::DemiBold;
    case Weight::bold: return QFont::Bold;
    // Regular leaves the switch and shares the final return, so a value outside the enum also
    // gives Normal.
    case Weight::regular: break;
    }
    return QFont::Normal;
}

// Gives the database's own spelling of the name, whatever case was asked for. The loop takes each
// name by value because the foundry suffix is cut off in place.
std::optional<QString> installedFamily(const QString& family)
{
    if (family.isEmpty())
        return std::nullopt;
    for (QString candidate : QFontDatabase::families()) {
        // A family installed by several foundries is listed as "Name [foundry]".
        if (const qsizetype bracket = candidate.indexOf(QLatin1String(" ["));
            bracket > 0 && candidate.endsWith(QLatin1Char(']')))
            candidate.truncate(bracket);
        if (candidate.compare(family, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Does not check that the family exists: Qt would silently substitute another, so callers with a
// name from outside go through named().
QFont make(const QString& family, qreal points, Weight weight)
{
    QFont font(family);
    font.setStyleStrategy(QFont::PreferDefault);
    font.setPointSizeF(points * 72.0 / logicalDpi());
    font.setWeight(qtWeight(weight));
    font.setKerning(true);
    return font;
}

} // namespace

// An installed family wins over its alias, so a real Courier is used where there is one. The alias
// target must be installed too, otherwise the answer is still nothing.
std::optional<QString> resolvedFamily(const QString& family)
{
    if (auto installed = installedFamily(family))
        return installed;
    for (const Alias& alias : kAliases)
        if (family.compare(QLatin1String(alias.name), Qt::CaseInsensitive) == 0)
            return installedFamily(QLatin1String(alias.family));
    return std::nullopt;
}

bool hasFamily(const QString& family)
{
    return resolvedFamily(family).has_value();
}

std::optional<QFont> named(const QString& family, qreal points, Weight weight)
{
    const auto resolved = resolvedFamily(family);
    if (!resolved)
        return std::nullopt;
    return make(*resolved, points, weight);
}

QString systemFamily()
{
    return kSystemFamily;
}

QString monospacedSystemFamily()
{
    return kMonospacedFamily;
}

QFont system(qreal points, Weight weight)
{
    return make(kSystemFamily, points, weight);
}

QFont monospacedSystem(qreal points, Weight weight)
{
    QFont font = make(kMonospacedFamily, points, weight);
    font.setFixedPitch(true);
    return font;
}

QFont signs(qreal points)
{
    return make(kSignsFamily, points, Weight::regular);
}

qreal pointSize(const QFont& font)
{
    // A font sized in pixels reports a point size of -1. Its pixel size is already in our unit, so
    // it needs no conversion.
    if (font.pointSizeF() > 0)
        return font.pointSizeF() * logicalDpi() / 72.0;
    return font.pixelSize();
}

QFont sized(const QFont& font, qreal points)
{
    QFont copy = font;
    copy.setPointSizeF(points * 72.0 / logicalDpi());
    return copy;
}

bool isBold(const QFont& font)
{
    // Semibold counts as bold here.
    return font.weight() >= QFont::DemiBold;
}

bool isItalic(const QFont& font)
{
    return font.italic();
}

bool isMonospaced(const QFont& font)
{
    // The first test is the flag requested on the font, the second is what the face Qt matched
    // really is; a monospaced family named without the flag is caught by the second.
    return font.fixedPitch() || QFontInfo(font).fixedPitch();
}

// Traits are only added: false leaves the font as it was, so a font that is already bold stays
// bold.
QFont withTraits(const QFont& font, bool bold, bool italic)
{
    QFont copy = font;
    if (bold)
        copy.setWeight(QFont::Bold);
    if (italic)
        copy.setItalic(true);
    return copy;
}

bool hasItalicFace(const QString& family)
{
    const auto resolved = resolvedFamily(family);
    if (!resolved)
        return false;
    for (const QString& style : QFontDatabase::styles(*resolved))
        if (style.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
            style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive))
            return true;
    return false;
}

qreal ascender(const QFont& font)
{
    return QFontMetricsF(font).ascent();
}

qreal descender(const QFont& font)
{
    // Qt gives the descent as a positive distance, hence the sign change that lineHeight() relies
    // on.
    return -QFontMetricsF(font).descent();
}

qreal leading(const QFont& font)
{
    return QFontMetricsF(font).leading();
}

qreal xHeight(const QFont& font)
{
    return QFontMetricsF(font).xHeight();
}

qreal capHeight(const QFont& font)
{
    return QFontMetricsF(font).capHeight();
}

qreal lineHeight(const QFont& font)
{
    // Subtracting the negative descender adds its depth: 11.6 - (-3.1) + 0 = 14.7, rounded up to
    // 15.
    return std::ceil(ascender(font) - descender(font) + leading(font));
}

bool hasGlyph(const QFont& font, char32_t character)
{
    return QRawFont::fromFont(font).supportsCharacter(static_cast<uint>(character));
}

} // namespace bw::Font
