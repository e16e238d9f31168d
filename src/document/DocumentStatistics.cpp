#include "document/DocumentStatistics.h"

#include "text/CharacterSets.h"
#include "text/ComposedCharacters.h"
#include "text/SideBySide.h"

#include <QLocale>

#include <array>
#include <vector>

namespace bw {

namespace {

constexpr qsizetype kLeastPiece = 128 * 1024;

DocumentStatistics countedInOne(QStringView text)
{
    DocumentStatistics statistics;
    statistics.characters = ComposedCharacters::count(text);
    statistics.words = DocumentStatistics::wordsIn(text);
    return statistics;
}

// Grapheme clusters and words never run across a line feed, so a long text is counted in pieces
// cut after line feeds, side by side.
std::vector<QStringView> piecesAfterLineFeeds(QStringView text)
{
    const qsizetype count = qsizetype(SideBySide::pieceCount(text.size(), kLeastPiece));
    std::vector<QStringView> pieces;
    qsizetype start = 0;
    for (qsizetype i = 1; i < count; ++i) {
        const qsizetype cut = text.indexOf(u'\n', std::max(start, text.size() * i / count)) + 1;
        if (cut == 0)
            break;
        pieces.push_back(text.sliced(start, cut - start));
        start = cut;
    }
    pieces.push_back(text.sliced(start));
    return pieces;
}

QString figure(qsizetype count, const QString& one, const QString& many)
{
    return QLocale().toString(qlonglong(count)) + u' ' + (count == 1 ? one : many);
}

} // namespace

DocumentStatistics::DocumentStatistics(QStringView text)
{
    if (text.size() < 2 * kLeastPiece) {
        *this = countedInOne(text);
        return;
    }
    const std::vector<QStringView> pieces = piecesAfterLineFeeds(text);
    std::vector<DocumentStatistics> counted(pieces.size());
    SideBySide::run(pieces.size(), [&](size_t i) { counted[i] = countedInOne(pieces[i]); });
    for (const DocumentStatistics& piece : counted) {
        characters += piece.characters;
        words += piece.words;
    }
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
