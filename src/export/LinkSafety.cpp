#include "export/LinkSafety.h"

#include "export/HtmlTag.h"

#include <QString>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace bw::LinkSafety {

namespace {

// What a browser's URL parser reads: C0 controls and spaces trimmed at both ends, tabs and line
// breaks dropped everywhere.
QString asParsed(QStringView destination)
{
    qsizetype start = 0;
    qsizetype end = destination.size();
    while (start < end && destination[start].unicode() <= 0x20)
        ++start;
    while (end > start && destination[end - 1].unicode() <= 0x20)
        --end;
    QString parsed;
    parsed.reserve(end - start);
    for (const QChar c : destination.mid(start, end - start)) {
        if (c != u'\t' && c != u'\n' && c != u'\r')
            parsed += c;
    }
    return parsed;
}

// The value of an ASCII digit in the base; -1 for anything else.
int digitValue(QChar c, int base)
{
    const char16_t unit = c.unicode();
    int value = -1;
    if (unit >= u'0' && unit <= u'9')
        value = unit - u'0';
    else if (unit >= u'a' && unit <= u'z')
        value = unit - u'a' + 10;
    else if (unit >= u'A' && unit <= u'Z')
        value = unit - u'A' + 10;
    return value < base ? value : -1;
}

// A numeric reference "&#106;" or "&#x6A;" at `at`, the ";" optional as browsers take it: the
// character it stands for and the index past it.
std::optional<std::pair<char32_t, qsizetype>> numericReference(QStringView text, qsizetype at)
{
    if (!text.mid(at).startsWith(u"&#"))
        return std::nullopt;
    const bool hex = at + 2 < text.size() && (text[at + 2] == u'x' || text[at + 2] == u'X');
    const int base = hex ? 16 : 10;
    const qsizetype digits = at + 2 + (hex ? 1 : 0);
    qsizetype end = digits;
    char32_t value = 0;
    for (; end < text.size() && digitValue(text[end], base) >= 0; ++end)
        value = std::min<char32_t>(0x110000, value * base + char32_t(digitValue(text[end], base)));
    if (end == digits)
        return std::nullopt;
    if (end < text.size() && text[end] == u';')
        ++end;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        value = 0xFFFD;
    return std::pair{value, end};
}

// The named references that can stand inside a scheme: a tab, a line break or its colon.
std::optional<std::pair<QChar, qsizetype>> namedReference(QStringView text, qsizetype at)
{
    static const std::pair<const char16_t*, QChar> names[]
        = {{u"&tab;", u'\t'}, {u"&newline;", u'\n'}, {u"&colon;", u':'}};
    for (const auto& [name, character] : names) {
        const QStringView written(name);
        if (text.mid(at).startsWith(written, Qt::CaseInsensitive))
            return std::pair{character, at + written.size()};
    }
    return std::nullopt;
}

QString decodedReferences(QStringView value)
{
    QString decoded;
    decoded.reserve(value.size());
    for (qsizetype at = 0; at < value.size();) {
        if (const auto numeric = numericReference(value, at)) {
            decoded += QString::fromUcs4(&numeric->first, 1);
            at = numeric->second;
        } else if (const auto named = namedReference(value, at)) {
            decoded += named->first;
            at = named->second;
        } else {
            decoded += value[at++];
        }
    }
    return decoded;
}

bool isTargetAttribute(QStringView name)
{
    static const char16_t* const names[] = {u"href", u"xlink:href", u"src", u"action", u"formaction", u"data"};
    return std::any_of(std::begin(names), std::end(names),
        [&](const char16_t* target) { return name.compare(QStringView(target), Qt::CaseInsensitive) == 0; });
}

} // namespace

bool runsScript(QStringView destination)
{
    const QString parsed = asParsed(destination);
    const auto startsWith = [&](const char* prefix) {
        return parsed.startsWith(QLatin1StringView(prefix), Qt::CaseInsensitive);
    };
    if (startsWith("javascript:") || startsWith("vbscript:"))
        return true;
    if (!startsWith("data:"))
        return false;
    return !(startsWith("data:image/png") || startsWith("data:image/gif") || startsWith("data:image/jpeg")
        || startsWith("data:image/webp"));
}

QString withoutScriptTargets(QStringView html)
{
    QString out;
    qsizetype copied = 0;
    for (std::optional<HtmlTag> tag = HtmlTag::next(html, 0); tag; tag = HtmlTag::next(html, tag->end)) {
        for (const HtmlTag::Attribute& attribute : tag->attributes) {
            const QStringView value = html.mid(attribute.valueStart, attribute.valueLength);
            if (!isTargetAttribute(attribute.name) || !runsScript(decodedReferences(value)))
                continue;
            out += html.mid(copied, attribute.valueStart - copied);
            // A bare value becomes an empty quoted one: left empty, the attribute would take
            // whatever follows it.
            if (!attribute.quote)
                out += QStringLiteral("\"\"");
            copied = attribute.valueStart + attribute.valueLength;
        }
    }
    if (copied == 0)
        return html.toString();
    out += html.mid(copied);
    return out;
}

} // namespace bw::LinkSafety
