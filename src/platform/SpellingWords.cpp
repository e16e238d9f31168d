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

// The word rules join an underscore to the letters beside it, so "_word_" (emphasis) is one
// segment, and not one the boundary finder calls a word: the word is what stands between the
// underscores.
TextRange withoutOuterUnderscores(const QString& text, TextRange segment)
{
    qsizetype start = segment.location;
    qsizetype end = segment.max();
    while (start < end && text[start] == u'_')
        ++start;
    while (end > start && text[end - 1] == u'_')
        --end;
    return {start, end - start};
}

// False when the visitor stopped.
bool visitParagraph(
    const QString& text, TextRange paragraph, TextRange range, const std::function<bool(TextRange word)>& visit)
{
    if (paragraph.isEmpty())
        return true;
    QTextBoundaryFinder finder(
        QTextBoundaryFinder::Word, text.constData() + paragraph.location, paragraph.length, nullptr, 0);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype at = finder.position();
        const TextRange segment{paragraph.location + start, at - start};
        start = at;
        if (segment.location >= range.max())
            return false;
        const TextRange word = withoutOuterUnderscores(text, segment);
        if (segment.location >= range.location && hasLetter(QStringView(text).mid(word.location, word.length))
            && !visit(word))
            return false;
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
