/*
 * Derives a date pattern without the weekday from a locale's long format, and formats dates with
 * it. The pattern is cut into fields and literal runs, the first weekday field is removed together
 * with the separators on one side of it, and the rest is joined again. Each call works from the
 * locale it is given and keeps nothing.
 */
#include "commands/LongDate.h"

#include <vector>

namespace bw::LongDate {

namespace {

// A piece of a Qt date pattern: a run of one field letter, or the literal text between fields
// (quoted parts included as written).
struct Piece {
    QString text;
    bool isField = false;
};

bool isFieldLetter(QChar c)
{
    return QStringView(u"dMyhHmsapAPtz").contains(c);
}

// "dddd, MMMM d, yyyy" gives seven pieces: dddd, ", ", MMMM, " ", d, ", " and yyyy. Two fields may
// touch, but two literals never do.
std::vector<Piece> pieces(const QString& pattern)
{
    std::vector<Piece> found;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (isFieldLetter(c)) {
            qsizetype end = i;
            while (end < pattern.size() && pattern.at(end) == c)
                ++end;
            found.push_back({pattern.mid(i, end - i), true});
            i = end;
            continue;
        }
        qsizetype end = i;
        while (end < pattern.size() && !isFieldLetter(pattern.at(end))) {
            // A quoted part is jumped over whole, so the letters of 'de' are not taken for a day
            // field. An unclosed quote runs to the end of the pattern.
            if (pattern.at(end) == u'\'') {
                const qsizetype close = pattern.indexOf(u'\'', end + 1);
                end = close < 0 ? pattern.size() : close + 1;
            } else {
                ++end;
            }
        }
        if (!found.empty() && !found.back().isField)
            found.back().text += pattern.mid(i, end - i);
        else
            found.push_back({pattern.mid(i, end - i), false});
        i = end;
    }
    return found;
}

bool isWeekday(const Piece& piece)
{
    // In Qt patterns "d" and "dd" are the day of the month; "ddd" and "dddd" name the weekday.
    return piece.isField && piece.text.startsWith(u'd') && piece.text.size() >= 3;
}

bool isSeparator(QChar c)
{
    return c.isSpace() || QStringView(u",;،、，").contains(c);
}

} // namespace

QString pattern(const QLocale& locale)
{
    std::vector<Piece> parts = pieces(locale.dateFormat(QLocale::LongFormat));
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!isWeekday(parts[i]))
            continue;
        const bool fieldFollows = i + 2 < parts.size();
        // With more pieces after the weekday, the separators behind it go: "dddd, d MMMM" leaves
        // "d MMMM". A weekday at the end loses those before it instead, so "d MMMM, dddd" leaves
        // no comma hanging. Other literal characters, such as a unit sign after the day, stay.
        if (fieldFollows) {
            QString& after = parts[i + 1].text;
            qsizetype n = 0;
            while (n < after.size() && isSeparator(after.at(n)))
                ++n;
            after.remove(0, n);
        } else if (i > 0 && !parts[i - 1].isField) {
            QString& before = parts[i - 1].text;
            qsizetype end = before.size();
            while (end > 0 && isSeparator(before.at(end - 1)))
                --end;
            before.truncate(end);
        }
        parts.erase(parts.begin() + qsizetype(i));
        // The erase has shifted the later pieces down, so the loop must not go on with this index.
        break;
    }
    QString result;
    for (const Piece& part : parts)
        result += part.text;
    return result.trimmed();
}

QString format(QDate date, const QLocale& locale)
{
    return locale.toString(date, pattern(locale));
}

} // namespace bw::LongDate
