/*
 * Reads sprint settings with differing strictness about the stored type. sprintMinutes() takes
 * numbers and numeric text, flag() converts whatever is stored, and warns() accepts a Boolean
 * alone. The caller's or the header's absent value fills in otherwise.
 */
#include "settings/SprintKeys.h"

#include "platform/UserDefaults.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace bw::SprintKeys {

namespace {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return true;
    case QMetaType::Double:
        return !std::isnan(value.toDouble());
    case QMetaType::QString: {
        // The whole text must be a number: "25", " 4.5 " and "1e2" pass, "25 min" does not.
        static const QRegularExpression number(QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
        return number.match(value.toString()).hasMatch();
    }
    default:
        return false;
    }
}

} // namespace

int sprintMinutes(const UserDefaults& defaults)
{
    if (!isNumber(defaults.objectForKey(minutes)))
        return minutesWhenAbsent;
    // Clamped before narrowing to int, so 5000000000 becomes 180 and 0 becomes 5.
    return int(std::clamp<qint64>(defaults.integerForKey(minutes), shortestMinutes, longestMinutes));
}

bool flag(const UserDefaults& defaults, QLatin1String key, bool whenAbsent)
{
    return defaults.hasKey(key) ? defaults.boolForKey(key) : whenAbsent;
}

bool warns(const UserDefaults& defaults, QLatin1String key, bool whenAbsent)
{
    const QVariant value = defaults.objectForKey(key);
    return value.typeId() == QMetaType::Bool ? value.toBool() : whenAbsent;
}

} // namespace bw::SprintKeys
