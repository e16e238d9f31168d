#include "platform/SpellingWords.h"

#include "text/LineRule.h"

#include <QTextBoundaryFinder>

namespace bw::SpellingWords {

namespace {

bool hasLetter(QStringView token)
{
    for (qsizetype i = 0; i < token.size(); ++i) {
        char32_t c = token[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < token.size() && token[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(token[i], token[i + 1]);
            ++i;
        }
        if (QChar::isLetter(c))
            return true;
    }
    return false;
}

// False when the visitor stopped.
bool visitParagraph(
    const QString& text, TextRange paragraph, TextRange range, const std::function<bool(TextRange word)>& visit)
{
    if (paragraph.isEmpty())
        return true;
    QTextBoundaryFinder finder(
        QTextBoundaryFinder::Word, text.constData() + paragraph.location, paragraph.length, nullptr, 0);
    qsizetype start = (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem) ? 0 : -1;
    while (finder.toNextBoundary() != -1) {
        const auto reasons = finder.boundaryReasons();
        const qsizetype at = finder.position();
        if (start >= 0 && (reasons & QTextBoundaryFinder::EndOfItem)) {
            const TextRange word{paragraph.location + start, at - start};
            if (word.location >= range.max())
                return false;
            if (word.location >= range.location && hasLetter(QStringView(text).mid(word.location, word.length))
                && !visit(word))
                return false;
            start = -1;
        }
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = at;
    }
    return true;
}

} // namespace

void forEach(const QString& text, TextRange range, const std::function<bool(TextRange word)>& visit)
{
    range = range.clampedTo(text.size());
    // Paragraph by paragraph: the boundary finder analyses all it is given before the first word,
    // and a word never crosses a line end. A word begun before the range is not the range's.
    qsizetype paragraph = range.location;
    while (paragraph > 0 && !LineRule::isLineTerminator(text[paragraph - 1]))
        --paragraph;
    while (paragraph < range.max()) {
        qsizetype end = paragraph;
        while (end < text.size() && !LineRule::isLineTerminator(text[end]))
            ++end;
        if (!visitParagraph(text, {paragraph, end - paragraph}, range, visit))
            return;
        paragraph = end + 1;
    }
}

QString normalized(QStringView word)
{
    QString result = word.toString();
    result.replace(QChar(0x2019), QLatin1Char('\''));
    return result;
}

} // namespace bw::SpellingWords
