/*
 * Classifies code points by their Unicode general category plus a few fixed values, and strips
 * matching characters from both ends of a string. Trimming walks inward from each end, decoding
 * one code point at a time and asking a predicate about it; the named trims only choose that
 * predicate.
 */
#include "text/CharacterSets.h"

namespace bw::CharacterSets {

namespace {

// A lone surrogate stands for itself.
struct CodePoint {
    char32_t value;
    qsizetype width;
};

CodePoint codePointAt(const QString& text, qsizetype index)
{
    // The size check must come before the read of index + 1: a high surrogate that ends the text
    // then falls through with width 1.
    if (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(text[index], text[index + 1]), 2};
    return {text[index].unicode(), 1};
}

CodePoint codePointBefore(const QString& text, qsizetype end)
{
    // end is exclusive and must be at least 1, since the unit before it is read unconditionally.
    if (text[end - 1].isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate())
        return {QChar::surrogateToUcs4(text[end - 2], text[end - 1]), 2};
    return {text[end - 1].unicode(), 1};
}

} // namespace

bool isWhitespace(char32_t c)
{
    // Tab is a control character by category, so the separator test alone would miss it.
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isNewline(char32_t c)
{
    return (c >= 0x000A && c <= 0x000D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

bool isWhitespaceOrNewline(char32_t c)
{
    return isWhitespace(c) || isNewline(c);
}

bool isDecimalDigit(char32_t c)
{
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

bool isPunctuation(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

bool isAlphanumeric(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

QString trimmed(const QString& text, Predicate matches)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const CodePoint c = codePointAt(text, start);
        if (!matches(c.value))
            break;
        start += c.width;
    }
    qsizetype end = text.size();
    // Stopping at start keeps the length from going negative: three spaces give start 3 and end 3,
    // so the result is empty, while " a " gives 1 and 2.
    while (end > start) {
        const CodePoint c = codePointBefore(text, end);
        if (!matches(c.value))
            break;
        end -= c.width;
    }
    return text.mid(start, end - start);
}

QString trimmedWhitespace(const QString& text)
{
    return trimmed(text, isWhitespace);
}

QString trimmedWhitespaceAndNewlines(const QString& text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

} // namespace bw::CharacterSets
