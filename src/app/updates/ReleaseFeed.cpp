/*
 * Reads an update notice and tells which of two versions is later. Both rest on one strict
 * splitter, so a version that parse() accepts is also one that isNewer() can compare.
 */
#include "app/updates/ReleaseFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace bw {

namespace {

// "1.4.2" gives 1, 4, 2; "1..2" and "1.2-beta" give nothing, nor does a part too large for 64
// bits. Signs and spaces are tested for separately, as the number conversion alone may let them
// through.
std::optional<QList<quint64>> components(const QString& version)
{
    if (version.isEmpty() || version.size() > 64)
        return std::nullopt;
    QList<quint64> numbers;
    for (const QString& part : version.split(u'.')) {
        bool isNumber = false;
        const quint64 number = part.toULongLong(&isNumber);
        if (!isNumber || part.startsWith(u'+') || part.startsWith(u'-') || part.trimmed() != part)
            return std::nullopt;
        numbers.append(number);
    }
    return numbers;
}

} // namespace

std::optional<ReleaseFeed> ReleaseFeed::parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing or non-string value becomes an empty string here, which the tests below turn down.
    const QString version = object.value(QStringLiteral("version")).toString();
    const QUrl page(object.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!components(version) || !page.isValid() || page.isRelative() || page.host().isEmpty())
        return std::nullopt;
    return ReleaseFeed{version, page};
}

bool ReleaseFeed::isNewer(const QString& candidate, const QString& current)
{
    const auto newer = components(candidate);
    const auto older = components(current);
    if (!newer || !older)
        return false;
    // For "1.4.1" against "1.4" the third round compares 1 with a filled-in 0, so the first is
    // later.
    for (qsizetype i = 0; i < std::max(newer->size(), older->size()); ++i) {
        const quint64 a = newer->value(i, 0);
        const quint64 b = older->value(i, 0);
        if (a != b)
            return a > b;
    }
    return false;
}

} // namespace bw
