#pragma once

#include "text/TextRange.h"

#include <QString>
#include <QStringView>

namespace bw {

// The occurrences of one needle in a text up to an end, asked for at positions that never move
// back. An answer still ahead of the position is given again without searching, so a scan that
// steps past an unclosed opener and asks for the same closer again reads each unit once.
class ForwardSearch {
public:
    // The text must outlive the search.
    ForwardSearch(const QString& text, QStringView needle, qsizetype end);

    // The first occurrence at or after from that ends by the end; -1 when there is none.
    qsizetype next(qsizetype from);
    // Whether an occurrence lies wholly inside the range. Only the range is searched, not the
    // text after it, and a later range takes up the search where this one left it.
    bool occursIn(TextRange range);

    // What QStringView::indexOf answers, found faster: a longer needle is searched for unit by
    // unit, its first character by the vectorised search for one character, which steps over
    // long stretches where that character is rare.
    static qsizetype indexIn(QStringView text, QStringView needle, qsizetype from = 0);

private:
    // Searches from `from` (or from where the last search left off, when it found nothing and
    // `from` lies within what it searched) to `to`.
    qsizetype searched(qsizetype from, qsizetype to);

    QStringView m_text;
    QStringView m_needle;
    // What is known: the first occurrence lying wholly in [m_searchedFrom, m_searchedTo), -1 for
    // none; m_searchedFrom is -1 before the first search.
    qsizetype m_searchedFrom = -1;
    qsizetype m_searchedTo = -1;
    qsizetype m_found = -1;
};

} // namespace bw
