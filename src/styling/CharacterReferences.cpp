/*
 * Turns one whole character reference into the text it stands for. The delimiters are cut off,
 * then the body goes either to the numeric parser, in base 16 or 10, or to a fixed table of names.
 * Whatever neither accepts gives no value, which leaves the caller to decide what to do with the
 * source text.
 */
#include "styling/CharacterReferences.h"

#include <QHash>

#include <algorithm>

namespace bw::CharacterReferences {

namespace {

// Built on the first call and shared from then on. Each value is a single UTF-16 unit, so a
// character above U+FFFF can't be added without changing the value type.
const QHash<QString, char16_t>& namedCharacters()
{
    static const QHash<QString, char16_t> table{
        {QStringLiteral("amp"), u'&'},
        {QStringLiteral("lt"), u'<'},
        {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'},
        {QStringLiteral("apos"), u'\''},
        {QStringLiteral("nbsp"), u'\u00A0'},
        {QStringLiteral("copy"), u'\u00A9'},
        {QStringLiteral("reg"), u'\u00AE'},
        {QStringLiteral("trade"), u'\u2122'},
        {QStringLiteral("deg"), u'\u00B0'},
        {QStringLiteral("plusmn"), u'\u00B1'},
        {QStringLiteral("times"), u'\u00D7'},
        {QStringLiteral("divide"), u'\u00F7'},
        {QStringLiteral("mdash"), u'\u2014'},
        {QStringLiteral("ndash"), u'\u2013'},
        {QStringLiteral("hellip"), u'\u2026'},
        {QStringLiteral("lsquo"), u'\u2018'},
        {QStringLiteral("rsquo"), u'\u2019'},
        {QStringLiteral("ldquo"), u'\u201C'},
        {QStringLiteral("rdquo"), u'\u201D'},
        {QStringLiteral("laquo"), u'\u00AB'},
        {QStringLiteral("raquo"), u'\u00BB'},
        {QStringLiteral("bull"), u'\u2022'},
        {QStringLiteral("middot"), u'\u00B7'},
        {QStringLiteral("sect"), u'\u00A7'},
        {QStringLiteral("para"), u'\u00B6'},
        {QStringLiteral("dagger"), u'\u2020'},
        {QStringLiteral("euro"), u'\u20AC'},
        {QStringLiteral("pound"), u'\u00A3'},
        {QStringLiteral("yen"), u'\u00A5'},
        {QStringLiteral("cent"), u'\u00A2'},
        {QStringLiteral("frac12"), u'\u00BD'},
        {QStringLiteral("frac14"), u'\u00BC'},
        {QStringLiteral("frac34"), u'\u00BE'},
        {QStringLiteral("larr"), u'\u2190'},
        {QStringLiteral("rarr"), u'\u2192'},
        {QStringLiteral("uarr"), u'\u2191'},
        {QStringLiteral("darr"), u'\u2193'},
        {QStringLiteral("harr"), u'\u2194'},
        {QStringLiteral("check"), u'\u2713'},
        {QStringLiteral("hearts"), u'\u2665'},
        {QStringLiteral("shy"), u'\u00AD'},
        {QStringLiteral("thinsp"), u'\u2009'},
        {QStringLiteral("ensp"), u'\u2002'},
        {QStringLiteral("emsp"), u'\u2003'},
    };
    return table;
}

std::optional<QString> scalar(QStringView digits, int base)
{
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, base);
    // toUInt accepts signs and surrounding space; a reference holds digits only.
    const bool digitsOnly = std::all_of(digits.begin(), digits.end(), [base](QChar c) {
        const char16_t u = c.unicode();
        const bool decimal = u >= u'0' && u <= u'9';
        return base == 16 ? decimal || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') : decimal;
    });
    // Surrogates are refused because they are halves of a UTF-16 pair and no characters by
    // themselves. Overflowing digits are caught by ok.
    if (!ok || !digitsOnly || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    const char32_t codePoint = value;
    // A string rather than a QChar, since a code point such as U+1F600 takes two UTF-16 units.
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

std::optional<QString> character(const QString& reference)
{
    if (reference.size() < 2)
        return std::nullopt;
    const QStringView body = QStringView(reference).mid(1, reference.size() - 2);
    if (body.startsWith(u"#x") || body.startsWith(u"#X"))
        return scalar(body.mid(2), 16);
    if (body.startsWith(u'#'))
        return scalar(body.mid(1), 10);
    const auto found = namedCharacters().constFind(body.toString());
    if (found == namedCharacters().constEnd())
        return std::nullopt;
    return QString(QChar(*found));
}

} // namespace bw::CharacterReferences
