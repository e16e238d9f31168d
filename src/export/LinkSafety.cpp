#include "export/LinkSafety.h"

#include <QString>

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

} // namespace bw::LinkSafety
