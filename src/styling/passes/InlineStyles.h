#pragma once

#include "text/TextRange.h"

#include <QString>

#include <optional>
#include <utility>

namespace bw {

class AttributedText;
class MarkdownNode;
struct MarkdownTheme;
struct StylingRun;

// Strong, emphasis, inline code, strikethrough, links and inline images found by the parser
// inside one block: attributes over each construct, its delimiters recorded for hiding.
namespace InlineStyles {

// Styles the inline constructs below the node (not the node itself), down to the deepest
// nesting a run styles.
void apply(StylingRun& run, const MarkdownNode& node);

// Turns every font run of the range bold and/or italic (the body font where a run has none).
void addEmphasis(AttributedText& storage, const MarkdownTheme& theme, TextRange range, bool bold, bool italic);

// How many asterisks (up to 3) open and close the range; 0 where it does not start or end with one.
std::pair<qsizetype, qsizetype> asteriskRuns(const QString& text, TextRange range);

// From the first mappable child's start to the last mappable child's end.
std::optional<TextRange> linkContentRange(const StylingRun& run, const MarkdownNode& link);

} // namespace InlineStyles
} // namespace bw
