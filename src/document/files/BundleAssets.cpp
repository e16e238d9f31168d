/*
 * Collects files for a bundle's assets folder in memory and gives each a free name that fits the
 * length limit, along with an optional page. One mutex guards the taken names, the added data and
 * the page. Names already in the folder must be reported through noteExisting before add is
 * called, or add may hand them out again. Two helpers without shared state make a file name base
 * from text and set a snippet apart from its surroundings.
 */
#include "BundleAssets.h"

#include "platform/FileWrapper.h"

namespace bw {

namespace {

// What Linux file systems hold in one name, in UTF-8 bytes.
constexpr qsizetype maximumNameBytes = 255;
// An extension leaves this much of a name to the stem and a counter.
constexpr qsizetype stemRoomBytes = 16;

// Names handed out must stay plain names inside the assets folder.
QString withoutSeparators(QString part)
{
    return part.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QChar(0), QLatin1Char('-'));
}

qsizetype utf8Bytes(char32_t scalar)
{
    return scalar < 0x80 ? 1 : scalar < 0x800 ? 2 : scalar < 0x10000 ? 3 : 4;
}

// The longest start of the text that takes at most so many UTF-8 bytes, never splitting a
// surrogate pair.
QString leadingPart(const QString& text, qsizetype bytes)
{
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // A lone surrogate counts as 3 bytes, the size of the replacement character it is encoded
        // as. With a limit of 4, "aé€" adds up to 1, 3 and 6, so "aé" is returned.
        used += pair ? 4 : utf8Bytes(text.at(i).unicode());
        if (used > bytes)
            return text.left(i);
        if (pair)
            ++i;
    }
    return text;
}

} // namespace

QString BundleAssets::fittedName(const QString& stem, const QString& suffix, const QString& ext)
{
    // The tail is built first and the stem gets the rest. For "png" with suffix "-2" the tail
    // takes 6 bytes, leaving 249 for the stem, so a long stem is cut and never the counter.
    const QString tail = suffix + QLatin1Char('.') + leadingPart(ext, maximumNameBytes - stemRoomBytes - 1);
    return leadingPart(stem, maximumNameBytes - tail.toUtf8().size()) + tail;
}

QString BundleAssets::add(const QByteArray& data, const QString& base, const QString& ext)
{
    QString stem = withoutSeparators(base.isEmpty() ? QStringLiteral("image") : base);
    const QString extension = withoutSeparators(ext);
    if (!FileWrapper::isValidMemberName(fittedName(stem, QString(), extension)))
        stem = QStringLiteral("image");

    // The lock spans both the search for a free name and its claiming, so two threads cannot be
    // given the same one.
    QMutexLocker lock(&m_lock);
    QString candidate = fittedName(stem, QString(), extension);
    // Names are compared in lower case, so "photo.png" after "Photo.png" becomes "photo-2.png".
    // The stem is fitted anew each round, as a longer counter leaves it less room.
    for (int n = 2; m_taken.contains(candidate.toLower()); ++n)
        candidate = fittedName(stem, QLatin1Char('-') + QString::number(n), extension);
    m_taken.insert(candidate.toLower());
    m_added[candidate] = data;
    return QStringLiteral("assets/") + candidate;
}

void BundleAssets::noteExisting(const QStringList& names)
{
    QMutexLocker lock(&m_lock);
    // This reserves the names only; added() does not return them.
    for (const QString& name : names)
        m_taken.insert(name.toLower());
}

std::map<QString, QByteArray> BundleAssets::added() const
{
    QMutexLocker lock(&m_lock);
    return m_added;
}

std::optional<QByteArray> BundleAssets::page() const
{
    QMutexLocker lock(&m_lock);
    return m_page;
}

void BundleAssets::setPage(std::optional<QByteArray> page)
{
    QMutexLocker lock(&m_lock);
    m_page = std::move(page);
}

// "My photo (1)" becomes "My-photo--1": runs of hyphens stay, and only those at the ends are
// trimmed. Text with nothing to keep gives an empty string, for which add uses "image".
QString BundleAssets::fileBase(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t scalar = text.at(i).unicode();
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(scalar))
            scalar = U'\uFFFD';
        // Marks are kept so that an accent stored as a separate character stays with its letter.
        const bool keep = QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar) || scalar == U'-' || scalar == U'_';
        if (keep)
            result.append(QString::fromUcs4(&scalar, 1));
        else
            result.append(QLatin1Char('-'));
    }
    qsizetype start = 0;
    qsizetype end = result.size();
    while (start < end && result.at(start) == QLatin1Char('-'))
        ++start;
    while (end > start && result.at(end - 1) == QLatin1Char('-'))
        --end;
    return result.mid(start, end - start);
}

QString BundleAssets::ownLine(const QString& snippet, const QString& text, qsizetype location, qsizetype length)
{
    const qsizetype textLength = text.size();
    const qsizetype s = location;
    const qsizetype e = location + length;
    const QChar lf(u'\n');
    auto isLineFeed = [&](qsizetype i) { return i >= 0 && i < textLength && text.at(i) == lf; };

    // Only the line feeds lacking for a blank line are added. At position 2 of "a\nb", one goes
    // before the snippet and two go after it.
    QString prefix;
    if (s > 0) {
        if (!isLineFeed(s - 1))
            prefix = QStringLiteral("\n\n");
        else if (s == 1 || !isLineFeed(s - 2))
            prefix = QStringLiteral("\n");
    }
    // At the end of the text a single line feed is enough, since nothing follows to be kept apart.
    QString suffix;
    if (e >= textLength)
        suffix = QStringLiteral("\n");
    else if (!isLineFeed(e))
        suffix = QStringLiteral("\n\n");
    else if (e + 1 >= textLength || !isLineFeed(e + 1))
        suffix = QStringLiteral("\n");
    return prefix + snippet + suffix;
}

} // namespace bw
