#include "document/DocumentStatistics.h"

#include "text/CharacterSets.h"
#include "text/ComposedCharacters.h"

#include <QLocale>

#include <array>

namespace bw {

namespace {

QString figure(qsizetype count, const QString& one, const QString& many)
{
    return QLocale().toString(qlonglong(count)) + u' ' + (count == 1 ? one : many);
}

} // namespace

DocumentStatistics::DocumentStatistics(QStringView text)
    : characters(ComposedCharacters::count(text))
    , words(wordsIn(text))
{
}

qsizetype DocumentStatistics::wordsIn(QStringView text)
{
    static const std::array<bool, 0x80> asciiSpace = [] {
        std::array<bool, 0x80> table{};
        for (char32_t c = 0; c < table.size(); ++c)
            table[c] = CharacterSets::isWhitespaceOrNewline(c);
        return table;
    }();
    qsizetype words = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t scalar = text[i].unicode();
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (scalar < asciiSpace.size() ? asciiSpace[scalar] : CharacterSets::isWhitespaceOrNewline(scalar)) {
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
