#pragma once

#include <QString>

namespace bw {

// The characters and words of a text, as the status line shows them.
struct DocumentStatistics {
    // User-perceived characters (extended grapheme clusters).
    qsizetype characters = 0;
    // Maximal runs of characters that are neither white space nor line breaks.
    qsizetype words = 0;

    DocumentStatistics() = default;
    explicit DocumentStatistics(QStringView text);

    static qsizetype wordsIn(QStringView text);

    // "12,345 Characters, 2,001 Words", in the current locale's number format.
    QString summary() const;

    friend bool operator==(const DocumentStatistics&, const DocumentStatistics&) = default;
};

} // namespace bw
