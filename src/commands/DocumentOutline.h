#pragma once

#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

class MarkdownDocument;
struct Screenplay;

// What the outline menu lists: a Markdown document's headings, or a screenplay's sections, scenes
// and notes, in document order.
namespace DocumentOutline {

struct Heading {
    enum class Kind { heading, section, scene, note };

    Kind kind = Kind::heading;
    // The depth the menu indents by: a heading's level, or a screenplay element's nesting.
    int level = 1;
    QString title;
    // The heading block, element or note; a jump goes to its location.
    TextRange range;

    friend bool operator==(const Heading&, const Heading&) = default;
};

// Composed characters a note's title keeps before it is cut.
inline constexpr qsizetype noteTitleLimit = 60;

std::vector<Heading> headings(const MarkdownDocument& document);
std::vector<Heading> entries(const Screenplay& screenplay, const QString& text);
// Whether the outline button shows: any heading block (even one with an empty title), or in a
// screenplay any section, scene or "[[".
bool hasHeadings(const MarkdownDocument& document);
// The entries for the document: a screenplay's or a Markdown document's.
std::vector<Heading> outline(const MarkdownDocument& document);

} // namespace DocumentOutline
} // namespace bw
