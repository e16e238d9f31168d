/*
 * Counts the characters and words of a text and phrases the two totals for display. The counting
 * constructor takes a short text whole and cuts a long one into pieces that are counted side by
 * side and then added up. Both ways go through countedInOne, so a text gives the same totals
 * whichever is taken. The summary only formats the stored totals and never counts again.
 */
#include "document/DocumentStatistics.h"

#include "text/CharacterSets.h"
#include "text/ComposedCharacters.h"
#include "text/SideBySide.h"

#include <QLocale>

#include <array>
#include <vector>

namespace bw {

namespace {

DocumentStatistics countedInOne(QStringView text)
{
    DocumentStatistics statistics;
    statistics.characters = ComposedCharacters::count(text);
    statistics.words = DocumentStatistics::wordsIn(text);
    return statistics;
}

QString figure(qsizetype count, const QString& one, const QString& many)
{
    return QLocale().toString(qlonglong(count)) + u' ' + (count == 1 ? one : many);
}

} // namespace

DocumentStatistics::DocumentStatistics(QStringView text)
{
    if (text.size() < 2 * SideBySide::leastPiece) {
        *this = countedInOne(text);
        return;
    }
    // Grapheme clusters and words never run across a line feed, so a long text is counted in
    // pieces cut after line feeds, side by side.
    const auto afterLineFeed = [&](qsizetype from) {
        // For "ab\ncd" searched from 0, the feed is at 2 and the cut falls at 3; -1 is passed on
        // when no feed is left.
        const qsizetype feed = text.indexOf(u'\n', from);
        return feed < 0 ? feed : feed + 1;
    };
    const std::vector<TextRange> pieces = SideBySide::pieces({0, text.size()},
        SideBySide::pieceCount(text.size(), SideBySide::leastPiece), SideBySide::leastPiece, afterLineFeed);
    std::vector<DocumentStatistics> counted(pieces.size());
    // Each piece writes only its own element of a vector sized beforehand, so the pieces share no
    // result and need no lock.
    SideBySide::run(
        pieces.size(), [&](size_t i) { counted[i] = countedInOne(text.sliced(pieces[i].location, pieces[i].length)); });
    for (const DocumentStatistics& piece : counted) {
        characters += piece.characters;
        words += piece.words;
    }
}

qsizetype DocumentStatistics::wordsIn(QStringView text)
{
    // Built once, on the first call; the language makes that initialisation safe when several
    // pieces arrive here together.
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
            // A word counts at its first character, so "a  b " gives 2 however many spaces
            // separate or follow the words.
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
