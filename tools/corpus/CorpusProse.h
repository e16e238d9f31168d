#pragma once

#include "corpus/CorpusRandom.h"

#include <QString>

namespace bw {

// Running text for the generated documents: common English words with a few accented ones, in
// sentences that now and then carry one inline construct. Two draws never stand in one expression:
// a compiler may evaluate operands and arguments in any order, and every compiler must give the
// same documents.
class CorpusProse {
public:
    explicit CorpusProse(std::uint64_t seed)
        : m_random(seed)
    {
    }

    CorpusRandom& random() { return m_random; }

    QString word();
    QString words(int count);
    // Each word with its first letter in capitals.
    QString title(int count);
    // Six to eighteen words, capitalised, with a full stop. About one in two carries emphasis,
    // code, a link, a footnote or an inline note, a highlight, a wiki link, a formula, a comment
    // (signed and answered, or not) or a bare web address.
    QString sentence();
    // Two to six sentences.
    QString paragraph();
    // Words under review, "{==…==}", with that many signed comments.
    QString thread(int entries);
    // "{>>Name (stamp): words<<}" that many times, one after the other.
    QString signedComments(int count);

private:
    QString withInlineConstruct(QString sentence);
    QString threadEntry();

    CorpusRandom m_random;
};

} // namespace bw
