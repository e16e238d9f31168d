/*
 * Reduces queries and file names to a plain form, so that a search finds a name whatever its case
 * or accents. The caller trims and folds the query once, then passes it to matches(), which folds
 * just the name.
 */
#include "app/welcome/OpenQuicklyMatch.h"

namespace bw::OpenQuicklyMatch {

namespace {

bool isSpaceOrTab(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\t');
}

bool isCombiningMark(QChar character)
{
    switch (character.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

QString trimmedQuery(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Decomposition has to come first: it splits "É" into "E" and a separate accent, which the loop
// can then drop, leaving "e" after case folding.
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (!isCombiningMark(character))
            kept.append(character);
    }
    return kept.toCaseFolded();
}

bool matches(const QString& fileName, const QString& foldedQuery)
{
    return folded(fileName).contains(foldedQuery);
}

} // namespace bw::OpenQuicklyMatch
