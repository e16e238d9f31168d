#include "document/DocumentStatistics.h"

#include "text/CharacterSets.h"
#include "text/ComposedCharacters.h"

#include <QLocale>

namespace bw {

namespace {

QString figure(qsizetype count, const QString& one, const QString& many)
{
    return QLocale().toString(qlonglong(count)) + u' ' + (count == 1 ? one : many);
}

} // namespace

DocumentStatistics::DocumentStatistics(const QString& text)
    : characters(ComposedCharacters::count(text))
    , words(wordsIn(text))
{
}

qsizetype DocumentStatistics::wordsIn(QStringView text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const char32_t scalar : text.toUcs4()) {
        if (CharacterSets::isWhitespaceOrNewline(scalar)) {
            inWord = false;
        } else if (!inWord) {
            ++words;
            inWord = true;
        }
    }
    return words;
}

QString DocumentStatistics::summary() const
{
    return figure(characters, QStringLiteral("Character"), QStringLiteral("Characters")) + QStringLiteral(", ")
        + figure(words, QStringLiteral("Word"), QStringLiteral("Words"));
}

} // namespace bw
