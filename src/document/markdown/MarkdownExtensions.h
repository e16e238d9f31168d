#pragma once

#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {

class Regex;

// Syntax the Markdown parser does not know: callout headers and hidden comments (footnotes,
// tints and highlight colours have their own files in this namespace). Every finder leaves out
// what shares a unit with the code ranges it is told to avoid.
namespace MarkdownExtensions {

// A hidden comment, "%%…%%" or "<!--…-->", within one paragraph.
struct Comment {
    TextRange full;
    // The opener's length, with the one space that follows it.
    qsizetype openLength = 0;
    // The closer's length, with the one space that precedes it.
    qsizetype closeLength = 0;

    friend bool operator==(const Comment&, const Comment&) = default;
};

// A callout header "> [!type]±  Title", searched within one line: group 1 the mark from "[!"
// through the fold sign and the white space after it, group 2 the type word, group 3 the title.
const Regex& calloutPattern();

// The change that flips the fold sign of the callout header on the line holding the location:
// no sign → "-", "-" → "+", "+" → "-"; the caret stays on its character. None when that line
// holds no header.
std::optional<ProposedChange> toggleFold(const QString& text, qsizetype location, qsizetype caret);

// Callout headers flattened for export to a bold title, with an empty tagging span in front for
// HTML.
QString plainCallouts(const QString& text, const std::vector<TextRange>& avoiding, bool tagged);
// The same as the edit that makes it.
ProposedChange plainCalloutChange(const QString& text, const std::vector<TextRange>& avoiding, bool tagged);

// The hidden comments inside the range, in text order; none crosses a blank line.
std::vector<Comment> comments(const QString& text, TextRange range, const std::vector<TextRange>& avoiding);

// The text without its hidden comments; a comment alone on its lines takes the lines with it.
QString removingComments(const QString& text, const std::vector<TextRange>& avoiding);
// The same as the edit that makes it: one replacement for each run of lines holding comments.
ProposedChange removingCommentsChange(const QString& text, const std::vector<TextRange>& avoiding);

} // namespace MarkdownExtensions
} // namespace bw
