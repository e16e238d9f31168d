#pragma once

#include "text/TextRange.h"

#include <QString>

#include <span>
#include <vector>

namespace bw {

// One range of the current text and what it becomes.
struct TextReplacement {
    TextRange range;
    QString replacement;

    friend bool operator==(const TextReplacement&, const TextReplacement&) = default;
};

// The text with the replacements, ascending and apart, made in one pass.
QString withReplacements(const QString& text, std::span<const TextReplacement> replacements);

// The one shape of an edit anybody proposes (a command, a key handler, the map of hidden markup,
// a click on a fold arrow): replacements of ranges of the current text, and the selection once
// they are made. Only the editor applies it, as one undoable change.
struct ProposedChange {
    // Ranges of the text before the change, ascending and apart.
    std::vector<TextReplacement> replacements;
    // In positions of the changed text.
    TextRange selection;

    static ProposedChange replacing(TextRange range, const QString& replacement, TextRange selection);
    static ProposedChange replacing(TextRange range, const QString& replacement, qsizetype caret);
    // A change of the selection alone.
    static ProposedChange selecting(TextRange selection);

    // True when it changes no text.
    bool movesOnly() const;
    // Whether its ranges lie in a text of that length, ascending and apart.
    bool fits(qsizetype length) const;
    // The text with the replacements made.
    QString applied(const QString& text) const;

    friend bool operator==(const ProposedChange&, const ProposedChange&) = default;
};

// Readable test failures.
void PrintTo(const ProposedChange& change, std::ostream* out);

} // namespace bw
