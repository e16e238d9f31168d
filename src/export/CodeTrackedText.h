#pragma once

#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

// A text rewritten step by step, with the code ranges (and, when asked for, which lines continue
// the paragraph of the line before) of exactly its current state. The text is parsed only when a
// step asks for them and nothing known still holds: edits that cannot change what the parser reads
// as code or paragraphs move what was found instead of parsing the whole text again.
class CodeTrackedText {
public:
    CodeTrackedText(QString text, bool withParagraphs);

    const QString& text() const { return m_text; }
    const std::vector<TextRange>& code();
    // By 0-based line.
    const std::vector<bool>& continuesParagraph();

    // An edit made outside code. Whatever it does to the lines, what it may have changed is found
    // again when next asked for.
    void apply(const ProposedChange& change);
    // An edit within lines that keeps every block as it is: the code ranges move along unless an
    // edit adds or drops a backtick or tilde; the paragraph lines stay as they were.
    void applyWithinLines(const ProposedChange& change);
    // Text added after a blank line, which is parsed on its own.
    void append(const QString& tail);

private:
    void parse();
    void forget();
    bool movesWithout(const ProposedChange& change);

    QString m_text;
    bool m_withParagraphs;
    bool m_parsed = false;
    std::vector<TextRange> m_code;
    std::vector<bool> m_continues;
};

} // namespace bw
