#pragma once

#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

// A text rewritten step by step, with the code ranges (and, when asked for, which lines continue
// the paragraph of the line before) of exactly its current state. The text is parsed only when a
// step asks for them: edits that cannot change what the parser reads as code or paragraphs move
// what was found, and after one that can, only the stretch from the top-level block before it to
// the first one after it that still starts afresh is parsed again.
class CodeTrackedText {
public:
    CodeTrackedText(QString text, bool withParagraphs);

    const QString& text() const { return m_text; }
    const std::vector<TextRange>& code();
    // By 0-based line.
    const std::vector<bool>& continuesParagraph();

    // An edit made outside code. Whatever it does to the lines, what it may have changed is found
    // again.
    void apply(const ProposedChange& change);
    // An edit within lines that keeps every block as it is: the code ranges move along unless an
    // edit adds or drops a backtick or tilde; the paragraph lines stay as they were.
    void applyWithinLines(const ProposedChange& change);
    // Text added after a blank line, which is parsed on its own.
    void append(const QString& tail);

private:
    void parse();
    void forget();
    // Brings what was found up to the edited text.
    void follow(const ProposedChange& change, const QString& edited);

    QString m_text;
    bool m_withParagraphs;
    bool m_parsed = false;
    std::vector<TextRange> m_code;
    std::vector<bool> m_continues;
    // Where the first lines of top-level blocks start: the parser reaches each with every other
    // block closed, so the text from there on parses as it would alone. Some may be missing.
    std::vector<qsizetype> m_blocks;
};

} // namespace bw
